#pragma once
// Colours of a document's content set again: each colour a swap names is set as another wherever
// the pages, and the forms they draw, set it; the glyphs drawn in it are told with their places.
#include "ASFixed.h"
#include "PDDoc.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

// Colours as 0xRRGGBB, 8 bits a component.
struct PDColourSwap {
  uint32_t from = 0;
  uint32_t to = 0;
};

// A glyph drawn in a colour that a swap replaced: its page (from 0), that colour, and its cell (from
// its origin to its advance, from the font's descent to its ascent) in the page's user space.
struct PDSwappedGlyph {
  int32_t page = 0;
  uint32_t colour = 0;
  ASFixedQuad cell{};
};

// How far a swap may go. Past a bound it raises kASErrLimit and leaves the document as it was.
struct PDSwapBounds {
  // Asked at every page, at every form drawn and now and then among glyphs: true stops the swap.
  std::function<bool()> stop;
  // The most glyphs kept, counting those of a form drawn several times once for every drawing.
  size_t maxGlyphs = std::numeric_limits<size_t>::max();
};

// A fill or stroke colour of an RGB space (DeviceRGB, CalRGB, a three-component ICC profile) that
// is a swap's "from" to the nearest 1/255 is set as its "to" by the same operator in the same space.
// Streams that change are written anew; a form drawn several times is changed once, for all of them,
// and read once for each colours, text state and resources it is drawn with.
// Returns the glyphs shown in a "from" colour (filled or stroked, as their render mode draws them),
// page by page in the order drawn. Damaged content is read as far as it goes.
std::vector<PDSwappedGlyph> PDDocSwapColours(PDDoc doc, const std::vector<PDColourSwap>& swaps,
                                             const PDSwapBounds& bounds = PDSwapBounds());
