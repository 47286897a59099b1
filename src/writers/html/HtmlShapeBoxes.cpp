/*
 * Turns path segments into boxes through a small window of up to four points. ShapeBoxes works out
 * colours and line thickness once, then feeds each segment to an HtmlBoxCollector. When the window
 * fills, TestFour emits one rectangle box or breaks the points into edges. MoveTo and Finish flush
 * shorter runs as edges, so Finish must come before the boxes are read.
 */
#include "HtmlShapeBoxes.h"

#include <algorithm>

#include "PDFPathSegment.h"
#include "PDFShape.h"
#include "ShapeSegments.h"

void HtmlBoxCollector::MoveTo(PDFPoint p) {
  Flush();
  points_[0] = p;
  count_ = 1;
}

void HtmlBoxCollector::LineTo(PDFPoint p) {
  // A count of zero means no current point, as after a curve or a finished rectangle, so lines are
  // ignored until MoveTo starts again.
  if (count_ < 1 || count_ > 3) return;
  points_[count_++] = p;
  TestFour();
}

void HtmlBoxCollector::ClosePath() {
  if (count_ < 1 || count_ > 3) return;
  points_[count_] = points_[0];
  ++count_;
  TestFour();
}

void HtmlBoxCollector::CurveTo() { count_ = 0; }

void HtmlBoxCollector::Rect(const PDFPoint corners[4]) {
  std::copy(corners, corners + 4, points_);
  count_ = 4;
  TestFour();
}

void HtmlBoxCollector::TestFour() {
  if (count_ != 4) return;
  const PDFPoint* p = points_;
  // Accepts both windings: the first side may be horizontal or vertical. The comparison is exact,
  // so corners one unit off do not make a rectangle.
  const bool rectangle = (p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[3].x && p[1].x == p[2].x) ||
                         (p[0].x == p[1].x && p[2].x == p[3].x && p[1].y == p[2].y && p[3].y == p[0].y);
  if (rectangle) {
    const int32_t left = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
    const int32_t right = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    const int32_t top = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
    const int32_t bottom = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    // Both end coordinates count as covered: x from 100 to 400 gives a width of 301.
    boxes_.push_back({left, top, right - left + 1, bottom - top + 1, filled_, fillColor_, stroked_, strokeColor_,
                      thickness_});
    count_ = 0;
    return;
  }
  if (!stroked_) {
    count_ = 0;
    return;
  }
  AddEdge(p[0], p[1]);
  AddEdge(p[1], p[2]);
  AddEdge(p[2], p[3]);
  // The last point stays as the start of the next edge, so a longer polyline continues without a
  // gap.
  points_[0] = p[3];
  count_ = 1;
}

void HtmlBoxCollector::Flush() {
  if (stroked_)
    for (int i = 0; i + 1 < count_; ++i) AddEdge(points_[i], points_[i + 1]);
  count_ = 0;
}

// A straight edge as a filled box of the line's thickness centred on it; slanted edges are dropped.
void HtmlBoxCollector::AddEdge(PDFPoint a, PDFPoint b) {
  int32_t left, top, width, height;
  if (a.y == b.y) {
    left = std::min(a.x, b.x);
    width = std::max(a.x, b.x) - left;
    top = a.y - thickness_ / 2;
    height = thickness_;
  } else if (a.x == b.x) {
    top = std::min(a.y, b.y);
    height = std::max(a.y, b.y) - top;
    left = a.x - thickness_ / 2;
    width = thickness_;
  } else {
    return;
  }
  // With thickness 20, an edge from (100, 200) to (400, 200) becomes left 100, top 190, width 301,
  // height 21.
  boxes_.push_back({left, top, width + 1, height + 1, true, strokeColor_, false, -1, thickness_});
}

std::vector<HtmlBox> ShapeBoxes(PDFShape* shape, double zoom) {
  if (shape == nullptr) return {};
  const bool filled = shape->IsFilled() && shape->GetFillColor() != -1;
  const bool stroked = shape->IsStroked() && shape->GetStrokeColor() != -1;
  // There are 635 EMU to a twip, so 12700 EMU at zoom 1 gives 20; the fraction is cut off, and
  // very thin lines become 0.
  const auto thickness = static_cast<int32_t>(double(shape->GetLineWidth()) * zoom / 635);
  HtmlBoxCollector collector(filled, shape->GetFillColor(), stroked, shape->GetStrokeColor(), thickness);
  ForEachShapeSegment(shape, [&collector](const PDFPathSegment& segment) {
    const PDFPoint* p = segment.pagePoints;
    switch (segment.kind) {
      case PDFSEG_MOVETO: collector.MoveTo(p[0]); break;
      case PDFSEG_LINETO: collector.LineTo(p[0]); break;
      case PDFSEG_CURVETO: collector.CurveTo(); break;
      case PDFSEG_RECT: collector.Rect(p); break;
      case PDFSEG_CLOSEPATH: collector.ClosePath(); break;
      default: break;
    }
  });
  collector.Finish();
  return collector.Boxes();
}
