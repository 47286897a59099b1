// The detector's first stages: white rules, the colour census, orientation, thickness, blocks.
#include <gtest/gtest.h>

#include "DocumentContext.h"
#include "RuleSets.h"
#include "RuledStatistics.h"
#include "RuledTableDetector.h"

using namespace ruledtest;

namespace {

RuleList Rules(int count, Colour c, int32_t firstTop = 1000) {
  RuleList out;
  for (int i = 0; i < count; ++i) out.push_back(Rule(firstTop + 300 * i, 1000, 5000, firstTop + 300 * i + 10, c, {i}));
  return out;
}

}  // namespace

TEST(RuledInputStages, WhiteRulesWinOnlyAgainstFewDarkOnes) {
  struct Case {
    int black, white;
    size_t kept;
    bool keptWhite;
  };
  for (const Case& c : {Case{3, 10, 10, true}, Case{6, 10, 6, false}, Case{5, 1, 1, true}, Case{0, 4, 4, true}}) {
    RuleList list = Rules(c.black, kBlack);
    RuleList white = Rules(c.white, kWhite, 20000);
    list.insert(list.end(), white.begin(), white.end());
    DocumentContext context;
    RuledTableDetector d;
    d.SetDocument(&context);
    d.FilterWhiteRules(list);
    EXPECT_EQ(list.size(), c.kept) << c.black << " black, " << c.white << " white";
    for (const RuledSegment& r : list) EXPECT_EQ(IsWhite(r), c.keptWhite);
    EXPECT_EQ(context.Statistics()[kStatRuledWhiteRules], 1);
  }
  RuleList dark = Rules(7, kBlack);
  RuledTableDetector d;
  d.FilterWhiteRules(dark);
  EXPECT_EQ(dark.size(), 7u);
}

TEST(RuledInputStages, MoreThanSixtyColoursEndTheDetection) {
  RuleSetBuilder b;
  GridPlan plan;
  plan.columnWidths = {2000, 2000};
  plan.rowHeights = {500, 500};
  b.Grid(plan);
  auto colourful = [&](int colours) {
    RuleList rules = b.Rules();
    for (int i = 0; i < colours - 1; ++i) rules.push_back(Rule(9000 + 40 * i, 1000, 1200, 9010 + 40 * i, {i + 1, 0, 0}));
    return rules;
  };
  RuledTableDetector many;
  EXPECT_FALSE(many.Detect(colourful(61), 12240, 15840, 1.0, nullptr));
  EXPECT_TRUE(many.GetTables().empty());
  EXPECT_EQ(many.GetStatus(), 0);
  RuledTableDetector sixty;
  EXPECT_TRUE(sixty.Detect(colourful(60), 12240, 15840, 1.0, nullptr));
}

TEST(RuledInputStages, OrientationAndThickness) {
  struct Case {
    int32_t width, height;
    const char* expected;  // H, V, B(lock) or - (dropped as too thick)
  };
  const Case cases[] = {
      {130, 110, "B"}, {133, 110, "H"}, {110, 133, "V"}, {136, 114, "B"}, {200, 114, "H"}, {300, 115, "-"},
      {114, 300, "V"}, {115, 300, "-"}, {40, 40, "B"},   {23, 0, "H"},    {22, 0, "B"},    {0, 23, "V"},
  };
  for (const Case& c : cases) {
    RuledTableDetector d;
    d.SetScale(1.0);
    d.Input() = {Rule(1000, 1000, 1000 + c.width, 1000 + c.height, kBlack, {7})};
    d.SplitByOrientation();
    d.DropThickRules(d.Horizontal(), d.Vertical());
    std::string got = !d.Horizontal().empty() ? "H" : !d.Vertical().empty() ? "V" : !d.Blocks().empty() ? "B" : "-";
    EXPECT_EQ(got, c.expected) << c.width << " x " << c.height;
  }
}

TEST(RuledInputStages, ThinnestRulesAreRemembered) {
  RuledTableDetector d;
  d.SetScale(1.0);
  d.Input() = {Rule(0, 0, 1000, 12), Rule(100, 0, 1000, 104), Rule(0, 0, 7, 900), Rule(0, 50, 90, 400)};
  d.SplitByOrientation();
  EXPECT_EQ(d.MinHorizontalThickness(), 4);
  EXPECT_EQ(d.MinVerticalThickness(), 7);
}

