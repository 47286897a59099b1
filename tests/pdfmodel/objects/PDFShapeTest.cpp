/*
 * Checks PDFShape from reading a path to turning it into polygons. Segments go in through
 * AddSegment, which may simplify them, and the tests read them back as kinds, points and a
 * checksum. Later tests mostly build page-point shapes with Polyline and check what is derived
 * from them: boxes, crossings, stroke outlines and polygons, in one case against the GEOS library.
 * The last argument of AddSegment matters throughout: true takes the points as they are, false
 * maps them through the shape's matrix.
 */
#include "PDFShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "GeosEvenOdd.h"

namespace {

PDFPathSegment Pdf(int32_t kind, std::vector<std::pair<double, double>> points = {}) {
  PDFPathSegment s;
  s.kind = kind;
  s.hasPDFPoints = true;
  s.pointCount = static_cast<int32_t>(points.size());
  for (size_t i = 0; i < points.size(); ++i) s.pdfPoints[i] = {DoubleToFixed(points[i].first), DoubleToFixed(points[i].second)};
  return s;
}

// A segment in page twips. hasPDFPoints keeps its default, so Transform leaves these points as
// they are.
PDFPathSegment Page(int32_t kind, std::vector<PDFPoint> points = {}) {
  PDFPathSegment s;
  s.kind = kind;
  s.pointCount = static_cast<int32_t>(points.size());
  for (size_t i = 0; i < points.size(); ++i) s.pagePoints[i] = points[i];
  return s;
}

std::vector<int32_t> Kinds(PDFShape& shape) {
  int n = 0;
  const PDFPathSegment* s = shape.GetSegments(&n);
  std::vector<int32_t> kinds;
  for (int i = 0; i < n; ++i) kinds.push_back(s[i].kind);
  return kinds;
}

// Works out from scratch the sum that the shape keeps up to date edit by edit. A segment adds 1 +
// kind + pointCount, 1 more if it has PDF points, then its coordinates, so a MoveTo at PDF point
// (0, 0) adds 3. The sum is unsigned, so large or negative coordinates wrap instead of
// overflowing.
uint32_t RecomputedChecksum(PDFShape& shape) {
  int n = 0;
  const PDFPathSegment* s = shape.GetSegments(&n);
  uint32_t sum = 0;
  for (int i = 0; i < n; ++i) {
    sum += 1u + s[i].kind + s[i].pointCount + (s[i].hasPDFPoints ? 1u : 0u);
    for (int p = 0; p < s[i].pointCount; ++p) sum += static_cast<uint32_t>(s[i].pdfPoints[p].h) + s[i].pdfPoints[p].v;
  }
  return sum;
}

// A shape of page-point lines: one subpath per list, closed when asked.
std::unique_ptr<PDFShape> Polyline(std::vector<std::vector<PDFPoint>> subpaths, int32_t op, int32_t widthEmu,
                                   bool closed = false, int cap = 0, int join = 0) {
  auto shape = std::make_unique<PDFShape>();
  shape->SetPaintOp(op);
  PDFGraphicState gs;
  gs.SetLineCap(cap);
  gs.SetLineJoin(join);
  gs.MarkSet();
  shape->SetGraphicState(&gs, fixedOne, fixedOne);
  shape->SetLineWidth(widthEmu);
  // Set before the first segment goes in, since it is what keeps collinear and repeated points
  // from being merged away.
  shape->SetGenerated(true);
  for (const auto& points : subpaths) {
    for (size_t i = 0; i < points.size(); ++i) shape->AddSegment(Page(i == 0 ? PDFSEG_MOVETO : PDFSEG_LINETO, {points[i]}), true);
    if (closed) shape->AddSegment(Page(PDFSEG_CLOSEPATH), true);
  }
  return shape;
}

TEST(PDFShape, PathsAreSimplifiedAsTheyAreRead) {
  struct Case {
    const char* name;
    std::vector<PDFPathSegment> in;
    std::vector<int32_t> kinds;
  };
  // In the table 0 is MoveTo, 1 LineTo, 5 Rect and 6 ClosePath. Both the remaining kinds and the
  // checksum must match, so a merge or removal also has to take its old share out of the sum.
  const Case cases[] = {
      {"square drawn with a horizontal first edge becomes a Rect",
       {Pdf(0, {{0, 0}}), Pdf(1, {{100, 0}}), Pdf(1, {{100, 100}}), Pdf(1, {{0, 100}}), Pdf(6)},
       {PDFSEG_RECT}},
      {"square drawn with a vertical first edge stays",
       {Pdf(0, {{0, 0}}), Pdf(1, {{0, 100}}), Pdf(1, {{100, 100}}), Pdf(1, {{100, 0}}), Pdf(6)},
       {0, 1, 1, 1, 6}},
      {"collinear lines merge", {Pdf(0, {{0, 0}}), Pdf(1, {{50, 0}}), Pdf(1, {{100, 0}})}, {0, 1}},
      {"a line back over its start does not", {Pdf(0, {{0, 0}}), Pdf(1, {{100, 0}}), Pdf(1, {{50, 0}})}, {0, 1, 1}},
      {"repeated point dropped", {Pdf(0, {{0, 0}}), Pdf(1, {{10, 20}}), Pdf(1, {{10, 20}})}, {0, 1}},
      {"close after a single line becomes its MoveTo", {Pdf(0, {{0, 0}}), Pdf(1, {{10, 20}}), Pdf(6)}, {0, 1, 0}},
      {"MoveTo replaces MoveTo", {Pdf(0, {{0, 0}}), Pdf(0, {{5, 5}}), Pdf(1, {{10, 20}})}, {0, 1}},
      {"close after close or Rect dropped", {Pdf(5, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}), Pdf(6), Pdf(6)}, {5}},
  };
  for (const Case& c : cases) {
    PDFShape shape;
    for (const PDFPathSegment& s : c.in) ASSERT_TRUE(shape.AddSegment(s, true));
    EXPECT_EQ(Kinds(shape), c.kinds) << c.name;
    EXPECT_EQ(static_cast<uint32_t>(shape.GetPathChecksum()), RecomputedChecksum(shape)) << c.name;
  }
  PDFShape made;
  made.SetGenerated(true);  // the program's own shapes keep every segment
  for (const PDFPathSegment& s : cases[0].in) made.AddSegment(s, true);
  EXPECT_EQ(Kinds(made).size(), 5u);
  // Merging moves the end of the earlier line: its point goes from 50 to 100 and no segment is
  // added.
  PDFShape merged;
  for (const PDFPathSegment& s : cases[2].in) merged.AddSegment(s, true);
  EXPECT_EQ(merged.GetSegments(nullptr)[1].pdfPoints[0].h, DoubleToFixed(100));
}

