// Result records: which pieces became borders, which reach beyond the table, which were thrown
// away, and the regular grid of a table with spanning cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "RuleSets.h"
#include "RuledTableDetector.h"

using namespace ruledtest;

namespace {

GridPlan Plan(std::vector<int32_t> widths, std::vector<int32_t> heights) {
  GridPlan s;
  s.columnWidths = std::move(widths);
  s.rowHeights = std::move(heights);
  return s;
}

std::vector<int32_t> Ids(int32_t first, int32_t last) {
  std::vector<int32_t> ids(size_t(last - first + 1));
  std::iota(ids.begin(), ids.end(), first);
  return ids;
}

}  // namespace

TEST(RuledResults, ATwoByTwoTableListsEveryBorderPiece) {
  for (Drawing drawing : {Drawing::kWholeLines, Drawing::kPerCellSides}) {
    RuleSetBuilder b;
    GridPlan plan = Plan({2000, 2000}, {500, 500});
    plan.drawing = drawing;
    b.Grid(plan);
    RuledTableDetector d;
    EXPECT_TRUE(d.Detect(b.Rules(), 12240, 15840, 1.0, nullptr));
    std::vector<RuledTableDesc> tables = d.GetTables();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].kind, kRuledTableBuilt);
    EXPECT_EQ(tables[0].borderSources, Ids(0, int32_t(b.Rules().size()) - 1));
    EXPECT_TRUE(tables[0].discardedSources.empty());
    EXPECT_TRUE(tables[0].overhangingSources.empty());
    EXPECT_EQ(tables[0].hasRegularGrid, 0);
    EXPECT_EQ(tables[0].regularGrid, nullptr);
    EXPECT_EQ(tables[0].grid->borderColourCount, 1);
    EXPECT_EQ(d.GetResolvedTables().size(), 1u);
  }
}

TEST(RuledResults, AHeaderOverTwoColumnsGivesARegularGrid) {
  RuleSetBuilder b;
  GridPlan plan = Plan({2000, 2000}, {500, 500, 500});
  plan.merges = {{0, 0, 1, 2}};
  b.Grid(plan);
  RuledTableDetector d;
  ASSERT_TRUE(d.Detect(b.Rules(), 12240, 15840, 1.0, nullptr));
  std::vector<RuledTableDesc> tables = d.GetTables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].hasRegularGrid, 1);
  EXPECT_EQ(Describe(*tables[0].grid), "0,0 1x2\n1,0 1x1 1,1 1x1\n2,0 1x1 2,1 1x1\n");
  ASSERT_NE(tables[0].regularGrid, nullptr);
  // Its cells run between the border lines' edges.
  EXPECT_EQ(DescribeWithRects(*tables[0].regularGrid),
            "0,0 1x2 (995,995)-(2995,1495) 0,1 1x1 (2995,995)-(4995,1495)\n"
            "1,0 1x1 (995,1495)-(2995,1995) 1,1 1x1 (2995,1495)-(4995,1995)\n"
            "2,0 1x1 (995,1995)-(2995,2495) 2,1 1x1 (2995,1995)-(4995,2495)\n");
  EXPECT_EQ(tables[0].regularGrid->ruledCells.size(), 6u);
  EXPECT_EQ(tables[0].regularGrid->widestRowWidth, 4000);
}

TEST(RuledResults, RowSpansCarryIntoTheRegularGrid) {
  RuleSetBuilder b;
  GridPlan plan = Plan({2000, 2000, 2000}, {500, 500, 500});
  plan.merges = {{1, 0, 2, 1}, {0, 1, 1, 2}};
  plan.drawing = Drawing::kPerCellSides;
  b.Grid(plan);
  RuledTableDetector d;
  ASSERT_TRUE(d.Detect(b.Rules(), 12240, 15840, 1.0, nullptr));
  std::vector<RuledTableDesc> tables = d.GetTables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(Describe(*tables[0].grid), "0,0 1x1 0,1 1x2\n1,0 2x1 1,1 1x1 1,2 1x1\n2,1 1x1 2,2 1x1\n");
  EXPECT_EQ(Describe(*tables[0].regularGrid), "0,0 1x1 0,1 1x2 0,2 1x1\n1,0 2x1 1,1 1x1 1,2 1x1\n2,0 1x1 2,1 1x1 2,2 1x1\n");
}

TEST(RuledResults, SmallThrownAwayPiecesGoWithTheTable) {
  RuledTableDetector d;
  d.Input() = {Rule(0, 0, 40, 20, kBlack, {1}), Rule(0, 0, 50, 20, kBlack, {2}), Rule(0, 0, 50, 20, kBlack, {3, 4})};
  RuledTableDesc record;
  record.discardedSources = {1, 2, 4, 9};
  record.borderSources = {7};
  d.SortDiscardedSources(record);
  EXPECT_EQ(record.discardedSources, (std::vector<int32_t>{2}));
  EXPECT_EQ(record.borderSources, (std::vector<int32_t>{7, 1}));
  EXPECT_EQ(d.FindRuleBySource(3), 2);
  EXPECT_EQ(d.FindRuleBySource(4), -1);

  // A stray dot inside a table is dropped by the rule merge and handed to the table.
  RuleSetBuilder b;
  b.Grid(Plan({2000, 2000}, {500, 500}));
  const int32_t dot = b.Add(Rule(1200, 1500, 1515, 1210));
  RuledTableDetector pipeline;
  ASSERT_TRUE(pipeline.Detect(b.Rules(), 12240, 15840, 1.0, nullptr));
  std::vector<RuledTableDesc> tables = pipeline.GetTables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].borderSources.back(), dot);
}

