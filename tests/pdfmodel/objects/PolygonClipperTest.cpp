#include "PolygonClipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "GeosEvenOdd.h"

namespace {

using geos_oracle::Borrowed;
using geos_oracle::Contour;
using geos_oracle::Polygon;

Contour Box(double x0, double y0, double x1, double y1) { return Contour{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}; }

double ContourArea(const tContour& c) {
  double twice = 0;
  for (int32_t i = 0; i < c.count; ++i) {
    const tVertex& a = c.vertices[i];
    const tVertex& b = c.vertices[(i + 1) % c.count];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

// Outer contours add their area, holes take theirs away.
double RegionArea(const tPolygon& p) {
  double area = 0;
  for (int32_t i = 0; i < p.count; ++i) area += (p.hole[i] ? -1 : 1) * ContourArea(p.contour[i]);
  return area;
}

int HoleCount(const tPolygon& p) { return static_cast<int>(std::count(p.hole, p.hole + p.count, 1)); }

bool HasVertex(const tContour& c, double x, double y) {
  return std::any_of(c.vertices, c.vertices + c.count, [&](const tVertex& v) { return v.x == x && v.y == y; });
}

struct Clipped {
  tPolygon result{0, nullptr, nullptr};
  bool ok = false;
  Clipped(tClipOperation op, Polygon subject, Polygon clip) {
    Borrowed s(subject);
    Borrowed c(clip);
    ok = polyclip(op, &s.polygon, &c.polygon, &result);
  }
  ~Clipped() { polyfree(&result); }
};

TEST(PolygonClipper, OverlappingSquaresGiveTheExpectedRegions) {
  const Polygon a{Box(0, 0, 10, 10)};
  const Polygon b{Box(5, 5, 15, 15)};
  struct Case {
    tClipOperation op;
    double area;
    int contours;
  };
  for (const Case& c : {Case{CLIP_INTERSECTION, 25, 1}, Case{CLIP_UNION, 175, 1}, Case{CLIP_DIFFERENCE, 75, 1},
                        Case{CLIP_XOR, 150, 2}}) {
    SCOPED_TRACE(c.op);
    Clipped r(c.op, a, b);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.result.count, c.contours);
    EXPECT_DOUBLE_EQ(RegionArea(r.result), c.area);
    EXPECT_EQ(HoleCount(r.result), 0);
  }
  Clipped intersection(CLIP_INTERSECTION, a, b);
  EXPECT_EQ(intersection.result.contour[0].count, 4);
  for (auto [x, y] : {std::pair{5.0, 5.0}, {10.0, 5.0}, {10.0, 10.0}, {5.0, 10.0}})
    EXPECT_TRUE(HasVertex(intersection.result.contour[0], x, y));
  Clipped both(CLIP_UNION, a, b);
  EXPECT_EQ(both.result.contour[0].count, 8);
  EXPECT_TRUE(HasVertex(both.result.contour[0], 10, 5));
  EXPECT_TRUE(HasVertex(both.result.contour[0], 5, 10));
}

TEST(PolygonClipper, EmptyInputs) {
  const Polygon square{Box(0, 0, 10, 10)};
  const Polygon none;
  struct Case {
    tClipOperation op;
    bool subjectEmpty;
    double area;
  };
  for (const Case& c : {Case{CLIP_INTERSECTION, false, 0}, Case{CLIP_INTERSECTION, true, 0},
                        Case{CLIP_DIFFERENCE, true, 0}, Case{CLIP_DIFFERENCE, false, 100}, Case{CLIP_UNION, false, 100},
                        Case{CLIP_UNION, true, 100}, Case{CLIP_XOR, true, 100}}) {
    SCOPED_TRACE(testing::Message() << c.op << " subject empty " << c.subjectEmpty);
    Clipped r(c.op, c.subjectEmpty ? none : square, c.subjectEmpty ? square : none);
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(RegionArea(r.result), c.area);
  }
}

TEST(PolygonClipper, NestedContoursMakeAHole) {
  Clipped r(CLIP_INTERSECTION, Polygon{Box(0, 0, 100, 100), Box(25, 25, 75, 75)}, Polygon{Box(-10, -10, 200, 200)});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.result.count, 2);
  EXPECT_EQ(HoleCount(r.result), 1);
  for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(ContourArea(r.result.contour[i]), r.result.hole[i] ? 2500 : 10000);
}

// Triangles meeting in one vertex: where the second one's edges enter the sweep beside the first
// one's decides whether their union is drawn as two contours or as one pinched at that vertex. Pages
// keep these contours as drawn, so the drawing must stay exactly this one.
TEST(PolygonClipper, UnionOfTrianglesMeetingInAVertexKeepsItsDrawing) {
  struct Case {
    Polygon subject;
    Polygon clip;
    std::vector<std::vector<tVertex>> expected;
  };
  const Case cases[] = {
      {Polygon{Contour{{{10, 20}, {0, 30}, {10, 30}}}}, Polygon{Contour{{{10, 20}, {10, 0}, {0, 10}}}},
       {{{10, 20}, {0, 30}, {10, 30}}, {{10, 0}, {0, 10}, {10, 20}}}},
      {Polygon{Contour{{{10, 20}, {30, 30}, {30, 20}}}}, Polygon{Contour{{{20, 0}, {30, 10}, {30, 20}, {20, 0}}}},
       {{{30, 20}, {10, 20}, {30, 30}}, {{30, 10}, {20, 0}, {30, 20}}}},
  };
  for (const Case& c : cases) {
    Clipped r(CLIP_UNION, c.subject, c.clip);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.result.count, static_cast<int32_t>(c.expected.size()));
    for (int32_t i = 0; i < r.result.count; ++i) {
      EXPECT_EQ(r.result.hole[i], 0);
      const tContour& got = r.result.contour[i];
      ASSERT_EQ(got.count, static_cast<int32_t>(c.expected[i].size())) << "contour " << i;
      for (int32_t k = 0; k < got.count; ++k) {
        EXPECT_EQ(got.vertices[k].x, c.expected[i][k].x) << "contour " << i << " vertex " << k;
        EXPECT_EQ(got.vertices[k].y, c.expected[i][k].y) << "contour " << i << " vertex " << k;
      }
    }
  }
}

