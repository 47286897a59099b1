// The flowing column of a page, graphics leaving a column, image pages and the special runs.
#include <gtest/gtest.h>

#include "LayoutKit.h"
#include "LayoutRect.h"
#include "PDFShape.h"

namespace {

constexpr int kSmall = 100;  // font size: 50 twips a character

// A column of single-run lines of `perLine` characters each, 150 twips apart.
PDFObjectDomain* MakeColumn(int x, int y, int lines, int perLine) {
  PDFObjectDomain* d = MakeDomain({x, y, x + perLine * 50, y + lines * 150}, {});
  for (int i = 0; i < lines; ++i)
    d->AddChild(MakeRun(std::u16string(static_cast<size_t>(perLine), u'a'), x, y + 100 + i * 150, {.size = kSmall}));
  d->FitQuadToChildren(false);
  return d;
}

struct ChoiceCase {
  int leftChars;   // characters of the column on the left
  int rightChars;  // characters of the column on the right
  bool leftWins;
};

TEST(FlowingDomain, LeftmostColumnWinsAmongNearlyEqualAmounts) {
  for (const ChoiceCase& c : {ChoiceCase{850, 1000, true}, ChoiceCase{790, 1000, false}, ChoiceCase{1000, 790, true}}) {
    TestPage page;
    PDFObjectDomain* left = page.Add(MakeColumn(1000, 1000, c.leftChars / 10, 10));
    PDFObjectDomain* right = page.Add(MakeColumn(7000, 1000, c.rightChars / 10, 10));
    page.Root().ChooseFlowingDomain();
    EXPECT_EQ(left->IsFlowing(), c.leftWins) << c.leftChars << " vs " << c.rightChars;
    EXPECT_EQ(right->IsFlowing(), !c.leftWins) << c.leftChars << " vs " << c.rightChars;
  }
}

// A column of running text: `lines` full lines of `line`, 150 twips apart.
PDFObjectDomain* MakeTextColumn(int x, int y, int lines, const std::u16string& line, int size = kSmall) {
  PDFObjectDomain* d = MakeDomain({x, y, x + static_cast<int>(line.size()) * 50, y + lines * 150}, {});
  for (int i = 0; i < lines; ++i) d->AddChild(MakeRun(line, x, y + 100 + i * 150, {.size = size}));
  d->FitQuadToChildren(false);
  return d;
}

constexpr char16_t kColumnLine[] = u"abcd abcd abcd abcd abcd";

// A column of running text whose first line begins with the word `first`, which names it.
PDFObjectDomain* LabelledColumn(const std::u16string& first, int x, int y, int lines) {
  PDFObjectDomain* d = MakeTextColumn(x, y, lines, kColumnLine);
  const std::u16string line = kColumnLine;
  static_cast<PDFTextRun*>(d->GetChild(0))->text = first + u" " + line.substr(first.size() + 1);
  return d;
}

TEST(FlowingDomain, NoSingleColumnNoFlowingAndFramesNeverFlow) {
  TestPage page;
  // Two runs on one baseline far apart: two columns in one domain.
  PDFObjectDomain* twoColumns = page.Add(MakeDomain({1000, 1000, 9000, 2000},
                                                    {MakeRun(u"left", 1000, 1200), MakeRun(u"right", 8000, 1200)}));
  PDFObjectDomain* framed = page.Add(MakeColumn(1000, 5000, 10, 10));
  framed->SetFrame(true, 0, 20, false, -1, false, -1, 0, 0);
  twoColumns->SetFlowing(true);
  page.Root().ChooseFlowingDomain();
  EXPECT_FALSE(twoColumns->IsFlowing());
  EXPECT_FALSE(framed->IsFlowing());
}

TEST(FlowingDomain, ColumnBelowTheFlowingOneIsMergedIntoIt) {
  TestPage page;
  PDFObjectDomain* flowing = page.Add(MakeColumn(1000, 1000, 6, 10));
  page.Add(MakeColumn(1000, 3000, 4, 10));
  // Beside the flowing column, on the same baselines: never merged.
  PDFObjectDomain* beside = page.Add(MakeColumn(7000, 1000, 3, 10));
  page.Root().SetParentLinks();
  flowing->SetFlowing(true);
  EXPECT_EQ(page.Root().MergeIntoFlowingDomain(), 1);
  ASSERT_EQ(page.Root().GetChildCount(), 2);
  EXPECT_EQ(ChainTexts(*flowing).size(), 10u);
  EXPECT_EQ(ChainTexts(*beside).size(), 3u);
  EXPECT_EQ(flowing->GetTextAmount(), 100);
}

// Columns of running text side by side whose paragraph breaks line up across the page are cut into
// an upper and a lower part each: a word processor gets their parts in the order they are read, as
// one flowing column would join the lower part of one to the upper part of the next. A cut in one
// column only, or cuts at different heights, leave the columns as they were.
TEST(FlowingDomain, ColumnsCutAcrossAtOneHeightFlowInReadingOrder) {
  struct Case {
    int leftCut, rightCut;  // lines of each column's upper part (0: not cut)
    bool inOrder;
  };
  for (const Case& c : {Case{6, 6, true}, Case{6, 0, false}, Case{4, 9, false}}) {
    TestPage page(PDFOUT_RTF);
    for (const auto& [x, cut] : {std::pair{1000, c.leftCut}, std::pair{2600, c.rightCut}}) {
      if (cut == 0) {
        page.Add(MakeTextColumn(x, 1000, 13, kColumnLine));
        continue;
      }
      page.Add(MakeTextColumn(x, 1000, cut, kColumnLine));
      page.Add(MakeTextColumn(x, 1000 + cut * 150 + 100, 12 - cut, kColumnLine));
    }
    page.Root().SetParentLinks();
    EXPECT_EQ(page.Root().FlowBlocksInReadingOrder(), c.inOrder) << c.leftCut << " " << c.rightCut;
    EXPECT_EQ(page.Root().BlocksInReadingOrder(), c.inOrder) << c.leftCut << " " << c.rightCut;
  }
}

// A footnote under the left column, past the foot of the shorter right column, stays apart to be
// read after both; under a picture (a caption) small type is the left column's.
TEST(FlowingDomain, SmallTypeUnderBothColumnsStaysOutOfTheColumn) {
  struct Case {
    int rightLines;  // of the column beside
    bool pictureAbove;
    int merged;
  };
  for (const Case& c : {Case{5, false, 0}, Case{5, true, 1}}) {
    TestPage page;
    PDFObjectDomain* left = page.Add(MakeTextColumn(1000, 1000, 10, kColumnLine));
    PDFObjectDomain* right = page.Add(MakeTextColumn(2600, 1000, c.rightLines, kColumnLine));
    if (c.pictureAbove) page.Add(MakeImage(1000, 2520, 1200, 400));
    page.Add(MakeTextColumn(1000, c.pictureAbove ? 2900 : 2500, 1, u"1 note under the columns", 80));
    page.Root().SetParentLinks();
    left->SetFlowing(true);
    right->SetFlowing(true);
    const std::string what = std::to_string(c.rightLines) + " lines beside, picture " + (c.pictureAbove ? "yes" : "no");
    EXPECT_EQ(page.Root().MergeIntoFlowingDomain(), c.merged) << what;
    EXPECT_EQ(ChainTexts(*left).size(), 10u + static_cast<size_t>(c.merged)) << what;
  }
}

// A table opening a column of ragged lines fills the measure their longest line may fall short of:
// it stands over the column all the same, while one reaching on toward the next column does not,
// nor one starting left of the column.
TEST(FlowingDomain, TableOverRaggedLinesOpensTheirColumn) {
  struct Case {
    int left, right;  // of the table over the column [1000, 2200]
    bool opens;
  };
  const PDFRect column{1000, 1700, 2200, 2900};
  for (const Case& c : {Case{1000, 2200, true}, Case{995, 2240, true}, Case{1000, 3800, false},
                        Case{960, 2200, false}}) {
    const std::vector<PDFRect> blocks{{c.left, 1000, c.right, 1600}};
    EXPECT_EQ(StackedTop(column, blocks, 200), c.opens ? 1000 : 1700) << c.left << "-" << c.right;
  }
}

// Three flowing columns side by side and a region of the page the word processor is given in the
// order a reader meets it: a short last column in a lane of its own, a twip higher than the others,
// after them; the head of the middle column cut from its body, between the left column and that
// body; a title over the row narrower than the column it stands over, before them all and not as
// that column's first line.
TEST(FlowingDomain, RegionOfTheColumnsRowIsReadInItsLane) {
  enum Region { kShortColumn, kColumnHead, kNarrowTitle };
  struct Case {
    Region region;
    std::vector<std::string> order;  // first line of each region, as the page holds them
    int merged;
  };
  const Case cases[] = {
      {kShortColumn, {"left", "middle", "right", "short"}, 0},
      {kColumnHead, {"left", "head", "middle", "right"}, 0},
      {kNarrowTitle, {"title", "left", "middle", "right"}, 0},
  };
  for (const Case& c : cases) {
    TestPage page(PDFOUT_RTF);
    // The short column a twip higher comes first by its top.
    if (c.region == kShortColumn) page.Add(LabelledColumn(u"short", 5800, 999, 2));
    PDFObjectDomain* left = page.Add(LabelledColumn(u"left", 1000, 1000, 13));
    // The longest column is the one regions join.
    PDFObjectDomain* middle = page.Add(c.region == kColumnHead ? LabelledColumn(u"middle", 2600, 1400, 10)
                                                               : LabelledColumn(u"middle", 2600, 1000, 15));
    PDFObjectDomain* right = page.Add(LabelledColumn(u"right", 4200, 1000, 12));
    if (c.region == kColumnHead) page.Add(LabelledColumn(u"head", 2600, 1000, 2));
    if (c.region == kNarrowTitle) page.Add(MakeTextColumn(2450, 800, 1, u"title over the", 2 * kSmall));
    page.Root().SetParentLinks();
    for (PDFObjectDomain* d : {left, middle, right}) d->SetFlowing(true);
    EXPECT_EQ(page.Root().MergeIntoFlowingDomain(), c.merged) << c.order.back();
    std::vector<std::string> order;
    for (int i = 0; i < page.Root().GetChildCount(); ++i) {
      PDFObject* o = page.Root().GetChild(i);
      if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_DOMAIN) continue;
      const std::vector<std::string> lines = ChainTexts(*static_cast<PDFObjectDomain*>(o));
      if (!lines.empty()) order.push_back(lines.front().substr(0, lines.front().find(' ')));
    }
    EXPECT_EQ(order, c.order);
  }
}

