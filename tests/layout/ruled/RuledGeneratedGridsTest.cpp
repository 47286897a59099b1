// The detector on whole generated pages: grids of many sizes drawn in the ways producers draw
// them, with merged cells, broken and doubled lines, colours, nesting and neighbouring tables.
// The expected cells come from the generator's own description of the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>

#include "RuleSets.h"
#include "RuledTableDetector.h"

using namespace ruledtest;

namespace {

// gridRow, gridColumn, rowSpan, columnSpan, left, top, right, bottom
using CellKey = std::tuple<int, int, int, int, int32_t, int32_t, int32_t, int32_t>;

// The cells a grid plan draws: unit cells and merged cells, at the centres of their lines.
std::set<CellKey> ExpectedCells(const GridPlan& plan, int32_t shift = 0) {
  std::vector<int32_t> xs{plan.left}, ys{plan.top};
  for (int32_t w : plan.columnWidths) xs.push_back(xs.back() + w);
  for (int32_t h : plan.rowHeights) ys.push_back(ys.back() + h);
  const int rows = int(plan.rowHeights.size()), columns = int(plan.columnWidths.size());
  std::set<CellKey> cells;
  std::set<std::pair<int, int>> covered;
  for (const auto& m : plan.merges) {
    cells.insert({m[0], m[1], m[2], m[3], xs[m[1]] + shift, ys[m[0]] + shift, xs[m[1] + m[3]] + shift,
                  ys[m[0] + m[2]] + shift});
    for (int r = m[0]; r < m[0] + m[2]; ++r) {
      for (int c = m[1]; c < m[1] + m[3]; ++c) covered.insert({r, c});
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (covered.count({r, c}) == 0) cells.insert({r, c, 1, 1, xs[c] + shift, ys[r] + shift, xs[c + 1] + shift, ys[r + 1] + shift});
    }
  }
  return cells;
}

std::set<CellKey> CellsOf(const ResolvedGrid& grid) {
  std::set<CellKey> cells;
  for (const TableGridRow& row : grid.rows) {
    for (const TableGridCell& c : row.cells) {
      cells.insert({c.gridRow, c.gridColumn, c.rowSpan, c.columnSpan, c.left, c.top, c.right, c.bottom});
    }
  }
  return cells;
}

std::string Show(const std::set<CellKey>& cells) {
  std::string out;
  for (const auto& [r, c, rs, cs, l, t, rt, b] : cells) {
    out += std::to_string(r) + "," + std::to_string(c) + " " + std::to_string(rs) + "x" + std::to_string(cs) + " (" +
           std::to_string(l) + "," + std::to_string(t) + ")-(" + std::to_string(rt) + "," + std::to_string(b) + ")\n";
  }
  return out;
}

struct Detection {
  RuledTableDetector detector;
  std::vector<RuledTableDesc> tables;
  bool found = false;
};

std::unique_ptr<Detection> Detect(const RuleList& rules, int32_t width = 12240, int32_t height = 15840) {
  auto d = std::make_unique<Detection>();
  d->found = d->detector.Detect(rules, width, height, 1.0, nullptr);
  d->tables = d->detector.GetTables();
  return d;
}

std::vector<int32_t> Repeat(int n, int32_t v) { return std::vector<int32_t>(size_t(n), v); }

const char* Name(Drawing d) {
  return d == Drawing::kWholeLines ? "whole lines" : d == Drawing::kPerCellSides ? "cell sides" : "doubled";
}

void ExpectOneTable(const GridPlan& plan, const RuleList& rules, const std::string& what) {
  auto found = Detect(rules);
  ASSERT_TRUE(found->found) << what;
  ASSERT_EQ(found->tables.size(), 1u) << what;
  const RuledTableDesc& t = found->tables[0];
  EXPECT_EQ(t.kind, kRuledTableBuilt) << what;
  const int32_t shift = plan.drawing == Drawing::kDoubled ? 1 : 0;
  EXPECT_EQ(Show(CellsOf(*t.grid)), Show(ExpectedCells(plan, shift))) << what;
  EXPECT_EQ(t.hasRegularGrid, plan.merges.empty() ? 0 : 1) << what;
  // Every piece drawn is a border of the table.
  EXPECT_EQ(t.borderSources.size(), rules.size()) << what;
}

}  // namespace

