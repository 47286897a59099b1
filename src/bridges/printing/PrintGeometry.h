#pragma once
// Where a printed image goes: its paper is its pixel size at 96 pixels per inch, and the image
// is fitted into the page and centred, its aspect kept.
#include <cstdint>
#include <optional>

struct PaperSize {
  uint32_t width;   // tenths of a millimetre
  uint32_t length;  // tenths of a millimetre
};

// Pixels x 254 / 96, truncated.
PaperSize PaperSizeForImage(uint32_t widthPixels, uint32_t heightPixels);

struct PageRect {
  float x, y, width, height;  // millimetres from the page's top left corner
};

// The image of W x H pixels on a page of HS x VS millimetres: across the page's width unless it
// would then be taller than the page. Nothing for an image or a page without area.
std::optional<PageRect> FitImageOnPage(float W, float H, float HS, float VS);
