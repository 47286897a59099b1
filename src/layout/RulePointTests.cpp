/*
 * Checks a rule's points against a rectangle in layers: one point, then all of them, then their
 * even split between the left and right edges.
 */
#include "RulePointTests.h"

#include <algorithm>

bool IsPointNearRect(const PDFRect& rect, PDFPoint point, int tolerance) {
  const int64_t top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
  return point.x >= int64_t{rect.left} - tolerance && point.x <= int64_t{rect.right} + tolerance &&
         point.y >= top - tolerance && point.y <= bottom + tolerance;
}

bool ArePointsNearRect(const PDFRect& rect, const PDFPoint* points, int count, int tolerance) {
  // With no points the answer is true.
  for (int i = 0; i < count; ++i)
    if (!IsPointNearRect(rect, points[i], tolerance)) return false;
  return true;
}

bool IsRuleAcross(const PDFRect& rect, const PDFPoint* points, int count, int tolerance) {
  if (!ArePointsNearRect(rect, points, count, tolerance)) return false;
  if (count != 2 && count != 4) return true;
  int atLeft = 0, atRight = 0;
  for (int i = 0; i < count; ++i) {
    if (points[i].x >= rect.left && points[i].x <= int64_t{rect.left} + tolerance) ++atLeft;
    else if (points[i].x >= int64_t{rect.right} - tolerance && points[i].x <= rect.right) ++atRight;
  }
  // With edges 100 and 900 and tolerance 10, points at 100, 105, 895 and 900 pass; a point at 95
  // is near but counts for neither side.
  return atLeft == count / 2 && atRight == count / 2;
}
