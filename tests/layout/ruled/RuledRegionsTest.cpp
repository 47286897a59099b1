// Regions and acceptance: the page is cut along gaps no rule crosses, and a region becomes a table
// only when its rules are spaced like rows and columns.
#include <gtest/gtest.h>

#include <memory>

#include "DocumentContext.h"
#include "RuleSets.h"
#include "RuledStatistics.h"
#include "RuledTableDetector.h"

using namespace ruledtest;

namespace {

const RuledRect kPage{0, 0, 12240, 15840};

// The grids of the results live as long as the detector: keep both together.
struct Detection {
  RuledTableDetector detector;
  std::vector<RuledTableDesc> tables;
};

std::unique_ptr<Detection> Detect(const RuleList& rules, DocumentContext* context = nullptr) {
  auto d = std::make_unique<Detection>();
  d->detector.Detect(rules, kPage.right, kPage.bottom, 1.0, context);
  d->tables = d->detector.GetTables();
  return d;
}

GridPlan Plan(int32_t left, int32_t top, std::vector<int32_t> widths, std::vector<int32_t> heights) {
  GridPlan s;
  s.left = left;
  s.top = top;
  s.columnWidths = std::move(widths);
  s.rowHeights = std::move(heights);
  return s;
}

}  // namespace

TEST(RuledRegions, TablesSideBySideAreCandidatesOfTheirOwn) {
  RuleSetBuilder b;
  b.Grid(Plan(1000, 1000, {1500, 1500}, {500, 500}));
  b.Grid(Plan(5000, 1200, {1500, 1500, 1500}, {400, 400, 400}));
  auto found = Detect(b.Rules());
  const std::vector<RuledTableDesc>& tables = found->tables;
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].kind, kRuledTableBuilt);
  EXPECT_EQ(tables[1].kind, kRuledTableBuilt);
  EXPECT_LT(tables[0].rect.right, 5000);
  EXPECT_GT(tables[1].rect.left, 4000);
  EXPECT_EQ(tables[0].grid->rows.size(), 2u);
  EXPECT_EQ(tables[1].grid->rows.size(), 3u);
}

TEST(RuledRegions, ARuleThroughTwoStackedTablesKeepsThemOneRegion) {
  RuledTableDetector d;
  d.Horizontal() = {Rule(1000, 1000, 4000, 1010), Rule(1500, 1000, 4000, 1510), Rule(5000, 1000, 4000, 5010),
                    Rule(5500, 1000, 4000, 5510)};
  d.Vertical() = {Rule(1000, 1000, 1010, 1510), Rule(1000, 2500, 2510, 5510), Rule(1000, 3990, 4000, 1510),
                  Rule(5000, 1000, 1010, 5510), Rule(5000, 3990, 4000, 5510)};
  d.FindRowCuts(kPage);
  EXPECT_TRUE(d.RowCuts().empty());
  d.Vertical()[1].bottom = 1510;
  d.FindRowCuts(kPage);
  ASSERT_EQ(d.RowCuts().size(), 1u);
  EXPECT_EQ(d.RowCuts()[0].top, (5000 + 1510) / 2);
}

// A two-frame page: a grid in the left frame, a rule between the frames that starts above the grid
// and ends short of a full-width rule further down. However close the frame rule stands, the grid
// is a table of its own: no row of the rule band above it, no column beside it.
TEST(RuledRegions, AGridBesideAFrameRuleIsATableOfItsOwn) {
  struct Case {
    int32_t gap;          // from the grid's right edge to the frame rule
    int32_t ruleToFloor;  // from the frame rule's foot to the full-width rule below
  };
  for (const Case& c : {Case{110, 294}, Case{124, 294}, Case{300, 294}, Case{110, 60}}) {
    RuleSetBuilder b;
    b.Grid(Plan(873, 1820, {1709, 1709, 1709}, {280, 280, 280, 280}));
    const int32_t ruleX = 873 + 3 * 1709 + c.gap;
    b.Vertical(ruleX, 1516, 13228);
    b.Horizontal(13228 + c.ruleToFloor, 873, 11366);
    b.Horizontal(13807, 873, 11366);
    auto found = Detect(b.Rules());
    int built = 0;
    for (const RuledTableDesc& t : found->tables) {
      if (t.kind != kRuledTableBuilt) continue;
      ++built;
      EXPECT_LT(t.rect.right, ruleX) << c.gap << " / " << c.ruleToFloor;
      ASSERT_EQ(t.grid->rows.size(), 4u) << c.gap << " / " << c.ruleToFloor;
      for (const auto& row : t.grid->rows) EXPECT_EQ(row.cells.size(), 3u) << c.gap << " / " << c.ruleToFloor;
    }
    EXPECT_EQ(built, 1) << c.gap << " / " << c.ruleToFloor;
  }
}

