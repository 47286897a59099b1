// Reading a font dictionary into a font record.
#include <algorithm>
#include <cmath>

#include "ASError.h"
#include "CosRead.h"
#include "cos/internal/CosInternal.h"
#include "FontRecord.h"

using namespace fontcos;

namespace {

// Subset fonts carry a tag of six capitals and a plus sign before the name.
std::string WithoutSubsetTag(const std::string& name) {
  if (name.size() > 7 && name[6] == '+' &&
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
    return name.substr(7);
  return name;
}

bool HasFontFile(CosObj descriptor) {
  for (const char* key : {"FontFile", "FontFile2", "FontFile3"})
    if (Is(Get(descriptor, key), CosStream)) return true;
  return false;
}

bool IsFontSubtype(const std::string& s) {
  return s == "Type1" || s == "MMType1" || s == "TrueType" || s == "Type3" || s == "Type0";
}

// What only font dictionaries hold.
const char* const kFontKeys[] = {"BaseFont", "FontDescriptor", "Widths", "FirstChar", "Encoding", "ToUnicode",
                                 "DescendantFonts", "CharProcs"};

// Whether a /Type names what is no font; a type the damage changed into no known one says nothing.
bool IsOtherType(const std::string& type) {
  static const char* const kOthers[] = {"XObject", "Page",     "Pages",         "Catalog", "FontDescriptor",
                                        "ExtGState", "Pattern", "Shading",       "Annot",   "Action",
                                        "Encoding", "Metadata", "Outlines",      "Group",   "Mask",
                                        "Filespec", "OCG",      "StructElem",    "CMap",    "ObjStm"};
  return std::any_of(std::begin(kOthers), std::end(kOthers), [&](const char* other) { return type == other; });
}

// The kind of a font whose /Subtype is missing or damaged, from what its dictionary holds, as readers
// take it; empty when the dictionary says it is no font.
std::string SubtypeOf(CosObj dict, const std::string& type) {
  if (IsOtherType(type)) return {};
  const std::string subtype = NameOf(Get(dict, "Subtype"));
  if (IsFontSubtype(subtype)) return subtype;
  const bool fontLike = std::any_of(std::begin(kFontKeys), std::end(kFontKeys),
                                    [&](const char* key) { return !Is(Get(dict, key), CosNull); });
  if (!fontLike) return {};
  if (!Is(Get(dict, "DescendantFonts"), CosNull)) return "Type0";
  if (!Is(Get(dict, "CharProcs"), CosNull)) return "Type3";
  if (Is(Get(Get(dict, "FontDescriptor"), "FontFile2"), CosStream)) return "TrueType";
  return "Type1";
}

// The ToUnicode map, as far as it reads; one that does not read at all is left out.
CMapPtr LoadToUnicode(CosObj dict) {
  CosObj stream = Get(dict, "ToUnicode");
  if (!Is(stream, CosStream)) return nullptr;
  CMapPtr map;
  bool damaged = false;
  PDFLTry([&] { map = CMap::Parse(TextStreamBytes(stream, &damaged)); });
  if (damaged) {
    const std::string name = NameOf(Get(dict, "BaseFont"));
    if (auto doc = DocOfQpdf(CosHandle(stream).getOwningQPDF()))
      doc->AddWarning("the font " + (name.empty() ? std::string("without a name") : name) +
                      " is damaged: the text of some of its characters is lost");
  }
  return map && map->HasUnicode() ? map : nullptr;
}

// Depth of /UseCMap chains between embedded CMaps that the reader follows.
constexpr int kMaxUseCMapStreams = 4;

// An embedded CMap: its /UseCMap (a name or another embedded CMap) comes first, then its own text.
CMapPtr LoadEmbeddedCMap(CosObj stream, int depth) {
  CosObj used = Get(stream, "UseCMap");
  CMapPtr parent;
  std::string prefix;
  if (Is(used, CosName)) {
    prefix = "/" + NameOf(used) + " usecmap\n";
  } else if (Is(used, CosStream) && depth < kMaxUseCMapStreams && !CosObjEqual(used, stream)) {
    PDFLTry([&] { parent = LoadEmbeddedCMap(used, depth + 1); });
    if (parent) prefix = "/.embedded usecmap\n";
  }
  // The stream dictionary's /WMode comes before the text, which may state it again.
  double wmode;
  if (NumberOf(Get(stream, "WMode"), &wmode)) prefix += "/WMode " + std::string(wmode == 1 ? "1" : "0") + " def\n";
  return CMap::Parse(prefix + StreamBytes(stream), [&](std::string_view name) -> CMapPtr {
    if (name == ".embedded") return parent;
    return FindPredefinedCMap(name);
  });
}

CMapPtr LoadEncodingCMap(CosObj encoding) {
  CMapPtr map;
  if (Is(encoding, CosName)) {
    map = FindPredefinedCMap(NameOf(encoding));
  } else if (Is(encoding, CosStream)) {
    PDFLTry([&] { map = LoadEmbeddedCMap(encoding, 0); });
  }
  // Without a usable CMap the codes are read as two-byte CIDs, as most composite fonts have them.
  return map ? map : CMap::Identity(false);
}

}  // namespace

double PDFontRec::SimpleWidth(uint32_t code) const {
  if (hasWidths) {
    int64_t i = int64_t(code) - firstChar;
    if (i >= 0 && i < int64_t(widths.size())) return widths[size_t(i)];
  } else if (!type3 && code < 256) {
    return base14Widths[code];
  }
  return metrics.missingWidth;
}

namespace {

// Looking a glyph name up for every character costs more than the rest of the width; do it once.
void FillBase14Widths(PDFontRec& font) {
  if (font.hasWidths || font.type3) return;
  const Base14Font& widths = font.base14 ? *font.base14 : Base14StandIn(WithoutSubsetTag(font.name), font.metrics.flags);
  for (size_t code = 0; code < 256; ++code) {
    const int w = font.glyphNameArray[code] ? widths.Width(font.glyphNameArray[code]) : -1;
    font.base14Widths[code] = w >= 0 ? w : font.metrics.missingWidth;
  }
}

}  // namespace

void LoadSimpleFont(PDFontRec& font) {
  CosObj dict = font.dict;
  CosObj descriptor = Get(dict, "FontDescriptor");
  font.type3 = font.subtype == "Type3";
  font.name = font.type3 ? NameOf(Get(dict, "Name")) : NameOf(Get(dict, "BaseFont"));
  font.embedded = HasFontFile(descriptor);
  font.base14 = Base14FontFind(WithoutSubsetTag(font.name));
  font.zapfDingbats = font.base14 != nullptr && font.base14->builtInEncoding == PDEncoding::kZapfDingbats;
  if (font.type3) {
    std::vector<double> m;
    if (NumbersOf(Get(dict, "FontMatrix"), &m, 6) && (m[0] * m[3] - m[1] * m[2]) != 0) std::copy(m.begin(), m.end(), font.fontMatrix);
  }
  double first = NumberOr(Get(dict, "FirstChar"), 0);
  font.firstChar = int(std::clamp(first, 0.0, 255.0));
  CosObj widths = Get(dict, "Widths");
  if (Is(widths, CosArray)) {
    font.hasWidths = true;
    int32_t n = std::min<int32_t>(CosArrayLength(widths), 256 - font.firstChar);
    for (int32_t i = 0; i < n; ++i) font.widths.push_back(NumberOr(CosArrayGet(widths, i), 0));
  }
  LoadMetrics(font, descriptor);
  LoadEncoding(font, descriptor);
  FillBase14Widths(font);
}

void LoadType0Font(PDFontRec& font) {
  CosObj dict = font.dict;
  font.type0 = true;
  font.name = NameOf(Get(dict, "BaseFont"));
  font.cmap = LoadEncodingCMap(Get(dict, "Encoding"));
  CosObj descendants = Get(dict, "DescendantFonts");
  CosObj cidFont = Is(descendants, CosArray) ? CosArrayGet(descendants, 0) : descendants;
  if (!IsDictLike(cidFont)) cidFont = CosNewNull();
  CosObj descriptor = Get(cidFont, "FontDescriptor");
  font.embedded = HasFontFile(descriptor);
  CosObj info = Get(cidFont, "CIDSystemInfo");
  if (StringOf(Get(info, "Registry")) == "Adobe")
    font.collection = FindCollectionToUnicode("Adobe-" + StringOf(Get(info, "Ordering")));
  font.defaultWidth = NumberOr(Get(cidFont, "DW"), 1000);
  LoadCIDMetrics(Get(cidFont, "W"), false, &font.cidWidths);
  std::vector<double> dw2;
  if (NumbersOf(Get(cidFont, "DW2"), &dw2, 2)) {
    font.defaultVertical[0] = dw2[0];
    font.defaultVertical[1] = dw2[1];
  }
  LoadCIDMetrics(Get(cidFont, "W2"), true, &font.cidVertical);
  LoadMetrics(font, descriptor);
}

PDFont PDFontFromCosObj(CosObj dict) {
  return PDFLGuard([&]() -> PDFont {
    if (!IsDictLike(dict)) return nullptr;
    std::string type = NameOf(Get(dict, "Type"));
    std::string subtype = SubtypeOf(dict, type);
    if (subtype.empty()) return nullptr;
    if (subtype != NameOf(Get(dict, "Subtype"))) {
      const std::string name = NameOf(Get(dict, "BaseFont"));
      if (auto doc = DocOfQpdf(CosHandle(dict).getOwningQPDF()))
        doc->AddWarning("the font " + (name.empty() ? std::string("without a name") : name) +
                        " is damaged: what kind of font it is was taken from what it holds");
    }
    auto font = std::make_unique<PDFontRec>();
    font->dict = dict;
    font->subtype = subtype;
    if (subtype == "Type0")
      LoadType0Font(*font);
    else
      LoadSimpleFont(*font);
    font->toUnicode = LoadToUnicode(dict);
    return font.release();
  });
}

PDEFont PDEFontCreateFromCosObj(CosObj dict) {
  PDFont font = PDFontFromCosObj(dict);
  if (font == nullptr) ASRaise(kCosErrBadType, "not a font dictionary");
  return font;
}
