// Collecting paths: merged runs, folded collinear points, bounds and anchors.
#include <gtest/gtest.h>

#include "DrawingTestUtil.h"
#include "OfficeDrawingProperties.h"

using drawingtest::Properties;
using drawingtest::SegmentWords;
using drawingtest::Vertices;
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

// The properties other than the geometry's.
std::vector<std::pair<uint16_t, int32_t>> StyleOf(const OfficeDrawingShape& shape) {
  std::vector<std::pair<uint16_t, int32_t>> style;
  for (const auto& p : Properties(shape.primary))
    if (p.id < officeart::kGeoRight || p.id > officeart::kPSegmentInfo) style.emplace_back(p.id, p.value);
  return style;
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

// A path beyond one shape's limits is painted as several shapes that draw it whole: whole subpaths
// in order, an open stroke too long on its own cut into pieces that share their joining points. A
// filled path stays one box where filling it in pieces could differ: an outline too long on its
// own, or pieces that meet (one's outline might cut a hole into another's).
TEST(OfficeDrawingPath, PathsBeyondOneShapeArePaintedInPieces) {
  struct Case {
    const char* what;
    bool filled;
    bool stroked;
    int subpaths;
    int points;  // per subpath: a zigzag, so that no point folds
    int spacing;  // between the subpaths' tops
    bool closed;
    int shapes;
    int chained;  // leading shapes cut from one stroke
    int boxes;    // shapes written without their points
  } cases[] = {
      {"many filled outlines apart", true, true, 100, 1000, 300, true, 2, 0, 0},
      {"many tiny outlines apart, over the segment limit", true, true, 30000, 2, 300, true, 2, 0, 0},
      {"many filled and stroked outlines that meet", true, true, 100, 1000, 50, true, 1, 0, 1},
      {"many filled outlines that meet, cut into bands", true, false, 100, 1000, 50, true, 2, 0, 0},
      {"one long filled outline too dense for bands", true, false, 1, 70000, 50, true, 1, 0, 1},
      {"one long stroke", false, true, 1, 140000, 300, false, 5, 5, 0},
      {"one long closed stroke and a short one", false, true, 2, 70000, 300, true, 4, 3, 0},
      {"one long filled and stroked outline among short ones", true, true, 3, 70000, 300, true, 1, 0, 1},
      {"many strokes that meet", false, true, 100, 1000, 50, false, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OfficeDrawing d;
    d.SetFillStyle(c.filled, 0xFF0000, 0x10000, 0, 0, 0, nullptr, 0);
    d.SetLineStyle(9525, 0, 2, 2, 0x80000, c.stroked, 0, 0x10000);
    d.BeginPath();
    int64_t expectedVertices = 0;
    for (int s = 0; s < c.subpaths; ++s) {
      // Only the first subpath is long, except in the case where all are alike.
      int points = (s > 0 && c.points > 65535) ? 10 : c.points;
      d.MoveTo(0, s * c.spacing);
      for (int i = 1; i < points; ++i) d.LineTo(i % 5000, s * c.spacing + (i % 2) * 100 + i / 5000);
      if (c.closed) d.ClosePath();
      expectedVertices += points;
    }
    if (c.filled && c.points > 65535) {
      d.MoveTo(0, 0);  // a last short subpath after the long ones
      d.LineTo(7, 7);
      expectedVertices += 2;
    }
    std::vector<FSPA> anchors;
    do {
      FSPA a;
      ASSERT_TRUE(Paint(d, &a));
      anchors.push_back(a);
    } while (d.PathPiecesLeft());
    ASSERT_EQ(int(d.Shapes().size()), c.shapes);
    EXPECT_TRUE(d.Path().empty());
    int boxes = 0;
    int64_t vertices = 0;
    std::pair<int, int> previousEnd;
    for (size_t k = 0; k < d.Shapes().size(); ++k) {
      const OfficeDrawingShape& shape = *d.Shapes()[k];
      EXPECT_EQ(shape.spid, anchors[k].spid);
      auto props = Properties(shape.primary);
      // Every piece is drawn with the whole path's fill and line.
      EXPECT_EQ(StyleOf(shape), StyleOf(*d.Shapes()[0]));
      if (c.filled) EXPECT_EQ(FindProperty(props, officeart::kFillColor)->value, 0xFF0000);
      auto v = Vertices(shape);
      if (v.empty()) {
        ++boxes;
        continue;
      }
      EXPECT_LE(v.size(), OfficeDrawing::kMaxWrittenVertices);
      EXPECT_LE(SegmentWords(shape).size() - 1, OfficeDrawing::kMaxWrittenSegments);
      vertices += int64_t(v.size());
      // A cut stroke goes on from where its last piece ended.
      if (k > 0 && int(k) < c.chained) {
        EXPECT_EQ(v.front().first + anchors[k].xaLeft, previousEnd.first);
        EXPECT_EQ(v.front().second + anchors[k].yaTop, previousEnd.second);
        --vertices;  // the shared point
      }
      previousEnd = {v.back().first + anchors[k].xaLeft, v.back().second + anchors[k].yaTop};
    }
    EXPECT_EQ(boxes, c.boxes);
    const bool bands = c.filled && !c.stroked;
    if (bands && c.boxes == 0) {
      // Bands across the path, one below the other, each holding the parts of the outlines in it.
      for (size_t k = 1; k < anchors.size(); ++k) EXPECT_EQ(anchors[k].yaTop, anchors[k - 1].yaBottom);
      EXPECT_EQ(anchors.front().yaTop, 0);
    } else if (c.boxes == 0) {
      // A closed stroke cut into pieces ends on a line back to its start, one point more.
      EXPECT_EQ(vertices, expectedVertices + (!c.filled && c.closed ? 1 : 0));
    }
  }
}

TEST(OfficeDrawingPath, APathBegunAgainDropsThePiecesLeft) {
  OfficeDrawing d;
  d.SetFillStyle(false, 0, 0x10000, 0, 0, 0, nullptr, 0);
  d.BeginPath();
  d.MoveTo(0, 0);
  for (int i = 1; i < 70000; ++i) d.LineTo(i % 5000, (i % 2) * 100);
  ASSERT_TRUE(Paint(d));
  EXPECT_TRUE(d.PathPiecesLeft());
  d.BeginPath();
  EXPECT_FALSE(d.PathPiecesLeft());
  EXPECT_FALSE(Paint(d));
}
