#include <algorithm>
#include <cmath>

#include "PDFPathSegment.h"

int SegmentsIntersect(PDFPoint a0, PDFPoint a1, PDFPoint b0, PDFPoint b1, PDFPoint* crossing) {
  const double ax = static_cast<double>(a1.x) - a0.x;
  const double ay = static_cast<double>(a1.y) - a0.y;
  const double bx = static_cast<double>(b1.x) - b0.x;
  const double by = static_cast<double>(b1.y) - b0.y;
  const double ox = static_cast<double>(b0.x) - a0.x;
  const double oy = static_cast<double>(b0.y) - a0.y;
  const double d = ax * by - ay * bx;
  if (d == 0) return ox * ay - oy * ax == 0 ? 1 : 0;
  const double t = (ox * by - oy * bx) / d;
  const double u = (ox * ay - oy * ax) / d;
  if (t < 0 || t > 1 || u < 0 || u > 1) return 2;
  if (crossing != nullptr) *crossing = PDFPoint{TruncateToInt32(a0.x + t * ax), TruncateToInt32(a0.y + t * ay)};
  return 3;
}

int SolveQuadratic(double a, double b, double c, double roots[2]) {
  const double d = b * b - 4 * a * c;
  if (d < 0) return 0;
  if (a == 0) {
    if (b == 0) return 0;
    roots[0] = -c / b;
    return 1;
  }
  const double s = std::sqrt(d);
  roots[0] = (s - b) / (2 * a);
  if (d == 0) return 1;
  roots[1] = (-b - s) / (2 * a);
  return 2;
}

namespace {

double BezierAt(double p0, double p1, double p2, double p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

}  // namespace

PDFRect GetBezierBounds(const PDFPoint p[4]) {
  PDFRect box{std::min(p[0].x, p[3].x), std::min(p[0].y, p[3].y), std::max(p[0].x, p[3].x), std::max(p[0].y, p[3].y)};
  auto widen = [&](double t) {
    const int32_t x = TruncateToInt32(BezierAt(p[0].x, p[1].x, p[2].x, p[3].x, t) + 0.5);
    const int32_t y = TruncateToInt32(BezierAt(p[0].y, p[1].y, p[2].y, p[3].y, t) + 0.5);
    box = PDFRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
  };
  // The derivative of each coordinate, up to a factor 3.
  auto extremes = [&](double v0, double v1, double v2, double v3) {
    double roots[2];
    const int n = SolveQuadratic(-v0 + 3 * v1 - 3 * v2 + v3, 2 * (v0 - 2 * v1 + v2), v1 - v0, roots);
    for (int i = 0; i < n; ++i) {
      if (roots[i] > 0 && roots[i] < 1) widen(roots[i]);
    }
  };
  extremes(p[0].x, p[1].x, p[2].x, p[3].x);
  extremes(p[0].y, p[1].y, p[2].y, p[3].y);
  return box;
}
