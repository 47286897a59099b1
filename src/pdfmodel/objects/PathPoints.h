#pragma once
// Small helpers over path segments shared by the shape's files.
#include <algorithm>

#include "PDFPathSegment.h"

inline int UsedPoints(const PDFPathSegment& s) { return std::clamp(s.pointCount, 0, 4); }

// Point i as page twips, or as the raw 16.16 PDF point.
inline PDFPoint PointOf(const PDFPathSegment& s, int i, bool usePagePoints) {
  return usePagePoints ? s.pagePoints[i] : PDFPoint{s.pdfPoints[i].h, s.pdfPoints[i].v};
}

inline bool SamePoint(ASFixedPoint a, ASFixedPoint b) { return a.h == b.h && a.v == b.v; }

// b lies on the axis-parallel line from a to c, between them (ends included).
inline bool IsOnAxisBetween(ASFixedPoint a, ASFixedPoint b, ASFixedPoint c) {
  auto between = [](ASFixed lo, ASFixed v, ASFixed hi) { return std::min(lo, hi) <= v && v <= std::max(lo, hi); };
  if (a.v == b.v && b.v == c.v) return between(a.h, b.h, c.h);
  if (a.h == b.h && b.h == c.h) return between(a.v, b.v, c.v);
  return false;
}

// Contribution of a segment to a shape's wrapping checksum.
inline uint32_t SegmentChecksum(const PDFPathSegment& s) {
  uint32_t sum = 1u + static_cast<uint32_t>(s.kind) + static_cast<uint32_t>(s.pointCount) + (s.hasPDFPoints ? 1u : 0u);
  for (int p = 0; p < UsedPoints(s); ++p) {
    sum += static_cast<uint32_t>(s.pdfPoints[p].h) + static_cast<uint32_t>(s.pdfPoints[p].v);
  }
  return sum;
}

inline PDFRect Widen(const PDFRect& r, PDFPoint p) {
  return PDFRect{std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
}

inline PDFRect Widen(const PDFRect& r, const PDFRect& o) {
  return PDFRect{std::min(r.left, o.left), std::min(r.top, o.top), std::max(r.right, o.right),
                 std::max(r.bottom, o.bottom)};
}

// Boxes of no width or height grow by one twip so that they can take part in overlap tests.
inline PDFRect WidenEmpty(PDFRect r) {
  if (r.right == r.left) ++r.right;
  if (r.bottom == r.top) ++r.bottom;
  return r;
}

inline bool BoxesOverlap(const PDFRect& a, const PDFRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The box of one segment's points (a curve by its exact box); inverted for a ClosePath.
inline PDFRect SegmentBounds(const PDFPathSegment& s, bool usePagePoints) {
  PDFRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  if (s.kind == PDFSEG_CURVETO && s.pointCount == 4) {
    PDFPoint curve[4];
    for (int p = 0; p < 4; ++p) curve[p] = PointOf(s, p, usePagePoints);
    return GetBezierBounds(curve);
  }
  if (s.kind == PDFSEG_CLOSEPATH) return box;
  for (int p = 0; p < UsedPoints(s); ++p) box = Widen(box, PointOf(s, p, usePagePoints));
  return box;
}
