#pragma once
// 16.16 fixed-point numbers, points, rectangles and matrices, with the library's arithmetic.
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
ASFixed FloatToASFixed(double d);
// A number from a file as an integer: truncated toward zero, saturated at the 32-bit range, NaN 0.
int32_t DoubleToInt32(double d);
// Decimal text ("12", "-0.5", ".25") to 16.16, rounded; text that is not a number gives 0 and values
// outside the range saturate.
ASFixed ASCStringToFixed(const char* text);

// Rounded to the nearest 1/65536; results outside the range saturate.
ASFixed ASFixedMul(ASFixed a, ASFixed b);
// Division by zero gives the infinity of the dividend's sign.
ASFixed ASFixedDiv(ASFixed a, ASFixed b);

// result = m1 x m2: a point is transformed by m2 first, then by m1. result may alias either input.
void ASFixedMatrixConcat(ASFixedMatrix* result, const ASFixedMatrix* m1, const ASFixedMatrix* m2);
// Returns false (result set to identity) when m cannot be inverted.
bool ASFixedMatrixInvert(ASFixedMatrix* result, const ASFixedMatrix* m);
void ASFixedMatrixTransform(ASFixedPoint* result, const ASFixedMatrix* m, const ASFixedPoint* p);
// The bounding box of the transformed rectangle, normalised (left <= right, bottom <= top).
void ASFixedMatrixTransformRect(ASFixedRect* result, const ASFixedMatrix* m, const ASFixedRect* r);
// left <= right and bottom <= top.
void ASFixedRectNormalize(ASFixedRect* r);
