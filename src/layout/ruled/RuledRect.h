#pragma once
// A rectangle of the ruled-table detector, in the detector's field order (top, left, right,
// bottom), twips with y down.
#include <cstdint>

struct RuledRect {
  int32_t top = 0;
  int32_t left = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

inline bool operator==(const RuledRect& a, const RuledRect& b) {
  return a.top == b.top && a.left == b.left && a.right == b.right && a.bottom == b.bottom;
}
