#pragma once
// One link rectangle of a page in twips and its target. A domain keeps its own copy of every
// target; the objects under a link borrow the domain's pointer.
#include <cstdint>

struct tLink {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  char* target = nullptr;
};
