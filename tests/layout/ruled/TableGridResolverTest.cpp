// The grid resolver on cell lists: rows by tops, columns by lefts, spans, and the final test.
#include <gtest/gtest.h>

#include <random>

#include "DocumentContext.h"
#include "RuleSets.h"
#include "RuledStatistics.h"
#include "TableGridResolver.h"

using namespace ruledtest;

namespace {

constexpr auto Cell = MakeCell;

struct Resolved {
  bool table;
  int32_t status;
  std::unique_ptr<ResolvedGrid> grid;
};

Resolved Resolve(std::vector<RuledCell> cells, DocumentContext* context = nullptr) {
  TableGridResolverInput input;
  input.cells = std::move(cells);
  input.document = context;
  TableGridResolver r;
  bool table = r.Resolve(input);
  return {table, r.GetStatus(), r.TakeGrid()};
}

}  // namespace

TEST(TableGridResolver, OneCellIsNoTable) {
  Resolved r = Resolve({Cell(1000, 1000, 3000, 1500)});
  EXPECT_FALSE(r.table);
  EXPECT_EQ(r.status, 2);
  ASSERT_NE(r.grid, nullptr);
  EXPECT_EQ(r.grid->rows.size(), 1u);
}

TEST(TableGridResolver, TwoCellsSideBySideAreAOneRowTable) {
  Resolved r = Resolve({Cell(3000, 1000, 5000, 1500), Cell(1000, 1000, 3000, 1500)});
  EXPECT_TRUE(r.table);
  EXPECT_EQ(Describe(*r.grid), "0,0 1x1 0,1 1x1\n");
  EXPECT_EQ(r.grid->columnPositions.size(), 2u);
  EXPECT_EQ(r.grid->rowPositions.size(), 1u);
}

TEST(TableGridResolver, ColumnPositionsWithin60AreOne) {
  // Lefts 1000, 1050, 1150: 1050 is read as 1000, 1150 starts a column of its own.
  Resolved r = Resolve({Cell(1000, 1000, 1150, 1500), Cell(1150, 1000, 3000, 1500), Cell(1050, 1500, 1150, 2000),
                        Cell(1150, 1500, 3000, 2000)});
  ASSERT_EQ(r.grid->columnPositions.size(), 2u);
  EXPECT_EQ(r.grid->columnPositions[0].x, 1000);
  EXPECT_EQ(r.grid->columnPositions[1].x, 1150);
  EXPECT_EQ(r.grid->rows[1].cells[0].left, 1000);
  EXPECT_EQ(r.grid->rows[1].cells[0].topBorder.left, 1000);
  EXPECT_EQ(r.grid->rows[1].cells[0].leftBorder.left, 1045);
}

TEST(TableGridResolver, ColumnsNarrowerThan120FailTheTable) {
  struct Case {
    int32_t middle;
    bool table;
  };
  for (const Case& c : {Case{100, false}, Case{119, false}, Case{120, true}}) {
    std::vector<RuledCell> cells;
    for (int32_t top : {1000, 1500}) {
      cells.push_back(Cell(1000, top, 2000, top + 500));
      cells.push_back(Cell(2000, top, 2000 + c.middle, top + 500));
      cells.push_back(Cell(2000 + c.middle, top, 4000, top + 500));
    }
    EXPECT_EQ(Resolve(cells).table, c.table) << c.middle;
  }
}

TEST(TableGridResolver, TopsWithin105FormOneRow) {
  struct Case {
    int32_t offset;
    size_t rows;
  };
  for (const Case& c : {Case{104, 1}, Case{105, 2}}) {
    Resolved r = Resolve({Cell(1000, 1000, 2000, 1600), Cell(2000, 1000 + c.offset, 3000, 1600)});
    EXPECT_EQ(r.grid->rows.size(), c.rows) << c.offset;
  }
}

TEST(TableGridResolver, SpansFollowHowFarCellsReach) {
  // A header over two columns, a cell over two rows, and a 2 x 2 block.
  Resolved r = Resolve({Cell(1000, 1000, 3000, 1500), Cell(3000, 1000, 7000, 1500), Cell(1000, 1500, 3000, 2500),
                        Cell(3000, 1500, 5000, 2000), Cell(5000, 1500, 7000, 2000), Cell(3000, 2000, 5000, 2500),
                        Cell(5000, 2000, 7000, 2500)});
  EXPECT_TRUE(r.table);
  EXPECT_EQ(Describe(*r.grid),
            "0,0 1x1 0,1 1x2\n"
            "1,0 2x1 1,1 1x1 1,2 1x1\n"
            "2,1 1x1 2,2 1x1\n");
  EXPECT_EQ(r.grid->widestRowWidth, 6000);
}