// A path read point by point moves its segments a few dozen times, not once every few points: the
// work of reading it grows with its length.
TEST(PDFShape, SegmentsAddedOneByOneMoveRarely) {
  PDFShape shape;
  constexpr int kPoints = 300000;
  ASSERT_TRUE(shape.AddSegment(Page(PDFSEG_MOVETO, {{0, 0}}), true));
  int moves = 0;
  const PDFPathSegment* at = shape.GetSegments(nullptr);
  for (int i = 1; i < kPoints; ++i) {
    // y goes 0, 50, 0, 50, so no two neighbouring lines are collinear and none is merged; the
    // count can then come out as kPoints.
    ASSERT_TRUE(shape.AddSegment(Page(PDFSEG_LINETO, {{i, i % 2 * 50}}), true));
    const PDFPathSegment* now = shape.GetSegments(nullptr);
    if (now != at) ++moves;
    at = now;
  }
  EXPECT_EQ(shape.GetSegmentCount(), kPoints);
  // Growing by half each time takes about 31 moves to reach 300000 from one segment, doubling
  // about 18; growth by a small fixed step would take far more than 40.
  EXPECT_LE(moves, 40);
}

TEST(PDFShape, ChecksumFollowsEveryEdit) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> kind(0, 6);
  // Only 16 places on a 10-point grid, so repeated points, collinear lines and back-tracking turn
  // up often.
  std::uniform_int_distribution<int> coord(0, 3);
  for (int round = 0; round < 300; ++round) {
    PDFShape shape;
    for (int i = 0; i < 30; ++i) {
      const int k = kind(rng);
      if (k == 3 || k == 4) continue;
      std::vector<std::pair<double, double>> points(k == 2 || k == 5 ? 4 : k == 6 ? 0 : 1);
      for (auto& p : points) p = {coord(rng) * 10.0, coord(rng) * 10.0};
      shape.AddSegment(Pdf(k, points), true);
      ASSERT_EQ(static_cast<uint32_t>(shape.GetPathChecksum()), RecomputedChecksum(shape)) << round << " " << i;
    }
    std::unique_ptr<PDFObject> copy(shape.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(static_cast<PDFShape*>(copy.get())->GetPathChecksum(), shape.GetPathChecksum());
    EXPECT_TRUE(shape.IsEqual(copy.get()));
  }
}

