#pragma once
// The rectangle rules every overlap test of the layout shares: {left, top, right, bottom} twips,
// y down. A rectangle with right < left or bottom < top is no rectangle; two identical rectangles
// meet in themselves; otherwise a side of zero length counts one twip long.
#include <algorithm>
#include <cstdint>

#include "PageGeometry.h"

inline bool IsValidRect(const PDFRect& r) { return r.right >= r.left && r.bottom >= r.top; }

inline bool SameRect(const PDFRect& a, const PDFRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A rectangle whose zero-length sides count one twip long.
inline PDFRect WidenedRect(const PDFRect& r) {
  PDFRect w = r;
  if (w.right == w.left && w.right < INT32_MAX) ++w.right;
  if (w.bottom == w.top && w.bottom < INT32_MAX) ++w.bottom;
  return w;
}

// Apart across the page and overlapping down it.
inline bool StandSideBySide(const PDFRect& a, const PDFRect& b) {
  const bool apart = a.right < b.left || b.right < a.left;
  return apart && (a.top > b.top ? a.top : b.top) < (a.bottom < b.bottom ? a.bottom : b.bottom);
}

// Whether the white between two blocks side by side is wider than the narrower of them: columns of
// running text stand closer, or their lines would run on into it.
inline bool WhiteWiderThanBlocks(const PDFRect& a, const PDFRect& b) {
  if (!IsValidRect(a) || !IsValidRect(b)) return false;
  const int64_t white = std::max<int64_t>(int64_t{a.left} - b.right, int64_t{b.left} - a.right);
  return white > std::min<int64_t>(int64_t{a.right} - a.left, int64_t{b.right} - b.left);
}

// Sharing more than slack twips of their width (across the page) or of their height (down it):
// boxes that touch or overlap by a hair (a border's width, an ascender) still stand apart.
inline bool OverlapAcross(const PDFRect& a, const PDFRect& b, int32_t slack) {
  return a.left < b.right - slack && b.left < a.right - slack;
}
inline bool OverlapDown(const PDFRect& a, const PDFRect& b, int32_t slack) {
  return a.top < b.bottom - slack && b.top < a.bottom - slack;
}

// The intersection by the rules above; false when the rectangles do not meet. Inline: the layout
// asks it millions of times a document.
inline bool IntersectRects(const PDFRect& a, const PDFRect& b, PDFRect* out) {
  if (!IsValidRect(a) || !IsValidRect(b)) return false;
  if (SameRect(a, b)) {
    if (out != nullptr) *out = a;
    return true;
  }
  const PDFRect wa = WidenedRect(a);
  const PDFRect wb = WidenedRect(b);
  const PDFRect i{wa.left > wb.left ? wa.left : wb.left, wa.top > wb.top ? wa.top : wb.top,
                  wa.right < wb.right ? wa.right : wb.right, wa.bottom < wb.bottom ? wa.bottom : wb.bottom};
  if (i.left >= i.right || i.top >= i.bottom) return false;
  if (out != nullptr) *out = i;
  return true;
}
inline bool RectsIntersect(const PDFRect& a, const PDFRect& b) { return IntersectRects(a, b, nullptr); }

// The area of a box for an overlap ratio: its zero-length sides count one twip, so that a ratio
// never divides by zero.
double RatioArea(const PDFRect& r);

// The box of four corners. Inline, as the two below: the bounds of every run are gathered
// again by many stages.
inline PDFRect QuadBox(const PDFPoint quad[4]) {
  PDFRect r;
  GetQuadRect(quad, &r);
  return r;
}

// A rectangle that any box widens: left and top at the largest value, right and bottom at the
// smallest.
inline PDFRect EmptyExtent() { return PDFRect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}; }
inline void ExtendRect(PDFRect& r, const PDFRect& by) {
  r.left = by.left < r.left ? by.left : r.left;
  r.top = by.top < r.top ? by.top : r.top;
  r.right = by.right > r.right ? by.right : r.right;
  r.bottom = by.bottom > r.bottom ? by.bottom : r.bottom;
}
inline void ExtendRect(PDFRect& r, int32_t x, int32_t y) {
  r.left = x < r.left ? x : r.left;
  r.top = y < r.top ? y : r.top;
  r.right = x > r.right ? x : r.right;
  r.bottom = y > r.bottom ? y : r.bottom;
}

// The top of a column with the blocks stacked over it within its width (a table or a heading that
// opens it), each block's foot within reach of the top of the one under it. Ragged lines may end
// short of the measure a table over them fills: on the right a block may pass them by that reach.
template <typename Blocks>
int32_t StackedTop(const PDFRect& column, const Blocks& blocks, int64_t reach) {
  constexpr int32_t kSlack = 20;
  const int64_t rightSlack = reach > kSlack ? reach : kSlack;
  int32_t top = column.top;
  for (bool grew = true; grew;) {
    grew = false;
    for (const PDFRect& c : blocks)
      if (c.top < top && c.bottom <= top + kSlack && int64_t{top} - c.bottom <= reach &&
          c.left >= column.left - kSlack && int64_t{c.right} <= column.right + rightSlack) {
        top = c.top;
        grew = true;
      }
  }
  return top;
}
