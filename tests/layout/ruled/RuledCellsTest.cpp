// Crossings and cells: where rules cross, which crossings open a cell, frames completed, nested
// cells taken apart.
#include <gtest/gtest.h>

#include "DocumentContext.h"
#include "RuleSets.h"
#include "RuledCrossings.h"
#include "RuledStatistics.h"
#include "RuledTableDetector.h"

using namespace ruledtest;

namespace {

// Rules through the given centre lines, 10 thick, reaching 5 past the outer lines.
std::pair<RuleList, RuleList> Lines(const std::vector<int32_t>& ys, const std::vector<int32_t>& xs) {
  RuleList h, v;
  int32_t id = 0;
  for (int32_t y : ys) h.push_back(Rule(y - 5, xs.front() - 5, xs.back() + 5, y + 5, kBlack, {id++}));
  for (int32_t x : xs) v.push_back(Rule(ys.front() - 5, x - 5, x + 5, ys.back() + 5, kBlack, {id++}));
  return {h, v};
}

constexpr auto Cell = MakeCell;

}  // namespace

TEST(RuledCells, ABoxIsOneCellWhenItIsBigEnough) {
  struct Case {
    int32_t width;
    size_t cells;
  };
  for (const Case& c : {Case{1000, 1}, Case{129, 1}, Case{128, 0}, Case{120, 0}}) {
    RuledTableDetector d;
    auto [h, v] = Lines({1000, 1500}, {1000, 1000 + c.width});
    d.BuildCells(h, v);
    ASSERT_EQ(d.Cells().size(), c.cells) << c.width;
    if (c.cells == 0) continue;
    const RuledCell& cell = d.Cells()[0];
    EXPECT_EQ(cell.left, 1000);
    EXPECT_EQ(cell.right, 1000 + c.width);
    EXPECT_EQ(cell.leftBorder.top, 1000);
    EXPECT_EQ(cell.leftBorder.bottom, 1500);
    EXPECT_EQ(cell.topBorder.left, 1000);
    EXPECT_EQ(cell.topBorder.right, 1000 + c.width);
    EXPECT_EQ(cell.bottomBorder.sources, (std::vector<int32_t>{1}));
    EXPECT_EQ(cell.rightBorder.sources, (std::vector<int32_t>{3}));
  }
}

TEST(RuledCells, ThreeByThreeRulesMakeFourCellsInCrossingOrder) {
  RuledTableDetector d;
  auto [h, v] = Lines({1000, 1500, 2000}, {1000, 2000, 3000});
  d.BuildCells(h, v);
  ASSERT_EQ(d.Cells().size(), 4u);
  const std::pair<int32_t, int32_t> corners[] = {{1000, 1000}, {2000, 1000}, {1000, 1500}, {2000, 1500}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(d.Cells()[i].left, corners[i].first);
    EXPECT_EQ(d.Cells()[i].top, corners[i].second);
  }
}

TEST(RuledCells, CrossingReachesAFewTwipsPastTheEnds) {
  struct Case {
    int32_t vTop, vBottom;
    bool crosses;
  };
  // The horizontal rule lies at 1000..1010.
  const Case cases[] = {
      {500, 980, true},    // ends 20 above its top
      {500, 975, false},   // ends 25 above
      {1040, 2000, true},  // starts 30 below its bottom
      {1041, 2000, false}, // starts 31 below
  };
  for (const Case& c : cases) {
    RuledToleranceTable t;
    RuleList h = {Rule(1000, 1000, 3000, 1010)};
    RuleList v = {Rule(c.vTop, 2000, 2010, c.vBottom)};
    RuledCrossings crossings(h, v, t, 140);
    EXPECT_EQ(crossings.Has(0, 0), c.crosses) << c.vTop << ".." << c.vBottom;
  }
  RuledToleranceTable t;
  // Left of the rule by up to 80, right of it by up to the reach.
  RuleList h = {Rule(1000, 1000, 3000, 1010)};
  RuleList v = {Rule(500, 910, 920, 1500), Rule(500, 909, 919, 1500), Rule(500, 3130, 3140, 1500), Rule(500, 3131, 3141, 1500)};
  RuledCrossings crossings(h, v, t, 140);
  EXPECT_TRUE(crossings.Has(0, 0));
  EXPECT_FALSE(crossings.Has(0, 1));
  EXPECT_TRUE(crossings.Has(0, 2));
  EXPECT_FALSE(crossings.Has(0, 3));
  EXPECT_EQ(crossings.Count(), 2u);
  EXPECT_EQ(crossings.At(1).x, 3135);
  EXPECT_EQ(crossings.At(1).y, 1005);
}

