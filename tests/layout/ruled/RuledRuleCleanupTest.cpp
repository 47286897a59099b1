// Rule merging and clean-up: snapping, coloured companions, merges of pieces, bars, tiny rules
// and a plain frame around content.
#include <gtest/gtest.h>

#include "DocumentContext.h"
#include "RuleSets.h"
#include "RuledStatistics.h"
#include "RuledTableDetector.h"

using namespace ruledtest;

namespace {

RuleList VerticalsAt(const std::vector<int32_t>& lefts) {
  RuleList v;
  int32_t id = 0;
  for (int32_t left : lefts) v.push_back(Rule(1000 + 10 * id, left, left + 12, 3000, kBlack, {id++}));
  return v;
}

std::vector<int32_t> Lefts(const RuleList& list) {
  std::vector<int32_t> out;
  for (const RuledSegment& r : list) out.push_back(r.left);
  return out;
}

}  // namespace

TEST(RuledRuleCleanup, EdgesInOneLineSnapToTheirMean) {
  struct Case {
    std::vector<int32_t> lefts, snapped;
  };
  const Case cases[] = {
      {{1000, 1040, 1085}, {1041, 1041, 1041}},
      {{1000, 1050}, {1000, 1050}},
      {{1000, 1049, 1098, 1147}, {1000, 1073, 1073, 1147}},
      {{-1000, -960}, {-980, -980}},
      {{500}, {500}},
  };
  for (const Case& c : cases) {
    RuledTableDetector d;
    RuleList v = VerticalsAt(c.lefts);
    d.SnapVerticalRules(v);
    EXPECT_EQ(Lefts(v), c.snapped);
    for (const RuledSegment& r : v) EXPECT_EQ(r.right - r.left, 12);
  }
  RuledTableDetector d;
  RuleList h = {Rule(1000, 0, 900, 1010), Rule(1030, 1000, 1900, 1045)};
  d.SnapHorizontalRules(h);
  EXPECT_EQ(h[0].top, 1015);
  EXPECT_EQ(h[0].bottom, 1025);
  EXPECT_EQ(h[1].bottom, 1030);
}

TEST(RuledRuleCleanup, HorizontalPiecesOfOneLineJoin) {
  RuledTableDetector d;
  RuleList h = {Rule(1000, 0, 500, 1010, kBlack, {0}), Rule(1000, 530, 1000, 1010, kBlack, {1})};
  d.MergeHorizontalRules(h);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].left, 0);
  EXPECT_EQ(h[0].right, 1000);
  EXPECT_EQ(h[0].sources, (std::vector<int32_t>{0, 1}));

  // A gap of 40 parts the row, but the pass over neighbouring rules joins pieces up to 86 apart.
  RuleList gap40 = {Rule(1000, 0, 500, 1010, kBlack, {0}), Rule(1000, 540, 1000, 1010, kBlack, {1})};
  d.MergeHorizontalRules(gap40);
  EXPECT_EQ(gap40.size(), 1u);
  RuleList apart = {Rule(1000, 0, 500, 1010, kBlack, {0}), Rule(1000, 587, 1000, 1010, kBlack, {1})};
  d.MergeHorizontalRules(apart);
  EXPECT_EQ(apart.size(), 2u);

  DocumentContext context;
  RuledTableDetector counting;
  counting.SetDocument(&context);
  RuleList stray = {Rule(1000, 0, 15, 1010, kBlack, {7}), Rule(2000, 0, 900, 2010, kBlack, {8})};
  counting.MergeHorizontalRules(stray);
  ASSERT_EQ(stray.size(), 1u);
  EXPECT_EQ(counting.DiscardedSources(), (std::vector<int32_t>{7}));
  EXPECT_EQ(context.Statistics()[kStatRuledShortPieceDropped], 1);
}