// Two columns whose paragraph breaks line up where a short third column ends, each cut there into a
// head and a body, the right body ragged (not taken for running text, so not flowing): the left
// head joins the flowing left body under it, the right head stays with the column it opens
// (joined, it would be read before the left body), whichever head holds more text.
TEST(FlowingDomain, HeadOfTheColumnBesideStaysWithIt) {
  struct Case {
    int leftHeadLines, rightHeadLines;
  };
  for (const Case& c : {Case{2, 3}, Case{3, 2}}) {
    TestPage page(PDFOUT_RTF);
    PDFObjectDomain* leftHead = page.Add(LabelledColumn(u"lefthead", 1000, 1000, c.leftHeadLines));
    PDFObjectDomain* leftBody = page.Add(LabelledColumn(u"leftbody", 1000, 1600, 12));
    PDFObjectDomain* rightHead = page.Add(LabelledColumn(u"righthead", 2600, 1000, c.rightHeadLines));
    page.Add(LabelledColumn(u"rightbody", 2600, 1600, 12));
    PDFObjectDomain* shortColumn = page.Add(LabelledColumn(u"short", 4200, 1000, 3));
    page.Root().SetParentLinks();
    for (PDFObjectDomain* d : {leftHead, leftBody, rightHead, shortColumn}) d->SetFlowing(true);
    const std::string what =
        std::to_string(c.leftHeadLines) + " and " + std::to_string(c.rightHeadLines) + " head lines";
    EXPECT_EQ(page.Root().MergeIntoFlowingDomain(), 1) << what;
    const std::vector<std::string> lines = ChainTexts(*leftBody);
    ASSERT_EQ(lines.size(), size_t(c.leftHeadLines + 12)) << what;
    EXPECT_EQ(lines.front().substr(0, lines.front().find(' ')), "lefthead") << what;
    EXPECT_FALSE(rightHead->IsDeleted()) << what;
    EXPECT_EQ(ChainTexts(*rightHead).size(), size_t(c.rightHeadLines)) << what;
  }
}

