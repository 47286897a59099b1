// Page positions onto the sheet grid: anchors of drawing objects, the grid that tables define,
// and table cells placed with and without it.
#include <gtest/gtest.h>

#include "ExcelTestUtil.h"

namespace {

// Tests open the writer with the flags they need, put tables into sheet_ and lay them out. The
// page's margins of 1440 make the point (1440, 1440) the top left corner of cell A1, so positions
// below are written as 1440 plus a distance.
class Grid : public ::testing::Test {
 protected:
  void Open(int32_t flags) {
    // A failed assertion leaves Open alone, not the test that called it.
    ASSERT_TRUE(writer_.Open(exceltest::U16((folder_ / "g.xls").string()).c_str(), flags));
    writer_.BeginPage(12240, 15840, 1440, 1440, 1440, 1440);
  }
  // A table of rows x cells (each cell `width` wide, rows 400 high) with texts.
  ExcelWorksheetTable& AddTable(int32_t x, int32_t y, int rows, int cells, int32_t width = 1000) {
    auto table = std::make_unique<ExcelWorksheetTable>();
    table->x = x;
    table->y = y;
    for (int r = 0; r < rows; ++r) {
      auto row = std::make_unique<ExcelWorksheetTableRow>();
      row->height = 400;
      for (int c = 0; c < cells; ++c) {
        ExcelWorksheetTableCell cell;
        cell.cell.left = c * width;
        cell.cell.right = (c + 1) * width;
        cell.cell.shading = 0xFF;
        cell.text = std::make_unique<ExcelWorksheetRichTextString>();
        // The text names row and column, such as "r1c2". Columns wrap after ten and rows do not,
        // so use at most ten rows if the texts are to stay digits.
        cell.text->Append((u"r" + std::u16string(1, char16_t(u'0' + r)) + u"c" + std::u16string(1, char16_t(u'0' + c % 10))).c_str(), 0);
        row->cells.push_back(std::move(cell));
      }
      table->rows.push_back(std::move(row));
    }
    sheet_.Tables().push_back(std::move(table));
    return *sheet_.Tables().back();
  }
  // The grid is built before the tables are placed, because placing looks for the columns and rows
  // that the grid has defined.
  void Lay() {
    writer_.BuildTableGrid(sheet_);
    writer_.PlaceTables(sheet_);
  }
  oletest::TempFolder folder_;
  ExcelWriter writer_;
  ExcelWorksheet sheet_;
};

// Without the grid a table starts in the column holding its left edge, unless the edge lies well
// into it: then that column shrinks to the edge and the table starts one column further.
TEST_F(Grid, WithoutTheGridATableStartsInTheColumnOfItsLeftEdge) {
  // Columns are 969 twips wide by default, so the edge lies 30 or 100 twips into column 1. At 30
  // the table starts there and the column takes the cell's 3000; at 100 column 1 shrinks to 99 and
  // the text goes to column 2.
  for (int32_t into : {30, 100}) {
    ExcelWorksheet sheet;
    Open(ExcelWriter::kGridOff);
    auto table = std::make_unique<ExcelWorksheetTable>();
    table->x = 1440 + 969 + into;
    table->y = 1440;
    auto row = std::make_unique<ExcelWorksheetTableRow>();
    ExcelWorksheetTableCell cell;
    cell.cell.right = 3000;
    cell.text = std::make_unique<ExcelWorksheetRichTextString>();
    cell.text->Append(u"x", 0);
    row->cells.push_back(std::move(cell));
    table->rows.push_back(std::move(row));
    sheet.Tables().push_back(std::move(table));
    writer_.PlaceTables(sheet);
    ASSERT_EQ(sheet.RowCount(), 1u);
    const int column = into == 30 ? 1 : 2;
    ASSERT_EQ(sheet.Row(0).cells.size(), size_t(column + 1)) << into;
    EXPECT_GE(sheet.Row(0).cells[size_t(column)].stringIndex, 0) << into;
    EXPECT_EQ(sheet.RawColumnWidth(1), into == 30 ? 3000 : 99) << into;
  }
}

TEST_F(Grid, TablesCloseTogetherLeaveNoRhythmRowBetweenThem) {
  Open(0);
  AddTable(1440, 1440, 2, 2);
  // The first table ends 800 below the margin and this one starts at 900: the gap becomes a single
  // row of 100, row 2, so the second table begins at row 3.
  AddTable(1440, 1440 + 800 + 100, 2, 2);
  Lay();
  std::vector<int32_t> heights;
  for (size_t i = 0; i < sheet_.RowCount(); ++i) heights.push_back(sheet_.Row(i).height);
  EXPECT_EQ(heights, (std::vector<int32_t>{400, 400, 100, 400, 400}));
  EXPECT_EQ(sheet_.RawColumnWidth(0), 1000);
  EXPECT_EQ(sheet_.RawColumnWidth(1), 1000);
  EXPECT_EQ(sheet_.RawColumnWidth(2), -1);
  const ExcelWorksheetCell* cell = sheet_.CellAt(3, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_GE(cell->stringIndex, 0);
}

TEST_F(Grid, RhythmRowsFillTheSpaceAboveATable) {
  Open(0);
  AddTable(1440, 1440 + 1000, 1, 1);
  Lay();
  std::vector<int32_t> heights;
  for (size_t i = 0; i < sheet_.RowCount(); ++i) heights.push_back(sheet_.Row(i).height);
  // 300, 300, then 400 up to the table (the line at 900 lies within 150 of its top), the row.
  EXPECT_EQ(heights, (std::vector<int32_t>{300, 300, 400, 400}));
}

TEST_F(Grid, AnchorsOfObjectsBeyondTheLastColumnAndAboveTheMargin) {
  Open(0);
  // Ten twips past the right edge of the 256th column. Columns beyond the sheet are drawn back to
  // the last one, with the ends at its first and last offset so that the object keeps some width.
  const int32_t beyond = 1440 + 256 * 969 + 10;
  auto right = writer_.ComputeAnchor(sheet_, beyond, 2000, beyond + 500, 2500);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->leftColumn, 255);
  EXPECT_EQ(right->rightColumn, 255);
  EXPECT_EQ(right->leftOffset, 0);
  EXPECT_EQ(right->rightOffset, 1023);

  // The top lies 440 above the margin. The object is moved down to row 0 with its height kept: 600
  // twips are two rows of 300, so it ends at the start of row 2.
  auto above = writer_.ComputeAnchor(sheet_, 1440, 1000, 2409, 1600);
  ASSERT_TRUE(above);
  EXPECT_EQ(above->topRow, 0);
  EXPECT_EQ(above->topOffset, 0);
  EXPECT_EQ(above->bottomRow, 2);  // keeps its 600 twips
  EXPECT_EQ(above->bottomOffset, 0);
  EXPECT_EQ(above->rightColumn, 1);
  EXPECT_EQ(above->rightOffset, 0);

  uint8_t bytes[ExcelCellAnchor::kSize];
  above->WriteTo(bytes);
  EXPECT_EQ(ole::GetU16(bytes), 3);
  EXPECT_EQ(ole::GetU16(bytes + 14), 2);
  // Row 70,000 lies beyond the 65,536 rows of a sheet. Unlike a column too far to the right, this
  // gives no anchor at all.
  EXPECT_FALSE(writer_.ComputeAnchor(sheet_, 1440, 1440 + 300 * 70000, 2000, 1440 + 300 * 70001));
}

TEST_F(Grid, ACellOverThreeGridColumnsIsOneMergedRangeWithTwoBlankCells) {
  Open(0);
  ExcelWorksheetTable& table = AddTable(1440, 1440, 2, 3);
  // Row 0 keeps its three cells and so defines the three columns that this cell spans.
  table.rows[1]->cells[0].cell.columnSpan = 3;
  table.rows[1]->cells[1].text.reset();
  table.rows[1]->cells[2].text.reset();
  Lay();
  ASSERT_EQ(sheet_.MergeRanges().size(), 1u);
  const ExcelMergeRange m = sheet_.MergeRanges()[0];
  EXPECT_EQ(m.firstRow, 1);
  EXPECT_EQ(m.lastRow, 1);
  EXPECT_EQ(m.firstColumn, 0);
  EXPECT_EQ(m.lastColumn, 2);
  const ExcelWorksheetCell* head = sheet_.CellAt(1, 0);
  ASSERT_NE(head, nullptr);
  EXPECT_GE(head->stringIndex, 0);
  for (int c : {1, 2}) {
    const ExcelWorksheetCell* blank = sheet_.CellAt(1, c);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->stringIndex, ExcelWorksheetCell::kBlank);
    // The blank cells share the format of the head, so fill and borders cover the whole merged
    // range.
    EXPECT_EQ(blank->xfIndex, head->xfIndex);
  }
}

