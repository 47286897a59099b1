// Path clean-ups that go with rule pieces: filled bars become stroked lines, and paths left with
// nothing to draw go.
#include "DocumentContext.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"

namespace {

PDFPoint Mid(PDFPoint a, PDFPoint b) {
  // The sum is taken in 64 bits, so two large coordinates cannot overflow; an odd sum loses its
  // half towards zero.
  return PDFPoint{static_cast<int32_t>((int64_t{a.x} + b.x) / 2), static_cast<int32_t>((int64_t{a.y} + b.y) / 2)};
}

PDFPathSegment TwipsSegment(int32_t kind, PDFPoint p) {
  PDFPathSegment s;
  s.kind = kind;
  s.pointCount = 1;
  s.hasPDFPoints = false;
  s.pagePoints[0] = p;
  return s;
}

// A shape drawn as one filled rectangle with a graphic state, or null.
bool IsFilledBar(PDFObject* o, PDFPoint corners[4]) {
  if (!IsLiveOfType(o, PDFOBJ_SHAPE)) return false;
  auto* shape = static_cast<PDFShape*>(o);
  const int32_t op = shape->GetPaintOp();
  return shape->GetFillImage() == nullptr && shape->GetSegmentCount() == 1 && shape->GetRectangle(corners, true) &&
         (op == PDFPAINT_FILL || op == PDFPAINT_EVENODD_FILL) && shape->GetGraphicState() != nullptr;
}

void MakeSolidStroke(PDFGraphicState& gs) {
  // Both values are read before the fill record is reset below, as the stroke takes them over.
  const int32_t rgb = gs.GetFillRGB();
  const int32_t family = gs.GetFillFamily();
  gs.FillColorRecord() = PDFColorRecord{};
  gs.SetFillColor(-1, 0);
  gs.SetStrokeColor(rgb, family);
  gs.SetDash(0, 0, nullptr);
  gs.SetLineCap(0);
  gs.SetLineJoin(0);
  gs.SetMiterLimit(8 * fixedOne);
}

}  // namespace

void PDFObjectDomain::ConvertThinRectsToLines() {
  for (PDFObject* o : children_) {
    PDFPoint p[4];
    if (!IsFilledBar(o, p)) continue;
    const int32_t a = GetPointDistance(p[0].x, p[0].y, p[3].x, p[3].y);
    const int32_t b = GetPointDistance(p[0].x, p[0].y, p[1].x, p[1].y);
    // Exactly one side must be longer than 150: a bar of 2000 by 40 goes on, while 100 by 100 and
    // 400 by 300 stay filled.
    if ((a > 150) == (b > 150)) continue;
    auto* shape = static_cast<PDFShape*>(o);
    shape->SetPaintOp(PDFPAINT_STROKE);
    shape->SetStrokeColor(shape->GetFillColor());
    // The shorter side is at most 150 here, so a side of 40 gives a width of 25400.
    shape->SetLineWidth(static_cast<int32_t>(std::min<int64_t>(std::min(a, b) * int64_t{635}, INT32_MAX)));
    MakeSolidStroke(shape->GraphicState());
    // The line joins the middles of the two short sides. With corners (0,0), (2000,0), (2000,40),
    // (0,40), a is 40 and b is 2000, so it runs from (0,20) to (2000,20).
    const bool alongX = a <= b;
    const PDFPoint from = alongX ? Mid(p[0], p[3]) : Mid(p[0], p[1]);
    const PDFPoint to = alongX ? Mid(p[1], p[2]) : Mid(p[3], p[2]);
    shape->SetGenerated(true);
    // The corners are already held in p, so the old outline can go before the two new segments are
    // added.
    shape->ClearSegments();
    shape->AddSegment(TwipsSegment(PDFSEG_MOVETO, from), true);
    shape->AddSegment(TwipsSegment(PDFSEG_LINETO, to), true);
    CountStatistic(document_, alongX ? kStatThinRectToHorizontalLine : kStatThinRectToVerticalLine);
  }
}

int PDFObjectDomain::RemoveEmptyPaths() {
  int removed = 0;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_DOMAIN) {
      // Nested domains are searched to any depth and their removals added to the count; a domain
      // left with nothing is not itself deleted here.
      removed += static_cast<PDFObjectDomain*>(o)->RemoveEmptyPaths();
    } else if (o->GetType() == PDFOBJ_SHAPE && static_cast<PDFShape*>(o)->IsEmptyPath()) {
      o->MarkDeleted();
      ++removed;
    }
  }
  return removed;
}
