/*
 * Reads a matrix as two axis vectors: the first gives the angle, and the turn from it to the
 * second shows mirroring and skew.
 */
#include "MatrixDecompose.h"

#include <cmath>
#include <numbers>

#include "DocumentContext.h"
#include "PageGeometry.h"
#include "ReaderStatistics.h"

bool DecomposeMatrix(const ASFixedMatrix* m, int* angle, int* xScale, int* yScale, int* mirrored,
                     DocumentContext* context) {
  constexpr double pi = std::numbers::pi;
  const double a = m->a, b = m->b, c = m->c, d = m->d;
  double ax = std::atan2(b, a);
  double delta = std::atan2(d, c) - ax;
  // Without this wrap the sign would mislead: axes at 170 and -100 degrees differ by -270, which
  // becomes 90, so not mirrored.
  if (delta > pi) delta -= 2 * pi;
  if (delta < -pi) delta += 2 * pi;
  if (ax < 0) ax += 2 * pi;
  if (xScale != nullptr) *xScale = TruncateToInt32(std::sqrt(a * a + b * b));
  if (yScale != nullptr) *yScale = TruncateToInt32(std::sqrt(c * c + d * d));
  if (angle != nullptr) *angle = TruncateToInt32(ax * 180 * 65536 / pi);
  if (mirrored != nullptr) *mirrored = delta < 0 ? 1 : 0;
  if (std::fabs(delta - pi / 2) <= 0.03 || std::fabs(delta + pi / 2) <= 0.03) return true;
  CountStatistic(context, kStatSkewedMatrix);
  return false;
}