TEST_F(Grid, TooManyColumnBoundariesKeepDefaultWidthsButPlaceEveryCell) {
  Open(0);
  // 256 cells have 257 edges, more than the sheet's columns can follow. The widths stay unset
  // (-1), the first text must still be placed, and a note tells of it.
  AddTable(1440, 1440, 1, 256, 100);
  Lay();
  for (int c = 0; c < 256; ++c) ASSERT_EQ(sheet_.RawColumnWidth(c), -1) << c;
  ASSERT_GE(sheet_.RowCount(), 1u);
  EXPECT_FALSE(sheet_.Row(0).cells.empty());
  EXPECT_GE(sheet_.Row(0).cells[0].stringIndex, 0);
  EXPECT_FALSE(writer_.Notes().empty());
}

TEST_F(Grid, NearestRowAndColumnPreferTheLowerOnATie) {
  Open(0);
  // Half of 969 is 484.5, so 484 still belongs to column 0 and 485 to column 1. With rows of 300 a
  // true tie exists at 150, and it goes to row 0.
  EXPECT_EQ(writer_.NearestColumn(sheet_, 1440 + 484), 0);
  EXPECT_EQ(writer_.NearestColumn(sheet_, 1440 + 485), 1);
  EXPECT_EQ(writer_.NearestColumn(sheet_, 0), 0);
  sheet_.AppendRow(300);
  sheet_.AppendRow(300);
  EXPECT_EQ(writer_.NearestRow(sheet_, 1440 + 150), 0u);
  EXPECT_EQ(writer_.NearestRow(sheet_, 1440 + 151), 1u);
  EXPECT_EQ(writer_.NearestRow(sheet_, 1440 + 600 + 900), 5u);  // beyond the rows: 300-twip steps
}

}  // namespace
