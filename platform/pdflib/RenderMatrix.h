#pragma once
// Page geometry for drawing: where a page point lands on the screen and back.
// A matrix [a b c d h v] maps (x, y) to (a x + c y + h, b x + d y + v), as in PDF.

namespace render {

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, h = 0, v = 0;

  void Apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + h;
    oy = b * x + d * y + v;
  }
  // First this, then `next`.
  Matrix Then(const Matrix& next) const {
    return {a * next.a + b * next.c,       a * next.b + b * next.d,
            c * next.a + d * next.c,       c * next.b + d * next.d,
            h * next.a + v * next.c + next.h, h * next.b + v * next.d + next.v};
  }
  // False when the matrix cannot be inverted (degenerate).
  bool Invert(Matrix& out) const {
    const double det = a * d - b * c;
    if (det == 0) return false;
    out.a = d / det;
    out.b = -b / det;
    out.c = -c / det;
    out.d = a / det;
    out.h = (c * v - d * h) / det;
    out.v = (b * h - a * v) / det;
    return true;
  }
  static Matrix Scale(double s) { return {s, 0, 0, s, 0, 0}; }
  static Matrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
};

// A page's visible area: the crop box in default user space (y up) and the page's /Rotate (0, 90,
// 180 or 270, clockwise).
struct PageBox {
  double left = 0, bottom = 0, right = 0, top = 0;
  int rotate = 0;
};

// The flipped matrix: user space to points with y down and the origin at the top-left corner of the
// crop box as it is shown, rotation applied.
Matrix FlippedMatrix(const PageBox& box);

// The page's size in points as shown (width and height swap for 90 and 270).
void ShownPageSize(const PageBox& box, double& width, double& height);

}  // namespace render