TEST(PDFShape, CopiesLookLikeTheirSource) {
  auto source = Polyline({{{0, 0}, {100, 0}, {100, 100}}}, PDFPAINT_FILL | PDFPAINT_STROKE, 12700, true);
  PDFGraphicState gs;
  gs.SetBlendMode(PDFBLEND_MULTIPLY);
  gs.SetFillOpacity(fixedHalf);
  gs.MarkSet();
  source->SetFillColor(0xFF);
  source->SetStrokeColor(0xFF00);
  source->SetGraphicState(&gs, fixedHalf, fixedOne);
  source->SetOrderNumber(12);
  source->SetPathCRC(77);
  ASSERT_EQ(source->GetFillOpacity(), 0x2000);  // state 0.5, halved by Multiply, group 0.5
  // With true the style and order number come over and the path does not. With false, further
  // down, the path comes over, while the checksum stays 0 and the order number -1.
  std::unique_ptr<PDFShape> styled(PDFShape::CreateCopy(source.get(), true));
  EXPECT_EQ(styled->GetSegmentCount(), 0);
  // Blend and group alpha are already in this value; copying the state must not multiply them in a
  // second time.
  EXPECT_EQ(styled->GetFillOpacity(), source->GetFillOpacity());
  EXPECT_EQ(styled->GetStrokeOpacity(), source->GetStrokeOpacity());
  EXPECT_EQ(styled->GetOrderNumber(), 12);
  EXPECT_EQ(styled->GetStrokeColor(), 0xFF00);
  EXPECT_EQ(*styled->GetGraphicState(), gs);
  std::unique_ptr<PDFShape> plain(PDFShape::CreateCopy(source.get(), false));
  ASSERT_EQ(plain->GetSegmentCount(), source->GetSegmentCount());
  // A segment points back to its shape, so copied segments have to be re-pointed; the source may
  // be gone before its copy.
  EXPECT_EQ(plain->GetSegments(nullptr)[0].owner, plain.get());
  EXPECT_EQ(plain->GetPathChecksum(), 0);
  EXPECT_EQ(plain->GetOrderNumber(), -1);
  std::unique_ptr<PDFObject> clone(source->Clone());
  EXPECT_EQ(static_cast<PDFShape*>(clone.get())->GetPathCRC(), 0);  // the clone was not read from the page
  // The path CRC, 77 against 0, is enough to make them differ.
  EXPECT_FALSE(source->IsEqual(clone.get()));
}

TEST(PDFShape, MatrixMapsPointsWhenNotGivenAsIs) {
  PDFShape shape;
  shape.SetMatrix(ASFixedMatrix{2 * fixedOne, 0, 0, 3 * fixedOne, 10 * fixedOne, 20 * fixedOne});
  // false sends the point through the matrix: x = 2 * 1 + 10 = 12, y = 3 * 1 + 20 = 23.
  shape.AddSegment(Pdf(0, {{1, 1}}), false);
  const PDFPathSegment* s = shape.GetSegments(nullptr);
  EXPECT_EQ(s[0].pdfPoints[0].h, 12 * fixedOne);
  EXPECT_EQ(s[0].pdfPoints[0].v, 23 * fixedOne);
  EXPECT_EQ(s[0].owner, &shape);
}

TEST(PDFShape, TransformGivesTheBoxOfThePagePoints) {
  PDFShape shape;
  shape.AddSegment(Pdf(0, {{10, 700}}), true);
  shape.AddSegment(Pdf(1, {{110, 650}}), true);
  shape.AddSegment(Page(1, {{3000, 5}}), true);  // page points only: kept as they are
  const ASFixedMatrix flip{fixedOne, 0, 0, -fixedOne, 0, 792 * fixedOne};
  // The flip is y' = 792 - y, then 20 twips a point: (10, 700) becomes (200, 1840) and (110, 650)
  // becomes (2200, 2840). With the kept (3000, 5) the box runs from (200, 5) to (3000, 2840).
  shape.Transform(&flip, 1.0);
  const PDFPoint* q = shape.Quad();
  EXPECT_EQ(q[0].x, 200);
  EXPECT_EQ(q[0].y, 5);
  EXPECT_EQ(q[2].x, 3000);
  EXPECT_EQ(q[2].y, 2840);
  EXPECT_EQ(q[3].x, 200);
  EXPECT_EQ(q[3].y, 2840);
  PDFShape empty;
  empty.Transform(&flip, 1.0);
  EXPECT_TRUE(empty.IsDeleted());
}

