#include "RenderMatrix.h"

namespace render {

Matrix FlippedMatrix(const PageBox& box) {
  const double l = box.left, b = box.bottom, r = box.right, t = box.top;
  switch (((box.rotate % 360) + 360) % 360) {
    case 90:  // (x, y) -> (y - b, x - l)
      return {0, 1, 1, 0, -b, -l};
    case 180:  // (x, y) -> (r - x, y - b)
      return {-1, 0, 0, 1, r, -b};
    case 270:  // (x, y) -> (t - y, r - x)
      return {0, -1, -1, 0, t, r};
    default:  // (x, y) -> (x - l, t - y)
      return {1, 0, 0, -1, -l, t};
  }
}

void ShownPageSize(const PageBox& box, double& width, double& height) {
  width = box.right - box.left;
  height = box.top - box.bottom;
  if (width < 0) width = -width;
  if (height < 0) height = -height;
  const int rot = ((box.rotate % 360) + 360) % 360;
  if (rot == 90 || rot == 270) {
    const double w = width;
    width = height;
    height = w;
  }
}

}  // namespace render