TEST(RuledRegions, CutsNeedRoomBetweenRules) {
  struct Case {
    int32_t step;
    size_t cuts;
  };
  // Column cuts: between vertical rules more than 15 apart.
  for (const Case& c : {Case{15, 0}, Case{16, 1}}) {
    RuledTableDetector d;
    d.Horizontal() = {Rule(1000, 1000, 1200, 1010)};
    d.Vertical() = {Rule(2000, 3000, 3001, 3000), Rule(2000, 3000 + c.step, 3001 + c.step, 3000)};
    d.FindColumnCuts(kPage);
    EXPECT_EQ(d.ColumnCuts().size(), c.cuts) << "columns " << c.step;
  }
  // Row cuts: between horizontal rules whose tops are more than 8 apart.
  for (const Case& c : {Case{8, 0}, Case{9, 1}}) {
    RuledTableDetector d;
    d.Horizontal() = {Rule(3000, 1000, 1200, 3001), Rule(3000 + c.step, 1000, 1200, 3001 + c.step)};
    d.Vertical() = {Rule(1000, 5000, 5010, 1200)};
    d.FindRowCuts(kPage);
    EXPECT_EQ(d.RowCuts().size(), c.cuts) << "rows " << c.step;
  }
}

TEST(RuledRegions, SplitRegionKeepsOnlyRealPieces) {
  RuledTableDetector d;
  RuleList cuts = {Rule(0, 3000, 3000, 15840), Rule(0, 2000, 2000, 15840), Rule(0, 6000, 6000, 15840)};
  std::vector<RuledRect> pieces = d.SplitRegion(kPage, cuts);
  // The cut at 2000 comes after the one at 3000, so the piece between them is turned over and dropped.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], (RuledRect{0, 0, 3000, 15840}));
  EXPECT_EQ(pieces[1], (RuledRect{0, 2000, 6000, 15840}));
  EXPECT_EQ(pieces[2], (RuledRect{0, 6000, 12240, 15840}));
  EXPECT_EQ(d.RegionPieces().size(), 3u);
}

TEST(RuledRegions, RegionsWithTooFewRulesGiveTheirIdsAway) {
  RuleSetBuilder b;
  b.Grid(Plan(1000, 1000, {1500, 1500}, {500, 500}));
  const int32_t lone = b.Horizontal(9000, 6000, 9000);
  std::vector<int32_t> columns;
  for (int i = 0; i < 5; ++i) columns.push_back(b.Vertical(6000 + 700 * i, 9500, 11000));
  RuledTableDetector d;
  ASSERT_TRUE(d.Detect(b.Rules(), kPage.right, kPage.bottom, 1.0, nullptr));
  std::vector<RuledTableDesc> tables = d.GetTables();
  ASSERT_EQ(tables.size(), 1u);
  std::vector<int32_t> thrown = tables[0].discardedSources;
  thrown.insert(thrown.end(), tables[0].borderSources.begin(), tables[0].borderSources.end());
  for (int32_t id : columns) EXPECT_NE(std::find(thrown.begin(), thrown.end(), id), thrown.end()) << id;
  EXPECT_NE(std::find(thrown.begin(), thrown.end(), lone), thrown.end());
}

TEST(RuledRegions, RowsAndColumnsMustBeSpacedLikeATable) {
  struct Case {
    int32_t rowStep, columnStep;
    int32_t kind;
  };
  for (const Case& c : {Case{169, 1000, kRuledTableRejected}, Case{170, 162, kRuledTableBuilt},
                        Case{170, 161, kRuledTableRejected}, Case{400, 162, kRuledTableBuilt}}) {
    RuleSetBuilder b;
    b.Grid(Plan(1000, 1000, std::vector<int32_t>(4, c.columnStep), std::vector<int32_t>(4, c.rowStep)));
    auto found = Detect(b.Rules());
  const std::vector<RuledTableDesc>& tables = found->tables;
    ASSERT_EQ(tables.size(), 1u) << c.rowStep << " x " << c.columnStep;
    EXPECT_EQ(tables[0].kind, c.kind) << c.rowStep << " x " << c.columnStep;
  }
}

