// Rule pieces cut at their crossings and linked into a grid, and tables traced through it.
#include <gtest/gtest.h>

#include "LayoutKit.h"
#include "PDFTable.h"
#include "TableStatistics.h"

namespace {

// Rule pieces are put into lists by hand and run through the steps that turn rules into a table:
// linking, cutting at crossings, dropping, trimming, joining, sorting and tracing. A piece is
// compared as x, y, width and height, in list order, leaving out those flagged deleted. The
// tracing tests first merge the rules of a grid, then start from the piece at its top left corner.
// A trace that succeeds uses up the pieces and adds a table to the page's root; one that fails
// leaves both as they were.
struct Box {
  int x, y, w, h;
  bool operator==(const Box&) const = default;
};

// Lets gtest print a box by its numbers when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "{" << b.x << "," << b.y << "," << b.w << "," << b.h << "}";
}

// Appends, so the order of the calls is the list order, on which some of the tested steps depend.
// The piece is returned for tests that set its links by hand.
tHVLine* Add(tHVLineList& list, const Box& b, int id) {
  tHVLine* p = PDFObjectDomain::NewRectHVLine(nullptr, 0, 0);
  p->id = id;
  p->x = b.x;
  p->y = b.y;
  p->width = b.w;
  p->height = b.h;
  PDFObjectDomain::AppendHVLine(list, p);
  return p;
}

// A deleted piece can still be in the list with its flag set, so it has to be skipped here.
std::vector<Box> Live(const tHVLineList& list) {
  std::vector<Box> out;
  for (tHVLine* p = list.first; p != nullptr; p = p->next)
    if (!p->deleted) out.push_back({p->x, p->y, p->width, p->height});
  return out;
}

TEST(RuleGrid, NeighbourLinksWidenTheirToleranceStepByStep) {
  for (int k = 0; k <= 3; ++k) {
    tHVLineList list;
    tHVLine* a = Add(list, {0, 100, 500, 10}, 0);
    tHVLine* b = Add(list, {502, 100, 400, 10}, 1);
    PDFObjectDomain::LinkHVLines(list.first, k);
    // The first piece ends at 500 and the second starts at 502: a gap of 2, which steps 0 and 1
    // leave open and 2 and 3 bridge, with links both ways.
    EXPECT_EQ(a->right == b && b->left == a, k >= 2) << k;
  }
}

TEST(RuleGrid, CrossingCutsBothPieces) {
  tHVLineList list;
  tHVLine* h = Add(list, {100, 500, 1000, 10}, 0);
  tHVLine* v = Add(list, {600, 0, 10, 1000}, 1);
  ASSERT_TRUE(PDFObjectDomain::CutHVLinesAtCrossing(list, h, v));
  // The horizontal piece runs from 100 to 1100 and is cut at 600 and 610, which gives lengths of
  // 500, 10 and 490. The 10 by 10 square where the two cross is kept once, among the horizontal's
  // parts, so the vertical one is left with only its parts above and below.
  EXPECT_EQ(Live(list), (std::vector<Box>{{100, 500, 500, 10},
                                          {600, 500, 10, 10},
                                          {610, 500, 490, 10},
                                          {600, 0, 10, 500},
                                          {600, 510, 10, 490}}));
  // Pieces that only touch end to end are left alone, and so is the crossing piece itself.
  tHVLineList touching;
  tHVLine* left = Add(touching, {0, 0, 500, 10}, 0);
  tHVLine* down = Add(touching, {600, 10, 10, 500}, 1);
  EXPECT_FALSE(PDFObjectDomain::CutHVLinesAtCrossing(touching, left, down));
  EXPECT_FALSE(PDFObjectDomain::CutHVLinesAtCrossing(list, h->next, v));
}

TEST(RuleGrid, CutAtARangeKeepsTheRest) {
  tHVLineList list;
  tHVLine* p = Add(list, {100, 0, 1000, 10}, 7);
  EXPECT_FALSE(PDFObjectDomain::CutHVLineX(list, p, 1100, 50));  // starts at its end
  EXPECT_FALSE(PDFObjectDomain::CutHVLineX(list, p, 100, 1000));  // the whole piece
  ASSERT_TRUE(PDFObjectDomain::CutHVLineX(list, p, 400, 100));
  // The range from 400 to 500 is cut out of 100 to 1100. The piece itself shrinks to the 300
  // before the range, the 600 after it follows, and the range comes last.
  EXPECT_EQ(Live(list), (std::vector<Box>{{100, 0, 300, 10}, {500, 0, 600, 10}, {400, 0, 100, 10}}));
  // The part split off keeps the id of the piece it came from.
  EXPECT_EQ(p->next->id, 7);
}