TEST(PDFShape, StrokedMeansTheStrokeAddsSomething) {
  struct Case {
    int32_t op, fill, stroke, width;
    bool stroked, filled;
  };
  // Columns are op, fill, stroke, width. When an op both fills and strokes, a stroke of the same
  // colour and zero width adds nothing; a width of 1 or another colour makes it count. With
  // stroking alone, zero width still counts.
  for (const Case& c : {Case{1, 0, 0, 0, true, false}, Case{2, 0, 0, 0, false, true}, Case{3, 5, 5, 0, false, true},
                        Case{3, 5, 5, 1, true, true}, Case{5, 5, 6, 0, true, true}, Case{4, 0, 0, 0, false, true},
                        Case{0, 0, 0, 0, false, false}}) {
    PDFShape shape;
    shape.SetPaintOp(c.op);
    shape.SetFillColor(c.fill);
    shape.SetStrokeColor(c.stroke);
    shape.SetLineWidth(c.width);
    EXPECT_EQ(shape.IsStroked(), c.stroked) << c.op;
    EXPECT_EQ(shape.IsFilled(), c.filled) << c.op;
  }
}

TEST(PDFShape, RectanglesAndSubpaths) {
  // Two filled Rects touching at an edge are separate; sharing an area they are not.
  auto rects = [](int secondLeft) {
    auto shape = std::make_unique<PDFShape>();
    shape->SetPaintOp(PDFPAINT_FILL);
    shape->AddSegment(Page(PDFSEG_RECT, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}), true);
    shape->AddSegment(Page(PDFSEG_RECT, {{secondLeft, 0}, {secondLeft + 100, 0}, {secondLeft + 100, 100}, {secondLeft, 100}}), true);
    return shape;
  };
  EXPECT_TRUE(rects(100)->IsSeparateRectangles());
  EXPECT_FALSE(rects(99)->IsSeparateRectangles());
  EXPECT_FALSE(rects(100)->HasOverlappingSubpaths());
  EXPECT_TRUE(rects(50)->HasOverlappingSubpaths());
  EXPECT_FALSE(rects(0)->GetRectangle(nullptr, true));
  auto evenOdd = rects(300);
  evenOdd->SetPaintOp(PDFPAINT_EVENODD_FILL);
  // Under the even-odd rule two subpaths answer true even here, where the Rects lie 200 twips
  // apart.
  EXPECT_TRUE(evenOdd->HasOverlappingSubpaths());

  auto vertical = Polyline({{{0, 0}, {0, 50}, {80, 50}, {80, 0}}}, PDFPAINT_FILL, 0, true);
  PDFPoint corners[4];
  EXPECT_FALSE(vertical->GetRectangle(nullptr, true));  // this form needs somewhere to write
  ASSERT_TRUE(vertical->GetRectangle(corners, true));
  EXPECT_EQ(corners[2].x, 80);
  auto skewed = Polyline({{{0, 0}, {0, 50}, {80, 51}, {80, 0}}}, PDFPAINT_FILL, 0, true);
  EXPECT_FALSE(skewed->GetRectangle(corners, true));
  EXPECT_TRUE(vertical->IsBox());
  // Four corners and the close make 5; a Rect counts as 5 as well, so two give 10.
  EXPECT_EQ(vertical->GetPointCount(), 5);
  EXPECT_EQ(rects(0)->GetPointCount(), 10);

  PDFRect box;
  EXPECT_FALSE(vertical->GetSegmentRangeBounds(2, 2, &box, true));
  EXPECT_FALSE(vertical->GetSegmentRangeBounds(0, 6, &box, true));
  // The range is half open: segments 1 and 2 are (0, 50) and (80, 50), so top is 50. Taking in
  // segment 3, (80, 0), would make it 0. An empty range and one past the five segments are refused
  // above.
  ASSERT_TRUE(vertical->GetSegmentRangeBounds(1, 3, &box, true));
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 80);
  EXPECT_EQ(box.top, 50);
}

