#pragma once
// Small helpers of the rule-piece stages.
#include <algorithm>
#include <cstdint>

#include "PageGeometry.h"
#include "tHVLine.h"

inline int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A piece's box; a side of zero (or less) becomes one twip.
inline void SetPieceBox(tHVLine& piece, int64_t x, int64_t y, int64_t w, int64_t h) {
  piece.x = ClampToInt32(x);
  piece.y = ClampToInt32(y);
  piece.width = w <= 0 ? 1 : ClampToInt32(w);
  piece.height = h <= 0 ? 1 : ClampToInt32(h);
}

// Moves the sources of from to to (appended); from keeps none.
void MoveHVLineSources(tHVLine& to, tHVLine& from);

inline PDFRect PieceRect(const tHVLine& p) {
  return PDFRect{p.x, p.y, ClampToInt32(int64_t{p.x} + p.width), ClampToInt32(int64_t{p.y} + p.height)};
}
