#pragma once
// Paragraph format given to BeginParagraph. Twips, y down.
#include <cstdint>

struct MSWordParaFormat {
  // Frame of the paragraph on the page; a writer places a frame here outside flow regions.
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t firstLineIndent = 0;  // may be negative (hanging)
  int32_t leftIndent = 0;
  int32_t rightIndent = 0;
  int32_t spaceBefore = 0;
  int32_t spaceAfter = 0;
  int32_t lineSpacing = 0;
  // At least 1: the spacing is a multiple, lineSpacing x 240 / lineSpacingBase (240 = single);
  // 0: lineSpacing is an exact distance.
  int32_t lineSpacingBase = 0;
  int32_t textDirection = 0;  // 0 horizontal, 1 top to bottom, 2 bottom to top; others are refused
  int32_t alignment = 0;      // 0 left, 1 centre, 2 right, 3 justified
};
