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
