// The table and cell records: borders, rectangles, spans, grid checks and vertical merges.
#include <gtest/gtest.h>

#include "LayoutKit.h"
#include "MSWordTableCell.h"
#include "PDFTable.h"

namespace {

// Tables and single cells are filled with border pieces by hand, then asked for their rectangles,
// spans and records. A table has a current cell, chosen by adding or selecting one, and the cell
// setters and getters work on that cell, so each test picks a cell before it changes or reads it.
// Checks of the whole table, such as those of its spans, its grid and its vertical merges, come
// after the cells are complete. Rectangles are compared as text in the order left, top, right,
// bottom.
std::string Rect(const PDFRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

tHVLine Piece(int x, int y, int w, int h, int32_t colour = 0) {
  tHVLine p;
  p.x = x;
  p.y = y;
  p.width = w;
  p.height = h;
  p.colour = colour;
  return p;
}

// A closed cell of a word-processor table: a corner square at (x, y) of size s, a top bar and a
// left bar from it, a right bar at x + w and a bottom bar at y + h.
void AddClosedCell(PDFTable& t, int row, int index, int x, int y, int w, int h, int s = 10) {
  // Makes the new cell the current one, which the setters below then fill.
  t.AddCell(row, index);
  const tHVLine corner = Piece(x, y, s, s);
  t.SetCellExtraBorders(corner, corner);
  // The bars begin where the corner square ends, so they meet without overlapping. With x 1000, w
  // 2000 and s 10 the top bar runs from 1010 to 3000, where the right bar begins.
  t.SetCellTopBorder(Piece(x + s, y, w - s, s));
  t.SetCellLeftBorder(Piece(x, y + s, s, h - s));
  t.SetCellRightBorder(Piece(x + w, y + s, s, h - s));
  t.SetCellBottomBorder(Piece(x + s, y + h, w - s, s));
}

TEST(TableCells, NoCurrentCellMeansNoAnswer) {
  PDFTable t;
  t.SetCellTopBorder(Piece(0, 0, 100, 10));  // ignored
  // Without a current cell numbers come back as -1, requests for a rectangle or record as false,
  // and the domain as null.
  EXPECT_EQ(t.GetCellRowSpan(), -1);
  EXPECT_EQ(t.GetCellGridColumn(), -1);
  PDFRect r;
  EXPECT_FALSE(t.GetCellBorderBounds(&r));
  EXPECT_FALSE(t.GetCellInnerRectWithSpan(&r));
  MSWordTableCell info;
  EXPECT_FALSE(t.GetCellInfo(&info));
  EXPECT_EQ(t.GetCellDomain(), nullptr);
  EXPECT_FALSE(t.CellHasAllBorders());
  EXPECT_EQ(t.SelectCell(0, 0), -1);
}

TEST(TableCells, AddingAnExistingCellSelectsIt) {
  PDFTable t;
  EXPECT_TRUE(t.AddCell(0, 0));
  EXPECT_TRUE(t.AddCell(0, 1));
  // False means that no cell was added, yet the existing one is now current, so the span set next
  // goes to it and not to (0, 1).
  EXPECT_FALSE(t.AddCell(0, 0));
  t.SetCellColumnSpan(2);  // changes cell (0, 0)
  EXPECT_EQ(t.GetCellAt(0)->GetColumnSpan(), 2);
  EXPECT_EQ(t.GetCellAt(1)->GetColumnSpan(), 1);
  // A negative row is refused, and the earlier selection is lost with it.
  EXPECT_FALSE(t.AddCell(-1, 0));
  EXPECT_EQ(t.GetCurrentCell(), -1);
}

TEST(TableCells, BottomBorderShortensTopBorderThatReachesIt) {
  // The top bar covers 100 to 140. A bottom bar at 120 ends inside it and one at 200 is clear of
  // it, and both leave its height at 40; the one at 135 crosses its lower edge at 140.
  const struct {
    int bottomY;
    int topHeight;
  } cases[] = {{120, 40}, {135, 5}, {200, 40}};
  for (const auto& c : cases) {
    CTableCell cell(0, 0);
    cell.SetTopBorder(Piece(0, 100, 500, 40));
    cell.SetBottomBorder(Piece(0, c.bottomY, 500, 10));
    EXPECT_EQ(cell.GetTopBorder().height, c.topHeight) << c.bottomY;
  }
}

TEST(TableCells, CellInfoOfAnOpenCell) {
  CTableCell cell(0, 0);
  cell.SetLeftBorder(Piece(100, 110, 10, 300, 0x0000FF));
  cell.SetTopBorder(Piece(110, 100, 600, 20, 0x00FF00));
  MSWordTableCell info;
  cell.GetCellInfo(&info);
  // The middle of the left border, which runs from 100 to 110.
  EXPECT_EQ(info.left, 105);
  EXPECT_EQ(info.right, 710);  // the bounds: there is no right border
  EXPECT_EQ(std::vector<int>({info.hasLeft, info.hasTop, info.hasRight, info.hasBottom}),
            std::vector<int>({1, 1, 0, 0}));
  EXPECT_EQ(info.leftWidth, 10);
  EXPECT_EQ(info.topWidth, 20);
  EXPECT_EQ(info.topColor, 0x00FF00);
  EXPECT_EQ(info.rightWidth, 0);
  EXPECT_EQ(info.shading, -1);
  PDFRect inner;
  ASSERT_TRUE(cell.GetInnerRect(&inner));
  // Left and top begin past their borders. The open sides take the ends of the bars: 110 + 600 is
  // 710 and 110 + 300 is 410.
  EXPECT_EQ(Rect(inner), "110,120,710,410");
  // Measured from the upper edge of the top border, 100, to 410, so the border's own 20 are
  // included.
  EXPECT_EQ(cell.GetHeight(), 310);

  // The new bar lies along the open lower edge at 410 and is as long as the top one, with the
  // given 15 as its height.
  cell.CloseBottomBorder(15, 0x123456);
  ASSERT_TRUE(cell.HasBottom());
  EXPECT_EQ(cell.GetBottomBorder().x, 110);
  EXPECT_EQ(cell.GetBottomBorder().y, 410);
  EXPECT_EQ(cell.GetBottomBorder().width, 600);
  EXPECT_EQ(cell.GetBottomBorder().height, 15);
}

TEST(TableCells, ColumnCountAndUniformGridLimits) {
  PDFTable empty;
  EXPECT_EQ(empty.GetColumnCount(), 0);
  EXPECT_FALSE(empty.CheckSpans());
  EXPECT_FALSE(empty.ValidateGrid());
  EXPECT_FALSE(empty.IsUniformGrid());

  // A row of 63 cells is the longest that still counts; with 64 the column count is 0, the same
  // answer as for an empty table.
  for (int cells : {63, 64}) {
    PDFTable t;
    for (int j = 0; j < cells; ++j) t.AddCell(0, j);
    EXPECT_EQ(t.GetColumnCount(), cells == 63 ? 63 : 0);
    EXPECT_EQ(t.IsUniformGrid(), cells == 63);
  }

  PDFTable ragged;
  ragged.AddCell(0, 0);
  ragged.AddCell(0, 1);
  ragged.AddCell(1, 0);
  // Rows of two cells and of one have no common column count, which also gives 0.
  EXPECT_EQ(ragged.GetColumnCount(), 0);
}

TEST(TableCells, SpansMustStayInsideTheTable) {
  const struct {
    int row, index, rowSpan, columnSpan;
    bool ok;
  } cases[] = {{0, 0, 1, 2, true}, {0, 1, 1, 2, false}, {0, 0, 2, 1, true}, {1, 0, 2, 1, false}};
  // In a 2 by 2 table a span of 2 fits only from the first row or column: from index 1 it would
  // need a third column, from row 1 a third row.
  for (const auto& c : cases) {
    PDFTable t;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) t.AddCell(i, j);
    t.SelectCell(c.row, c.index);
    t.SetCellRowSpan(c.rowSpan);
    t.SetCellColumnSpan(c.columnSpan);
    EXPECT_EQ(t.CheckSpans(), c.ok) << c.row << "," << c.index << " " << c.rowSpan << "x" << c.columnSpan;
  }
}

// An upper cell left open at the bottom is closed by the top border of the cell below it, but only
// when their right edges agree to the twip; its corners must meet its borders.
TEST(TableCells, GridValidationClosesOpenCellsAndChecksCorners) {
  for (int shift : {0, 1}) {
    PDFTable t;
    AddClosedCell(t, 0, 0, 1000, 1000, 2000, 500);
    AddClosedCell(t, 1, 0, 1000, 1500, 2000 + shift, 500);
    // The upper cell has no bottom border.
    PDFTable open;
    open.AddCell(0, 0);
    const tHVLine corner = Piece(1000, 1000, 10, 10);
    open.SetCellExtraBorders(corner, corner);
    open.SetCellTopBorder(Piece(1010, 1000, 1990, 10));
    open.SetCellLeftBorder(Piece(1000, 1010, 10, 490));
    open.SetCellRightBorder(Piece(3000, 1010, 10, 490));
    AddClosedCell(open, 1, 0, 1000, 1500, 2000 + shift, 500);
    // Has to run before the borders are checked, since it is what closes the cell. It succeeds for
    // both shifts: a cell that stays open does not make the grid invalid.
    ASSERT_TRUE(open.ValidateGrid());
    open.SelectCell(0, 0);
    // The upper cell's right edge is at 3010. The lower cell's is there too with shift 0, but at
    // 3011 with shift 1, so its top border is not taken over.
    EXPECT_EQ(open.CellHasAllBorders(), shift == 0) << shift;
    EXPECT_TRUE(t.ValidateGrid());
  }

  PDFTable misplaced;
  AddClosedCell(misplaced, 0, 0, 1000, 1000, 2000, 500);
  misplaced.SelectCell(0, 0);
  // The second square ends at 990, short of the borders that begin at 1000.
  misplaced.SetCellExtraBorders(Piece(1000, 1000, 10, 10), Piece(980, 1000, 10, 10));  // leaves a gap
  EXPECT_FALSE(misplaced.ValidateGrid());
}

// A cell at grid column 0, row 0 spanning 2 columns and 3 rows: the cells under it continue it.
TEST(TableCells, VerticalMergesMarkTheCellsUnderASpan) {
  PDFTable t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) {
      t.AddCell(r, c);
      t.SetCellGridRow(r);
      t.SetCellGridColumn(c);
    }
  t.SelectCell(0, 0);
  t.SetCellRowSpan(3);
  t.SetCellColumnSpan(2);
  t.MarkVerticalMerges();
  std::vector<std::string> seen;
  for (int i = 0; i < t.GetCellCount(); ++i) {
    const CTableCell* c = t.GetCellAt(i);
    // A plus sign marks a cell that continues the one above it.
    seen.push_back(std::to_string(c->GetColumnSpan()) + (c->IsMergeContinuation() ? "+" : ""));
  }
  // Cells are listed row by row. The second cell of the first row lies under the column span only
  // and gets no mark; the first cells of the rows below take over the span of 2.
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "1", "2+", "1+", "2+", "1+"}));
}