TEST(RuledGeneratedGrids, GridsOfManySizesAndDrawings) {
  const std::pair<int, int> sizes[] = {{1, 2}, {2, 1}, {2, 2}, {3, 5}, {10, 4}, {30, 8}, {45, 12}};
  for (Drawing drawing : {Drawing::kWholeLines, Drawing::kPerCellSides, Drawing::kDoubled}) {
    for (auto [rows, columns] : sizes) {
      GridPlan plan;
      plan.left = 600;
      plan.top = 600;
      plan.columnWidths = Repeat(columns, 10800 / columns / 10 * 10);
      plan.rowHeights = Repeat(rows, std::min(1200, 14400 / rows / 10 * 10));
      plan.drawing = drawing;
      RuleSetBuilder b;
      b.Grid(plan);
      ExpectOneTable(plan, b.Rules(), std::to_string(rows) + " x " + std::to_string(columns) + ", " + Name(drawing));
    }
  }
}

TEST(RuledGeneratedGrids, UnevenRowsAndColumns) {
  GridPlan plan;
  plan.columnWidths = {800, 2500, 1200, 3100, 400};
  plan.rowHeights = {300, 700, 250, 1900, 330, 180};
  for (Drawing drawing : {Drawing::kWholeLines, Drawing::kPerCellSides, Drawing::kDoubled}) {
    plan.drawing = drawing;
    RuleSetBuilder b;
    b.Grid(plan);
    ExpectOneTable(plan, b.Rules(), Name(drawing));
  }
}

TEST(RuledGeneratedGrids, MergedCells) {
  const std::vector<std::array<int, 4>> cases[] = {
      {{0, 0, 1, 4}},                           // a header over every column
      {{1, 0, 3, 1}},                           // a first column over three rows
      {{1, 1, 2, 2}},                           // a block in the middle
      {{0, 1, 1, 3}, {1, 0, 3, 1}, {2, 2, 2, 2}},  // several
      {{4, 0, 1, 2}, {4, 2, 1, 2}},             // a footer in two halves
  };
  for (const auto& merges : cases) {
    for (Drawing drawing : {Drawing::kWholeLines, Drawing::kPerCellSides}) {
      GridPlan plan;
      plan.columnWidths = {1800, 1500, 1500, 2000};
      plan.rowHeights = {450, 400, 400, 400, 500};
      plan.merges = merges;
      plan.drawing = drawing;
      RuleSetBuilder b;
      b.Grid(plan);
      ExpectOneTable(plan, b.Rules(), std::string(Name(drawing)) + ", merges from " + std::to_string(merges[0][0]) + "," +
                                          std::to_string(merges[0][1]));
    }
  }
}

TEST(RuledGeneratedGrids, BrokenLinesJoinAgain) {
  // Every line drawn in pieces 600 long with gaps of 0 to 35 twips between them.
  GridPlan plan;
  plan.columnWidths = {2000, 2000, 2000};
  plan.rowHeights = {600, 600, 600};
  RuleSetBuilder whole;
  whole.Grid(plan);
  RuleSetBuilder broken;
  int piece = 0;
  for (const RuledSegment& r : whole.Rules()) {
    const bool horizontal = r.right - r.left > r.bottom - r.top;
    const int32_t start = horizontal ? r.left : r.top;
    const int32_t end = horizontal ? r.right : r.bottom;
    for (int32_t at = start; at < end; ++piece) {
      const int32_t to = std::min(end, at + 600);
      broken.Add(horizontal ? Rule(r.top, at, to, r.bottom) : Rule(at, r.left, r.right, to));
      at = to + (piece * 7) % 36;
    }
  }
  auto found = Detect(broken.Rules());
  ASSERT_EQ(found->tables.size(), 1u);
  EXPECT_EQ(Show(CellsOf(*found->tables[0].grid)), Show(ExpectedCells(plan)));
}

TEST(RuledGeneratedGrids, ColouredRules) {
  GridPlan plan;
  plan.columnWidths = {1500, 1500, 1500};
  plan.rowHeights = {500, 500};
  {
    plan.colour = kGrey;
    RuleSetBuilder b;
    b.Grid(plan);
    ExpectOneTable(plan, b.Rules(), "grey");
    plan.colour = kBlack;
  }
  {
    // Black rows, grey columns.
    RuleSetBuilder b;
    b.Grid(plan);
    for (RuledSegment& r : b.Rules()) {
      if (r.bottom - r.top > r.right - r.left) r.R = r.G = r.B = 128;
    }
    ExpectOneTable(plan, b.Rules(), "two colours");
  }
  {
    // Red text underlines inside the cells and a red shading band under the header stay out.
    RuleSetBuilder b;
    b.Grid(plan);
    b.Horizontal(1300, 1200, 2200, 8, kRed);
    b.Horizontal(1800, 3200, 4000, 8, kRed);
    b.Add(Rule(1010, 1010, 5490, 1480, kRed));
    auto found = Detect(b.Rules());
    ASSERT_EQ(found->tables.size(), 1u);
    EXPECT_EQ(Show(CellsOf(*found->tables[0].grid)), Show(ExpectedCells(plan)));
  }
}

