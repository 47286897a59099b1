// Bad and hostile input: malformed rules, impossible scales, rule soups, pathological layouts,
// and running out of memory part-way through a detection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "AllocationFailures.h"
#include "DocumentContext.h"
#include "RuleSets.h"
#include "RuledStatistics.h"
#include "RuledTableDetector.h"

using namespace ruledtest;

namespace {

RuleList TwoTablesAndNoise() {
  RuleSetBuilder b;
  GridPlan a;
  a.columnWidths = {1500, 1500, 1500};
  a.rowHeights = {500, 400, 400};
  a.merges = {{0, 0, 1, 2}};
  b.Grid(a);
  GridPlan c;
  c.top = 5000;
  c.columnWidths = {3000, 3000};
  c.rowHeights = {2000, 2000};
  c.drawing = Drawing::kPerCellSides;
  b.Grid(c);
  GridPlan nested;
  nested.left = 1300;
  nested.top = 5300;
  nested.columnWidths = {1200, 1200};
  nested.rowHeights = {400, 400};
  b.Grid(nested);
  b.Horizontal(12000, 1000, 3000, 8, kRed);
  b.Add(Rule(13000, 1000, 1015, 13012));
  b.Grid(GridPlan{.left = 8000, .top = 9000, .columnWidths = {1500, 1500}, .rowHeights = {100, 100}, .merges = {}});
  return b.Rules();
}

// Whatever a detection answers, its records must be usable by the caller.
void ExpectUsableResults(const RuledTableDetector& d, const std::string& what) {
  size_t built = 0;
  for (const RuledTableDesc& t : d.GetTables()) {
    ASSERT_TRUE(t.kind == kRuledTableBuilt || t.kind == kRuledTableNotResolved || t.kind == kRuledTableRejected) << what;
    EXPECT_EQ(t.grid == nullptr, t.kind == kRuledTableRejected) << what;
    EXPECT_EQ(t.regularGrid != nullptr, t.hasRegularGrid == 1) << what;
    if (t.kind != kRuledTableBuilt) continue;
    ++built;
    const ResolvedGrid& g = t.hasRegularGrid ? *t.regularGrid : *t.grid;
    for (const TableGridRow& row : g.rows) {
      for (const TableGridCell& c : row.cells) {
        EXPECT_GE(c.gridRow, 0) << what;
        EXPECT_GE(c.gridColumn, 0) << what;
        EXPECT_GE(c.rowSpan, 1) << what;
        EXPECT_GE(c.columnSpan, 1) << what;
      }
    }
  }
  EXPECT_EQ(built, d.GetResolvedTables().size()) << what;
}

}  // namespace

TEST(RuledRobustness, MalformedRulesAreRefused) {
  DocumentContext context;
  RuleList rules = TwoTablesAndNoise();
  const size_t good = rules.size();
  rules.push_back(Rule(5000, 3000, 1000, 5010));               // right before left
  rules.push_back(Rule(5010, 1000, 3000, 5000));               // bottom above top
  rules.push_back(Rule(0, 0, std::numeric_limits<int32_t>::max(), 10));
  rules.push_back(Rule(std::numeric_limits<int32_t>::min(), 0, 10, 0));
  RuledTableDetector d;
  EXPECT_TRUE(d.Detect(rules, 12240, 15840, 1.0, &context));
  EXPECT_EQ(d.Input().size() <= good, true);
  EXPECT_EQ(context.Statistics()[kStatRuledRulesRefused], 4);
  RuledTableDetector clean;
  clean.Detect(TwoTablesAndNoise(), 12240, 15840, 1.0, nullptr);
  EXPECT_EQ(d.GetTables().size(), clean.GetTables().size());
}

