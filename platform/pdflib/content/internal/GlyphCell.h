#pragma once
// The cell a glyph fills: x from its origin to its advance, y from the font's descent to its ascent
// (for vertical writing, as wide as twice its position vector's x and down by its advance).
#include "ContentFont.h"
#include "ContentState.h"

struct GlyphCorners {
  double x[4], y[4];  // top-left, top-right, bottom-right, bottom-left
};

// The corners through the glyph's text matrix then through toSpace (the element's space when it
// is the identity). Without a font the cell is 0.8 em high and 0.2 em deep.
GlyphCorners GlyphCell(const GlyphRecord& glyph, const ContentFont* font, const Affine& toSpace = Affine());
