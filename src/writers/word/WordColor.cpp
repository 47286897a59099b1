#include "WordColor.h"

#include <cstdlib>

namespace {

struct Rgb {
  int r, g, b;
};

constexpr Rgb kColors[16] = {
    {0, 0, 0},     {0, 0, 255},   {0, 255, 255}, {0, 255, 0},     {255, 0, 255},   {255, 0, 0},
    {255, 255, 0}, {255, 255, 255}, {0, 0, 128}, {0, 128, 128},   {0, 128, 0},     {128, 0, 128},
    {128, 0, 0},   {128, 128, 0}, {128, 128, 128}, {192, 192, 192}};

}  // namespace

WordColorIndex ColorToIco(int32_t color) {
  int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  for (int i = 0; i < 16; ++i)
    if (kColors[i].r == r && kColors[i].g == g && kColors[i].b == b) return {i + 1, true};
  for (int i = 0; i < 16; ++i)
    if (std::abs(kColors[i].r - r) < 64 && std::abs(kColors[i].g - g) < 64 &&
        std::abs(kColors[i].b - b) < 64)
      return {i + 1, false};
  return {0, false};
}
