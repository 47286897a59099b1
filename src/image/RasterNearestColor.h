#pragma once
// The nearest palette entry of a colour (squared distance over red, green and blue; the lowest
// index among equally near entries), as RasterImage::GetNearestIndex finds it, but fast enough
// for every pixel of a large picture: the entries are searched outward by green and every
// colour is looked up only once.
#include <cstdint>
#include <vector>

#include "RasterTypes.h"

class RasterNearestColor {
 public:
  // The first count entries of the palette; remember keeps every answer (32 MiB).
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
  std::vector<uint16_t> answers_;  // index + 1 per colour, 0 while unknown
};