// Lines at a column's foot that begin level with the column beside and reach past its foot (a
// heading and the first lines after it) go on with the column of their lane, whichever column holds
// more text; under the row they are left to be read after it.
TEST(FlowingDomain, FootOfAColumnGoesOnWithItsLane) {
  struct Case {
    int leftLines, rightLines;  // of the two columns, 150 twips a line from 1000
    int footX, footY;           // of the two lines at a column's foot
    const char* into;           // first word of the column they join; null when left apart
  };
  const Case cases[] = {
      {13, 15, 1000, 3100, "left"},   // under the smaller column, beside the larger one's last lines
      {15, 13, 2600, 3100, "right"},  // mirrored
      {13, 15, 1000, 3300, nullptr},  // past the foot of both: under the row
  };
  for (const Case& c : cases) {
    TestPage page(PDFOUT_RTF);
    PDFObjectDomain* left = page.Add(LabelledColumn(u"left", 1000, 1000, c.leftLines));
    PDFObjectDomain* right = page.Add(LabelledColumn(u"right", 2600, 1000, c.rightLines));
    PDFObjectDomain* foot = page.Add(LabelledColumn(u"foot", c.footX, c.footY, 2));
    page.Root().SetParentLinks();
    left->SetFlowing(true);
    right->SetFlowing(true);
    const std::string what = std::to_string(c.footX) + "," + std::to_string(c.footY);
    EXPECT_EQ(page.Root().MergeIntoFlowingDomain(), c.into != nullptr ? 1 : 0) << what;
    if (c.into == nullptr) {
      EXPECT_FALSE(foot->IsDeleted()) << what;
      continue;
    }
    PDFObjectDomain* column = std::string(c.into) == "left" ? left : right;
    const std::vector<std::string> lines = ChainTexts(*column);
    ASSERT_EQ(lines.size(), size_t((column == left ? c.leftLines : c.rightLines) + 2)) << what;
    EXPECT_EQ(lines.front().substr(0, lines.front().find(' ')), c.into) << what;
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 4), "foot") << what;
  }
}