TEST(RuledCells, AMissingTopRuleIsAddedInWhite) {
  DocumentContext context;
  RuledTableDetector d;
  d.SetDocument(&context);
  auto [h, v] = Lines({1300, 1800, 2300}, {1000, 2000, 3000});
  for (RuledSegment& r : v) r.top = 995;
  d.BuildCells(h, v);
  ASSERT_EQ(h.size(), 4u);
  EXPECT_TRUE(IsWhite(h[0]));
  EXPECT_EQ(h[0].top, 995);
  EXPECT_TRUE(h[0].sources.empty());
  EXPECT_EQ(d.Cells().size(), 6u);
  EXPECT_EQ(context.Statistics()[kStatRuledFrameRulesAdded], 1);
}

TEST(RuledCells, FrameRulesEndsAreEvenedOut) {
  RuledTableDetector d;
  RuleList h = {Rule(995, 995, 3005, 1005), Rule(1495, 995, 3005, 1505), Rule(1995, 1300, 3005, 2005)};
  RuleList v = {Rule(995, 995, 1005, 2005), Rule(995, 1995, 2005, 2005), Rule(1400, 2995, 3005, 2005)};
  d.AlignFrameRuleEnds(h, v);
  EXPECT_EQ(h[2].left, 995);
  EXPECT_EQ(v[2].top, 995);
}

TEST(RuledCells, ABrokenOuterEdgeBecomesOneBlackRule) {
  RuledTableDetector d;
  RuleList h;
  RuleList v = {Rule(1000, 1000, 1010, 1400, kGrey), Rule(1500, 1002, 1012, 2000, kGrey),
                Rule(1000, 2000, 2010, 2000, kGrey), Rule(1000, 2990, 3000, 2000, kGrey)};
  d.ReplaceEdgeColumns(h, v);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_TRUE(IsBlack(v[0]));
  EXPECT_EQ(v[0].top, 1000);
  EXPECT_EQ(v[0].bottom, 2000);
  EXPECT_EQ(v[0].right, 1010);
  EXPECT_EQ(v[1].left, 2000);
  EXPECT_EQ(v[2].left, 2990);
  RuleList whole = {Rule(1000, 1000, 1010, 2000), Rule(1000, 2990, 3000, 2000)};
  d.ReplaceEdgeColumns(h, whole);
  EXPECT_EQ(whole.size(), 2u);
}

TEST(RuledCells, IdenticalCellsContainEachOther) {
  RuledTableDetector d;
  d.Cells() = {Cell(0, 0, 1000, 1000), Cell(0, 0, 1000, 1000), Cell(1000, 0, 2000, 1000)};
  ASSERT_TRUE(d.SeparateNestedCells());
  EXPECT_EQ(d.Cells().size(), 1u);
  EXPECT_EQ(d.NestedCells().size(), 2u);
}

TEST(RuledCells, NestedCellsGroupOnePerNestedTable) {
  // Two small tables inside different cells, one above the other, and a third beside the first.
  std::vector<RuledCell> nested = {Cell(100, 100, 300, 300), Cell(300, 100, 500, 300), Cell(100, 300, 300, 500),
                                   Cell(100, 2000, 300, 2200), Cell(300, 2000, 500, 2200),
                                   Cell(3000, 150, 3200, 350)};
  std::vector<std::vector<RuledCell>> groups = RuledTableDetector::GroupNestedCells(nested);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].size(), 4u);
  EXPECT_EQ(groups[1].size(), 2u);
  EXPECT_EQ(groups[1][0].top, 2000);
  std::vector<std::vector<RuledCell>> byColumns = RuledTableDetector::GroupCellsByColumns(nested);
  ASSERT_EQ(byColumns.size(), 2u);
  EXPECT_EQ(byColumns[0].size(), 5u);
  EXPECT_EQ(byColumns[1].size(), 1u);
  EXPECT_TRUE(RuledTableDetector::GroupNestedCells({}).empty());
}

