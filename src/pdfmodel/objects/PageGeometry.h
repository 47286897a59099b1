#pragma once
// Page geometry in twips (1/20 point, y growing downward) and the small conversions that the page
// model, the layout stages and the writers share.
#include <cmath>
#include <cstdint>

#include "ASFixed.h"

struct PDFPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct PDFRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// A double as int32, truncated toward zero; out-of-range values saturate and NaN gives 0, so that a
// degenerate matrix or zoom never turns into undefined behaviour. Inline, as the two below: every
// corner of every text run goes through them.
inline int32_t TruncateToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// v / 65536 x zoom x 20, truncated toward zero.
inline int32_t FixedToTwips(ASFixed v, double zoom) { return TruncateToInt32(v / 65536.0 * zoom * 20.0); }
inline PDFPoint FixedPointToTwips(ASFixed x, ASFixed y, double zoom) {
  return PDFPoint{FixedToTwips(x, zoom), FixedToTwips(y, zoom)};
}
// 16.16 points to EMU: 65536 (one point) gives 12700.
int32_t FixedToEMU(int32_t v);

// Inline: the layout asks for the box of a run's corners tens of millions of times a document.
inline void GetQuadBounds(const PDFPoint quad[4], int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY) {
  // In locals: the outputs may alias the quad.
  int32_t x0 = quad[0].x, x1 = quad[0].x, y0 = quad[0].y, y1 = quad[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = quad[i].x < x0 ? quad[i].x : x0;
    x1 = quad[i].x > x1 ? quad[i].x : x1;
    y0 = quad[i].y < y0 ? quad[i].y : y0;
    y1 = quad[i].y > y1 ? quad[i].y : y1;
  }
  *minX = x0;
  *minY = y0;
  *maxX = x1;
  *maxY = y1;
}
inline void GetQuadRect(const PDFPoint quad[4], PDFRect* rect) {
  GetQuadBounds(quad, &rect->left, &rect->top, &rect->right, &rect->bottom);
}
// The Euclidean distance, truncated.
int32_t GetPointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double GetRectArea(const PDFRect& rect);
// Inside when the point lies strictly on the same side of all four edges (either winding); a margin
// grows the quad outward on each axis first. A point on an edge is outside.
bool IsPointInQuad(const PDFPoint quad[4], PDFPoint point, int margin);