// Only an earlier piece lying within a later one is tested; the smaller id goes.
TEST(RuleGrid, ContainedPieces) {
  // In the first case the large piece goes, as its id 2 is below 5, even though it is the one that
  // contains the other. In the second the small one goes with id 1. In the third the large piece
  // comes first, so the pair is not tested and both stay.
  const struct {
    bool smallFirst;
    int smallId, largeId;
    std::vector<Box> left;
  } cases[] = {
      {true, 5, 2, {{100, 0, 200, 10}}},
      {true, 1, 2, {{0, 0, 1000, 10}}},
      {false, 5, 2, {{0, 0, 1000, 10}, {100, 0, 200, 10}}},
  };
  for (const auto& c : cases) {
    tHVLineList list;
    const Box small{100, 0, 200, 10}, large{0, 0, 1000, 10};
    if (c.smallFirst) {
      Add(list, small, c.smallId);
      Add(list, large, c.largeId);
    } else {
      Add(list, large, c.largeId);
      Add(list, small, c.smallId);
    }
    PDFObjectDomain::RemoveContainedHVLines(list.first);
    EXPECT_EQ(Live(list), c.left) << c.smallFirst << " " << c.smallId;
  }
}

// A 2 x 2 grid of 10-twip rules: three horizontal at y 1000, 1500, 2000 and three vertical at
// x 1000, 3000, 5000.
void AddGrid(tHVLineList& list, bool withRightEdge = true) {
  int id = 0;
  // The length of 4010 takes each rule to the far edge of the vertical one at 5000, so the rules
  // overlap in full squares at the outer corners too.
  for (int y : {1000, 1500, 2000}) Add(list, {1000, y, 4010, 10}, id++);
  for (int x : {1000, 3000, 5000})
    if (x != 5000 || withRightEdge) Add(list, {x, 1000, 10, 1010}, id++);
}

// The position must match exactly, and the result is null when no live piece starts there.
tHVLine* FindPiece(const tHVLineList& list, int x, int y) {
  for (tHVLine* p = list.first; p != nullptr; p = p->next)
    if (!p->deleted && p->x == x && p->y == y) return p;
  return nullptr;
}

TEST(RuleGrid, TableTracedThroughTheJunctions) {
  TestPage page;
  tHVLineList list;
  AddGrid(list);
  // The grid goes in as six whole rules. The lookups below need the pieces they are cut into, such
  // as the one that starts at 1010, just past the corner square.
  page.Root().MergeHVLines(list);
  PDFObjectDomain::SortHVLines(list);
  tHVLine* corner = FindPiece(list, 1000, 1000);
  ASSERT_NE(corner, nullptr);
  // The corner square is classed 0, the bar to its right 2 and the bar below it 3.
  EXPECT_EQ(PDFObjectDomain::ClassifyJunction(corner), 0);
  EXPECT_EQ(PDFObjectDomain::ClassifyJunction(FindPiece(list, 1010, 1000)), 2);
  EXPECT_EQ(PDFObjectDomain::ClassifyJunction(FindPiece(list, 1000, 1010)), 3);
  ASSERT_TRUE(page.Root().BuildTableFromJunctions(list, corner));
  ASSERT_EQ(page.Root().GetChildCount(), 1);
  auto* table = static_cast<PDFTable*>(page.Root().GetChild(0));
  ASSERT_EQ(table->GetType(), PDFOBJ_TABLE);
  EXPECT_EQ(table->GetRowCount(), 2);
  EXPECT_EQ(table->GetColumnCount(), 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      ASSERT_GE(table->SelectCell(r, c), 0);
      EXPECT_TRUE(table->CellHasAllBorders()) << r << "," << c;
      PDFRect inner;
      ASSERT_TRUE(table->GetCellInnerRect(&inner));
      // The inner rectangle runs from the far edge of one rule to the near edge of the next: cell
      // (1,1) is 3010 to 5000 across and 1510 to 2000 down.
      EXPECT_EQ(inner.left, 1010 + c * 2000);
      EXPECT_EQ(inner.top, 1010 + r * 500);
      EXPECT_EQ(inner.right, 3000 + c * 2000);
      EXPECT_EQ(inner.bottom, 1500 + r * 500);
    }
  // Every piece walked became part of the table.
  EXPECT_EQ(Live(list), std::vector<Box>{});
}

TEST(RuleGrid, OpenFrameIsNoTable) {
  TestPage page;
  tHVLineList list;
  AddGrid(list, false);
  page.Root().MergeHVLines(list);
  // Taken after the merge, so that the comparison shows what the failed trace alone did to the
  // pieces.
  const std::vector<Box> before = Live(list);
  EXPECT_FALSE(page.Root().BuildTableFromJunctions(list, FindPiece(list, 1000, 1000)));
  EXPECT_EQ(Live(list), before);
  EXPECT_EQ(page.Root().GetChildCount(), 0);
}

