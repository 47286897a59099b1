// Rule pieces from path shapes, their merges and filters, and the path clean-ups beside them.
#include <gtest/gtest.h>

#include "LayoutKit.h"

namespace {

// Checks how filled and stroked shapes on a page become upright or level rectangles, and what
// later steps do with those rectangles. Most tests put shapes on a fresh page, call BuildHVLines
// through Pieces and compare the whole list, order included. The collinear tests work on the list
// itself: they build it, merge it, then remove the deleted entries before counting. The remaining
// tests cover emptied paths, frames made of four bars, thin fills turned into strokes, and a
// sub-domain seeing its root's shapes. Coordinates are twips with y growing downwards, while
// stroke widths are given at 635 units to the twip.
struct Piece {
  int x, y, w, h;
  bool operator==(const Piece&) const = default;
};

// Lets a failed comparison print the rectangles as numbers.
std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{" << p.x << "," << p.y << "," << p.w << "," << p.h << "}";
}

// Copies position and size alone, so a wrong colour or deleted flag does not show in the result.
// The last argument is fixed to true, which limits the list to the domain's own shapes.
std::vector<Piece> Pieces(PDFObjectDomain& domain, bool thinOnly, bool horizontalOnly) {
  tHVLineList list;
  domain.BuildHVLines(list, thinOnly, horizontalOnly, true);
  std::vector<Piece> out;
  for (tHVLine* p = list.first; p != nullptr; p = p->next) out.push_back({p->x, p->y, p->width, p->height});
  return out;
}

// The points are copied without comparing their number with the room in pagePoints, so a caller
// must pass no more than a segment holds; the largest use here is a curve's four.
PDFPathSegment Seg(int32_t kind, std::initializer_list<PDFPoint> points) {
  PDFPathSegment s;
  s.kind = kind;
  s.pointCount = static_cast<int32_t>(points.size());
  int i = 0;
  for (PDFPoint p : points) s.pagePoints[i++] = p;
  return s;
}

TEST(RuleLines, PiecesOfSimpleShapes) {
  const struct {
    const char* name;
    PDFShape* (*make)();
    bool thinOnly;
    bool horizontalOnly;
    // Strokes are centred on their path: 3 twips at x 100 start at 100 - 3/2 = 99, and 1 twip
    // starts at 100. With a 10 twip outline the sides reach 5 twips out, so the top one begins at
    // y 95; the sides are listed top, right, bottom, left.
    std::vector<Piece> expected;
  } cases[] = {
      {"thin bar", [] { return MakeRect(100, 100, 300, 10, 0); }, true, false, {{100, 100, 300, 10}}},
      {"square is not thin", [] { return MakeRect(100, 100, 300, 300, 0); }, true, false, {}},
      {"square when any size goes", [] { return MakeRect(100, 100, 300, 300, 0); }, false, false, {{100, 100, 300, 300}}},
      {"vertical stroke of 3 twips", [] { return MakeLine(100, 50, 100, 250, 0, 3 * 635); }, false, false,
       {{99, 50, 3, 200}}},
      {"vertical stroke of 1 twip", [] { return MakeLine(100, 50, 100, 250, 0, 635); }, false, false,
       {{100, 50, 1, 200}}},
      {"slanted stroke", [] { return MakeLine(100, 50, 300, 250, 0, 635); }, false, false, {}},
      {"stroked rectangle, horizontal only", [] { return MakeRect(100, 100, 1000, 40, 0, 0, 635 * 10); }, false, true,
       {{100, 100, 1000, 40}}},
      {"stroked rectangle gives its fill and four sides",
       [] { return MakeRect(100, 100, 1000, 400, -1, 0, 635 * 10); }, false, false,
       {{100, 95, 1000, 10}, {1095, 100, 10, 400}, {100, 495, 1000, 10}, {95, 100, 10, 400}}},
  };
  for (const auto& c : cases) {
    TestPage page;
    page.Add(c.make());
    EXPECT_EQ(Pieces(page.Root(), c.thinOnly, c.horizontalOnly), c.expected) << c.name;
  }
}

