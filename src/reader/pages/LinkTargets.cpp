/*
 * Turns a link annotation into the text of its target, in steps that pass a plain string along,
 * where the empty string means no link. GetLinkTarget reads the action, or the destination when
 * there is no action dictionary, and targets inside the document go through ResolveNamedDest and
 * MakePageLink. FilterLinkTarget then drops or repairs the text, and FinishLinkTarget trims what
 * is left. The filter has to run before the finish, which drops nothing. The context only collects
 * counts of the outcomes.
 */
#include "LinkTargets.h"

#include <cctype>
#include <cstdio>

#include "DocumentContext.h"
#include "PDAnnot.h"
#include "ReaderStatistics.h"

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The text of a name or string object; empty for anything else.
std::string KeyText(const CosObj& key) {
  if (CosObjGetType(key) == CosName) return ASAtomGetString(CosNameValue(key));
  if (CosObjGetType(key) == CosString) return CosStringValue(key);
  return {};
}

// A destination found under a key: the "D" of a dictionary, or an array itself.
CosObj DestinationOf(const CosObj& value, int withoutD, int unusable, DocumentContext* context) {
  if (CosObjGetType(value) == CosDict) {
    const CosObj d = CosDictGetKeyString(value, "D");
    if (CosObjGetType(d) != CosNull) return d;
    // A dictionary without D falls through and is counted twice, once here and once as unusable.
    CountStatistic(context, withoutD);
  } else if (CosObjGetType(value) == CosArray) {
    return value;
  }
  CountStatistic(context, unusable);
  return CosNewNull();
}

std::string LinkFromNamedDest(PDDoc doc, const CosObj& name, DocumentContext* context) {
  const CosObj resolved = ResolveNamedDest(doc, name, context);
  switch (CosObjGetType(resolved)) {
    case CosArray:
      CountStatistic(context, kStatDestResolvedArray);
      return MakePageLink(resolved);
    default: CountStatistic(context, kStatDestResolvedOther); return {};
  }
}

std::string TargetOfAction(PDDoc doc, const CosObj& action, DocumentContext* context) {
  const CosObj kind = CosDictGetKeyString(action, "S");
  if (CosObjGetType(kind) != CosName) return {};
  const std::string name = ASAtomGetString(CosNameValue(kind));
  if (name == "URI") {
    CountStatistic(context, kStatActionUri);
    const CosObj uri = CosDictGetKeyString(action, "URI");
    if (CosObjGetType(uri) != CosString) {
      CountStatistic(context, kStatActionUriNotString);
      return {};
    }
    std::string text = CosStringValue(uri);
    // The text stops at a NUL byte, as a C string would.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
  }
  if (name == "GoTo") {
    CountStatistic(context, kStatActionGoTo);
    const CosObj d = CosDictGetKeyString(action, "D");
    switch (CosObjGetType(d)) {
      case CosName: CountStatistic(context, kStatGoToName); return {};
      case CosString: {
        CountStatistic(context, kStatGoToString);
        const CosObj resolved = ResolveNamedDest(doc, d, context);
        return CosObjGetType(resolved) == CosArray ? MakePageLink(resolved) : std::string();
      }
      case CosArray: CountStatistic(context, kStatGoToArray); return MakePageLink(d);
      default: return {};
    }
  }
  CountStatistic(context, kStatActionOther);
  return {};
}

}  // namespace

bool isurltext(const char* s) {
  if (s == nullptr || *s == '\0') return false;
  for (; *s != '\0'; ++s) {
    // Bytes above 127 are negative as signed char and match none of the ranges, so text outside
    // ASCII is refused.
    const signed char c = static_cast<signed char>(*s);
    const bool ok = (c >= '#' && c <= '+') || (c >= '-' && c <= ';') || c == '=' || (c >= '?' && c <= '[') ||
                    c == ']' || c == '_' || (c >= 'a' && c <= 'z') || c == '~';
    if (!ok) return false;
  }
  return true;
}