TEST(RuledCells, TwoColumnColoursFoldIntoOne) {
  struct Case {
    std::vector<int32_t> ids;
    size_t columns;
  };
  // The second colour's rule is 15 times as thick as the first colour's mean (10).
  for (const Case& c : {Case{{9}, 3}, Case{{9, 10}, 4}}) {
    RuledTableDetector d;
    RuleList v = {Rule(0, 1000, 1010, 3000), Rule(0, 2000, 2010, 3000), Rule(0, 3000, 3010, 3000),
                  Rule(0, 4000, 4150, 3000, kRed, c.ids)};
    d.MergeTwoColourColumns(RuledTableDetector::GroupByColour(v), v);
    EXPECT_EQ(v.size(), c.columns);
  }
  // Rules less than 2.7 times as tall as wide are no columns.
  RuledTableDetector d;
  RuleList v = {Rule(0, 1000, 1010, 3000), Rule(0, 2000, 2100, 269, kRed, {1, 2}), Rule(0, 3000, 3100, 270, kRed, {3, 4})};
  d.MergeTwoColourColumns(RuledTableDetector::GroupByColour(v), v);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1].left, 3000);
}

TEST(RuledCells, OverlappingAndDoubledRulesJoin) {
  RuledTableDetector d;
  RuleList h = {Rule(1000, 1000, 3000, 1010, kBlack, {0}), Rule(1020, 1000, 3000, 1030, kBlack, {1}),
                Rule(2000, 2000, 3000, 2010, kBlack, {2}), Rule(2000, 1000, 2000, 2010, kBlack, {3})};
  d.MergeDoubleRules(h);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].bottom, 1030);
  EXPECT_EQ(h[1].left, 1000);
  EXPECT_EQ(h[1].sources, (std::vector<int32_t>{2, 3}));

  RuleList v = {Rule(1000, 1000, 1010, 2000, kBlack, {0}), Rule(1200, 1002, 1012, 1800, kBlack, {1}),
                Rule(1000, 3000, 3010, 2000, kBlack, {2})};
  RuleList rows = {Rule(1000, 1000, 3000, 1010, kBlack, {3}), Rule(1010, 1000, 1020, 1015, kBlack, {4})};
  d.MergeOverlappingRules(rows, v);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].sources, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(rows.size(), 1u);
}

TEST(RuledCells, ATableNestedInACellIsATableOfItsOwn) {
  RuleSetBuilder b;
  GridPlan outer;
  outer.columnWidths = {3000, 3000};
  outer.rowHeights = {2000, 2000};
  b.Grid(outer);
  GridPlan inner;
  inner.left = 1300;
  inner.top = 1300;
  inner.columnWidths = {1200, 1200};
  inner.rowHeights = {400, 400};
  b.Grid(inner);
  RuledTableDetector d;
  ASSERT_TRUE(d.Detect(b.Rules(), 12240, 15840, 1.0, nullptr));
  std::vector<RuledTableDesc> tables = d.GetTables();
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(DescribeWithRects(*tables[0].grid),
            "0,0 1x1 (1000,1000)-(4000,3000) 0,1 1x1 (4000,1000)-(7000,3000)\n"
            "1,0 1x1 (1000,3000)-(4000,5000) 1,1 1x1 (4000,3000)-(7000,5000)\n");
  EXPECT_EQ(DescribeWithRects(*tables[1].grid),
            "0,0 1x1 (1300,1300)-(2500,1700) 0,1 1x1 (2500,1300)-(3700,1700)\n"
            "1,0 1x1 (1300,1700)-(2500,2100) 1,1 1x1 (2500,1700)-(3700,2100)\n");
}

TEST(RuledCells, AGridTooLargeForATableFailsInsteadOfFillingMemory) {
  DocumentContext context;
  RuledTableDetector d;
  d.SetDocument(&context);
  std::vector<int32_t> ys, xs;
  for (int i = 0; i < 300; ++i) {
    ys.push_back(1000 + 200 * i);
    xs.push_back(1000 + 200 * i);
  }
  auto [h, v] = Lines(ys, xs);
  d.BuildCells(h, v);
  EXPECT_TRUE(d.Cells().empty());
  EXPECT_EQ(context.Statistics()[kStatRuledCellScanCapped], 1);
}
