#pragma once
// One scalable face of an installed font file, as the installed-font catalogue keeps it.
#include <cstdint>
#include <string>

struct WINDOWS_FONT {
  std::string postScriptName;
  std::string fullName;
  std::string fullNameNoBlanks;
  std::string familyName;
  std::string gdiName;  // the face name the system offers, without blanks
  std::string path;
  int32_t faceIndex = 0;
  int32_t ascender = 0;
  int32_t descender = 0;
  int32_t winAscent = -1;
  int32_t winDescent = -1;  // negative below the baseline
  int32_t lineGap = 0;
  int32_t unitsPerEm = 0;
  int32_t glyphCount = 0;
  uint8_t panose[10] = {};
  bool slanted = false;
  bool italic = false;
  bool bold = false;
  int32_t weight = 0;
  int32_t widthClass = 0;
  int32_t charset = 1;
  uint32_t unicodeRanges[4] = {};
  uint32_t codePageRanges[2] = {};
};