TEST(TableCells, SpanEndGivesTheFarCorner) {
  PDFTable t;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      AddClosedCell(t, r, c, 1000 + c * 2000, 1000 + r * 500, 2000, 500);
      t.SetCellGridRow(r);
      t.SetCellGridColumn(c);
    }
  t.SelectCell(0, 0);
  t.SetCellRowSpan(2);
  t.SetCellColumnSpan(2);
  PDFRect r;
  ASSERT_TRUE(t.GetCellBorderBoundsWithSpan(&r));
  // The far corner comes from cell (1, 1): its right bar ends at 5010 and its bottom bar at 2010,
  // so the outer borders are included.
  EXPECT_EQ(Rect(r), "1000,1000,5010,2010");
  EXPECT_EQ(t.GetMaxBorderWidth(), 10);
}

TEST(TableCells, CloneCopiesCellsAndContent) {
  PDFTable t;
  AddClosedCell(t, 0, 0, 1000, 1000, 2000, 500);
  t.GetCellDomain()->AddChild(MakeRun(u"inside", 1100, 1300));
  // The caller owns the clone, which comes back as a base pointer and is cast to the table it is.
  std::unique_ptr<PDFTable> copy(static_cast<PDFTable*>(t.Clone()));
  ASSERT_NE(copy, nullptr);
  // The selection is copied along with the cells, so the cell getters work on the copy at once.
  EXPECT_EQ(copy->GetCurrentCell(), 0);
  EXPECT_EQ(DumpTree(*copy), DumpTree(t));
  // The content is equal but not shared: the run in the copy is an object of its own.
  EXPECT_NE(copy->GetCellDomain()->GetChild(0), t.GetCellDomain()->GetChild(0));
}

}  // namespace