TEST(PDFShape, SelfIntersection) {
  // Starts as true so that the check on the square shows the result was written. The return value
  // says whether the question could be answered, which it cannot for curves; found holds the
  // answer.
  bool found = true;
  auto square = Polyline({{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}, PDFPAINT_FILL, 0, true);
  ASSERT_TRUE(square->HasSelfIntersection(&found, true));
  EXPECT_FALSE(found);
  auto bowtie = Polyline({{{0, 0}, {100, 100}, {100, 0}, {0, 100}}}, PDFPAINT_FILL, 0, true);
  ASSERT_TRUE(bowtie->HasSelfIntersection(&found, true));
  EXPECT_TRUE(found);
  auto curved = Polyline({{{0, 0}}}, PDFPAINT_FILL, 0);
  curved->AddSegment(Page(PDFSEG_CURVETO, {{0, 0}, {10, 10}, {20, 10}, {30, 0}}), true);
  EXPECT_FALSE(curved->HasSelfIntersection(&found, true));

  PDFPoint at;
  // Result 3 is a crossing within both segments, 2 lines that meet outside at least one of them, 1
  // the same line, 0 parallel lines. In the second call the lines meet at (10, 10), which the
  // segment from x = 20 to 30 does not reach.
  EXPECT_EQ(SegmentsIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}, &at), 3);
  EXPECT_EQ(at.x, 5);
  EXPECT_EQ(SegmentsIntersect({0, 0}, {10, 10}, {20, 0}, {30, -10}, nullptr), 2);
  EXPECT_EQ(SegmentsIntersect({0, 0}, {10, 10}, {20, 20}, {30, 30}, nullptr), 1);
  EXPECT_EQ(SegmentsIntersect({0, 0}, {10, 10}, {0, 5}, {10, 15}, nullptr), 0);
}

TEST(PDFShape, CurveBoundsAndQuadratics) {
  double r[2];
  EXPECT_EQ(SolveQuadratic(1, 0, 1, r), 0);
  // With no square term it falls back to the linear equation 2x - 4 = 0.
  EXPECT_EQ(SolveQuadratic(0, 2, -4, r), 1);
  EXPECT_DOUBLE_EQ(r[0], 2);
  EXPECT_EQ(SolveQuadratic(0, 0, 5, r), 0);  // no equation at all: no root, no division by zero
  EXPECT_EQ(SolveQuadratic(1, -2, 1, r), 1);
  EXPECT_EQ(SolveQuadratic(1, -3, 2, r), 2);
  const PDFPoint arch[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  const PDFRect b = GetBezierBounds(arch);
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.right, 100);
  EXPECT_EQ(b.top, 0);
  // y(t) is 300 t (1 - t), at most 75 at t = 0.5. A box of the control points would reach 100, so
  // the curve's true extremes are needed.
  EXPECT_EQ(b.bottom, 75);
}

