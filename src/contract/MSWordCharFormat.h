#pragma once
// Character format of the text that follows a SetCharFormat call.
#include <cstdint>

struct MSWordFontSignature {
  uint32_t unicodeRanges[4] = {};
  uint32_t codePages[2] = {};
};

struct MSWordCharFormat {
  int32_t size = 24;          // half-points
  char faceName[128] = {};    // UTF-8, zero-terminated
  uint8_t panose[10] = {};
  int32_t family = 0;         // 0 none, 1 roman, 2 swiss, 3 modern, 4 script, 5 decorative, 6 technical, 7 bidi
  MSWordFontSignature fontSignature;
  int32_t bold = 0;
  int32_t italic = 0;
  int32_t underline = 0;
  int32_t strikeout = 0;
  int32_t smallCaps = 0;
  int32_t allCaps = 0;
  int32_t shadow = 0;
  int32_t subscript = 0;
  int32_t superscript = 0;
  int32_t shadowColor = 0;
  int32_t shadowOffsetX = 0;  // EMU
  int32_t shadowOffsetY = 0;  // EMU
  int32_t baselineShift = 0;  // half-points, positive = raised
  int32_t trailingSpacing = 0;  // twips after the last character written under this format
  int32_t horizontalScale = 100;  // percent
  int32_t fixedPitch = 0;
  int32_t color = 0;          // 0x00BBGGRR, -1 none
  const char* link = nullptr; // hyperlink target, "bkm://bkmpage<n>" for a page of this document
  int32_t spaceWidth = 0;     // twips
};