TEST(PolygonClipper, DisjointOrTouchingInputsLeaveNothing) {
  // Boxes apart: no sweep at all. Squares sharing an edge: the overlap is a line, a sliver dropped.
  for (const Polygon& clip : {Polygon{Box(50, 50, 60, 60)}, Polygon{Box(10, 0, 20, 10)}}) {
    Clipped r(CLIP_INTERSECTION, Polygon{Box(0, 0, 10, 10)}, clip);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.result.count, 0);
    EXPECT_EQ(r.result.contour, nullptr);
  }
}

TEST(PolygonClipper, ResultMayReplaceAnInput) {
  Polygon subject{Box(0, 0, 10, 10)};
  Polygon clip{Box(5, 0, 20, 10)};
  // The subject owns malloc'ed arrays here, as a caller's polygon would.
  tPolygon owned{1, static_cast<int32_t*>(std::calloc(1, sizeof(int32_t))),
                 static_cast<tContour*>(std::calloc(1, sizeof(tContour)))};
  owned.contour[0].count = 4;
  owned.contour[0].vertices = static_cast<tVertex*>(std::malloc(4 * sizeof(tVertex)));
  std::copy(subject[0].v.begin(), subject[0].v.end(), owned.contour[0].vertices);
  Borrowed c(clip);
  ASSERT_TRUE(polyclip(CLIP_INTERSECTION, &owned, &c.polygon, &owned));
  EXPECT_DOUBLE_EQ(RegionArea(owned), 50);
  ASSERT_TRUE(polyclip(CLIP_UNION, &c.polygon, &owned, &owned));
  EXPECT_DOUBLE_EQ(RegionArea(owned), 150);
  polyfree(&owned);
  EXPECT_EQ(owned.count, 0);
}