// Distance from p to the segment a-b.
double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double k = dx * dx + dy * dy;
  // Clamping t to 0..1 keeps the nearest point on the segment; a zero-length segment is treated as
  // its start point, which avoids dividing by zero.
  const double t = k == 0 ? 0 : std::clamp(((px - ax) * dx + (py - ay) * dy) / k, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST(PDFShape, FlatteningStaysNearTheCurve) {
  const PDFPoint curves[][4] = {{{0, 0}, {0, 2000}, {3000, 2000}, {3000, 0}},
                                {{0, 0}, {4000, 4000}, {-1000, 4000}, {3000, 0}},
                                {{100, 100}, {150, 120}, {200, 80}, {260, 100}}};
  for (const auto& c : curves) {
    PDFShape flat;
    flat.SetGenerated(true);
    // AddBezier adds only points after the start, so the start has to be there first.
    flat.AddSegment(Page(PDFSEG_MOVETO, {c[0]}), true);
    flat.AddBezier(c, true);
    int n = 0;
    const PDFPathSegment* s = flat.GetSegments(&n);
    ASSERT_GT(n, 2);
    EXPECT_EQ(s[n - 1].pagePoints[0].x, c[3].x);
    // Every point of the true curve lies within a few twips of the polyline.
    for (int k = 0; k <= 200; ++k) {
      const double t = k / 200.0, u = 1 - t;
      const double x = u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x;
      const double y = u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y;
      double nearest = 1e9;
      for (int i = 1; i < n; ++i) {
        nearest = std::min(nearest, DistanceToSegment(x, y, s[i - 1].pagePoints[0].x, s[i - 1].pagePoints[0].y,
                                                      s[i].pagePoints[0].x, s[i].pagePoints[0].y));
      }
      EXPECT_LT(nearest, 3.0) << "t " << t;
    }
  }
  // A straight curve with its control points between its ends gives only its end point.
  PDFShape straight;
  straight.SetGenerated(true);
  const PDFPoint line[4] = {{0, 0}, {10, 10}, {20, 20}, {30, 30}};
  straight.AddBezier(line, true);
  EXPECT_EQ(straight.GetSegmentCount(), 1);
  PDFShape deep;
  // With 11 as its ninth argument FlattenCurve adds nothing, not even the end point, though this
  // curve is far from flat.
  deep.FlattenCurve(0, 0, 0, 5000, 5000, 5000, 5000, 0, 11, true);
  EXPECT_EQ(deep.GetSegmentCount(), 0);
}

// Contours are counted by their MoveTo, from 0. Only the first point of a segment is taken, which
// suits outlines made of lines.
std::vector<PDFPoint> ContourPoints(PDFShape& shape, int contour) {
  int n = 0;
  const PDFPathSegment* s = shape.GetSegments(&n);
  std::vector<PDFPoint> points;
  int current = -1;
  for (int i = 0; i < n; ++i) {
    if (s[i].kind == PDFSEG_MOVETO) ++current;
    if (current == contour && s[i].kind != PDFSEG_CLOSEPATH) points.push_back(s[i].pagePoints[0]);
  }
  return points;
}

bool Has(const std::vector<PDFPoint>& points, int x, int y) {
  return std::any_of(points.begin(), points.end(), [&](PDFPoint p) { return p.x == x && p.y == y; });
}

TEST(PDFShape, StrokeOutlineWidths) {
  struct Case {
    int32_t emu;
    int hC, hF;
  };
  // A twip is 635 EMU. A width of 13335 is 21 twips, which cannot be halved evenly: one side gets
  // 11 and the other 10, and the sides swap between the two ends of the line.
  for (const Case& c : {Case{12700, 10, 10}, Case{19050, 15, 15}, Case{13335, 11, 10}}) {
    auto line = Polyline({{{0, 0}, {1000, 0}}}, PDFPAINT_STROKE, c.emu);
    std::unique_ptr<PDFShape> outline(line->CreateStrokeOutline(true));
    ASSERT_TRUE(outline);
    const auto points = ContourPoints(*outline, 0);
    EXPECT_EQ(points.size(), 4u);
    EXPECT_TRUE(Has(points, 0, c.hC)) << c.emu;
    EXPECT_TRUE(Has(points, 0, -c.hF)) << c.emu;
    EXPECT_TRUE(Has(points, 1000, -c.hC)) << c.emu;
    EXPECT_TRUE(Has(points, 1000, c.hF)) << c.emu;
  }
  EXPECT_EQ(Polyline({{{0, 0}, {1000, 0}}}, PDFPAINT_FILL, 12700)->CreateStrokeOutline(true), nullptr);
  EXPECT_EQ(Polyline({{{0, 0}, {1000, 0}}}, PDFPAINT_STROKE, 0)->CreateStrokeOutline(true), nullptr);
}

TEST(PDFShape, ClosedRectangleOutlineHasTwoContours) {
  auto rect = Polyline({{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}}, PDFPAINT_STROKE, 12700, true);
  std::unique_ptr<PDFShape> outline(rect->CreateStrokeOutline(true));
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->GetSubpathCount(), 2);
  const auto outer = ContourPoints(*outline, 0);
  const auto inner = ContourPoints(*outline, 1);
  for (auto [x, y] : {std::pair{-10, -10}, {1010, -10}, {1010, 510}, {-10, 510}}) EXPECT_TRUE(Has(outer, x, y));
  // Inner corners are not intersected, so each gives two points: at (1000, 0) these are (1000, 10)
  // and (990, 0), not the single (990, 10). Four corners make 8.
  EXPECT_EQ(inner.size(), 8u);
  EXPECT_TRUE(Has(inner, 1000, 10));
  EXPECT_TRUE(Has(inner, 990, 0));
  // Open, with butt caps: one contour around the stroke.
  auto open = Polyline({{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}, {0, 0}}}, PDFPAINT_STROKE, 12700, false);
  std::unique_ptr<PDFShape> single(open->CreateStrokeOutline(true));
  ASSERT_TRUE(single);
  EXPECT_EQ(single->GetSubpathCount(), 1);
}

