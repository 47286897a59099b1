// Tables drawn the way a word processor draws its borders: corner squares and bars, row by row.
#include <gtest/gtest.h>

#include "LayoutKit.h"
#include "PDFTable.h"

namespace {

// Left, top, width and height of one drawn piece, in page coordinates with y growing downwards.
struct Box {
  int x, y, w, h;
};

constexpr int kS = 10;  // border thickness and corner size

// The drawing of a 2 x 2 table at (1000, 1000), columns 2000 wide, rows 500 tall, in the order
// the pieces are read: each row's top edge, its vertical bars, and the closing edge cell by cell.
std::vector<Box> TwoByTwo(bool extraCornerOnSecondEdge = false) {
  // Each piece starts where the last one ends, so none overlap: the first bar runs from 1010 to
  // 3000, where the next corner begins, and the first vertical from 1010 down to 1500.
  auto corner = [](int x, int y) { return Box{x, y, kS, kS}; };
  auto bar = [](int x, int y) { return Box{x + kS, y, 2000 - kS, kS}; };
  auto vertical = [](int x, int y) { return Box{x, y + kS, kS, 500 - kS}; };
  // Corners at the outer ends of the top and closing edges are drawn twice, those of the middle
  // edge once.
  std::vector<Box> b = {corner(1000, 1000), corner(1000, 1000), bar(1000, 1000), corner(3000, 1000),
                        bar(3000, 1000),    corner(5000, 1000), corner(5000, 1000),
                        vertical(1000, 1000), vertical(3000, 1000), vertical(5000, 1000),
                        corner(1000, 1500), bar(1000, 1500),    corner(3000, 1500), bar(3000, 1500)};
  // Splits the second column at x = 4000, over the bar already drawn there. The edge then has
  // corners at 1000, 3000, 4000 and 5000 under a row with three verticals.
  if (extraCornerOnSecondEdge) b.insert(b.end(), {corner(4000, 1500), Box{4010, 1500, 990, kS}});
  b.insert(b.end(), {corner(5000, 1500), vertical(1000, 1500), corner(1000, 2000), corner(1000, 2000),
                     bar(1000, 2000), vertical(3000, 1500), corner(3000, 2000), bar(3000, 2000),
                     vertical(5000, 1500), corner(5000, 2000), corner(5000, 2000)});
  return b;
}

// n must not exceed the number of boxes, as resize would pad the list with all-zero ones. Of the
// 25 pieces, 18 end with the doubled corner at (1000, 2000), before any bar of the closing edge.
std::vector<Box> FirstPieces(std::vector<Box> boxes, size_t n) {
  boxes.resize(n);
  return boxes;
}

// Appends in drawing order, with ids counting up from 0, because the table is recognised by the
// sequence of its pieces.
void FillList(tHVLineList& list, const std::vector<Box>& boxes) {
  int id = 0;
  for (const Box& b : boxes) {
    tHVLine* p = PDFObjectDomain::NewRectHVLine(nullptr, 0, id);
    p->id = id++;
    p->x = b.x;
    p->y = b.y;
    p->width = b.w;
    p->height = b.h;
    PDFObjectDomain::AppendHVLine(list, p);
  }
}

// One run per cell, 100 in from the column's left edge and 350 below the row's top.
void AddCellTexts(TestPage& page) {
  page.Add(MakeRun(u"north west", 1100, 1350));
  page.Add(MakeRun(u"north east", 3100, 1350));
  page.Add(MakeRun(u"south west", 1100, 1850));
  page.Add(MakeRun(u"south east", 3100, 1850));
}

// Compared with the whole dump, so stray text outside the cells fails the test too.
const char* kTwoByTwoTree =
    "table rows=2 cells=4\n"
    "  cell 0.0\n    line \"north west\"\n"
    "  cell 0.1\n    line \"north east\"\n"
    "  cell 1.0\n    line \"south west\"\n"
    "  cell 1.1\n    line \"south east\"\n";

TEST(WordTables, PiecesReadRowByRowMakeATable) {
  TestPage page;
  AddCellTexts(page);
  page.Prepare();
  tHVLineList list;
  FillList(list, TwoByTwo());
  ASSERT_TRUE(page.Root().BuildTableFromRects(list.first));
  EXPECT_EQ(DumpTree(page.Root()), kTwoByTwoTree);
  // Every piece must end up marked deleted, with no border left over beside the table.
  int consumed = 0;
  for (tHVLine* p = list.first; p != nullptr; p = p->next) consumed += p->deleted;
  EXPECT_EQ(consumed, list.Count());
}

TEST(WordTables, BrokenPatternsAreNoTable) {
  const struct {
    const char* name;
    std::vector<Box> boxes;
  } cases[] = {
      {"corner pair followed by a vertical bar", {{1000, 1000, kS, kS}, {1000, 1000, kS, kS}, {1000, 1010, kS, 490}}},
      {"second edge has a corner more than the row had verticals", TwoByTwo(true)},
      {"drawing stops before the closing edge", FirstPieces(TwoByTwo(), 18)},
  };
  for (const auto& c : cases) {
    TestPage page;
    AddCellTexts(page);
    page.Prepare();
    // Dumped after Prepare, so that a difference can only come from the attempt to build the
    // table.
    const std::string before = DumpTree(page.Root());
    tHVLineList list;
    FillList(list, c.boxes);
    EXPECT_FALSE(page.Root().BuildTableFromRects(list.first)) << c.name;
    EXPECT_EQ(DumpTree(page.Root()), before) << c.name;
    // A refusal must also leave the pieces unclaimed, even when the pattern breaks off late.
    for (tHVLine* p = list.first; p != nullptr; p = p->next) EXPECT_FALSE(p->consumed || p->deleted) << c.name;
  }
}

// Drawn as filled rectangles, the same pieces are found by the page's table detection.
TEST(WordTables, DetectedAmongThePageShapes) {
  TestPage page;
  for (const Box& b : TwoByTwo()) page.Add(MakeRect(b.x, b.y, b.w, b.h, 0));
  AddCellTexts(page);
  page.Prepare();
  page.Root().SetOptions(true, true);
  EXPECT_TRUE(page.Root().DetectTablesAndTextBoxes());
  EXPECT_EQ(DumpTree(page.Root()), kTwoByTwoTree);
}

}  // namespace