bool IsValidUrlTarget(const std::string& target) {
  if (target.empty()) return false;
  for (size_t i = 0; i < target.size(); ++i) {
    // The size test comes first, so a '%' among the last two characters fails without a read past
    // the end.
    if (target[i] == '%' && (i + 2 >= target.size() || !IsHex(target[i + 1]) || !IsHex(target[i + 2]))) return false;
  }
  if (StartsWith(target, "www.") && target.size() > 4) return true;
  const size_t colon = target.find(':');
  // There must be text on both sides of the colon: "mailto:" has its colon at 6 and size 7, so it
  // fails.
  if (colon == std::string::npos || colon == 0 || colon + 1 == target.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(target[0]))) return false;
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(target[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::string MakePageLink(CosObj destArray) {
  if (CosObjGetType(destArray) != CosArray || CosArrayLength(destArray) == 0) return {};
  const CosObj page = CosArrayGet(destArray, 0);
  // The first element must be the page's dictionary; a bare page number there gives no link.
  if (CosObjGetType(page) != CosDict) return {};
  const int32_t number = PDPageNumFromCosObj(page);
  if (number < 0) return {};
  // The fixed text takes 13 characters and a number that is not negative at most 10, so with the
  // final NUL 24 bytes are enough.
  char text[32];
  std::snprintf(text, sizeof text, "bkm://bkmpage%d", number);
  return text;
}

CosObj ResolveNamedDest(PDDoc doc, CosObj name, DocumentContext* context) {
  const std::string key = KeyText(name);
  if (key.empty() || doc == nullptr) return CosNewNull();
  const CosObj dests = CosDictGetKeyString(CosDocGetRoot(PDDocGetCosDoc(doc)), "Dests");
  if (CosObjGetType(dests) == CosDict) {
    const CosObj value = CosDictGet(dests, ASAtomFromString(key.c_str()));
    if (CosObjGetType(value) == CosDict && CosObjGetType(CosDictGetKeyString(value, "D")) != CosNull)
      return CosDictGetKeyString(value, "D");
    if (CosObjGetType(value) == CosArray) return value;
    if (CosObjGetType(value) == CosDict) CountStatistic(context, kStatDestsWithoutD);
    // This is also reached when the dictionary lacks the key. Nothing is returned yet: the name
    // tree below still gets its turn.
    CountStatistic(context, kStatDestsUnusable);
  }
  const PDNameTree tree = PDDocGetNameTree(doc, ASAtomFromString("Dests"));
  if (!PDNameTreeIsValid(tree)) {
    CountStatistic(context, kStatNameTreeInvalid);
    return CosNewNull();
  }
  // The length goes along, so a key holding NUL bytes is looked up whole.
  const CosObj value = PDNameTreeLookup(tree, key.data(), static_cast<int32_t>(key.size()));
  return DestinationOf(value, kStatNameTreeWithoutD, kStatNameTreeUnusable, context);
}

std::string GetLinkTarget(PDDoc doc, CosObj annot, DocumentContext* context) {
  const CosObj action = CosDictGetKeyString(annot, "A");
  // An action dictionary decides alone: when it yields no target, Dest is not tried.
  if (CosObjGetType(action) == CosDict) return TargetOfAction(doc, action, context);
  CountStatistic(context, kStatNoAction);
  const CosObj dest = CosDictGetKeyString(annot, "Dest");
  switch (CosObjGetType(dest)) {
    case CosName: CountStatistic(context, kStatDestName); return LinkFromNamedDest(doc, dest, context);
    case CosString: CountStatistic(context, kStatDestString); return LinkFromNamedDest(doc, dest, context);
    case CosArray: CountStatistic(context, kStatDestArray); return MakePageLink(dest);
    default: CountStatistic(context, kStatNoDest); return {};
  }
}

std::string FilterLinkTarget(std::string target, PDFDocumentOutputType outputType, DocumentContext* context) {
  if (target.empty()) return {};
  if (!isurltext(target.c_str())) {
    CountStatistic(context, kStatLinkNotUrlText);
    return {};
  }
  // Page links end here: the http repair, the file rule and the address check concern outside
  // targets.
  if (StartsWith(target, "bkm://")) return target;
  // Just the character after the colon is looked at, so a single slash there leaves the target as
  // it is.
  if (StartsWith(target, "http:") && (target.size() < 6 || target[5] != '/')) target = "http://" + target.substr(5);
  if (StartsWith(target, "file:") && (outputType == PDFOUT_EPUB || outputType == PDFOUT_MOBI)) return {};
  if (!IsValidUrlTarget(target)) {
    CountStatistic(context, kStatLinkInvalidUrl);
    return {};
  }
  return target;
}

// Expects a target that passed FilterLinkTarget: an empty one would be counted as an outside link.
std::string FinishLinkTarget(std::string target, DocumentContext* context) {
  CountStatistic(context, StartsWith(target, "bkm://") ? kStatLinkToPage : kStatLinkOutside);
  // The first '#' starts the fragment and stays: "a#b#c" is cut to "a#b".
  const size_t first = target.find('#');
  if (first != std::string::npos) {
    const size_t second = target.find('#', first + 1);
    if (second != std::string::npos) {
      target.resize(second);
      CountStatistic(context, kStatLinkCutAtHash);
    }
  }
  if (StartsWith(target, "www")) target = "http://" + target;
  return target;
}
