#include "SystemFonts.h"

#include <strings.h>

#include <cstdlib>

#include "CFontEnumerator.h"

namespace {

bool SameFace(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

uint8_t Pitch(const LogicalFont& f) { return f.pitchAndFamily & 0x03; }
uint8_t Family(const LogicalFont& f) { return f.pitchAndFamily & 0xF0; }

// Pitch and family of a face from its PANOSE numbers: family kind, serif style, proportion.
uint8_t PitchAndFamilyOf(const uint8_t panose[10]) {
  if (panose[3] == 9) return kLogicalFixedPitch | kLogicalFamilyModern;  // monospaced
  uint8_t family = 0;
  switch (panose[0]) {
    case 2: family = (panose[1] >= 11 && panose[1] <= 13) ? kLogicalFamilySwiss : kLogicalFamilyRoman; break;
    case 3: family = kLogicalFamilyScript; break;
    case 4:
    case 5: family = kLogicalFamilyDecorative; break;
    default: break;
  }
  return kLogicalVariablePitch | family;
}

}  // namespace

uint32_t CodePageBitsOfCharset(int32_t charset) {
  struct Pair {
    int32_t charset;
    int bit;
  };
  static const Pair kTable[] = {{0, 0},    {238, 1},  {204, 2},  {161, 3},  {162, 4},  {177, 5},
                                {178, 6},  {186, 7},  {163, 8},  {222, 16}, {128, 17}, {134, 18},
                                {129, 19}, {136, 20}, {130, 21}, {2, 31}};
  for (const Pair& p : kTable)
    if (p.charset == charset) return 1u << p.bit;
  return 0;
}

std::string BaseFaceName(const LogicalFont& r) {
  const std::string& f = r.face;
  if (EndsWith(f, " Bold") && r.weight == 700) return f.substr(0, f.size() - 5);
  if (EndsWith(f, " Italic") && r.italic) return f.substr(0, f.size() - 7);
  if (EndsWith(f, " BoldItalic") && r.weight == 700 && r.italic) return f.substr(0, f.size() - 11);
  return {};
}

std::string SubstituteFace(const std::string& face) {
  if (face == "Courier") return "Courier New";
  if (face == "Times") return "Times New Roman";
  if (face == "Helvetica") return "Arial";
  return face;
}

int32_t ScoreSystemFont(const SystemFontEntry& e, const LogicalFont& r, uint32_t codePages,
                        const std::string& baseName) {
  const LogicalFont& f = e.font;
  int32_t score = 0;
  if (codePages != 0 && e.hasMatch && (e.matchCodePages & codePages) == 0) score += 65000;
  if (Pitch(r) == kLogicalFixedPitch && Pitch(f) != kLogicalFixedPitch) score += 15000;
  if (!r.face.empty() && !SameFace(r.face, f.face)) {
    score += 10000;
    if (!baseName.empty() && SameFace(baseName, f.face)) score -= 10000;
  }
  if (Family(r) != 0 && Family(f) != Family(r)) score += 9000;
  if (Family(r) != 0 && Family(f) == 0) score += 8000;
  if (Pitch(r) == kLogicalVariablePitch && Pitch(f) != kLogicalVariablePitch) score += 350;
  if (r.italic != f.italic) score += 4;
  if (r.weight != 0) score += std::abs(f.weight - r.weight) / 10 * 3;
  if (r.underline != f.underline) score += 3;
  if (r.strikeOut != f.strikeOut) score += 3;
  return score;
}

int ChooseSystemFont(std::vector<SystemFontEntry>& entries, LogicalFont r) {
  if (entries.empty()) return -1;
  r.face = SubstituteFace(r.face);
  const uint32_t codePages = CodePageBitsOfCharset(r.charset);
  const std::string baseName = BaseFaceName(r);
  int32_t lowest = INT32_MAX;
  for (SystemFontEntry& e : entries) {
    e.score = ScoreSystemFont(e, r, codePages, baseName);
    lowest = std::min(lowest, e.score);
  }
  std::vector<int> best;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].score == lowest) best.push_back(int(i));
  if (best.size() > 1) {
    const char* winner = (Pitch(r) == kLogicalFixedPitch || Family(r) == kLogicalFamilyModern) ? "Courier New"
                         : Family(r) == kLogicalFamilyRoman                              ? "Times New Roman"
                                                                                  : "Arial";
    for (int i : best)
      if (entries[size_t(i)].font.face == winner) return i;
  }
  return best.front();
}

std::vector<SystemFontEntry> ListSystemFonts(const CFontEnumerator& catalogue) {
  std::vector<SystemFontEntry> entries;
  entries.reserve(catalogue.GetCount());
  for (size_t i = 0; i < catalogue.GetCount(); ++i) {
    const WINDOWS_FONT& w = catalogue.GetFont(i);
    SystemFontEntry e;
    e.font.face = w.familyName;
    e.font.weight = w.weight != 0 ? w.weight : (w.bold ? 700 : 400);
    e.font.italic = w.italic || w.slanted;
    e.font.charset = w.charset;
    e.font.pitchAndFamily = PitchAndFamilyOf(w.panose);
    e.hasMatch = true;
    e.matchCodePages = w.codePageRanges[0];
    e.matchFamily = w.familyName;
    e.path = w.path;
    e.faceIndex = w.faceIndex;
    entries.push_back(std::move(e));
  }
  return entries;
}
