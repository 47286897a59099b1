#pragma once
// The nearest palette entry of a colour (squared distance over red, green and blue; the lowest
// index among equally near entries), as RasterImage::GetNearestIndex finds it, but fast enough
// for every pixel of a large picture: the entries are searched outward by green, and recent
// answers are kept in a small table by colour (a picture's pixels repeat their colours).
#include <cstdint>
#include <vector>

#include "RasterTypes.h"

class RasterNearestColor {
 public:
  // The first count entries of the palette; remember keeps recent answers.
  RasterNearestColor(const RGBQUAD* palette, uint32_t count, bool remember);
  uint8_t Find(RGBQUAD color);

 private:
  struct Entry {
    uint8_t green;
    uint8_t red;
    uint8_t blue;
    uint8_t index;
  };
  uint8_t Search(RGBQUAD color) const;

  std::vector<Entry> sorted_;
  // Per slot, the colour (high 24 bits) and its index; all ones while empty (that colour with
  // index 255 is merely searched again).
  std::vector<uint32_t> answers_;
};