TEST(RuleLines, EmptyDomainGivesNoPieces) {
  TestPage page;
  EXPECT_TRUE(Pieces(page.Root(), false, false).empty());
}

TEST(RuleLines, ACurveAnywhereGivesNoPiece) {
  TestPage page;
  PDFShape* s = page.Add(MakeLine(100, 100, 2000, 100, 0, 635 * 10));
  // The level stroke would give a piece by itself; the curve appended to the same path rules out
  // the whole shape, straight part included.
  s->AddSegment(Seg(PDFSEG_CURVETO, {{2000, 100}, {2100, 200}, {2200, 300}, {2300, 400}}), true);
  EXPECT_TRUE(Pieces(page.Root(), false, false).empty());
}

TEST(RuleLines, DashedStrokesGiveNoPiece) {
  TestPage page;
  PDFShape* s = page.Add(MakeLine(100, 100, 2000, 100, 0, 635 * 10));
  const ASFixed dashes[2] = {3 * fixedOne, 3 * fixedOne};
  s->GraphicState().SetDash(0, 2, dashes);
  EXPECT_TRUE(Pieces(page.Root(), false, false).empty());
}

TEST(RuleLines, StackedStripsBecomeOnePiece) {
  TestPage page;
  // Added out of order, so the merge may not rely on drawing order. Three touching strips of 100
  // give one of 300.
  page.Add(MakeRect(100, 200, 2000, 100, 0x0000FF));  // middle
  page.Add(MakeRect(100, 100, 2000, 100, 0x0000FF));  // top
  page.Add(MakeRect(100, 300, 2000, 100, 0x0000FF));  // bottom
  EXPECT_EQ(Pieces(page.Root(), false, false), (std::vector<Piece>{{100, 100, 2000, 300}}));
}

// Tall bars drawn in three touching pieces, row after row, become one bar a row; a piece of
// another colour between rows, and a fourth piece after a row, stay as they are.
TEST(RuleLines, RowsOfThreeBecomeOneBarEach) {
  TestPage page;
  for (int row = 0; row < 4; ++row) {
    const int y = 100 + 1000 * row;
    page.Add(MakeRect(100, y, 500, 300, 0xFF0000));
    // The middle piece sits one twip lower and ends at y + 303, so the joined bar runs from y to y
    // + 303 and is 303 high, not 300.
    page.Add(MakeRect(600, y + 1, 500, 302, 0xFF0000));
    page.Add(MakeRect(1100, y, 500, 300, 0xFF0000));
    if (row == 1) page.Add(MakeRect(5000, y, 400, 400, 0x00FF00));
  }
  // Touches the last row's bar, which ends at 100 + 1500 = 1600, and has the same colour, yet must
  // not be drawn into it.
  page.Add(MakeRect(1600, 3100, 500, 300, 0xFF0000));
  EXPECT_EQ(Pieces(page.Root(), false, false),
            (std::vector<Piece>{{100, 100, 1500, 303},
                                {100, 1100, 1500, 303},
                                {5000, 1100, 400, 400},
                                {100, 2100, 1500, 303},
                                {100, 3100, 1500, 303},
                                {1600, 3100, 500, 300}}));
}

TEST(RuleLines, StripsOfAnotherColourStayApart) {
  TestPage page;
  page.Add(MakeRect(100, 100, 2000, 100, 0x0000FF));
  // Touches the first strip exactly and has its width, so colour alone keeps the two apart.
  page.Add(MakeRect(100, 200, 2000, 100, 0x00FF00));
  EXPECT_EQ(Pieces(page.Root(), false, false).size(), 2u);
}

TEST(RuleLines, FilledBoxWithItsOutlineBecomesOnePiece) {
  TestPage page;
  page.Add(MakeRect(1000, 1000, 1000, 1000, 0x123456));
  // The outline has the fill's colour and is 20 twips wide, 10 of them outside the box: 1000 - 10
  // = 990, and 1000 + 20 = 1020 across.
  page.Add(MakeRect(1000, 1000, 1000, 1000, -1, 0x123456, 20 * 635));
  EXPECT_EQ(Pieces(page.Root(), false, false), (std::vector<Piece>{{990, 990, 1020, 1020}}));
}

