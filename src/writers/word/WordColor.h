#pragma once
// The sixteen colours of Word's colour index.
#include <cstdint>

struct WordColorIndex {
  int index = 0;  // 1 black ... 16 light grey, 0 none
  bool exact = false;
};

// The index of a colour 0x00BBGGRR: the exact match, else the first whose red, green and blue
// each differ by less than 64, else none.
WordColorIndex ColorToIco(int32_t color);
