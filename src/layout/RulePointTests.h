#pragma once
// Where the end points of a rule lie against a rectangle.
#include "PageGeometry.h"

// The point lies in the rectangle grown by tolerance on every side (top and bottom in either order).
bool IsPointNearRect(const PDFRect& rect, PDFPoint point, int tolerance);
bool ArePointsNearRect(const PDFRect& rect, const PDFPoint* points, int count, int tolerance);
// For 2 or 4 points: all near the rectangle and split evenly between its left and right strips of
// the tolerance's width, so that the rule spans the rectangle's full width. Otherwise
// ArePointsNearRect.
bool IsRuleAcross(const PDFRect& rect, const PDFPoint* points, int count, int tolerance);
