#pragma once
// The Type 3 glyph record of one code of a font: what its glyph procedure measures.
#include "ASFixed.h"

struct Type3GlyphRecord {
  ASFixed left = 0, bottom = 0, right = 0, top = 0;  // ink box (from "d1" until measured)
  ASFixed wx = 0, wy = 0;                            // advance from "d0" or "d1"
  bool blank = false;                                // the procedure draws nothing measurable
};
