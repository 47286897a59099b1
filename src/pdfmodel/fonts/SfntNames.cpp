// Reading the 'name' table of SFNT faces.
#include "SfntNames.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

namespace {

constexpr FT_UInt kMaxNameBytes = 255;

bool IsWindowsEnglish(const FT_SfntName& n) {
  return n.platform_id == 3 && n.language_id == 1033 && (n.encoding_id == 0 || n.encoding_id == 1);
}

bool IsMacRoman(const FT_SfntName& n) { return n.platform_id == 1 && n.encoding_id == 0 && n.language_id == 0; }

// UTF-16BE text whose characters all lie in 32..127, as ASCII.
bool WindowsTextAsAscii(const FT_SfntName& n, std::string& out) {
  if (n.string_len > kMaxNameBytes || n.string_len % 2 != 0) return false;
  std::string text;
  for (FT_UInt i = 0; i + 1 < n.string_len; i += 2) {
    const unsigned unit = (unsigned(n.string[i]) << 8) | n.string[i + 1];
    if (unit < 32 || unit > 127) return false;
    text.push_back(static_cast<char>(unit));
  }
  out = text;
  return true;
}

std::string ReadName(FT_Face face, FT_UShort nameId, bool windowsLast, bool windowsOnly, bool macOnly) {
  if (face == nullptr || !FT_IS_SFNT(face)) return {};
  std::string windows, mac;
  bool haveWindows = false, haveMac = false;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName n;
    if (FT_Get_Sfnt_Name(face, i, &n) != 0 || n.name_id != nameId) continue;
    if (!macOnly && IsWindowsEnglish(n) && (windowsLast || !haveWindows)) {
      haveWindows |= WindowsTextAsAscii(n, windows);
    } else if (!windowsOnly && IsMacRoman(n) && !haveMac && (macOnly || n.string_len <= kMaxNameBytes)) {
      mac.assign(reinterpret_cast<const char*>(n.string), n.string_len);
      haveMac = true;
    }
  }
  if (haveWindows) return windows;
  return haveMac ? mac : std::string();
}

}  // namespace

std::string sfntfamilyname(FT_FaceRec_* face) { return ReadName(face, 1, false, false, false); }
std::string sfntstylename(FT_FaceRec_* face) { return ReadName(face, 2, true, true, false); }
std::string sfntfullname(FT_FaceRec_* face) { return ReadName(face, 4, false, false, true); }
