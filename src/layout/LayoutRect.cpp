#include "LayoutRect.h"

#include <algorithm>
#include <climits>

double RatioArea(const PDFRect& r) { return GetRectArea(WidenedRect(r)); }

PDFRect QuadBox(const PDFPoint quad[4]) {
  PDFRect r;
  GetQuadRect(quad, &r);
  return r;
}

PDFRect EmptyExtent() { return PDFRect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}; }

void ExtendRect(PDFRect& r, const PDFRect& by) {
  r.left = std::min(r.left, by.left);
  r.top = std::min(r.top, by.top);
  r.right = std::max(r.right, by.right);
  r.bottom = std::max(r.bottom, by.bottom);
}

void ExtendRect(PDFRect& r, int32_t x, int32_t y) {
  r.left = std::min(r.left, x);
  r.top = std::min(r.top, y);
  r.right = std::max(r.right, x);
  r.bottom = std::max(r.bottom, y);
}