TEST(PDFShape, RoundJoinStepsAroundTheCorner) {
  // hC = 10 twips: the arc step is 2 acos(0.9), about 51.7 degrees, so a right angle takes two steps.
  auto corner = Polyline({{{0, 0}, {1000, 0}, {1000, 1000}}}, PDFPAINT_STROKE, 12700, false, 0, 1);
  std::unique_ptr<PDFShape> outline(corner->CreateStrokeOutline(true));
  ASSERT_TRUE(outline);
  const auto points = ContourPoints(*outline, 0);
  // The path turns from right to down, as y grows downward, so its outer side faces up and right.
  // The arc's middle point is 10 * sin 45 = 7.07 from the corner on each axis, kept as 7.
  EXPECT_TRUE(Has(points, 1000, -10));
  EXPECT_TRUE(Has(points, 1007, -7));  // 45 degrees, at hC
  EXPECT_TRUE(Has(points, 1010, 0));
}

TEST(PDFShape, DegenerateStrokesGiveFiniteOutlines) {
  // Repeated points (zero-length segments), a width below one twip, and every cap and join.
  for (int32_t width : {300, 12700}) {
    for (int style = 0; style < 9; ++style) {
      // style runs through the nine pairs of cap (style % 3) and join (style / 3); even ones are
      // closed. A width of 300 EMU is below the 635 of one twip.
      auto line = Polyline({{{100, 100}, {100, 100}, {500, 100}, {500, 100}, {500, 400}}}, PDFPAINT_STROKE, width, style % 2 == 0,
                           style % 3, style / 3);
      std::unique_ptr<PDFShape> outline(line->CreateStrokeOutline(true));
      ASSERT_TRUE(outline) << width << " " << style;
      PDFRect box;
      ASSERT_TRUE(outline->GetBounds(&box, true));
      // Half the width is 10 twips at most, so 30 leaves room for mitres and caps but catches a
      // spike from a segment without direction.
      EXPECT_GE(box.left, 100 - 30);
      EXPECT_LE(box.right, 500 + 30);
      EXPECT_GE(box.top, 100 - 30);
      EXPECT_LE(box.bottom, 400 + 30);
    }
  }
}

// The outline's even-odd region against GEOS's buffer of the same line (flat caps, mitre joins), on
// lines that never come back over themselves: the inner corners are drawn without intersecting the
// offsets, so the two differ a little there.
TEST(PDFShape, StrokeOutlineCoversWhatGeosBuffers) {
  geos_oracle::Context geos;
  std::mt19937 rng(4242);
  std::uniform_int_distribution<int> step(3000, 5000);
  std::uniform_int_distribution<int> rise(-3000, 3000);
  for (int round = 0; round < 100; ++round) {
    std::vector<PDFPoint> points{{0, 10000}};
    // x grows by at least 3000 a step and y changes by at most 3000, so no line turns back or is
    // steeper than 45 degrees.
    for (int i = 1; i < 5; ++i) points.push_back({points.back().x + step(rng), points.back().y + rise(rng)});
    auto line = Polyline({points}, PDFPAINT_STROKE, 12700 * 20, false, 0, 0);  // 400 twips wide
    // High enough that no mitre is cut at these angles, matching the 1000 given to GEOS.
    line->GraphicState().SetMiterLimit(1000 * fixedOne);
    tPolygon polygon;
    // The last true asks for the area the stroke covers, not that of the path itself.
    ASSERT_TRUE(line->ToPolygon(&polygon, true, true));
    geos_oracle::Polygon ours(polygon.count);
    for (int c = 0; c < polygon.count; ++c)
      ours[c].v.assign(polygon.contour[c].vertices, polygon.contour[c].vertices + polygon.contour[c].count);
    polyfree(&polygon);
    GEOSGeometry* region = geos_oracle::EvenOddRegion(geos.get(), ours);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos.get(), 5, 2);
    for (unsigned i = 0; i < 5; ++i) GEOSCoordSeq_setXY_r(geos.get(), seq, i, points[i].x, points[i].y);
    // The line string takes over seq, so only the geometries are destroyed at the end.
    GEOSGeometry* path = GEOSGeom_createLineString_r(geos.get(), seq);
    GEOSGeometry* buffer = GEOSBufferWithStyle_r(geos.get(), path, 200, 8, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 1000);
    GEOSGeometry* apart = GEOSSymDifference_r(geos.get(), region, buffer);
    const double expected = geos_oracle::Area(geos.get(), buffer);
    // The symmetric difference counts both missing and excess area, so the two cannot cancel out.
    EXPECT_LT(geos_oracle::Area(geos.get(), apart), 0.01 * expected) << "round " << round;
    for (GEOSGeometry* g : {region, path, buffer, apart}) GEOSGeom_destroy_r(geos.get(), g);
  }
}

