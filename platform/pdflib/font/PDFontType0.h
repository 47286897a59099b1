#pragma once
// A composite font (Type0 over a CIDFontType2, Identity-H) made in a document from a TrueType
// program, glyph ids serving as character codes, the program embedded as FontFile2.
#include <cstdint>
#include <string>
#include <vector>

#include "CosObj.h"

struct PDFontType0Description {
  std::string baseFont;        // without blanks
  int32_t flags = 4;           // the descriptor's flags (4: symbolic)
  int32_t bbox[4] = {};        // left, bottom, right, top, in 1000 units per em
  int32_t italicAngle = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t capHeight = 700;
  int32_t xHeight = 500;
  int32_t stemV = 136;
  int32_t avgWidth = 0;
  std::vector<int32_t> widths;  // per glyph, 1000 units per em
};

// The new font dictionary (an indirect object of doc); the null object when doc is null or the
// program is empty.
CosObj PDFontCreateType0InCosDoc(CosDoc doc, const PDFontType0Description& description, const std::string& program);
