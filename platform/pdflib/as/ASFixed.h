#pragma once
// 16.16 fixed-point numbers, points, rectangles and matrices, with the library's arithmetic.
#include <cmath>
#include <cstdint>

using ASFixed = int32_t;

constexpr ASFixed fixedZero = 0;
constexpr ASFixed fixedOne = 0x10000;
constexpr ASFixed fixedHalf = 0x8000;
constexpr ASFixed fixedPositiveInfinity = INT32_MAX;
constexpr ASFixed fixedNegativeInfinity = INT32_MIN;

struct ASFixedPoint {
  ASFixed h = 0;
  ASFixed v = 0;
};

// top is the larger y for normalised rectangles.
struct ASFixedRect {
  ASFixed left = 0;
  ASFixed top = 0;
  ASFixed right = 0;
  ASFixed bottom = 0;
};

// Corners in the order top-left, top-right, bottom-right, bottom-left.
struct ASFixedQuad {
  ASFixedPoint tl, tr, br, bl;
};

// [a b c d h v]: x' = a*x + c*y + h, y' = b*x + d*y + v.
struct ASFixedMatrix {
  ASFixed a = fixedOne;
  ASFixed b = 0;
  ASFixed c = 0;
  ASFixed d = fixedOne;
  ASFixed h = 0;
  ASFixed v = 0;
};

constexpr ASFixed Int16ToFixed(int n) { return static_cast<ASFixed>(static_cast<uint32_t>(n) << 16); }
double FixedToDouble(ASFixed f);
// Multiplied by 65536 and truncated toward zero; saturates outside the range.
ASFixed DoubleToFixed(double d);
float ASFixedToFloat(ASFixed f);
// The 32-bit range's nearest value.
constexpr ASFixed ASFixedSaturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<ASFixed>(v);
}
// Rounded to the nearest 1/65536, halves away from zero; saturates outside the range, NaN 0. Inline,
// as the two below: they run for every coordinate of every character. Rounded by hand: the library's
// round() is a call.
inline ASFixed FloatToASFixed(double d) {
  const double v = d * 65536.0;
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  int64_t whole = static_cast<int64_t>(v);                 // toward zero
  const double fraction = v - static_cast<double>(whole);  // exact at this size
  if (fraction >= 0.5) ++whole;
  else if (fraction <= -0.5) --whole;
  return ASFixedSaturate(whole);
}
// A number from a file as an integer: truncated toward zero, saturated at the 32-bit range, NaN 0.
int32_t DoubleToInt32(double d);
// Decimal text ("12", "-0.5", ".25") to 16.16, rounded; text that is not a number gives 0 and values
// outside the range saturate.
ASFixed ASCStringToFixed(const char* text);

// Rounded to the nearest 1/65536; results outside the range saturate.
inline ASFixed ASFixedMul(ASFixed a, ASFixed b) {
  int64_t p = static_cast<int64_t>(a) * b;
  // Round half away from zero, as the library does.
  p = p >= 0 ? (p + 0x8000) >> 16 : -((-p + 0x8000) >> 16);
  return ASFixedSaturate(p);
}
// Division by zero gives the infinity of the dividend's sign.
ASFixed ASFixedDiv(ASFixed a, ASFixed b);

// result = m1 x m2: a point is transformed by m2 first, then by m1. result may alias either input.
void ASFixedMatrixConcat(ASFixedMatrix* result, const ASFixedMatrix* m1, const ASFixedMatrix* m2);
// Returns false (result set to identity) when m cannot be inverted.
bool ASFixedMatrixInvert(ASFixedMatrix* result, const ASFixedMatrix* m);
inline void ASFixedMatrixTransform(ASFixedPoint* result, const ASFixedMatrix* m, const ASFixedPoint* p) {
  const ASFixedPoint q = *p;
  result->h = ASFixedSaturate(static_cast<int64_t>(ASFixedMul(m->a, q.h)) + ASFixedMul(m->c, q.v) + m->h);
  result->v = ASFixedSaturate(static_cast<int64_t>(ASFixedMul(m->b, q.h)) + ASFixedMul(m->d, q.v) + m->v);
}
// The bounding box of the transformed rectangle, normalised (left <= right, bottom <= top).
void ASFixedMatrixTransformRect(ASFixedRect* result, const ASFixedMatrix* m, const ASFixedRect* r);
// left <= right and bottom <= top.
void ASFixedRectNormalize(ASFixedRect* r);
