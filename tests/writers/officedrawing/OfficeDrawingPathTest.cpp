// Collecting paths: merged runs, folded collinear points, bounds and anchors.
#include <gtest/gtest.h>

#include "DrawingTestUtil.h"
#include "OfficeDrawingProperties.h"

using drawingtest::Properties;
using drawingtest::SegmentWords;
using officearttest::FindProperty;

namespace {

struct Point {
  int32_t x, y;
  friend bool operator==(const Point&, const Point&) = default;
};

std::vector<Point> Points(const OfficeDrawing& d) {
  std::vector<Point> out;
  for (const auto& p : d.Path()) out.push_back({p.x, p.y});
  return out;
}

bool Paint(OfficeDrawing& d, FSPA* anchor = nullptr) {
  FSPA scratch;
  return d.PaintPath(anchor ? anchor : &scratch, false, 0, false, nullptr, nullptr, 0);
}

}  // namespace

TEST(OfficeDrawingPath, CollinearLinePointsFoldAndRepeatsDrop) {
  struct Case {
    const char* what;
    std::vector<Point> lines;  // after MoveTo(0, 0)
    std::vector<Point> kept;   // the points collected, MoveTo included
  } cases[] = {
      {"three on a row keep two", {{10, 0}, {20, 0}, {30, 0}}, {{0, 0}, {10, 0}, {30, 0}}},
      {"after a move the first never folds", {{10, 0}, {20, 0}}, {{0, 0}, {10, 0}, {20, 0}}},
      {"vertical runs fold", {{0, 5}, {0, 10}, {0, 15}, {0, 40}}, {{0, 0}, {0, 5}, {0, 40}}},
      {"a turn back does not fold", {{10, 0}, {20, 0}, {15, 0}}, {{0, 0}, {10, 0}, {20, 0}, {15, 0}}},
      {"repeated points drop", {{10, 10}, {10, 10}, {20, 30}}, {{0, 0}, {10, 10}, {20, 30}}},
      {"corners stay", {{10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
  };
  for (const Case& c : cases) {
    OfficeDrawing d;
    d.BeginPath();
    d.MoveTo(0, 0);
    for (const Point& p : c.lines) d.LineTo(p.x, p.y);
    EXPECT_EQ(Points(d), c.kept) << c.what;
  }
}

TEST(OfficeDrawingPath, RunsOfCurvesAndLinesBecomeOneSegmentEach) {
  OfficeDrawing d;
  d.BeginPath();
  d.MoveTo(0, 0);
  d.CurveTo(1, 1, 2, 2, 3, 3);
  d.CurveTo(4, 4, 5, 5, 6, 6);
  ASSERT_TRUE(Paint(d));
  const OfficeDrawingShape& curve = *d.Shapes().back();
  EXPECT_EQ(SegmentWords(curve), (std::vector<uint16_t>{0x4000, 0x2002, 0x8000}));
  auto props = Properties(curve.primary);
  EXPECT_EQ(FindProperty(props, officeart::kPVertices)->value, 4 * 7);

  d.BeginPath();
  d.MoveTo(0, 0);
  d.LineTo(10, 0);
  d.LineTo(10, 10);
  d.LineTo(0, 10);
  d.ClosePath();
  d.MoveTo(20, 20);
  d.LineTo(30, 30);
  ASSERT_TRUE(Paint(d));
  const OfficeDrawingShape& lines = *d.Shapes().back();
  EXPECT_EQ(SegmentWords(lines), (std::vector<uint16_t>{0x4000, 0x0003, 0x6001, 0x4000, 0x0001, 0x8000}));
  props = Properties(lines.primary);
  EXPECT_EQ(FindProperty(props, officeart::kPVertices)->value, 4 * 6);  // the close is no vertex
  EXPECT_EQ(FindProperty(props, officeart::kPSegmentInfo)->value, 2 * 5 + 8);
  EXPECT_EQ(FindProperty(props, officeart::kGeoRight)->value, 30);
  EXPECT_EQ(FindProperty(props, officeart::kGeoBottom)->value, 30);
}

TEST(OfficeDrawingPath, PathsWithoutTwoPointsPaintNothing) {
  OfficeDrawing d;
  d.BeginPath();
  d.MoveTo(5, 5);
  EXPECT_FALSE(Paint(d));
  EXPECT_TRUE(d.Path().empty());
  d.BeginPath();
  d.ClosePath();
  d.LineTo(5, 5);
  EXPECT_FALSE(Paint(d));
  EXPECT_TRUE(d.Shapes().empty());
  EXPECT_EQ(d.LastShapeId(), OfficeDrawing::kFirstShapeId - 1);
}

TEST(OfficeDrawingPath, AnchorsOnThePageAndOnAParagraph) {
  OfficeDrawing d;
  d.BeginPath();
  d.MoveTo(100, 1500);
  d.LineTo(400, 1700);
  FSPA page;
  ASSERT_TRUE(Paint(d, &page));
  EXPECT_EQ(page.spid, 1026);
  EXPECT_EQ(page.xaLeft, 100);
  EXPECT_EQ(page.yaTop, 1500);
  EXPECT_EQ(page.xaRight, 400);
  EXPECT_EQ(page.yaBottom, 1700);
  EXPECT_EQ(page.flags, 0x406A);

  d.BeginPath();
  d.MoveTo(100, 1500);
  d.LineTo(400, 1700);
  FSPA para;
  ASSERT_TRUE(d.PaintPath(&para, true, 1000, true, nullptr, nullptr, 0));
  EXPECT_EQ(para.spid, 1027);
  EXPECT_EQ(para.yaTop, 500);
  EXPECT_EQ(para.yaBottom, 701);
  EXPECT_EQ(para.flags, 0x4072);
  const OfficeDrawingShape& shape = *d.Shapes().back();
  // The offsets are measured from the paragraph's top, and so is the position: the anchor's
  // reference, with no vertical reference of the shape's own to override it.
  EXPECT_EQ(shape.tertiary.Find(officeart::kPosRelV, -1), -1);
  EXPECT_EQ(page.flags & 0x18, 0x08);  // by 1: the page
  EXPECT_EQ(para.flags & 0x18, 0x10);  // by 2: the paragraph
  EXPECT_EQ(shape.primary.Find(officeart::kGroupShapeBooleans, 0), officeart::kBehindText);
}

// Long paths are kept whole but the drawing stops counting as complete; paths too long for the
// 16-bit counts are written without their geometry.
TEST(OfficeDrawingPath, LongPathsClearTheCompleteFlag) {
  struct Case {
    int points;
    bool complete;
    bool geometry;
  } cases[] = {{9216, true, true}, {10000, false, true}, {70000, false, false}};
  for (const Case& c : cases) {
    OfficeDrawing d;
    d.BeginPath();
    d.MoveTo(0, 0);
    // A zigzag, so that no point folds into another.
    for (int i = 1; i < c.points; ++i) d.LineTo(i, (i % 2) * 100);
    ASSERT_TRUE(Paint(d));
    EXPECT_EQ(d.IsComplete(), c.complete) << c.points;
    auto props = Properties(d.Shapes().back()->primary);
    EXPECT_EQ(FindProperty(props, officeart::kPVertices) != nullptr, c.geometry) << c.points;
    EXPECT_EQ(FindProperty(props, officeart::kShapePath)->value, 4);
    if (!c.geometry) continue;
    // Line runs split at 8,191 points, the most a segment word can count.
    std::vector<uint16_t> words = {0x4000};
    for (int rest = c.points - 1; rest > 0; rest -= 8191) words.push_back(uint16_t(std::min(rest, 8191)));
    words.push_back(0x8000);
    EXPECT_EQ(SegmentWords(*d.Shapes().back()), words) << c.points;
  }
}