TEST(RuleLines, UShapedOutlineGivesThreeBars) {
  TestPage page;
  PDFShape* s = new PDFShape();
  // Right bar top, down the inside of the right bar, across the bottom inside, up the left bar's
  // inside, out to the left, down the outside, across the bottom outside, up the right outside.
  const PDFPoint p[8] = {{1100, 100}, {1000, 100}, {1000, 900}, {200, 900},
                         {200, 100},  {100, 100},  {100, 1000}, {1100, 1000}};
  s->AddSegment(Seg(PDFSEG_MOVETO, {p[0]}), true);
  // No segment leads back to the start; the right bar's outer edge is the one that filling closes
  // implicitly. The bottom piece spans only 200 to 1000, so it does not overlap the side bars.
  for (int i = 1; i < 8; ++i) s->AddSegment(Seg(PDFSEG_LINETO, {p[i]}), true);
  s->SetPaintOp(PDFPAINT_FILL);
  s->SetFillColor(0);
  page.Add(s);
  EXPECT_EQ(Pieces(page.Root(), false, false),
            (std::vector<Piece>{{100, 100, 100, 900}, {1000, 100, 100, 900}, {200, 900, 800, 100}}));
}

TEST(RuleLines, CollinearPiecesJoinWithinThreeTwips) {
  for (int gap : {3, 4}) {
    TestPage page;
    page.Add(MakeRect(100, 100, 500, 10, 0));
    // The first bar ends at 600. With a gap of 3 the second ends at 1103, giving a width of 1003;
    // a gap of 4 is already too wide.
    page.Add(MakeRect(600 + gap, 100, 500, 10, 0));
    tHVLineList list;
    page.Root().BuildHVLines(list, true, false, true);
    PDFObjectDomain::MergeCollinearHVLines(list.first);
    PDFObjectDomain::RemoveDeletedHVLines(list);
    EXPECT_EQ(list.Count(), gap == 3 ? 1 : 2) << gap;
    if (gap == 3) {
      EXPECT_EQ(list.first->width, 1003);
    }
  }
}

TEST(RuleLines, CollinearColumnsJoinToo) {
  TestPage page;
  page.Add(MakeRect(100, 100, 10, 500, 0));
  // Starts 2 twips below the first column's end at 600 and ends at 1102, hence the joined height
  // of 1002.
  page.Add(MakeRect(100, 602, 10, 500, 0));
  tHVLineList list;
  page.Root().BuildHVLines(list, true, false, true);
  PDFObjectDomain::MergeCollinearHVLines(list.first);
  PDFObjectDomain::RemoveDeletedHVLines(list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.first->height, 1002);
}

