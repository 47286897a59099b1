#include "LayoutRect.h"

#include <algorithm>
#include <climits>

PDFRect WidenedRect(const PDFRect& r) {
  PDFRect w = r;
  if (w.right == w.left && w.right < INT32_MAX) ++w.right;
  if (w.bottom == w.top && w.bottom < INT32_MAX) ++w.bottom;
  return w;
}

bool IntersectRects(const PDFRect& a, const PDFRect& b, PDFRect* out) {
  if (!IsValidRect(a) || !IsValidRect(b)) return false;
  if (SameRect(a, b)) {
    if (out != nullptr) *out = a;
    return true;
  }
  const PDFRect wa = WidenedRect(a);
  const PDFRect wb = WidenedRect(b);
  const PDFRect i{std::max(wa.left, wb.left), std::max(wa.top, wb.top), std::min(wa.right, wb.right),
                  std::min(wa.bottom, wb.bottom)};
  if (i.left >= i.right || i.top >= i.bottom) return false;
  if (out != nullptr) *out = i;
  return true;
}

bool RectsIntersect(const PDFRect& a, const PDFRect& b) { return IntersectRects(a, b, nullptr); }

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
