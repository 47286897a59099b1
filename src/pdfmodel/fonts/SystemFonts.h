#pragma once
// The installed fonts as logical fonts (face, weight, slant, pitch and family, character set) and
// the choice of the best of them for a requested logical font, as text from character
// recognition needs: every mismatch costs a weight, the lowest total wins, and among equals the
// usual Windows faces of the requested kind win.
#include <cstdint>
#include <string>
#include <vector>

class CFontEnumerator;

// A Windows logical font: what a request asks for, or what an installed face offers.
struct LogicalFont {
  int32_t height = 0;
  int32_t weight = 0;  // 0: any
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int32_t charset = 1;          // 0 ANSI, 1 default, 204 Russian, ...
  uint8_t pitchAndFamily = 0;   // pitch in bits 0-1 (1 fixed, 2 variable), family in bits 4-7
  std::string face;

  bool operator==(const LogicalFont&) const = default;
};

inline constexpr uint8_t kLogicalFixedPitch = 0x01;
inline constexpr uint8_t kLogicalVariablePitch = 0x02;
inline constexpr uint8_t kLogicalFamilyRoman = 0x10;
inline constexpr uint8_t kLogicalFamilySwiss = 0x20;
inline constexpr uint8_t kLogicalFamilyModern = 0x30;
inline constexpr uint8_t kLogicalFamilyScript = 0x40;
inline constexpr uint8_t kLogicalFamilyDecorative = 0x50;

struct SystemFontEntry {
  LogicalFont font;
  bool hasMatch = false;           // found in the installed-font catalogue
  uint32_t matchCodePages = 0;     // the match's code-page bits (first word)
  std::string matchFamily;
  std::string path;
  int32_t faceIndex = 0;
  int32_t score = 0;               // only while choosing
};

// The code-page bits of a character set (bit 0 Latin 1, bit 2 Cyrillic, ...); 0 for the default
// and unknown sets.
uint32_t CodePageBitsOfCharset(int32_t charset);
// "Arial" for "Arial Bold" asked at weight 700, and the like for " Italic" and " BoldItalic";
// empty otherwise.
std::string BaseFaceName(const LogicalFont& request);
// Courier, Times and Helvetica asked by their PostScript names get the Windows faces.
std::string SubstituteFace(const std::string& face);
int32_t ScoreSystemFont(const SystemFontEntry& entry, const LogicalFont& request, uint32_t codePages,
                        const std::string& baseName);
// The index of the best entry for the request (after the face substitutions); -1 when the list is
// empty. Scores are left in the entries.
int ChooseSystemFont(std::vector<SystemFontEntry>& entries, LogicalFont request);

// One entry per face of the installed-font catalogue, its pitch and family from the face's
// PANOSE numbers.
std::vector<SystemFontEntry> ListSystemFonts(const CFontEnumerator& catalogue);
