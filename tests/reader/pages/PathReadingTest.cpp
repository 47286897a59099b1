/*
 * Checks how PDF path elements become shapes. ShapesOf writes a page from a content string,
 * collects its path elements and runs BuildShapeFromPath on each; the tests then look at segment
 * kinds, points, colours and the pieces made by SplitLongStroke. collapserectpath, which rewrites
 * raw path words in place, and DecomposeMatrix are called directly with hand-made input.
 * Coordinates are 16.16 fixed-point numbers in the shapes, but plain integers in the raw words.
 */
#include "PathReading.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MatrixDecompose.h"
#include "PDFGraphicState.h"
#include "PDFShape.h"
#include "ReaderFixtures.h"

namespace {

// The shapes of a page's path elements, each under its own graphic state.
std::vector<std::unique_ptr<PDFShape>> ShapesOf(const std::string& content, int blendMode = PDFBLEND_NORMAL,
                                                const std::string& resources = "<< >>") {
  // The page content lives only inside this function, so the shapes returned must hold their own
  // data.
  pde::PageContent page(layer::PageSpec(content, resources));
  std::vector<PDEElement> paths;
  reader::CollectElements(page.content(), kPDEPath, &paths);
  std::vector<std::unique_ptr<PDFShape>> shapes;
  for (PDEElement e : paths) {
    PDEGraphicState pdeState;
    PDFGraphicState gs;
    // An element without a graphic state keeps the default one, and each element starts afresh so
    // that no colour leaks from the one before.
    if (PDEElementHasGState(e, &pdeState, sizeof pdeState)) gs.SetFromPDE(&pdeState, nullptr);
    ASFixedMatrix m;
    PDEElementGetMatrix(e, &m);
    // A path that gives no shape is stored as null, which keeps the result in step with the
    // elements; callers must test for null.
    shapes.emplace_back(BuildShapeFromPath(e, &m, &gs, fixedOne, fixedOne, false, blendMode));
  }
  return shapes;
}

std::vector<int> Kinds(PDFShape* shape) {
  int n = 0;
  PDFPathSegment* s = shape->GetSegments(&n);
  std::vector<int> kinds;
  for (int i = 0; i < n; ++i) kinds.push_back(s[i].kind);
  return kinds;
}

// Words are an operator followed by its coordinates: two for a move or line, six for a curve, none
// for a close. A rectangle that ends the list becomes kPDERect with x, y, width and height, so
// corners (10, 20) and (110, 70) give 10 20 100 50. Earlier words, such as a leading curve, stay
// untouched.
TEST(PathReading, RectanglesAtTheEndOfTheWordsCollapse) {
  const int32_t M = kPDEMoveTo, L = kPDELineTo, H = kPDEClosePath, C = kPDECurveTo;
  struct Case {
    std::vector<int32_t> words, expected;
  } cases[] = {
      {{M, 10, 20, L, 110, 20, L, 110, 70, L, 10, 70, H}, {kPDERect, 10, 20, 100, 50}},
      {{M, 10, 70, L, 10, 20, L, 110, 20, L, 110, 70}, {kPDERect, 10, 20, 100, 50}},  // vertical edge first
      {{M, 10, 20, L, 110, 20, L, 110, 70, L, 10, 70, L, 10, 20, H}, {kPDERect, 10, 20, 100, 50}},
      {{C, 1, 2, 3, 4, 5, 6, M, 0, 0, L, 5, 0, L, 5, 5, L, 0, 5}, {C, 1, 2, 3, 4, 5, 6, kPDERect, 0, 0, 5, 5}},
      // Another subpath follows: left as drawn.
      {{M, 10, 20, L, 110, 20, L, 110, 70, L, 10, 70, H, M, 0, 0, L, 1, 1},
       {M, 10, 20, L, 110, 20, L, 110, 70, L, 10, 70, H, M, 0, 0, L, 1, 1}},
      // Not along the axes.
      {{M, 10, 20, L, 110, 25, L, 110, 70, L, 10, 70}, {M, 10, 20, L, 110, 25, L, 110, 70, L, 10, 70}},
  };
  for (Case& c : cases) {
    int32_t count = int32_t(c.words.size());
    // The count goes in and comes out in words: the first case shrinks from 13 to 5. The vector
    // knows nothing of this and must be cut to the new count before comparing.
    collapserectpath(c.words.data(), &count);
    c.words.resize(size_t(count));
    EXPECT_EQ(c.words, c.expected);
  }
}

// The same open outline is a rectangle when filled, since a fill closes it, but keeps its four
// segments when stroked, where only three sides are drawn.
TEST(PathReading, FilledPathsAreReadInThePassSpace) {
  struct Case {
    const char* content;
    std::vector<int> kinds;
  } cases[] = {
      {"10 20 m 10 70 l 110 70 l 110 20 l f", {PDFSEG_RECT}},
      {"10 20 m 10 70 l 110 70 l 110 20 l S", {PDFSEG_MOVETO, PDFSEG_LINETO, PDFSEG_LINETO, PDFSEG_LINETO}},
      {"10 20 100 50 re 0 0 m 5 5 10 10 20 0 c 20 20 30 0 v f",
       {PDFSEG_RECT, PDFSEG_MOVETO, PDFSEG_CURVETO, PDFSEG_CURVETO}},
  };
  for (const Case& c : cases) {
    auto shapes = ShapesOf(c.content);
    ASSERT_EQ(shapes.size(), 1u) << c.content;
    ASSERT_NE(shapes[0], nullptr) << c.content;
    EXPECT_EQ(Kinds(shapes[0].get()), c.kinds) << c.content;
  }
  auto shapes = ShapesOf("2 0 0 2 5 5 cm 10 20 m 10 70 l 110 70 l 110 20 l h f");
  int n = 0;
  PDFPathSegment* s = shapes[0]->GetSegments(&n);
  ASSERT_EQ(n, 1);
  // Points are in the reading pass's page space: the element's matrix applied.
  EXPECT_EQ(s[0].pdfPoints[0].h, 25 * fixedOne);
  // The matrix doubles and then shifts by 5, so y 20 becomes 45; the opposite corner (110, 70)
  // becomes (225, 145).
  EXPECT_EQ(s[0].pdfPoints[0].v, 45 * fixedOne);
  EXPECT_EQ(s[0].pdfPoints[2].h, 225 * fixedOne);
  EXPECT_EQ(s[0].pdfPoints[2].v, 145 * fixedOne);
}

// A curve segment holds four points: the start, two control points and the end. The move and three
// curves make four segments, even though v and y each leave one control point out.
TEST(PathReading, CurvesKeepTheirControlPoints) {
  auto shapes = ShapesOf("0 0 m 10 0 20 10 30 30 c 40 40 50 50 v 60 60 70 70 y S");
  int n = 0;
  PDFPathSegment* s = shapes[0]->GetSegments(&n);
  ASSERT_EQ(n, 4);
  auto point = [](const PDFPathSegment& seg, int i) { return std::make_pair(seg.pdfPoints[i].h / fixedOne, seg.pdfPoints[i].v / fixedOne); };
  EXPECT_EQ(point(s[1], 0), std::make_pair(0, 0));
  EXPECT_EQ(point(s[1], 3), std::make_pair(30, 30));
  EXPECT_EQ(point(s[2], 1), std::make_pair(30, 30));  // v: first control point on the current point
  EXPECT_EQ(point(s[2], 2), std::make_pair(40, 40));
  EXPECT_EQ(point(s[3], 1), std::make_pair(60, 60));  // y: second control point on the end
  EXPECT_EQ(point(s[3], 2), std::make_pair(70, 70));
}

// Darken keeps the darker of paint and backdrop, so white can never show and no shape is built.
// Grey can darken, and white in normal mode covers what lies below, so both give shapes. A stroke
// colour of -1 means none.
TEST(PathReading, WhiteUnderDarkenChangesNothing) {
  const std::string resources = "<< /ExtGState << /D << /BM /Darken >> >> >>";
  auto darkened = ShapesOf("/D gs 1 1 1 rg 0 0 100 100 re f", PDFBLEND_DARKEN, resources);
  ASSERT_EQ(darkened.size(), 1u);
  EXPECT_EQ(darkened[0], nullptr);
  auto grey = ShapesOf("/D gs 0.5 g 0 0 100 100 re f", PDFBLEND_DARKEN, resources);
  EXPECT_NE(grey[0], nullptr);
  auto normal = ShapesOf("1 1 1 rg 0 0 100 100 re f");
  ASSERT_NE(normal[0], nullptr);
  EXPECT_EQ(normal[0]->GetFillColor(), 0xFFFFFF);
  EXPECT_EQ(normal[0]->GetStrokeColor(), -1);
}

TEST(PathReading, LongStrokesAreCutIntoPieces) {
  // Ten subpaths of 1000 points, none repeated and no three in a row along an axis.
  std::string stroked;
  // Odd points are lifted by 500, which makes a zigzag: y runs 0, 501, 2, 503. The highest is
  // 1499, so the 3000 between subpaths keeps them apart.
  for (int p = 0; p < 10; ++p)
    for (int i = 0; i < 1000; ++i)
      stroked += std::to_string(i) + " " + std::to_string(p * 3000 + (i % 2 ? i + 500 : i)) + (i == 0 ? " m " : " l ");
  auto shapes = ShapesOf(stroked + "S");
  ASSERT_NE(shapes[0], nullptr);
  ASSERT_EQ(shapes[0]->GetPointCount(), 10000);
  auto pieces = SplitLongStroke(shapes[0].get());
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0]->GetPointCount(), 4000);
  // The pieces add up to 10000, so no point is lost or repeated, and 4000 points are four whole
  // subpaths.
  EXPECT_EQ(pieces[1]->GetPointCount(), 4000);
  EXPECT_EQ(pieces[2]->GetPointCount(), 2000);
  EXPECT_EQ(pieces[1]->GetStrokeColor(), shapes[0]->GetStrokeColor());
  EXPECT_EQ(pieces[1]->GetPaintOp(), shapes[0]->GetPaintOp());
}

