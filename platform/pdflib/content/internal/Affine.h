#pragma once
// The interpreter's arithmetic on matrices, in double precision: text positions advance glyph by
// glyph and scales of 1/1000 are common, which 16.16 steps would blur. Values leave the interpreter
// as ASFixedMatrix.
#include "ASFixed.h"

#include <cmath>

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, h = 0, v = 0;

  // This matrix applied first, then next (PDF's "this x next").
  Affine Then(const Affine& n) const {
    return {a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c, c * n.b + d * n.d, h * n.a + v * n.c + n.h,
            h * n.b + v * n.d + n.v};
  }
  void Apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + h;
    oy = b * x + d * y + v;
  }
  bool Invert(Affine& out) const {
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return false;
    out = {d / det, -b / det, -c / det, a / det, (c * v - d * h) / det, (b * h - a * v) / det};
    return true;
  }
  bool operator==(const Affine&) const = default;
  bool IsFinite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(h) &&
           std::isfinite(v);
  }
  ASFixedMatrix ToFixed() const {
    return {FloatToASFixed(a), FloatToASFixed(b), FloatToASFixed(c), FloatToASFixed(d), FloatToASFixed(h), FloatToASFixed(v)};
  }
  static Affine FromFixed(const ASFixedMatrix& m) {
    return {FixedToDouble(m.a), FixedToDouble(m.b), FixedToDouble(m.c), FixedToDouble(m.d), FixedToDouble(m.h),
            FixedToDouble(m.v)};
  }
};