TEST(RuledRuleCleanup, ARuleJustBelowAnotherJoinsItWhenOfSimilarLength) {
  struct Case {
    int32_t left, right;
    size_t rules;
    int32_t firstBottom;
  };
  const Case cases[] = {{100, 900, 1, 1030}, {0, 4000, 2, 1010}, {100, 150, 1, 1010}};
  for (const Case& c : cases) {
    RuledTableDetector d;
    RuleList h = {Rule(1000, 0, 1000, 1010, kBlack, {0}), Rule(1020, c.left, c.right, 1030, kBlack, {1})};
    d.MergeHorizontalRules(h);
    EXPECT_EQ(h.size(), c.rules) << c.left << "-" << c.right;
    EXPECT_EQ(h[0].bottom, c.firstBottom) << c.left << "-" << c.right;
  }
  // Another colour is never the same line.
  RuledTableDetector d;
  RuleList h = {Rule(1000, 0, 1000, 1010, kBlack, {0}), Rule(1020, 100, 900, 1030, kRed, {1})};
  d.MergeHorizontalRules(h);
  EXPECT_EQ(h.size(), 2u);
}

TEST(RuledRuleCleanup, ColouredCompanionsOfBlackRulesGo) {
  RuledTableDetector d;
  RuleList h = {
      Rule(1000, 0, 5000, 1010), Rule(2000, 0, 5000, 2010), Rule(3000, 0, 5000, 3010),
      Rule(1960, 9000, 9500, 1980, kGrey),  // bottom 20 above a black top, far along the line
      Rule(2500, 0, 5000, 2510, kGrey),     // far from every black rule across the line
      Rule(995, 200, 400, 1012, kRed),      // covers a black rule
  };
  d.RemoveOffColourRules(h, RuleDirection::kHorizontal);
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[3].top, 2500);

  // When the rules are not mostly black, only thick coloured bands go.
  RuleList v = {Rule(0, 1000, 1010, 3000, kGrey), Rule(0, 2000, 2010, 3000, kGrey), Rule(0, 3000, 3099, 3000, kRed),
                Rule(0, 4000, 4098, 3000, kRed), Rule(0, 5000, 5200, 3000)};
  d.RemoveOffColourRules(v, RuleDirection::kVertical);
  EXPECT_EQ(Lefts(v), (std::vector<int32_t>{1000, 2000, 4000, 5000}));
}

TEST(RuledRuleCleanup, AnotherColourInTheSameLineIsDroppedFromColumnsButJoinedInRows) {
  RuledTableDetector d;
  RuleList v = {Rule(1000, 500, 510, 2000, kBlack, {0}), Rule(2000, 500, 510, 3000, kRed, {1})};
  d.MergeVerticalRules(v);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].bottom, 2000);
  RuleList h = {Rule(500, 1000, 2000, 510, kBlack, {0}), Rule(500, 2000, 3000, 510, kRed, {1})};
  d.MergeHorizontalRules(h);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].right, 3000);
}

TEST(RuledRuleCleanup, VerticalPiecesJoinAndDoublesFold) {
  DocumentContext context;
  RuledTableDetector d;
  d.SetDocument(&context);
  RuleList v = {
      Rule(1000, 500, 510, 1500, kBlack, {0}), Rule(1520, 500, 510, 2000, kBlack, {1}),  // one column, small gap
      Rule(1000, 530, 540, 2000, kBlack, {2}),                                          // its double, beside it
      Rule(1000, 3000, 3010, 1015, kBlack, {3}),                                        // too short: dropped
      Rule(1000, 5000, 5010, 2000, kBlack, {4}),
  };
  d.MergeVerticalRules(v);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].right, 540);
  EXPECT_EQ(v[0].bottom, 2000);
  EXPECT_EQ(v[0].sources, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_GT(context.Statistics()[kStatRuledVerticalMergeScanStep], 0);
}

TEST(RuledRuleCleanup, ThickBarsNextToRulesGo) {
  DocumentContext context;
  RuledTableDetector d;
  d.SetDocument(&context);
  const std::vector<int32_t> verticalThicknesses = {10, 10};
  RuleList h = {Rule(1000, 0, 5000, 1010), Rule(1020, 0, 5000, 1080), Rule(3000, 0, 5000, 3080), Rule(4000, 0, 5000, 4010)};
  d.RemoveHorizontalBars(h, verticalThicknesses);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[1].top, 3000);
  EXPECT_EQ(context.Statistics()[kStatRuledHorizontalBarsRemoved], 1);
  RuleList v = {Rule(0, 1000, 1060, 5000), Rule(0, 1070, 1080, 5000)};
  d.RemoveVerticalBars(v, {10});
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].left, 1070);
  // Without any rule of the other direction the mean is 0 and is counted.
  RuleList lone = {Rule(1000, 0, 5000, 1010), Rule(1015, 0, 5000, 1025)};
  d.RemoveHorizontalBars(lone, {});
  EXPECT_TRUE(lone.empty());
  EXPECT_EQ(context.Statistics()[kStatRuledEmptyThicknessMean], 1);
}