TEST(PDFShape, PolygonsRoundTrip) {
  auto shape = Polyline({{{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, {{10, 10}, {20, 10}, {20, 20}}},
                        PDFPAINT_FILL, 0, true);
  tPolygon polygon;
  ASSERT_TRUE(shape->ToPolygon(&polygon, true, false));
  ASSERT_EQ(polygon.count, 2);
  EXPECT_EQ(polygon.contour[0].count, 4);  // the middle of the top edge and the closing copy go
  EXPECT_EQ(polygon.contour[1].count, 3);
  PDFShape back;
  back.SetGenerated(true);
  back.SetFromPolygon(polygon, true);
  EXPECT_EQ(back.GetSubpathCount(), 2);
  tPolygon again;
  ASSERT_TRUE(back.ToPolygon(&again, true, false));
  EXPECT_TRUE(PolygonsEqual(&polygon, &again));
  // The same contour read backwards and from another start is equal; a hole flag is not.
  std::reverse(again.contour[0].vertices, again.contour[0].vertices + again.contour[0].count);
  std::rotate(again.contour[0].vertices, again.contour[0].vertices + 1, again.contour[0].vertices + 4);
  EXPECT_TRUE(PolygonsEqual(&polygon, &again));
  again.hole[1] = 1;
  EXPECT_FALSE(PolygonsEqual(&polygon, &again));
  // Both polygons hold their own vertices, so each is freed once.
  polyfree(&again);
  polyfree(&polygon);
  tPolygon empty{0, nullptr, nullptr};
  back.SetFromPolygon(empty, true);
  EXPECT_TRUE(back.IsDeleted());
  PDFShape none;
  EXPECT_FALSE(none.ToPolygon(&polygon, true, false));
}

TEST(PDFShape, OffPageSubpathsOfStrokesGo) {
  auto stroke = Polyline({{{100, 100}, {200, 100}}, {{-500, 100}, {0, 100}}, {{100, 20000}, {200, 20000}}},
                         PDFPAINT_STROKE, 12700);
  // The second subpath ends on the left edge, x = 0, and still goes; the third lies below the
  // page's 15840.
  stroke->RemoveOffPageSubpaths(12240, 15840);
  EXPECT_EQ(stroke->GetSubpathCount(), 1);
  auto fill = Polyline({{{-500, 100}, {0, 100}, {0, 200}}}, PDFPAINT_FILL, 0, true);
  fill->RemoveOffPageSubpaths(12240, 15840);  // fills are left to the off-page test
  EXPECT_EQ(fill->GetSubpathCount(), 1);
  auto gone = Polyline({{{-500, 100}, {0, 100}}}, PDFPAINT_STROKE, 12700);
  EXPECT_TRUE(gone->DeleteIfOffPage(12240, 15840));
}

TEST(PDFShape, DumpListsSegments) {
  auto shape = Polyline({{{1, 2}, {3, 4}}}, PDFPAINT_STROKE, 0);
  shape->SetOrderNumber(7);
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  shape->Dump(f, "p");
  // open_memstream settles text and size only on flush or close, so the stream is closed before
  // they are read. The buffer then belongs to the caller, hence the free.
  std::fclose(f);
  EXPECT_STREQ(text, "p.Shape(7).PaintOp = 1\n::MoveTo [1, 2] \n::LineTo [3, 4] \n");
  std::free(text);
}

}  // namespace