// A two-column table of the given row lines under a rule running from 500 to 11500.
static RuleList UnderAWideRule(const std::vector<int32_t>& rowLines) {
  RuleSetBuilder b;
  b.Horizontal(995, 500, 11500);
  for (int32_t y : rowLines) b.Horizontal(y - 5, 995, 5005);
  for (int32_t x : {1000, 3000, 5000}) b.Vertical(x - 5, 995, rowLines.back() + 5);
  return b.Rules();
}

TEST(RuledResults, APageWideRuleOverANarrowTableOverhangsIt) {
  RuledTableDetector d;
  ASSERT_TRUE(d.Detect(UnderAWideRule({2000}), 12240, 15840, 1.0, nullptr));
  std::vector<RuledTableDesc> tables = d.GetTables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(Describe(*tables[0].grid), "0,0 1x1 0,1 1x1\n");
  EXPECT_EQ(tables[0].overhangingSources, (std::vector<int32_t>{0}));
  EXPECT_EQ(tables[0].borderSources, Ids(0, 4));
}

TEST(RuledResults, WithMoreRowsAWideTopRuleWidensTheTableWithWhiteColumns) {
  RuledTableDetector d;
  ASSERT_TRUE(d.Detect(UnderAWideRule({1500, 2000}), 12240, 15840, 1.0, nullptr));
  std::vector<RuledTableDesc> tables = d.GetTables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(Describe(*tables[0].grid), "0,0 2x1 0,1 1x1 0,2 1x1 0,3 2x1\n1,1 1x1 1,2 1x1\n");
  EXPECT_TRUE(IsWhite(tables[0].grid->rows[0].cells[0].leftBorder));
  EXPECT_TRUE(tables[0].overhangingSources.empty());
}

TEST(RuledResults, RejectedCandidatesAreRecordedToo) {
  RuleSetBuilder b;
  b.Grid(Plan({2000, 2000}, {100, 100}));
  RuledTableDetector d;
  EXPECT_FALSE(d.Detect(b.Rules(), 12240, 15840, 1.0, nullptr));
  std::vector<RuledTableDesc> tables = d.GetTables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].kind, kRuledTableRejected);
  EXPECT_EQ(tables[0].grid, nullptr);
  EXPECT_EQ(tables[0].regularGrid, nullptr);
  EXPECT_EQ(tables[0].horizontal.size(), 3u);
  EXPECT_EQ(tables[0].vertical.size(), 3u);
  EXPECT_TRUE(tables[0].borderSources.empty());
}

TEST(RuledResults, CellSetsTheResolverRefusesAreKindTwo) {
  // Two rows of cells with a gap between them: cells, but no table.
  RuledTableDetector d;
  RuledTableCandidate candidate;
  candidate.rect = RuledRect{0, 0, 12240, 15840};
  auto cell = [](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    RuledCell c = MakeCell(left, top, right, bottom);
    c.topBorder.sources = {left + top};
    return c;
  };
  d.Cells() = {cell(1000, 1000, 2000, 1500), cell(2000, 1000, 3000, 1500), cell(1000, 1700, 2000, 2200)};
  d.DiscardedSources() = {42};
  d.Input() = {Rule(0, 0, 10, 10, kBlack, {42})};
  d.RecordCellGroup(candidate);
  std::vector<RuledTableDesc> tables = d.GetTables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].kind, kRuledTableNotResolved);
  ASSERT_NE(tables[0].grid, nullptr);
  EXPECT_EQ(tables[0].borderSources, (std::vector<int32_t>{42}));
  EXPECT_TRUE(tables[0].discardedSources.empty());
  EXPECT_TRUE(d.GetResolvedTables().empty());
  EXPECT_TRUE(d.DiscardedSources().empty());
}

TEST(RuledResults, BorderColoursAreCounted) {
  RuleSetBuilder b;
  for (int32_t y : {1000, 1500, 2000}) b.Horizontal(y - 5, 995, 5005, 10, kBlack);
  for (int32_t x : {1000, 3000, 5000}) b.Vertical(x - 5, 995, 2005, 10, kGrey);
  RuledTableDetector d;
  ASSERT_TRUE(d.Detect(b.Rules(), 12240, 15840, 1.0, nullptr));
  EXPECT_EQ(d.GetResolvedTables()[0]->borderColourCount, 2);
}

TEST(RuledResults, SpanLookups) {
  ResolvedGrid g;
  TableGridRow row;
  TableGridCell c;
  c.gridRow = 2;
  c.gridColumn = 1;
  c.rowSpan = 3;
  c.columnSpan = 2;
  row.InsertCell(c);
  g.AppendRow(row);
  EXPECT_EQ(RuledTableDetector::GetCellSpan(g, 2, 1, 1), 3);
  EXPECT_EQ(RuledTableDetector::GetCellSpan(g, 2, 1, 0), 2);
  EXPECT_EQ(RuledTableDetector::GetCellSpan(g, 0, 0, 0), 0);
  EXPECT_TRUE(RuledTableDetector::HasSpans(g));
  EXPECT_TRUE(RuledTableDetector::ContainsPosition({{1, 2}, {2, 1}}, 2, 1));
  EXPECT_FALSE(RuledTableDetector::ContainsPosition({{1, 2}}, 2, 1));
}
