#pragma once
// Internal helpers shared by the pixel operations of RasterImage (tone, filters, thresholds).
#include <cstdint>

#include "RasterImage.h"

// True when the working box has no column or no row.
inline bool RasterBoxIsEmpty(const RECT& box) { return box.left == box.right || box.bottom == box.top; }

// Progress through the rows of a box, 0..100.
inline void RasterProgressRow(RasterImage& image, const RECT& box, int32_t y) {
  image.SetProgress(box.top > box.bottom ? int32_t(100LL * (y - box.bottom) / (box.top - box.bottom))
                                         : 100);
}

// Visits every pixel of the box that the selection holds, bottom row first, reporting progress
// per row and stopping when the user asks to escape.
template <typename Visit>
void RasterForEachSelected(RasterImage& image, const RECT& box, Visit&& visit) {
  for (int32_t y = box.bottom; y < box.top; ++y) {
    RasterProgressRow(image, box, y);
    if (image.GetEscape()) break;
    for (int32_t x = box.left; x < box.right; ++x)
      if (image.BlindSelectionIsInside(x, y)) visit(x, y);
  }
}

// Gives every selected pixel of the box the colour recolor(its colour) returns.
template <typename Recolor>
void RasterRecolorSelected(RasterImage& image, const RECT& box, bool withAlpha, Recolor&& recolor) {
  RasterForEachSelected(image, box, [&](int32_t x, int32_t y) {
    image.BlindSetPixelColor(x, y, recolor(image.BlindGetPixelColor(x, y, withAlpha)), withAlpha);
  });
}