TEST(RuledInputStages, EqualDotsJoinInPairs) {
  RuledTableDetector d;
  d.Blocks() = {Rule(500, 500, 520, 520, kBlack, {0}), Rule(500, 500, 520, 520, kBlack, {1}),
                Rule(500, 500, 520, 520, kBlack, {2})};
  d.JoinBlocks();
  ASSERT_EQ(d.Blocks().size(), 2u);
  EXPECT_EQ(d.Blocks()[0].sources, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(d.Blocks()[1].sources, (std::vector<int32_t>{2}));
  // Left over, each block stands for a rule of either direction.
  EXPECT_EQ(d.Horizontal().size(), 2u);
  EXPECT_EQ(d.Vertical().size(), 2u);
}

TEST(RuledInputStages, BlocksContinueTheRulesTheyTouch) {
  RuledTableDetector d;
  d.Vertical() = {Rule(1000, 2000, 2010, 3000, kBlack, {0})};
  d.Horizontal() = {Rule(4000, 1000, 3000, 4010, kBlack, {1})};
  d.Blocks() = {
      Rule(3000, 2000, 2015, 3015, kBlack, {2}),  // below the vertical rule: lengthens it
      Rule(4000, 3000, 3012, 4012, kBlack, {3}),  // right of the horizontal rule: lengthens it
      Rule(9000, 9000, 9020, 9020, kBlack, {4}),  // alone: both directions
      Rule(6000, 6000, 6020, 6020, kBlack, {5}),  // two touching blocks in a row: one block
      Rule(6000, 6020, 6040, 6020, kBlack, {6}),
  };
  d.JoinBlocks();
  ASSERT_EQ(d.Vertical().size(), 3u);
  EXPECT_EQ(d.Vertical()[0].bottom, 3015);
  EXPECT_EQ(d.Vertical()[0].right, 2015);
  EXPECT_EQ(d.Vertical()[0].sources, (std::vector<int32_t>{0, 2}));
  ASSERT_EQ(d.Horizontal().size(), 3u);
  EXPECT_EQ(d.Horizontal()[0].right, 3012);
  EXPECT_EQ(d.Horizontal()[0].sources, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(d.Horizontal()[1].sources, (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(d.Horizontal()[1].right, 6040);
  EXPECT_EQ(d.Horizontal()[2].sources, (std::vector<int32_t>{4}));
}

TEST(RuledInputStages, OneDirectionAloneIsNoTable) {
  RuledTableDetector d;
  EXPECT_FALSE(d.Detect(Rules(10, kBlack), 12240, 15840, 1.0, nullptr));
  EXPECT_EQ(d.GetStatus(), 0);
  EXPECT_TRUE(d.GetTables().empty());
}

TEST(RuledInputStages, AuxiliaryListOperations) {
  RuledTableDetector d;
  RuleList list = {Rule(0, 0, 1, 100, kBlack, {3, 4}), Rule(0, 0, 500, 10, kWhite, {5}), Rule(0, 0, 500, 10, kRed, {6})};
  EXPECT_EQ(RuledTableDetector::CountSources(list), 4u);
  EXPECT_EQ(RuledTableDetector::CollectColours(list)[2], (std::array<int32_t, 3>{200, 30, 30}));
  ASSERT_TRUE(RuledTableDetector::FindRule(list, 5).has_value());
  EXPECT_EQ(RuledTableDetector::FindRule(list, 5)->R, 255);
  EXPECT_FALSE(RuledTableDetector::FindRule(list, 4).has_value());
  RuledColourGroup dominant = RuledTableDetector::FindDominantColour(list);
  EXPECT_EQ(dominant.count, 1);
  EXPECT_EQ(dominant.R, 0);
  EXPECT_EQ(RuledTableDetector::FindDominantColour({}).count, 0);
  RuleList hairless = list;
  RuledTableDetector::RemoveHairlines(hairless);
  EXPECT_EQ(hairless.size(), 2u);
  d.RemoveWhiteRules(list);
  EXPECT_EQ(list.size(), 2u);

  d.Blocks() = {Rule(0, 0, 20, 20, kBlack, {0}), Rule(20, 0, 20, 40, kBlack, {1}), Rule(500, 500, 520, 520, kBlack, {2}),
                Rule(500, 520, 540, 520, kBlack, {3}), Rule(900, 900, 920, 920, kBlack, {4})};
  d.ConvertBlockRuns();
  EXPECT_TRUE(d.Blocks().empty());
  ASSERT_EQ(d.Vertical().size(), 1u);
  EXPECT_EQ(d.Vertical()[0].bottom, 40);
  ASSERT_EQ(d.Horizontal().size(), 1u);
  EXPECT_EQ(d.Horizontal()[0].right, 540);
  EXPECT_EQ(d.DiscardedSources(), (std::vector<int32_t>{4}));
}