TEST(RuledRobustness, ImpossibleScalesAndEmptyInput) {
  const RuleList rules = TwoTablesAndNoise();
  for (double scale : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e-9, 1e9}) {
    RuledTableDetector d;
    EXPECT_FALSE(d.Detect(rules, 12240, 15840, scale, nullptr)) << scale;
    EXPECT_TRUE(d.GetTables().empty());
  }
  RuledTableDetector d;
  EXPECT_FALSE(d.Detect({}, 12240, 15840, 1.0, nullptr));
  EXPECT_FALSE(d.Detect(rules, 0, 0, 1.0, nullptr));
  EXPECT_FALSE(d.Detect(rules, -500, -500, 1.0, nullptr));
  // A second detection on the same detector starts afresh.
  EXPECT_TRUE(d.Detect(rules, 12240, 15840, 1.0, nullptr));
  RuledTableDetector once;
  once.Detect(rules, 12240, 15840, 1.0, nullptr);
  EXPECT_EQ(d.GetTables().size(), once.GetTables().size());
  EXPECT_EQ(d.MinHorizontalThickness(), once.MinHorizontalThickness());
}

TEST(RuledRobustness, ScaledDetectionsFindTheSameTables) {
  // Rules given at twice the size with scale 0.5 are the same rules to the crossing tests.
  RuleSetBuilder b;
  GridPlan plan;
  plan.columnWidths = {1500, 1500};
  plan.rowHeights = {600, 600};
  b.Grid(plan);
  RuledTableDetector d;
  EXPECT_TRUE(d.Detect(b.Rules(), 12240, 15840, 0.5, nullptr));
  EXPECT_EQ(d.GetTolerances().crossingReach, 160);
  EXPECT_EQ(d.GetTolerances().mergeTolerance, 86);
}

TEST(RuledRobustness, RuleSoupsEndWithUsableResults) {
  // Random rules in random colours, sizes and places, some stacked into dense clusters.
  std::mt19937 random(12345);
  for (int round = 0; round < 40; ++round) {
    RuleList rules;
    const int count = 8 + int(random() % 600);
    const int colours = 1 + int(random() % 4);
    for (int i = 0; i < count; ++i) {
      int32_t x = int32_t(random() % 12000), y = int32_t(random() % 15000);
      if (round % 3 == 0) {
        x = 2000 + int32_t(random() % 400);
        y = 2000 + int32_t(random() % 400);
      }
      int32_t len = 1 + int32_t(random() % 5000), thick = 1 + int32_t(random() % 130);
      bool horizontal = random() % 2;
      int c = int(random() % colours) * 60;
      rules.push_back(horizontal ? Rule(y, x, x + len, y + thick, {c, c, c}, {i}) : Rule(y, x, x + thick, y + len, {c, c, c}, {i}));
    }
    RuledTableDetector d;
    d.Detect(rules, 12240, 15840, 1.0, nullptr);
    ExpectUsableResults(d, "round " + std::to_string(round));
  }
}

TEST(RuledRobustness, PathologicalLayoutsEnd) {
  struct Case {
    const char* what;
    RuleList rules;
  };
  std::vector<Case> cases;
  {
    // Thousands of identical dots at one place.
    RuleList dots;
    for (int i = 0; i < 5000; ++i) dots.push_back(Rule(1000, 1000, 1020, 1020, kBlack, {i}));
    cases.push_back({"identical dots", dots});
  }
  {
    // Rules ten twips apart in both directions, alternating in length so that nothing merges,
    // with one wide gap so that the spacing test passes.
    RuleList dense;
    for (int i = 0; i < 1000; ++i) {
      dense.push_back(Rule(1000 + 10 * i, 1000 + (i % 2) * 100, 12000, 1001 + 10 * i, kBlack, {i}));
      dense.push_back(Rule(1000 + (i % 2) * 100, 1000 + 10 * i, 1001 + 10 * i, 14000, kBlack, {1000 + i}));
    }
    dense.push_back(Rule(15000, 1000, 12000, 15001, kBlack, {3000}));
    cases.push_back({"dense lattice", dense});
  }
  {
    // A staircase of overlapping frames.
    RuleList stairs;
    for (int i = 0; i < 400; ++i) {
      int32_t o = 25 * i;
      stairs.push_back(Rule(1000 + o, 1000 + o, 6000 + o, 1010 + o, kBlack, {4 * i}));
      stairs.push_back(Rule(6000 + o, 1000 + o, 6000 + o, 6010 + o, kBlack, {4 * i + 1}));
      stairs.push_back(Rule(1000 + o, 1000 + o, 1010 + o, 6010 + o, kBlack, {4 * i + 2}));
      stairs.push_back(Rule(1000 + o, 5990 + o, 6000 + o, 6010 + o, kBlack, {4 * i + 3}));
    }
    cases.push_back({"staircase of frames", stairs});
  }
  for (const Case& c : cases) {
    RuledTableDetector d;
    d.Detect(c.rules, 20000, 20000, 1.0, nullptr);
    ExpectUsableResults(d, c.what);
  }
}