TEST(TableGridResolver, ACellThatFitsItsRowSpansNothingAboveAMergedBlock) {
  // Column 2 holds a one-row cell, then nothing for two rows (a 2 x 2 block covers them), then a
  // cell: the first cell must not reach down over the block.
  Resolved r = Resolve({Cell(1000, 1000, 2000, 1500), Cell(2000, 1000, 3000, 1500), Cell(3000, 1000, 4000, 1500),
                        Cell(1000, 1500, 2000, 2000), Cell(2000, 1500, 4000, 2500), Cell(1000, 2000, 2000, 2500),
                        Cell(1000, 2500, 2000, 3000), Cell(2000, 2500, 3000, 3000), Cell(3000, 2500, 4000, 3000)});
  EXPECT_TRUE(r.table);
  EXPECT_EQ(Describe(*r.grid),
            "0,0 1x1 0,1 1x1 0,2 1x1\n"
            "1,0 1x1 1,1 2x2\n"
            "2,0 1x1\n"
            "3,0 1x1 3,1 1x1 3,2 1x1\n");
}

TEST(TableGridResolver, RowsWithAGapBetweenThemAreNoTable) {
  DocumentContext context;
  Resolved r = Resolve({Cell(1000, 1000, 2000, 1500), Cell(2000, 1000, 3000, 1500), Cell(1000, 1700, 2000, 2200),
                        Cell(2000, 1700, 3000, 2200)},
                       &context);
  EXPECT_FALSE(r.table);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(context.Statistics()[kStatGridRowsNotContiguous], 1);
}

TEST(TableGridResolver, ACellWithoutAColumnPositionFailsTheTable) {
  // Lefts 0, 55 and 110 chain: 110 is read as 55, which is no column position.
  Resolved r = Resolve({Cell(0, 0, 1000, 500), Cell(1000, 0, 2000, 500), Cell(110, 500, 2000, 1000),
                        Cell(55, 1000, 1000, 1500), Cell(1000, 1000, 2000, 1500)});
  EXPECT_FALSE(r.table);
  EXPECT_EQ(r.grid->rows[1].cells[0].gridColumn, -1);
}

TEST(TableGridResolver, OverlappingColumnsAreCutBackWithoutAGapToCopy) {
  // No row is full and the only cell of each left overlaps the next column: the widths are cut
  // back to the next column, never widened.
  Resolved r = Resolve({Cell(1000, 1000, 3500, 1500), Cell(3000, 1500, 5000, 2000)});
  ASSERT_EQ(r.grid->columnPositions.size(), 2u);
  EXPECT_EQ(r.grid->columnPositions[0].width, 2000);
}

TEST(TableGridResolver, CellsJoinTheFirstRowWithinTheTolerance) {
  // Against a plain search of every row in order, for cells in scattered order.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    ResolvedGrid grid;
    std::vector<std::vector<int32_t>> expected;  // the tops of each row's cells, by row
    std::vector<int32_t> rowTops;
    for (int i = 0; i < 300; ++i) {
      const int32_t top = int32_t(random() % 20000);
      TableGridCell cell = TableGridCell::FromRuledCell(MakeCell(1000, top, 2000, top + 200));
      size_t row = rowTops.size();
      for (size_t k = 0; k < rowTops.size(); ++k) {
        if (std::abs(rowTops[k] - top) < 105) {
          row = k;
          break;
        }
      }
      if (row == rowTops.size()) {
        row = 0;
        while (row < rowTops.size() && rowTops[row] <= top) ++row;
        rowTops.insert(rowTops.begin() + row, top);
        expected.insert(expected.begin() + row, std::vector<int32_t>{});
      }
      rowTops[row] = std::min(rowTops[row], top);
      expected[row].push_back(top);
      ASSERT_EQ(grid.PlaceCell(cell, 105), row);
    }
    ASSERT_EQ(grid.rows.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
      EXPECT_EQ(grid.rows[r].top, rowTops[r]);
      EXPECT_EQ(grid.rows[r].cells.size(), expected[r].size());
    }
  }
}

TEST(TableGridResolver, ABottomRowCanBeAppended) {
  TableGridResolverInput input;
  input.cells = {Cell(1000, 1000, 2000, 1500), Cell(2000, 1000, 3000, 1500)};
  TableGridResolver r;
  ASSERT_TRUE(r.Resolve(input));
  r.AppendBottomRow();
  const ResolvedGrid& g = *r.GetGrid();
  ASSERT_EQ(g.rows.size(), 2u);
  ASSERT_EQ(g.rows[1].cells.size(), 2u);
  EXPECT_EQ(g.rows[1].cells[1].gridRow, 1);
  EXPECT_EQ(g.rows[1].cells[1].gridColumn, 1);
  EXPECT_EQ(g.rows[1].cells[1].left, 2000);
  EXPECT_EQ(g.rows[1].cells[1].top, 1500);
  EXPECT_TRUE(IsWhite(g.rows[1].cells[1].topBorder));
}

TEST(TableGridResolver, RotatePointTurnsAboutTheCentre) {
  int32_t x = 110, y = 100;
  RotatePoint(100, 100, 90, x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 110);
  RotatePoint(100, 100, 180, x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 90);
}