TEST(RuledRegions, ADoubleLineUnderTheHeaderDoesNotCountAsARow) {
  RuleSetBuilder b;
  b.Grid(Plan(1000, 1000, {1500, 1500, 1500}, {300, 300, 300, 300}));
  b.Horizontal(1330, 1000, 5500, 6);
  auto found = Detect(b.Rules());
  const std::vector<RuledTableDesc>& tables = found->tables;
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].kind, kRuledTableBuilt);
  EXPECT_EQ(tables[0].grid->rows.size(), 4u);
}

TEST(RuledRegions, AHeadingRuleAboveTheColumnsIsNotPartOfTheTable) {
  // Alone in its region above the table, the heading rule is thrown away...
  RuleSetBuilder b;
  b.Grid(Plan(1000, 2000, {1500, 1500}, {500, 500}));
  const int32_t heading = b.Horizontal(1500, 1000, 4000);
  auto found = Detect(b.Rules());
  ASSERT_EQ(found->tables.size(), 1u);
  const RuledTableDesc& table = found->tables[0];
  EXPECT_EQ(table.kind, kRuledTableBuilt);
  EXPECT_EQ(std::count(table.borderSources.begin(), table.borderSources.end(), heading), 0);
  // Both region searches threw it away, and both say so.
  EXPECT_EQ(std::count(table.discardedSources.begin(), table.discardedSources.end(), heading), 2);
  EXPECT_EQ(table.grid->rows.size(), 2u);

  // ...and in the table's own region it is trimmed from the candidate.
  DocumentContext context;
  RuledTableDetector d;
  d.SetDocument(&context);
  RuleList h = {Rule(1500, 1000, 4000, 1510), Rule(1995, 995, 4005, 2005), Rule(2495, 995, 4005, 2505)};
  RuleList v = {Rule(1995, 995, 1005, 2505), Rule(1995, 3995, 4005, 2505)};
  d.TrimRulesAboveColumns(h, v);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].top, 1995);
  EXPECT_EQ(context.Statistics()[kStatRuledRulesAboveColumnsTrimmed], 1);
  v.push_back(Rule(800, 6000, 6010, 1980));
  d.TrimColumnsAboveRules(h, v);
  EXPECT_EQ(v.size(), 2u);
  EXPECT_EQ(context.Statistics()[kStatRuledColumnsAboveRulesTrimmed], 1);
}

TEST(RuledRegions, RulesAllAboveTheColumnsLeaveNothingToBuild) {
  RuledTableDetector d;
  RuledTableCandidate c;
  c.rect = RuledRect{500, 500, 9000, 9000};
  c.horizontal = {Rule(1000, 1000, 5000, 1010), Rule(1500, 1000, 5000, 1510)};
  c.vertical = {Rule(2000, 1000, 1010, 4000), Rule(2000, 5000, 5010, 4000)};
  d.Candidates() = {c};
  d.EvaluateCandidates();
  std::vector<RuledTableDesc> tables = d.GetTables();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].kind, kRuledTableRejected);
  EXPECT_EQ(tables[0].grid, nullptr);
  // With no row rule left, no column rule is below one either.
  EXPECT_TRUE(tables[0].horizontal.empty());
  EXPECT_TRUE(tables[0].vertical.empty());
  EXPECT_EQ(tables[0].rect, c.rect);
}

TEST(RuledRegions, AverageGapCountsOnlyStepsAboveForty) {
  RuleList h = {Rule(0, 0, 100, 5), Rule(30, 0, 100, 35), Rule(300, 0, 100, 305), Rule(341, 0, 100, 346)};
  EXPECT_DOUBLE_EQ(RuledTableDetector::AverageGap(h, RuleDirection::kHorizontal), (270.0 + 41.0) / 2);
  EXPECT_DOUBLE_EQ(RuledTableDetector::AverageGap({h[0]}, RuleDirection::kHorizontal), 0.0);
  EXPECT_DOUBLE_EQ(RuledTableDetector::AverageGap({h[0], h[1]}, RuleDirection::kVertical), 0.0);
}

TEST(RuledRegions, CollinearPiecesOfACandidateJoin) {
  RuledTableDetector d;
  RuleList h = {Rule(1000, 0, 500, 1010, {10, 10, 10}, {0}), Rule(1000, 515, 900, 1010, {5, 20, 5}, {1})};
  RuleList v = {Rule(0, 0, 10, 1000, kBlack, {2}), Rule(1019, 0, 10, 2000, kBlack, {3})};
  d.JoinCollinearRules(h, v);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].right, 900);
  EXPECT_EQ(h[0].R, 5);
  EXPECT_EQ(h[0].G, 10);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].bottom, 2000);
}