// Two short pieces each linked below the other (what wide tolerances can make) must not trap a
// walk round a cell or a ring.
TEST(RuleGrid, WalksEndOnLinkCycles) {
  TestPage page;
  tHVLineList list;
  tHVLine* corner = Add(list, {0, 0, 10, 10}, 0);
  tHVLine* bar = Add(list, {10, 0, 500, 10}, 1);
  tHVLine* a = Add(list, {510, 0, 10, 1}, 2);
  tHVLine* b = Add(list, {510, 2, 10, 1}, 3);
  tHVLine* c = Add(list, {510, 4, 10, 1}, 4);
  corner->right = bar;
  bar->left = corner;
  bar->right = a;
  a->left = bar;
  corner->below = b;
  a->below = b;
  // From here a walk downwards goes from b to c and back to b without ever running out of links.
  b->below = c;
  c->below = b;
  c->above = b;
  b->above = c;
  tHVLine* cursor = corner;
  // The limit is one more than the number of pieces, since a walk with more steps than there are
  // pieces must have come back to one.
  EXPECT_FALSE(page.Root().TraceCellFrame(cursor, nullptr, nullptr, list.Count() + 1));
  EXPECT_FALSE(page.Root().IsClosedHVLineRing(corner, list.Count() + 1));
  EXPECT_FALSE(page.Root().BuildTableFromJunctions(list, corner));
  // Shows that a walk was stopped by its limit and did not just fail for want of a link.
  EXPECT_GT(page.Context().Statistics()[kStatRuleWalkCapped], 0);
}

TEST(RuleGrid, StackedVerticalPiecesJoin) {
  tHVLineList list;
  tHVLine* top = Add(list, {0, 0, 10, 10}, 0);
  tHVLine* upper = Add(list, {0, 10, 10, 200}, 1);
  tHVLine* lower = Add(list, {0, 210, 10, 200}, 2);
  tHVLine* foot = Add(list, {0, 410, 10, 10}, 3);
  top->below = upper, upper->above = top;
  upper->below = lower, lower->above = upper;
  lower->below = foot, foot->above = lower;
  EXPECT_TRUE(PDFObjectDomain::JoinStackedVerticalHVLines(list.first));
  // The pieces from 10 to 210 and from 210 to 410 become one of height 400; the squares at both
  // ends stay apart.
  EXPECT_EQ(Live(list), (std::vector<Box>{{0, 0, 10, 10}, {0, 10, 10, 400}, {0, 410, 10, 10}}));
  // The lower piece is the one that survives, so the link past the removed upper piece has to be
  // mended in both directions.
  EXPECT_EQ(lower->above, top);
  EXPECT_EQ(top->below, lower);
}

TEST(RuleGrid, OverlappedPiecesAreTrimmed) {
  // In the first case both start at 0, so the longer keeps only 200 to 500. In the second the
  // piece from 0 to 500 is cut back to 300, where the next begins. A trimmed piece keeps its place
  // in the list.
  const struct {
    const char* name;
    std::vector<Box> pieces;  // ids in list order
    std::vector<Box> left;
  } cases[] = {
      {"a shorter piece at the same start leaves the longer one its part below",
       {{0, 0, 10, 500}, {0, 0, 10, 200}},
       {{0, 200, 10, 300}, {0, 0, 10, 200}}},
      {"a piece starting inside another and reaching past it cuts it back",
       {{0, 0, 500, 10}, {300, 0, 400, 10}},
       {{0, 0, 300, 10}, {300, 0, 400, 10}}},
      {"pieces of different thickness stay", {{0, 0, 500, 10}, {300, 0, 400, 20}}, {{0, 0, 500, 10}, {300, 0, 400, 20}}},
  };
  for (const auto& c : cases) {
    tHVLineList list;
    int id = 0;
    for (const Box& b : c.pieces) Add(list, b, id++);
    PDFObjectDomain::TrimOverlappedHVLines(list.first);
    EXPECT_EQ(Live(list), c.left) << c.name;
  }
}

TEST(RuleGrid, SortOrdersByRowThenColumnThenId) {
  tHVLineList list;
  Add(list, {500, 100, 10, 10}, 3);
  Add(list, {100, 100, 10, 10}, 2);
  Add(list, {100, 100, 20, 10}, 1);
  Add(list, {900, 50, 10, 10}, 0);
  PDFObjectDomain::SortHVLines(list);
  std::vector<int> ids;
  for (tHVLine* p = list.first; p != nullptr; p = p->next) ids.push_back(p->id);
  // The ids were given in the expected order and the pieces added in reverse. The two at (100,
  // 100) tie on position, so their ids decide.
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));
  // The loop above follows the next links only, so the list's end and its backward link are
  // checked separately.
  EXPECT_EQ(list.last->id, 3);
  EXPECT_EQ(list.last->prev->id, 2);
}

}  // namespace
