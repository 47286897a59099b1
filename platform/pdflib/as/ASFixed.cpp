#include "ASFixed.h"

#include <algorithm>
#include <cmath>

namespace {

ASFixed Saturate(int64_t v) { return ASFixedSaturate(v); }

ASFixed SaturateDouble(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<ASFixed>(v);
}

}  // namespace

double FixedToDouble(ASFixed f) { return f / 65536.0; }
ASFixed DoubleToFixed(double d) { return SaturateDouble(d * 65536.0); }
float ASFixedToFloat(ASFixed f) { return static_cast<float>(f / 65536.0); }
int32_t DoubleToInt32(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

ASFixed ASCStringToFixed(const char* text) {
  if (text == nullptr) return 0;
  // Parsed by hand: strtod would follow the user's locale (a decimal comma).
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  double value = 0;
  bool digits = false;
  for (; *p >= '0' && *p <= '9'; ++p, digits = true)
    if (value < 1e12) value = value * 10 + (*p - '0');
  if (*p == '.') {
    double scale = 0.1;
    for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10, digits = true) value += (*p - '0') * scale;
  }
  if (!digits) return 0;
  return FloatToASFixed(negative ? -value : value);
}

ASFixed ASFixedDiv(ASFixed a, ASFixed b) {
  if (b == 0) return a >= 0 ? fixedPositiveInfinity : fixedNegativeInfinity;
  int64_t n = static_cast<int64_t>(a) * 65536;
  int64_t q = n / b;
  int64_t r = n % b;
  // Round to nearest, half away from zero.
  if (2 * (r < 0 ? -r : r) >= (b < 0 ? -static_cast<int64_t>(b) : b)) q += ((n < 0) != (b < 0)) ? -1 : 1;
  return Saturate(q);
}

void ASFixedMatrixConcat(ASFixedMatrix* result, const ASFixedMatrix* m1, const ASFixedMatrix* m2) {
  // Point p -> m2 -> m1; in row-vector form that is p * M2 * M1.
  const ASFixedMatrix x = *m2;
  const ASFixedMatrix y = *m1;
  ASFixedMatrix r;
  r.a = Saturate(static_cast<int64_t>(ASFixedMul(x.a, y.a)) + ASFixedMul(x.b, y.c));
  r.b = Saturate(static_cast<int64_t>(ASFixedMul(x.a, y.b)) + ASFixedMul(x.b, y.d));
  r.c = Saturate(static_cast<int64_t>(ASFixedMul(x.c, y.a)) + ASFixedMul(x.d, y.c));
  r.d = Saturate(static_cast<int64_t>(ASFixedMul(x.c, y.b)) + ASFixedMul(x.d, y.d));
  r.h = Saturate(static_cast<int64_t>(ASFixedMul(x.h, y.a)) + ASFixedMul(x.v, y.c) + y.h);
  r.v = Saturate(static_cast<int64_t>(ASFixedMul(x.h, y.b)) + ASFixedMul(x.v, y.d) + y.v);
  *result = r;
}

bool ASFixedMatrixInvert(ASFixedMatrix* result, const ASFixedMatrix* m) {
  // In double precision: the determinant of small scales underflows 16.16.
  const double a = FixedToDouble(m->a), b = FixedToDouble(m->b), c = FixedToDouble(m->c),
               d = FixedToDouble(m->d), h = FixedToDouble(m->h), v = FixedToDouble(m->v);
  const double det = a * d - b * c;
  if (det == 0.0 || !std::isfinite(det)) {
    *result = ASFixedMatrix{};
    return false;
  }
  ASFixedMatrix r;
  r.a = FloatToASFixed(d / det);
  r.b = FloatToASFixed(-b / det);
  r.c = FloatToASFixed(-c / det);
  r.d = FloatToASFixed(a / det);
  r.h = FloatToASFixed((c * v - d * h) / det);
  r.v = FloatToASFixed((b * h - a * v) / det);
  *result = r;
  return true;
}

void ASFixedMatrixTransformRect(ASFixedRect* result, const ASFixedMatrix* m, const ASFixedRect* r) {
  const ASFixedPoint corners[4] = {{r->left, r->top}, {r->right, r->top}, {r->right, r->bottom}, {r->left, r->bottom}};
  ASFixedPoint t[4];
  for (int i = 0; i < 4; ++i) ASFixedMatrixTransform(&t[i], m, &corners[i]);
  ASFixedRect out;
  out.left = std::min({t[0].h, t[1].h, t[2].h, t[3].h});
  out.right = std::max({t[0].h, t[1].h, t[2].h, t[3].h});
  out.bottom = std::min({t[0].v, t[1].v, t[2].v, t[3].v});
  out.top = std::max({t[0].v, t[1].v, t[2].v, t[3].v});
  *result = out;
}

void ASFixedRectNormalize(ASFixedRect* r) {
  if (r->left > r->right) std::swap(r->left, r->right);
  if (r->bottom > r->top) std::swap(r->bottom, r->top);
}