TEST(PolygonClipper, MalformedInputIsRefusedWithAnEmptyResult) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (tVertex bad : {tVertex{nan, 1}, tVertex{1, nan}, tVertex{inf, 0}, tVertex{0, -inf}}) {
    Polygon subject{Contour{{{0, 0}, {10, 0}, bad, {0, 10}}}};
    Polygon clip{Box(0, 0, 5, 5)};
    Borrowed s(subject);
    Borrowed c(clip);
    tPolygon result{0, nullptr, nullptr};
    ASSERT_TRUE(polyclip(CLIP_UNION, &c.polygon, &c.polygon, &result));  // leaves something to replace
    EXPECT_FALSE(polyclip(CLIP_INTERSECTION, &s.polygon, &c.polygon, &result));
    EXPECT_EQ(result.count, 0);
    EXPECT_FALSE(polyclip(CLIP_UNION, &c.polygon, &s.polygon, &result));
    EXPECT_EQ(result.count, 0);
  }
  Polygon square{Box(0, 0, 5, 5)};
  Borrowed ok(square);
  tPolygon negative{-1, nullptr, nullptr};
  tContour missing{3, nullptr};
  tPolygon noVertices{1, nullptr, &missing};
  tPolygon result{0, nullptr, nullptr};
  EXPECT_FALSE(polyclip(CLIP_UNION, &negative, &ok.polygon, &result));
  EXPECT_FALSE(polyclip(CLIP_UNION, &ok.polygon, &noVertices, &result));
  EXPECT_FALSE(polyclip(static_cast<tClipOperation>(7), &ok.polygon, &ok.polygon, &result));
  EXPECT_EQ(result.count, 0);
}

