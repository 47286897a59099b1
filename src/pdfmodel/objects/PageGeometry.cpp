#include "PageGeometry.h"

#include <algorithm>
#include <cmath>

int32_t FixedToEMU(int32_t v) { return TruncateToInt32(v * 0.152587890625 * 1.27); }

int32_t GetPointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double dx = static_cast<double>(x2) - x1;
  const double dy = static_cast<double>(y2) - y1;
  return TruncateToInt32(std::sqrt(dx * dx + dy * dy));
}

double GetRectArea(const PDFRect& rect) {
  return (static_cast<double>(rect.bottom) - rect.top) * (static_cast<double>(rect.right) - rect.left);
}

namespace {

int SideOf(PDFPoint a, PDFPoint b, PDFPoint p) {
  const double v = (static_cast<double>(p.y) - a.y) * b.x + (static_cast<double>(b.y) - p.y) * a.x +
                   (static_cast<double>(a.y) - b.y) * p.x;
  return (v > 0) - (v < 0);
}

int32_t Grow(int32_t v, int32_t centre, int margin) {
  const int64_t grown = v < centre ? static_cast<int64_t>(v) - margin : static_cast<int64_t>(v) + margin;
  return static_cast<int32_t>(std::clamp<int64_t>(grown, INT32_MIN, INT32_MAX));
}

}  // namespace

bool IsPointInQuad(const PDFPoint quad[4], PDFPoint point, int margin) {
  PDFPoint q[4] = {quad[0], quad[1], quad[2], quad[3]};
  if (margin != 0) {
    const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(quad[0].x) + quad[2].x) / 2);
    const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(quad[0].y) + quad[2].y) / 2);
    for (PDFPoint& c : q) c = PDFPoint{Grow(c.x, cx, margin), Grow(c.y, cy, margin)};
  }
  const int first = SideOf(q[0], q[1], point);
  for (int i = 1; i < 4; ++i) {
    if (SideOf(q[i], q[(i + 1) % 4], point) != first) return false;
  }
  return true;
}
