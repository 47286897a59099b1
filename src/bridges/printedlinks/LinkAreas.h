#pragma once
// Where printed link text lies: the cells of its glyphs joined into one area per line of text.
#include <cstdint>
#include <vector>

#include "PDDocSwapColours.h"

struct LinkArea {
  int32_t page = 0;
  double left = 0, bottom = 0, right = 0, top = 0;  // the page's user space
};

// Whether b continues the line of text a ends: the same page, overlapping a vertically by half the
// lower of the two, and beginning within one such height of a's horizontal extent.
bool ContinuesLine(const LinkArea& a, const LinkArea& b);
// a grown to hold b.
void Join(LinkArea& a, const LinkArea& b);

// The areas of the glyphs drawn in the colour, in the order drawn: one per line (a text that runs
// on to the next line or page starts a new area).
std::vector<LinkArea> AreasOfColour(const std::vector<PDSwappedGlyph>& glyphs, uint32_t colour);