TEST(PolygonClipper, DegenerateContoursDoNotUpsetTheSweep) {
  // Repeated vertices, horizontal runs, a two-vertex contour and a single point among real contours.
  Polygon subject{Contour{{{0, 0}, {0, 0}, {5, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}},
                  Contour{{{3, 3}, {7, 7}}}, Contour{{{4, 4}}}};
  Clipped r(CLIP_INTERSECTION, subject, Polygon{Box(-1, -1, 11, 11)});
  ASSERT_TRUE(r.ok);
  EXPECT_DOUBLE_EQ(RegionArea(r.result), 100);
}

// The valid GEOS geometry of a clipper result, read by the even-odd rule like any input.
GEOSGeometry* ResultRegion(GEOSContextHandle_t h, const tPolygon& r) {
  Polygon p(r.count);
  for (int32_t i = 0; i < r.count; ++i) p[i].v.assign(r.contour[i].vertices, r.contour[i].vertices + r.contour[i].count);
  return geos_oracle::EvenOddRegion(h, p);
}

struct Agreement {
  int compared = 0;
  int rawHoleChecks = 0;
  int sameRawHoles = 0;
  bool compareHoles = true;  // off where degenerate output may be drawn another way than GEOS's
};

// Compares one operation with GEOS: the area of the result read through its hole flags, the area
// of what lies in only one of the two results, and the hole count. Where the region pinches to a
// point (edges crossing inside an input do that all the time) a hole may touch its outer contour:
// GEOS splits such a polygon, so the hole count is compared on GEOS's reading of our contours.
void CompareWithGeos(GEOSContextHandle_t h, tClipOperation op, const Polygon& subject, const Polygon& clip,
                     const GEOSGeometry* a, const GEOSGeometry* b, Agreement& agreement) {
  GEOSGeometry* expected = geos_oracle::Apply(h, op, a, b);
  ASSERT_NE(expected, nullptr);
  Clipped r(op, subject, clip);
  ASSERT_TRUE(r.ok);
  const double expectedArea = geos_oracle::Area(h, expected);
  const double tolerance = 1e-6 * std::max(1.0, expectedArea);
  EXPECT_NEAR(RegionArea(r.result), expectedArea, tolerance) << "op " << op;
  GEOSGeometry* ours = ResultRegion(h, r.result);
  GEOSGeometry* apart = GEOSSymDifference_r(h, ours, expected);
  // GEOS's floating overlay can give up on nearly coincident edges; its snapping overlay does not.
  if (apart == nullptr) apart = GEOSSymDifferencePrec_r(h, ours, expected, 1e-9);
  ASSERT_NE(apart, nullptr);
  EXPECT_LT(geos_oracle::Area(h, apart), tolerance) << "op " << op;
  const int expectedHoles = geos_oracle::HoleCount(h, expected);
  if (agreement.compareHoles) {
    EXPECT_EQ(geos_oracle::HoleCount(h, ours), expectedHoles) << "op " << op;
  }
  // An exclusive-or pinches wherever the two boundaries cross.
  if (op != CLIP_XOR) {
    ++agreement.rawHoleChecks;
    agreement.sameRawHoles += HoleCount(r.result) == expectedHoles;
  }
  ++agreement.compared;
  for (GEOSGeometry* g : {expected, ours, apart}) GEOSGeom_destroy_r(h, g);
}

// Runs every operation on rounds of random subject and clip polygons made by make.
template <typename MakePolygon>
Agreement CompareRandomPolygons(uint32_t seed, int rounds, MakePolygon make, bool compareHoles = true) {
  geos_oracle::Context geos;
  std::mt19937 rng(seed);
  Agreement agreement;
  agreement.compareHoles = compareHoles;
  for (int round = 0; round < rounds && !testing::Test::HasFailure(); ++round) {
    SCOPED_TRACE(round);
    const Polygon subject = make(rng);
    const Polygon clip = make(rng);
    GEOSGeometry* a = geos_oracle::EvenOddRegion(geos.get(), subject);
    GEOSGeometry* b = geos_oracle::EvenOddRegion(geos.get(), clip);
    for (tClipOperation op : {CLIP_DIFFERENCE, CLIP_INTERSECTION, CLIP_XOR, CLIP_UNION})
      CompareWithGeos(geos.get(), op, subject, clip, a, b, agreement);
    GEOSGeom_destroy_r(geos.get(), a);
    GEOSGeom_destroy_r(geos.get(), b);
  }
  return agreement;
}

// Contours that cross themselves and each other, so the inputs have holes and pinch points.
TEST(PolygonClipper, AgreesWithGeosOnRandomSelfIntersectingPolygons) {
  const Agreement agreement = CompareRandomPolygons(
      20240611, 500, [](std::mt19937& rng) { return geos_oracle::RandomPolygon(rng, 3, 12, 100.0); });
  EXPECT_EQ(agreement.compared, 2000);
}

// Simple contours with holes: only an exclusive-or pinches, so elsewhere the hole flags themselves
// must match GEOS.
TEST(PolygonClipper, AgreesWithGeosOnRandomPolygonsWithHoles) {
  const Agreement agreement =
      CompareRandomPolygons(7031, 500, [](std::mt19937& rng) { return geos_oracle::RandomPolygonWithHole(rng, 100.0); });
  EXPECT_EQ(agreement.compared, 2000);
  EXPECT_EQ(agreement.sameRawHoles, agreement.rawHoleChecks);
}

// Shared vertices, edges along each other and three edges through one point: the region must still
// be exactly GEOS's (its drawing may differ, for example a hole touching its outer contour).
TEST(PolygonClipper, AgreesWithGeosOnDegeneratePolygons) {
  for (auto [cells, vertices] : {std::pair{10, 3}, {4, 3}, {4, 8}, {2, 6}}) {
    SCOPED_TRACE(testing::Message() << cells << " cells, " << vertices << " vertices");
    const Agreement agreement = CompareRandomPolygons(
        17 + cells, 150, [&](std::mt19937& rng) { return geos_oracle::RandomGridPolygon(rng, 3, vertices, cells); },
        false);
    EXPECT_EQ(agreement.compared, 600);
  }
}

}  // namespace
