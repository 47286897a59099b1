#pragma once
// What the font descriptor of a font made from a font program says of it.
#include <cstdint>
#include <string>

struct PDFontDescriptorValues {
  std::string baseFont;  // without blanks
  int32_t flags = 4;     // 4 symbolic, 32 non-symbolic (Latin text in a standard encoding)
  int32_t bbox[4] = {};  // left, bottom, right, top, in 1000 units per em
  int32_t italicAngle = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t capHeight = 700;
  int32_t xHeight = 500;
  int32_t stemV = 136;
  int32_t avgWidth = 0;
};
