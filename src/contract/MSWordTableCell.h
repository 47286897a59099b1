#pragma once
// One table cell, given at EndCell. Twips.
#include <cstdint>

struct MSWordTableCell {
  // Centre lines of the side borders, relative to the x given to BeginTable.
  int32_t left = 0;
  int32_t right = 0;
  int32_t shading = -1;  // background 0x00BBGGRR, -1 none
  uint8_t hasLeft = 0;
  uint8_t hasTop = 0;
  uint8_t hasRight = 0;
  uint8_t hasBottom = 0;
  int32_t leftWidth = 0;
  int32_t topWidth = 0;
  int32_t rightWidth = 0;
  int32_t bottomWidth = 0;
  int32_t leftColor = 0;
  int32_t topColor = 0;
  int32_t rightColor = 0;
  int32_t bottomColor = 0;
  int32_t rowSpan = 1;
  int32_t columnSpan = 1;
  uint8_t mergeContinuation = 0;  // continues a vertical merge begun in a row above
};