TEST(FlowingDomain, WithoutFlowingDomainNothingMerges) {
  TestPage page;
  page.Add(MakeColumn(1000, 1000, 6, 10));
  page.Add(MakeColumn(1000, 3000, 4, 10));
  EXPECT_EQ(page.Root().MergeIntoFlowingDomain(), 0);
  EXPECT_EQ(page.Root().GetChildCount(), 2);
}

TEST(FlowingDomain, EmptyLineRunsGoOnlyWhenEveryLineIsDescribed) {
  TestPage page;
  PDFTextRun* text = page.Add(MakeRun(u"text", 1000, 1000));
  PDFTextRun* empty = page.Add(MakeRun(u"", 1000, 1300));
  EXPECT_FALSE(page.Root().RemoveEmptyLineRuns());
  EXPECT_EQ(page.Root().GetChildCount(), 2);
  text->CreateLineDesc(false);
  empty->CreateLineDesc(false);
  PDFTextRun* holder = page.Add(MakeRun(u"", 1000, 1600));
  PDFImage* picture = MakeImage(3000, 1400, 200, 200);
  holder->anchoredObjects.push_back(picture);
  holder->CreateLineDesc(false);
  page.Root().RemoveEmptyLineRuns();
  // The empty line goes; the one holding an anchored picture stays.
  EXPECT_EQ(page.Root().GetChildCount(), 2);
  EXPECT_EQ(page.Root().GetChild(0), text);
  EXPECT_EQ(page.Root().GetChild(1), holder);
  delete picture;
}