TEST(RuledRuleCleanup, SideBySidePairsMergeDownToOneRule) {
  // A long run of touching strips, each joining the one before: every join makes the pair before
  // it mergeable again, which the merge must follow to the end without starting over each time.
  RuledTableDetector d;
  RuleList v;
  for (int32_t i = 0; i < 3000; ++i) v.push_back(Rule(0, 5 * i, 5 * i + 5, 2000, kBlack, {i}));
  RuleList h = {Rule(0, 0, 900, 10, kBlack, {0}), Rule(10, 0, 900, 20, kBlack, {1}), Rule(15, 0, 900, 25, kBlack, {2}),
                Rule(15, 0, 900, 40, kBlack, {3}), Rule(100, 0, 800, 110, kBlack, {4})};
  d.MergeParallelPairs(h, v);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].right, 15000);
  EXPECT_EQ(v[0].sources.size(), 3000u);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].bottom, 20);
  EXPECT_EQ(h[1].top, 15);
  EXPECT_EQ(h[1].bottom, 40);
}

TEST(RuledRuleCleanup, StackedRulesJoinAndShortOnesGo) {
  RuledTableDetector d;
  RuleList h = {
      Rule(1000, 0, 1000, 1010, kBlack, {0}),  Rule(1030, 100, 1200, 1040, kBlack, {1}),  // stacked: joined, top kept
      Rule(1050, 0, 40, 1060, kBlack, {2}),                                             // 40 long: removed
      Rule(3000, 0, 1000, 3010, kBlack, {3}),  Rule(3020, 0, 1000, 3030, kRed, {4}),     // other colour: dropped
  };
  RuleList v = {Rule(0, 500, 510, 1000, kBlack, {5}), Rule(500, 520, 530, 1500, kBlack, {6}),
                Rule(0, 900, 910, 30, kBlack, {7})};
  d.MergeStackedRules(h, v);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].top, 1000);
  EXPECT_EQ(h[0].bottom, 1040);
  EXPECT_EQ(h[0].right, 1200);
  EXPECT_EQ(h[0].sources, (std::vector<int32_t>{0, 1}));
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].left, 500);
  EXPECT_EQ(v[0].bottom, 1500);
}

TEST(RuledRuleCleanup, TinyRulesGoToTheDiscardedIds) {
  DocumentContext context;
  RuledTableDetector d;
  d.SetDocument(&context);
  RuleList list = {Rule(0, 0, 45, 15, kBlack, {1}), Rule(0, 0, 52, 13, kBlack, {2}), Rule(0, 0, 1, 300, kBlack, {3})};
  d.RemoveTinyRules(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(d.DiscardedSources(), (std::vector<int32_t>{1}));
  EXPECT_EQ(context.Statistics()[kStatRuledTinyRulesRemoved], 1);
}

TEST(RuledRuleCleanup, APlainBoxAroundContentIsNoTableBorder) {
  auto box = [](int32_t innerLength) {
    RuleList h = {Rule(1000, 1000, 5000, 1010), Rule(2000, 1000, 1000 + innerLength, 2010), Rule(3000, 1000, 5000, 3010)};
    RuleList v = {Rule(1000, 1000, 1010, 3010), Rule(1000, 2000, 2010, 2000), Rule(1000, 4990, 5000, 3010)};
    return std::make_pair(h, v);
  };
  RuledTableDetector d;
  auto [h, v] = box(2000);
  d.StripOuterFrame(h, v);
  ASSERT_EQ(h.size(), 1u);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(h[0].top, 2000);
  auto [fh, fv] = box(3950);
  d.StripOuterFrame(fh, fv);
  EXPECT_EQ(fh.size(), 3u);
  EXPECT_EQ(fv.size(), 3u);
}