TEST(PathReading, MalformedPathsGiveNoShape) {
  // The line operator needs two coordinates but only one is there. The words must be left as they
  // are, without reading past the count.
  int32_t words[] = {kPDEMoveTo, 0, 0, kPDELineTo, 10};  // ends inside an op
  int32_t count = 5;
  collapserectpath(words, &count);
  EXPECT_EQ(count, 5);
  auto nothing = ShapesOf("n");  // no path data at all, or a path that paints nothing
  for (auto& s : nothing) EXPECT_EQ(s, nullptr);
}

// Angles are 16.16 degrees. The sheared case has a y axis of (0.5, 1), whose length 1.118 times
// 65536 is 73271; its axes are not at right angles, so the result is false. Flipping one axis sets
// mirrored, while a half turn does not.
TEST(DecomposeMatrix, AnglesScalesAndMirroring) {
  struct Case {
    ASFixedMatrix m;
    bool perpendicular;
    int angleDegrees, xScale, yScale, mirrored;
  } cases[] = {
      {{fixedOne, 0, 0, -fixedOne, 0, 0}, true, 0, fixedOne, fixedOne, 1},
      {{fixedOne, 0, fixedHalf, fixedOne, 0, 0}, false, 0, fixedOne, 73271, 0},
      {{0, 2 * fixedOne, -2 * fixedOne, 0, 0, 0}, true, 90, 2 * fixedOne, 2 * fixedOne, 0},
      {{-fixedOne, 0, 0, -fixedOne, 0, 0}, true, 180, fixedOne, fixedOne, 0},
      {{0, -fixedOne, fixedOne, 0, 0, 0}, true, 270, fixedOne, fixedOne, 0},
      {{0, 0, 0, 0, 0, 0}, false, 0, 0, 0, 0},  // degenerate: no NaN, no division
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that each output is written, even for the all-zero matrix.
    int angle = -1, xs = -1, ys = -1, mirrored = -1;
    EXPECT_EQ(DecomposeMatrix(&c.m, &angle, &xs, &ys, &mirrored), c.perpendicular);
    EXPECT_EQ(angle, c.angleDegrees * 65536) << c.angleDegrees;
    EXPECT_EQ(xs, c.xScale);
    EXPECT_EQ(ys, c.yScale);
    EXPECT_EQ(mirrored, c.mirrored);
  }
}

}  // namespace
