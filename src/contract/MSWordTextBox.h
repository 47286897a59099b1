#pragma once
// A positioned frame holding text or a table. Twips, y down.
#include <cstdint>

struct MSWordTextBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  // Inside the border: the outer rectangle shrunk by half the border width when a border is drawn.
  int32_t innerLeft = 0;
  int32_t innerTop = 0;
  int32_t innerRight = 0;
  int32_t innerBottom = 0;
  int32_t marginLeft = 0;
  int32_t marginTop = 0;
  int32_t marginRight = 0;
  int32_t marginBottom = 0;
  // -1 for a new box, else the id an earlier BeginTextBox returned for this frame (fill that box).
  int32_t anchorId = -1;
  int32_t hasBorder = 0;
  int32_t borderColor = 0;
  int32_t borderWidth = 0;  // twips
  int32_t hasFill = 0;
  int32_t fillColor = 0;
  int32_t hasShadow = 0;
  int32_t shadowColor = 0;
  int32_t shadowOffsetX = 0;  // twips
  int32_t shadowOffsetY = 0;  // twips
  int32_t alignment = -1;     // default paragraph alignment inside: -1 none, 0 left, 1 centre, 2 right, 3 justified
  uint8_t fitToText = 0;      // the box grows with its content
  uint8_t wrapsText = 0;      // running text beside the box goes around it, not under it
};
