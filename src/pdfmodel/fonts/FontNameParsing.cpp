// A PDF font's base name split into clean name, family name and the properties its words give.
#include <algorithm>
#include <iterator>

#include "FontNames.h"

namespace {

struct TexFamily {
  const char* key;
  bool serif, sans, bold, italic, fixedPitch, smallCaps;
  int32_t widthClass;
};

// TeX font families, first match in this order ("cmbx" before "cmb").
constexpr TexFamily kTexFamilies[] = {
    {"cmbxsl", true, false, true, true, false, false, 7},
    {"cmbxti", true, false, true, true, false, false, 7},
    {"cmbx", true, false, true, false, false, false, 7},
    {"cmb", true, false, true, false, false, false, 5},
    {"cmcsc", true, false, false, false, false, true, 5},
    {"cmdunh", true, false, false, false, false, false, 5},
    {"cmff", true, false, false, true, false, false, 5},
    {"cmfib", true, false, true, false, false, false, 5},
    {"cmfi", true, false, false, true, false, false, 5},
    {"cminch", false, true, true, false, false, false, 5},
    {"cmitt", true, false, false, true, true, false, 5},
    {"cmmib", true, false, true, true, false, false, 5},
    {"cmmi", true, false, false, true, false, false, 5},
    {"cmr", true, false, false, false, false, false, 5},
    {"cmsltt", true, false, false, true, true, false, 5},
    {"cmsl", true, false, false, true, false, false, 5},
    {"cmssbx", false, true, true, false, false, false, 7},
    {"cmssdc", false, true, true, false, false, false, 3},
    {"cmssi", false, true, false, true, false, false, 5},
    {"cmssqi", false, true, false, true, false, false, 7},
    {"cmssq", false, true, false, false, false, false, 7},
    {"cmss", false, true, false, false, false, false, 5},
    {"cmtcsc", true, false, false, false, false, true, 3},
    {"cmtex", true, false, false, false, true, false, 5},
    {"cmti", true, false, false, true, false, false, 5},
    {"cmtt", true, false, false, false, true, false, 5},
    {"cmu", true, false, false, false, false, false, 5},
    {"cmvtt", true, false, false, false, false, false, 5},
    {"dcbxsl", true, false, true, true, false, false, 7},
    {"dcbxti", true, false, true, true, false, false, 7},
    {"dcbx", true, false, true, false, false, false, 7},
    {"dcb", true, false, true, false, false, false, 5},
    {"dccsc", true, false, false, false, false, true, 5},
    {"dcdunh", true, false, false, false, false, false, 5},
    {"dcff", true, false, false, true, false, false, 5},
    {"dcfib", true, false, true, false, false, false, 5},
    {"dcfi", true, false, false, true, false, false, 5},
    {"dcitt", true, false, false, true, true, false, 5},
    {"dcr", true, false, false, false, false, false, 5},
    {"dcsltt", true, false, false, true, true, false, 5},
    {"dcsl", true, false, false, true, false, false, 5},
    {"dcssbxi", false, true, true, true, false, false, 7},
    {"dcssbx", false, true, true, false, false, false, 7},
    {"dcssi", false, true, false, true, false, false, 5},
    {"dcss", false, true, false, false, false, false, 5},
    {"dctcsc", true, false, false, false, false, true, 3},
    {"dcti", true, false, false, true, false, false, 5},
    {"dctt", true, false, false, false, true, false, 5},
    {"dcu", true, false, false, false, false, false, 5},
    {"dcvtt", true, false, false, false, false, false, 5},
};
static_assert(std::size(kTexFamilies) == 50, "the TeX family table has 50 rows");

std::string Lower(const std::string& s) {
  std::string out = s;
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return out;
}

bool EndsWithBlankBold(const std::string& s) {
  if (s.size() < 5 || s[s.size() - 5] != ' ') return false;
  return Lower(s.substr(s.size() - 4)) == "bold";
}

void NoteSmallCapsSpellings(ParsedFontName& out) {
  if (out.familyName.find("SCaps") != std::string::npos) {
    out.smallCapsByName = true;
    ++out.smallCapsNameHits;
  }
  const std::string lower = Lower(out.familyName);
  for (const char* spelling : {"smallcaps", "smcaps", "smcap"}) {
    if (lower.find(spelling) != std::string::npos) {
      out.smallCapsByName = true;
      ++out.smallCapsNameHits;
      return;
    }
  }
}

void ApplyTexFamily(ParsedFontName& out, const std::string& lower) {
  for (const TexFamily& row : kTexFamilies) {
    if (lower.find(row.key) == std::string::npos) continue;
    out.serifByName = row.serif;
    out.sansByName = row.sans;
    out.boldByName = row.bold;
    out.italicByName = row.italic;
    out.fixedPitchByName = row.fixedPitch;
    out.smallCapsByName = row.smallCaps;
    out.style.widthClass = row.widthClass;
    return;
  }
}

// "MS-Mincho" and its relatives are installed as "MSMincho".
void JoinJapaneseMsNames(std::string& family, const std::string& lower) {
  for (const char* prefix : {"ms-mincho", "ms-pmincho", "ms-gothic", "ms-pgothic", "ms-uigothic"}) {
    if (lower.rfind(prefix, 0) == 0) {
      family.erase(2, 1);
      return;
    }
  }
}

void CutEnding(std::string& s, const char* tail) {
  if (s.size() > 2 && s.compare(s.size() - 2, 2, tail) == 0) s.erase(s.size() - 2);
}

// One pass: the text after the last separator is a style part. True when something was cut.
bool CutStylePart(ParsedFontName& out) {
  std::string& family = out.familyName;
  const std::string atStart = family;
  const size_t n = family.size();
  size_t comma = family.rfind(',');
  if (comma != std::string::npos) family[comma] = '-';
  bool cut = false;
  std::string style;
  size_t sep = family.find_last_of(",-._");
  if (sep != std::string::npos) {
    style = family.substr(sep + 1);
    family.erase(sep);
    cut = true;
  }
  if (n > 5 && EndsWithBlankBold(atStart)) {
    out.boldByName = true;
    out.style.weight = 700;
    const size_t blank = atStart.size() - 5;
    if (blank < family.size()) {
      family.erase(blank);
      cut = true;
    }
  }
  parsestylewords(style, out.style);
  trimnametail(family);
  CutEnding(family, "MT");
  CutEnding(family, "PS");
  return cut;
}

}  // namespace

ParsedFontName ParseFontName(const std::string& baseName, int32_t weight, int32_t widthClass) {
  ParsedFontName out;
  out.style.weight = weight;
  out.style.widthClass = widthClass;
  out.familyName = baseName;
  cleanfontname(out.familyName, true);
  out.cleanName = out.familyName;
  NoteSmallCapsSpellings(out);
  const std::string lower = Lower(out.familyName);
  ApplyTexFamily(out, lower);
  JoinJapaneseMsNames(out.familyName, lower);
  while (CutStylePart(out)) {
  }
  out.italicByName |= out.style.italic;
  out.smallCapsByName |= out.style.smallCaps;
  out.scriptByName |= out.style.script;
  return out;
}
