#pragma once
// One element of a path: its kind, its points in PDF page space (16.16) and in page twips.
#include <cstdint>

#include "ASFixed.h"
#include "PageGeometry.h"

class PDFShape;

// The PDF library's path-element codes.
enum PDFPathSegmentKind : int32_t {
  PDFSEG_MOVETO = 0,
  PDFSEG_LINETO = 1,
  PDFSEG_CURVETO = 2,  // start point, two control points, end point
  PDFSEG_RECT = 5,     // four corners in drawing order
  PDFSEG_CLOSEPATH = 6,
};

struct PDFPathSegment {
  int32_t kind = PDFSEG_MOVETO;
  int32_t pointCount = 0;
  bool hasPDFPoints = false;  // the PDF points are valid; Transform recomputes the page points
  ASFixedPoint pdfPoints[4];
  PDFPoint pagePoints[4];
  PDFShape* owner = nullptr;
};

// Crossing test of the segments a0-a1 and b0-b1: 3 when they cross (the crossing, truncated, in
// *crossing when given), 2 when their lines cross outside them, 1 when collinear, 0 when parallel.
int SegmentsIntersect(PDFPoint a0, PDFPoint a1, PDFPoint b0, PDFPoint b1, PDFPoint* crossing);
// Real roots of a x^2 + b x + c; returns how many (0 to 2).
int SolveQuadratic(double a, double b, double c, double roots[2]);
// The exact box of a cubic Bezier curve: its ends widened by its extremes, each rounded.
PDFRect GetBezierBounds(const PDFPoint p[4]);