TEST(RuleLines, DeletedPiecesBlankTheirSegments) {
  TestPage page;
  PDFShape* bar = page.Add(MakeRect(100, 100, 2000, 20, 0));
  PDFShape* line = page.Add(MakeLine(100, 500, 2000, 500));
  tHVLineList list;
  page.Root().BuildHVLines(list, false, false, true);
  ASSERT_EQ(list.Count(), 2);
  for (tHVLine* p = list.first; p != nullptr; p = p->next) p->deleted = true;
  // Removal reaches back from the list to the shapes the pieces came from and empties their paths.
  PDFObjectDomain::RemoveDeletedHVLines(list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(bar->IsEmptyPath());
  EXPECT_TRUE(line->IsEmptyPath());
  int count = 0;
  // An emptied path still has its segments, so a segment count above zero does not prove that
  // there is anything to draw. The shapes go in a separate step, RemoveEmptyPaths, which returns
  // how many it removed.
  EXPECT_EQ(bar->GetSegments(&count)[0].pointCount, 1);
  EXPECT_EQ(page.Root().RemoveEmptyPaths(), 2);
}

TEST(RuleLines, FramesOfFourAreRecognised) {
  tHVLine top, left, right, bottom;
  auto set = [](tHVLine& l, int x, int y, int w, int h) { l.x = x, l.y = y, l.width = w, l.height = h; };
  set(left, 90, 100, 20, 1000);
  set(top, 100, 90, 1000, 20);
  set(right, 1090, 100, 20, 1000);
  set(bottom, 100, 1090, 1000, 20);
  // The order is top, left, bottom, right. The bars run between centre lines, so the outer edge
  // lies half a thickness further out: 90 against 100 on the left, 1110 at the bottom.
  tHVLine* four[4] = {&top, &left, &bottom, &right};
  PDFRect outer, centre;
  int32_t thickness = 0;
  ASSERT_TRUE(PDFObjectDomain::MatchFrameOfFour(four, &outer, &centre, &thickness));
  EXPECT_EQ(thickness, 20);
  EXPECT_EQ(outer.left, 90);
  EXPECT_EQ(outer.bottom, 1110);
  EXPECT_EQ(centre.left, 100);
  EXPECT_EQ(centre.right, 1100);
  // The geometry still matches; one bar of another colour is enough to refuse the frame.
  right.colour = 1;
  EXPECT_FALSE(PDFObjectDomain::MatchFrameOfFour(four, &outer, &centre, &thickness));
}

TEST(RuleLines, ThinFilledBarsBecomeLines) {
  const struct {
    int w, h;
    bool converted;
  } cases[] = {{100, 100, false}, {200, 200, false}, {2000, 40, true}, {40, 2000, true}};
  for (const auto& c : cases) {
    TestPage page;
    PDFShape* s = page.Add(MakeRect(1000, 1000, c.w, c.h, 0x00FF00));
    page.Root().ConvertThinRectsToLines();
    EXPECT_EQ(s->GetPaintOp() == PDFPAINT_STROKE, c.converted) << c.w << "x" << c.h;
    if (!c.converted) continue;
    // The short side becomes the stroke width, and the line runs along the middle of the bar: 1000
    // + 40/2 = 1020 across, from 1000 to 3000 along.
    EXPECT_EQ(s->GetLineWidth(), 40 * 635);
    EXPECT_EQ(s->GetStrokeColor(), 0x00FF00);
    // Colours are held both on the shape and in its graphics state, and a conversion has to change
    // both: the old fill colour moves to the stroke and the fill becomes -1.
    EXPECT_EQ(s->GraphicState().GetStrokeRGB(), 0x00FF00);
    EXPECT_EQ(s->GraphicState().GetFillRGB(), -1);
    EXPECT_TRUE(s->IsGenerated());
    int count = 0;
    PDFPathSegment* seg = s->GetSegments(&count);
    ASSERT_EQ(count, 2);
    if (c.w > c.h) {
      EXPECT_EQ(seg[0].pagePoints[0].x, 1000);
      EXPECT_EQ(seg[0].pagePoints[0].y, 1020);
      EXPECT_EQ(seg[1].pagePoints[0].x, 3000);
    } else {
      EXPECT_EQ(seg[0].pagePoints[0].x, 1020);
      EXPECT_EQ(seg[1].pagePoints[0].y, 3000);
    }
  }
}

TEST(RuleLines, RootShapesArePiecesOfSubDomainsUnlessOwnOnly) {
  TestPage page;
  page.Add(MakeRect(100, 100, 2000, 20, 0));
  PDFObjectDomain* sub = page.Add(MakeDomain({0, 0, 3000, 3000}, {MakeRect(100, 500, 2000, 20, 0)}));
  // The sub-domain reaches the root's bar through this link, so it must be set before the lists
  // are built. With the last argument false both bars are found, with true just the one at y 500.
  sub->SetRootDomain(&page.Root());
  tHVLineList all, own;
  sub->BuildHVLines(all, true, false, false);
  sub->BuildHVLines(own, true, false, true);
  EXPECT_EQ(all.Count(), 2);
  EXPECT_EQ(own.Count(), 1);
}

}  // namespace