TEST(RuledGeneratedGrids, ATableNestedInACell) {
  GridPlan outer;
  outer.columnWidths = {4000, 4000};
  outer.rowHeights = {3000, 3000};
  GridPlan inner;
  inner.left = 5300;
  inner.top = 4300;
  inner.columnWidths = {1000, 1200, 1000};
  inner.rowHeights = {500, 500, 500};
  RuleSetBuilder b;
  b.Grid(outer);
  b.Grid(inner);
  auto found = Detect(b.Rules());
  ASSERT_EQ(found->tables.size(), 2u);
  EXPECT_EQ(Show(CellsOf(*found->tables[0].grid)), Show(ExpectedCells(outer)));
  EXPECT_EQ(Show(CellsOf(*found->tables[1].grid)), Show(ExpectedCells(inner)));
}

TEST(RuledGeneratedGrids, SeparateTablesOnOnePage) {
  std::vector<GridPlan> plans;
  for (int i = 0; i < 6; ++i) {
    GridPlan s;
    s.left = 700 + (i % 2) * 5600;
    s.top = 700 + (i / 2) * 4800;
    s.columnWidths = Repeat(2 + i % 3, 4800 / (2 + i % 3) / 10 * 10);
    // Tables side by side share their row lines: lines of neighbouring tables closer than 50
    // twips would be snapped into one.
    s.rowHeights = Repeat(3 + i / 2, 3600 / (3 + i / 2) / 10 * 10);
    plans.push_back(s);
  }
  RuleSetBuilder b;
  for (const GridPlan& s : plans) b.Grid(s);
  auto found = Detect(b.Rules());
  ASSERT_EQ(found->tables.size(), plans.size());
  std::multiset<std::string> got, expected;
  for (const RuledTableDesc& t : found->tables) {
    EXPECT_EQ(t.kind, kRuledTableBuilt);
    got.insert(Show(CellsOf(*t.grid)));
  }
  for (const GridPlan& s : plans) expected.insert(Show(ExpectedCells(s)));
  EXPECT_EQ(got, expected);
}

TEST(RuledGeneratedGrids, TouchingTablesBecomeOneGrid) {
  // Side by side, sharing their middle line: one table of all the columns.
  GridPlan left;
  left.columnWidths = {1500, 1500};
  left.rowHeights = {500, 500};
  GridPlan right = left;
  right.left = 4000;
  RuleSetBuilder b;
  b.Grid(left);
  b.Grid(right);
  GridPlan joined = left;
  joined.columnWidths = {1500, 1500, 1500, 1500};
  {
    auto found = Detect(b.Rules());
    ASSERT_EQ(found->tables.size(), 1u);
    EXPECT_EQ(Show(CellsOf(*found->tables[0].grid)), Show(ExpectedCells(joined)));
  }
  // One above the other with different columns: one grid whose cells span the columns they cover.
  GridPlan top;
  top.columnWidths = {1500, 1500};
  top.rowHeights = {500, 500};
  GridPlan bottom = top;
  bottom.top = 2000;
  bottom.columnWidths = {1000, 1000, 1000};
  RuleSetBuilder stacked;
  stacked.Grid(top);
  stacked.Grid(bottom);
  auto found = Detect(stacked.Rules());
  ASSERT_EQ(found->tables.size(), 1u);
  EXPECT_EQ(Describe(*found->tables[0].grid),
            "0,0 1x2 0,2 1x2\n"
            "1,0 1x2 1,2 1x2\n"
            "2,0 1x1 2,1 1x2 2,3 1x1\n"
            "3,0 1x1 3,1 1x2 3,3 1x1\n");
}

TEST(RuledGeneratedGrids, ABigPageOfTables) {
  // Forty tables on a poster-sized page: each is found whole.
  RuleSetBuilder b;
  std::vector<GridPlan> plans;
  for (int i = 0; i < 40; ++i) {
    GridPlan s;
    s.left = 1000 + (i % 8) * 9000;
    s.top = 1000 + (i / 8) * 6000;
    s.columnWidths = Repeat(6, 1200);
    s.rowHeights = Repeat(7 + i % 4, 500);
    s.drawing = i % 2 ? Drawing::kPerCellSides : Drawing::kWholeLines;
    b.Grid(s);
    plans.push_back(s);
  }
  auto found = Detect(b.Rules(), 80000, 40000);
  ASSERT_EQ(found->tables.size(), plans.size());
  for (size_t i = 0; i < plans.size(); ++i) EXPECT_EQ(found->tables[i].kind, kRuledTableBuilt) << i;
  EXPECT_EQ(found->detector.GetResolvedTables().size(), plans.size());
}