TEST(FlowingDomain, GraphicsAndOversizedRunsMoveTextStays) {
  TestPage page;
  PDFObjectDomain* column = page.Add(MakeColumn(1000, 1000, 3, 10));
  PDFShape* rect = MakeRect(1000, 2000, 500, 500, 0xFF);
  PDFImage* image = MakeImage(2000, 2000, 500, 500);
  PDFTextRun* big = MakeRun(u"BIG", 1000, 3000);
  big->oversized = 1;
  column->AddChild(rect);
  column->AddChild(image);
  column->AddChild(big);
  PDFObjectDomain target;
  EXPECT_EQ(column->MoveGraphicsTo(&target), 3);
  EXPECT_EQ(column->GetChildCount(), 3);
  ASSERT_EQ(target.GetChildCount(), 3);
  EXPECT_EQ(target.GetChild(0), rect);
  EXPECT_EQ(target.GetChild(2), big);
  EXPECT_EQ(big->GetParent(), &target);
}

struct ImagePageCase {
  const char* name;
  int imageCount;
  int percentHigh;  // image height in percent of the page (full width)
  bool grey;
  bool expected;
  bool expectedGrey;
  bool expectedEmpty;
};

TEST(FlowingDomain, ImagePages) {
  const ImagePageCase cases[] = {
      {"85 percent", 1, 85, false, true, false, false},
      {"79 percent", 1, 79, false, false, false, false},
      {"grey", 1, 90, true, true, true, false},
      {"two images", 2, 90, false, false, false, false},
      {"empty", 0, 0, false, false, false, true},
  };
  for (const ImagePageCase& c : cases) {
    TestPage page;
    page.Root().SetPageFrame({0, 0, page.Width(), page.Height()}, page.Width(), page.Height(), 1.0);
    for (int i = 0; i < c.imageCount; ++i)
      page.Add(MakeImage(0, 0, page.Width(), page.Height() * c.percentHigh / 100, c.grey));
    bool grey = true, empty = true;
    EXPECT_EQ(page.Root().ClassifyImagePage(&grey, &empty), c.expected) << c.name;
    EXPECT_EQ(grey, c.expectedGrey) << c.name;
    EXPECT_EQ(empty, c.expectedEmpty) << c.name;
  }
  TestPage withText;
  withText.Add(MakeImage(0, 0, withText.Width(), withText.Height()));
  withText.Add(MakeRun(u"caption", 100, 100));
  bool grey = false, empty = false;
  EXPECT_FALSE(withText.Root().ClassifyImagePage(&grey, &empty));
}