TEST(RuledRobustness, DetectionsAreRepeatable) {
  const RuleList rules = TwoTablesAndNoise();
  RuledTableDetector first, second;
  first.Detect(rules, 12240, 15840, 1.0, nullptr);
  second.Detect(rules, 12240, 15840, 1.0, nullptr);
  std::vector<RuledTableDesc> a = first.GetTables(), b = second.GetTables();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].kind, b[i].kind);
    EXPECT_EQ(a[i].borderSources, b[i].borderSources);
    EXPECT_EQ(a[i].discardedSources, b[i].discardedSources);
    if (a[i].grid) {
      EXPECT_EQ(DescribeWithRects(*a[i].grid), DescribeWithRects(*b[i].grid));
    }
  }
}

TEST(RuledRobustness, RunningOutOfMemoryFailsTablesNotTheProgram) {
  const RuleList rules = TwoTablesAndNoise();
  RuledTableDetector reference;
  ASSERT_TRUE(reference.Detect(rules, 12240, 15840, 1.0, nullptr));
  const size_t tables = reference.GetResolvedTables().size();
  ASSERT_GE(tables, 3u);

  // Count the allocations of one detection, then make each of them fail in turn (a sample of
  // them when there are many), once or for good.
  allocation::FailAfter(std::numeric_limits<long>::max(), false);
  {
    RuledTableDetector d;
    d.Detect(rules, 12240, 15840, 1.0, nullptr);
  }
  const long total = allocation::Counted();
  allocation::Stop();
  ASSERT_GT(total, 100);
  const long step = std::max<long>(1, total / 400);
  size_t partial = 0;
  for (bool persistent : {false, true}) {
    for (long n = 0; n < total; n += step) {
      DocumentContext context;
      RuledTableDetector d;
      allocation::FailAfter(n, persistent);
      bool found = d.Detect(rules, 12240, 15840, 1.0, &context);
      std::vector<RuledTableDesc> results;
      if (!persistent) results = d.GetTables();
      const bool failed = allocation::Failed();
      allocation::Stop();
      const std::string what = std::to_string(n) + (persistent ? " for good" : " once");
      EXPECT_TRUE(failed) << what;
      EXPECT_EQ(found, !d.GetResolvedTables().empty()) << what;
      EXPECT_LE(d.GetResolvedTables().size(), tables) << what;
      // Some failures are absorbed where they happen (a sort falls back to working in place);
      // any that cost a table are counted.
      if (d.GetResolvedTables().size() < tables) {
        EXPECT_GE(context.Statistics()[kStatRuledOutOfMemory], 1) << what;
      }
      ExpectUsableResults(d, what);
      if (!persistent && d.GetResolvedTables().size() > 0 && d.GetResolvedTables().size() < tables) ++partial;
    }
  }
  // A failure inside one table leaves the others standing.
  EXPECT_GT(partial, 0u);
}
