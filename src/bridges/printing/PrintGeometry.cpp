/*
 * Turns pixel sizes into paper sizes and places an image on its page.
 */
#include "PrintGeometry.h"

PaperSize PaperSizeForImage(uint32_t widthPixels, uint32_t heightPixels) {
  // Widened to 64 bits because the product can exceed 32; 1080 pixels give 2857, from 2857.5.
  return {uint32_t(uint64_t(widthPixels) * 254 / 96), uint32_t(uint64_t(heightPixels) * 254 / 96)};
}

std::optional<PageRect> FitImageOnPage(float W, float H, float HS, float VS) {
  // Written as a negated test so that NaN is refused too.
  if (!(W > 0 && H > 0 && HS > 0 && VS > 0)) return std::nullopt;
  float v = H * HS / W;
  if (v > VS) {
    float w = W * VS / H;
    return PageRect{(HS - w) * 0.5f, 0, w, VS};
  }
  return PageRect{0, (VS - v) * 0.5f, HS, v};
}