TEST(FlowingDomain, FiveUnderscoresBecomeOneLineFourStayText) {
  for (int count : {4, 5}) {
    TestPage page;
    std::vector<PDFTextRun*> runs;
    for (int i = 0; i < count; ++i)
      runs.push_back(page.Add(MakeRun(u"_", 1000 + i * 120, 2000, {.size = 240, .colour = 0x0000FF})));
    for (size_t i = 1; i < runs.size(); ++i) runs[i - 1]->LinkNext(runs[i]);
    page.Add(MakeRun(u"Name", 1000, 1500));
    const int firstOrder = runs[0]->GetOrderNumber();  // the runs are gone once they became a line
    const bool made = page.Root().ConvertUnderscoreRunsToLines();
    EXPECT_EQ(made, count == 5);
    if (count == 4) {
      EXPECT_EQ(ChainTexts(page.Root()).size(), 2u);
      continue;
    }
    ASSERT_EQ(page.Root().GetChildCount(), 2);
    ASSERT_EQ(page.Root().GetChild(1)->GetType(), PDFOBJ_SHAPE);
    auto* line = static_cast<PDFShape*>(page.Root().GetChild(1));
    int n = 0;
    PDFPathSegment* s = line->GetSegments(&n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(s[0].pagePoints[0].x, 1000);
    EXPECT_EQ(s[0].pagePoints[0].y, 2040);
    EXPECT_EQ(s[1].pagePoints[0].x, 1000 + 4 * 120 + 120);
    EXPECT_EQ(line->GetStrokeColor(), 0x0000FF);
    EXPECT_EQ(line->GetFillColor(), -1);
    EXPECT_EQ(line->GetLineWidth(), 3175);
    EXPECT_EQ(line->GetOrderNumber(), firstOrder);
  }
}

TEST(FlowingDomain, UnderscoreLineOfASubDomainGoesToTheRoot) {
  TestPage page;
  PDFObjectDomain* d = page.Add(MakeDomain({1000, 1000, 3000, 3000}, {}));
  d->SetRootDomain(&page.Root());
  PDFTextRun* prev = nullptr;
  for (int i = 0; i < 6; ++i) {
    PDFTextRun* r = MakeRun(u"_", 1000 + i * 120, 2000);
    d->AddChild(r);
    if (prev != nullptr) prev->LinkNext(r);
    prev = r;
  }
  EXPECT_TRUE(page.Root().ConvertUnderscoreRunsToLines());
  ASSERT_EQ(page.Root().GetChildCount(), 1);  // the emptied sub-domain is gone
  EXPECT_EQ(page.Root().GetChild(0)->GetType(), PDFOBJ_SHAPE);
}

TEST(FlowingDomain, OversizedHeadingIsCutWhereTheFontChanges) {
  SyntheticFontMetrics other;
  other.familyName = "Times New Roman";
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"Big", 1000, 3000, {.size = 2000}));
  PDFTextRun* b = page.Add(MakeRun(u"Head", 4000, 3000, {.size = 2000}));
  PDFTextRun* c = page.Add(MakeRun(u"Line", 8000, 3000, {.size = 2000, .font = KitFont(other)}));
  PDFTextRun* blank = page.Add(MakeRun(u" ", 11000, 3000, {.size = 2000, .font = KitFont(other)}));
  Chain({a, b, c, blank});
  for (PDFTextRun* r : {a, b, c, blank}) r->oversized = 1;
  EXPECT_EQ(page.Root().SplitOversizedRunChains(), 1);
  EXPECT_EQ(ChainTexts(page.Root()), (std::vector<std::string>{"Big|Head", "Line"}));
}

TEST(FlowingDomain, RaisedImagesSortAfterTheCellText) {
  TestPage page;
  PDFImage* image = page.Add(MakeImage(1000, 1000, 500, 500));
  page.Add(MakeRun(u"text", 1000, 1200));
  page.Prepare();
  page.Root().RaiseImages();
  EXPECT_TRUE(image->IsRaised());
  EXPECT_EQ(image->GetOrderNumber(), 1000000);
  page.Root().RaiseImages();  // once only
  EXPECT_EQ(image->GetOrderNumber(), 1000000);
  page.Root().SortChildren();
  EXPECT_EQ(page.Root().GetChild(1), image);
}

}  // namespace
