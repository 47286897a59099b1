#pragma once
// Distances of a page's text area from the page edges, twips.
#include <cstdint>

struct PageMargins {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
