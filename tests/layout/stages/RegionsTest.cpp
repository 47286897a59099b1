// Regions and columns: the column tests, regions cut on the occupancy map, domains per chain, drop
// capitals, splitting and merging sub-domains, and boxes from content.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <random>
#include <sstream>

#include "ChainSummary.h"
#include "ChainWalk.h"
#include "ChildBoxIndex.h"
#include "LayoutKit.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "NeighbourMerge.h"
#include "ObjectMoveOptions.h"
#include "PageMargins.h"

namespace {

// Words of a line as runs chained with spaces between, from x on baseline.
std::vector<PDFTextRun*> AddLine(TestPage& page, const std::u16string& text, int x, int baseline,
                                 const RunOptions& o = {}) {
  std::vector<PDFTextRun*> runs;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u' ', start);
    if (end == std::u16string::npos) end = text.size();
    runs.push_back(page.Add(MakeRun(text.substr(start, end - start), x, baseline, o)));
    x += RunWidth(text.substr(start, end - start + 1), o);
    start = end + 1;
  }
  return runs;
}

// A line set one run to a character, as some producers write it.
void AddRunPerCharacter(TestPage& page, const std::u16string& text, int x, int baseline) {
  for (char16_t ch : text) {
    const std::u16string one(1, ch);
    page.Add(MakeRun(one, x, baseline));
    x += RunWidth(one);
  }
}

// Joins the page's runs into lines and checks the page reads as running text or not.
void ExpectRunningTextColumn(TestPage& page, size_t lines, bool running) {
  page.Prepare();
  page.Root().JoinRunsIntoLines();
  page.Root().JoinChainsOnBaseline(false);
  page.Root().Compact();
  ASSERT_EQ(LineTexts(page.Root()).size(), lines) << DumpTree(page.Root());
  EXPECT_EQ(page.Root().IsRunningTextColumn(), running) << DumpTree(page.Root());
}

PDFObjectDomain* SubDomain(PDFObjectDomain& d, int i) {
  int seen = 0;
  for (int k = 0; k < d.GetChildCount(); ++k)
    if (IsLiveOfType(d.GetChild(k), PDFOBJ_DOMAIN) && seen++ == i) return static_cast<PDFObjectDomain*>(d.GetChild(k));
  return nullptr;
}

int CountLiveObjects(PDFObjectDomain& d) {
  int n = 0;
  for (int k = 0; k < d.GetChildCount(); ++k) {
    PDFObject* o = d.GetChild(k);
    if (o == nullptr || o->IsDeleted()) continue;
    n += o->GetType() == PDFOBJ_DOMAIN ? CountLiveObjects(*static_cast<PDFObjectDomain*>(o)) : 1;
  }
  return n;
}

TEST(Columns, LinesOnOneBaselineOrTooCloseAreNoColumn) {
  const struct {
    int secondBaseline;
    int secondSize;
    bool single;
  } cases[] = {
      {2000, 240, false},  // same baseline
      {2168, 240, false},  // within seven tenths of 240 below
      {2169, 240, true},
      {2250, 400, false},  // the larger second line reaches up to 1970
      {2300, 400, true},   // up to 2020
  };
  for (const auto& c : cases) {
    TestPage page;
    page.Add(MakeRun(u"first", 1000, 2000));
    RunOptions o;
    o.size = c.secondSize;
    page.Add(MakeRun(u"second", 4000, c.secondBaseline, o));
    EXPECT_EQ(page.Root().IsSingleColumn(), c.single) << c.secondBaseline << " " << c.secondSize;
  }
}

TEST(Columns, LinesOfADisplayStackedCloseAreOneColumn) {
  // A row "x = a/b" set at 240 on baseline 3000, and a second line as each case puts it.
  const struct {
    const char16_t* text;
    int x;
    int baseline;
    int size;
    bool single;
  } cases[] = {
      {u"numerator", 1600, 2850, 240, true},                  // over the row, 0.6 em up
      {u"denominator", 1500, 3150, 240, true},                // under it
      {u"numerator", 2400, 2850, 240, true},                  // just right of "xy ="
      {u"numerator", 3200, 2850, 240, true},                  // short pieces of one size, further right
      {u"numerator", 3200, 2850, 160, false},                 // not of one size
      {u"numerator", 1600, 2940, 240, false},                 // a quarter em up: a mark's place
      {u"a line of running text in its column", 3000, 2850, 240, false},  // beside, an em or more off
  };
  for (const auto& c : cases) {
    TestPage page;
    AddLine(page, u"xy =", 1000, 3000);
    RunOptions o;
    o.size = c.size;
    AddLine(page, c.text, c.x, c.baseline, o);
    page.Root().JoinRunsIntoLines();
    EXPECT_EQ(page.Root().IsSingleColumn(), c.single) << c.x << " " << c.baseline << " " << c.size;
  }
  // Two columns of long lines whose baselines are 0.6 em apart stay two.
  TestPage columns;
  for (int k = 0; k < 4; ++k) {
    AddLine(columns, u"left column line of running words", 1000, 2000 + 300 * k);
    AddLine(columns, u"right column line of running words", 6000, 2144 + 300 * k);
  }
  columns.Root().JoinRunsIntoLines();
  EXPECT_FALSE(columns.Root().IsSingleColumn());
}

TEST(Columns, VerticalOrOversizedTextIsNoColumn) {
  TestPage page;
  RunOptions down;
  down.orientation = 1;
  page.Add(MakeRun(u"side", 1000, 2000, down));
  EXPECT_FALSE(page.Root().IsSingleColumn());
  TestPage other;
  other.Add(MakeRun(u"big", 1000, 2000))->oversized = 1;
  EXPECT_FALSE(other.Root().IsSingleColumn());
  TestPage shapes;
  shapes.Add(MakeRect(0, 0, 100, 100, 0));
  EXPECT_TRUE(shapes.Root().IsSingleColumn());
}

TEST(Columns, SideBySideAllowsSharedBaselines) {
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"left", 1000, 2000));
  PDFTextRun* b = page.Add(MakeRun(u"right", 5000, 2000));
  PDFTextRun* c = page.Add(MakeRun(u"low", 5000, 2100));
  PDFObject* left[] = {a};
  PDFObject* right[] = {b};
  PDFObject* lower[] = {c};
  EXPECT_TRUE(page.Root().CanJoinSideBySide(left, 1, right, 1));
  EXPECT_FALSE(page.Root().CanJoinSideBySide(left, 1, lower, 1));
  EXPECT_FALSE(page.Root().CanJoinSideBySide(left, 1, right, 0));
}

TEST(Columns, SingleChainNeedsOneMeasurableHorizontalChain) {
  TestPage page;
  std::vector<PDFTextRun*> line = AddLine(page, u"one line", 1000, 2000);
  page.Prepare();
  page.Root().JoinRunsIntoLines();
  EXPECT_TRUE(page.Root().IsSingleChain());
  page.Add(MakeRect(0, 0, 10, 10, 0));
  EXPECT_FALSE(page.Root().IsSingleChain());
}

TEST(Regions, MapCutsBlocksApartIntoDomains) {
  TestPage page;
  AddLine(page, u"left block", 1000, 2000);
  AddLine(page, u"left again", 1000, 2300);
  AddLine(page, u"right block", 8000, 2000);
  page.Add(MakeRect(1000, 6000, 3000, 3000, 0xFF));  // not text: stays in the root
  page.Prepare();
  page.Root().SetOptions(true, true);
  page.Root().CutRegionsByMap(page.Width(), page.Height());
  EXPECT_EQ(page.Root().CountSubDomains(nullptr), 2);
  EXPECT_EQ(page.Root().CountShapes(), 1);
  EXPECT_EQ(page.Root().CollectTextRuns(4, false).size(), 0u);
  EXPECT_EQ(CountLiveObjects(page.Root()), 7);
  EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
}

// Letters whose font program gives the box of their ink (tighter than their line's: side bearings,
// white above and below): the map reads a paragraph by its lines' boxes, so the white of the ink
// between its lines and between its words parts nothing; lines set apart stay apart, and a
// recognised letter keeps the box it was seen in.
TEST(Regions, LettersStandOnTheMapInTheirLinesBoxesNotTheirInk) {
  const struct {
    const char* name;
    int pitch;  // from baseline to baseline; the lines' boxes are 240 high
    bool recognised;
    int regions;
  } cases[] = {
      {"lines of a paragraph", 240, false, 1},
      {"lines five cells apart", 340, false, 2},
      {"recognised letters", 240, true, 6},
  };
  for (const auto& c : cases) {
    TestPage page;
    RunOptions o;
    o.rotatedQuad = true;
    for (int line = 0; line < 2; ++line) {
      for (PDFTextRun* r : AddLine(page, u"abcde fghij klmno", 1000, 2000 + line * c.pitch, o)) {
        // The ink: 40 twips in from each end of the word and from its top and bottom.
        r->rotatedQuad[0].x += 40, r->rotatedQuad[3].x += 40, r->rotatedQuad[1].x -= 40, r->rotatedQuad[2].x -= 40;
        for (PDFPoint& p : r->rotatedQuad) p.y += p.y < r->origin.y - 100 ? 40 : -40;
        r->recognised = c.recognised;
      }
    }
    page.Prepare();
    page.Root().SetOptions(true, true);
    page.Root().CutRegionsByMap(page.Width(), page.Height());
    EXPECT_EQ(page.Root().CountSubDomains(nullptr), c.regions) << c.name;
    EXPECT_EQ(CountLiveObjects(page.Root()), 6) << c.name;
  }
}

TEST(Regions, NoMapWithoutTheOption) {
  TestPage page;
  AddLine(page, u"text", 1000, 2000);
  page.Root().CutRegionsByMap(page.Width(), page.Height());
  EXPECT_EQ(page.Root().CountSubDomains(nullptr), 0);
}

// A column rule drawn down the page through a caption across the columns: through the space
// between two words it leaves the line whole; through a gap as wide as a gutter it parts the two.
TEST(Regions, RuleThroughAWordSpaceLeavesTheLineWhole) {
  struct Case {
    std::u16string gap;  // the space run between the words
    int regions;
  };
  for (const Case& c : {Case{u" ", 1}, Case{u"    ", 2}}) {
    TestPage page;
    PDFTextRun* left = page.Add(MakeRun(u"Figure", 1000, 2000));
    const int gapAt = 1000 + RunWidth(u"Figure");
    PDFTextRun* gap = page.Add(MakeRun(c.gap, gapAt, 2000));
    const int gapWidth = RunWidth(c.gap);
    PDFTextRun* right = page.Add(MakeRun(u"caption", gapAt + gapWidth, 2000));
    Chain({left, gap, right});
    page.Add(MakeRect(gapAt + gapWidth / 2 - 5, 500, 10, 4000, 0x000000));
    page.Prepare();
    page.Root().SetOptions(true, true);
    page.Root().CutRegionsByMap(page.Width(), page.Height());
    EXPECT_EQ(page.Root().CountSubDomains(nullptr), c.regions) << c.gap.size() << " spaces";
  }
}

TEST(Regions, EveryChainGetsADomain) {
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"a", 1000, 2000));
  PDFTextRun* b = page.Add(MakeRun(u"b", 1200, 2000));
  Chain({a, b});
  page.Add(MakeRun(u"c", 1000, 3000));
  page.Add(MakeRun(u"BIG", 1000, 5000))->oversized = 1;
  page.Prepare();
  EXPECT_EQ(page.Root().GroupRunChainsIntoDomains(), 2);
  EXPECT_EQ(page.Root().CountSubDomains(nullptr), 2);
  EXPECT_EQ(ChainTexts(*SubDomain(page.Root(), 0)), std::vector<std::string>{"a|b"});
  EXPECT_EQ(page.Root().CountOversizedRuns(), 1);
  EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
}

TEST(Regions, LargeInitialLetterBecomesADropCap) {
  TestPage page;
  RunOptions big;
  big.size = 960;
  PDFTextRun* cap = MakeRun(u"O", 1000, 2600, big);
  PDFTextRun* rest = MakeRun(u"nce", 1600, 2600);
  Chain({cap, rest});
  PDFObjectDomain* d = page.Add(MakeDomain({1000, 1800, 3000, 2700}, {cap, rest}));
  EXPECT_EQ(page.Root().SplitOffDropCaps(), 1);
  ASSERT_EQ(page.Root().CountSubDomains(nullptr), 2);
  PDFObjectDomain* dropCap = SubDomain(page.Root(), 1);
  EXPECT_TRUE(dropCap->IsDropCap());
  EXPECT_EQ(ChainTexts(*dropCap), std::vector<std::string>{"O"});
  EXPECT_EQ(ChainTexts(*d), std::vector<std::string>{"nce"});
  // A drop capital takes no part in the neighbour merge.
  EXPECT_EQ(page.Root().CollectSubDomains().size(), 1u);
}

// A capital dropped over three lines is set into the first of them while lines are joined; once it
// stands apart it is back where it was printed. For a word processor its frame begins at the first
// line's top, not at its face's ascent over the text above, and ends at the letter's foot, so that
// the lines under the letter go around it; the letter is shifted to keep its baseline in a line
// that high.
TEST(Regions, ADroppedCapitalStandsApartWhereItWasPrinted) {
  TestPage page;
  RunOptions big;
  big.size = 1200;
  PDFTextRun* cap = page.Add(MakeRun(u"O", 1000, 3600, big));
  const PDFRect printed = QuadBox(cap->Quad());
  const int beside = 1000 + RunWidth(u"O", big) + 40;
  PDFTextRun* first = page.Add(MakeRun(u"nce upon", beside, 3000));
  page.Add(MakeRun(u"a time", beside, 3300));
  page.Add(MakeRun(u"there was", beside, 3600));
  page.Add(MakeRun(u"a king", 1000, 3900));
  page.Prepare();
  page.Root().JoinRunsIntoLines();
  ASSERT_EQ(cap->GetNext(), first) << DumpTree(page.Root());
  EXPECT_EQ(cap->origin.y, 3000);
  page.Root().GroupRunChainsIntoDomains();
  EXPECT_EQ(page.Root().SplitOffDropCaps(), 1);
  PDFObjectDomain* dropCap = nullptr;
  for (int i = 0; i < page.Root().GetChildCount(); ++i) {
    auto* d = static_cast<PDFObjectDomain*>(page.Root().GetChild(i));
    if (d != nullptr && d->GetType() == PDFOBJ_DOMAIN && d->IsDropCap()) dropCap = d;
  }
  ASSERT_NE(dropCap, nullptr) << DumpTree(page.Root());
  EXPECT_EQ(cap->GetNext(), nullptr);
  EXPECT_EQ(cap->origin.y, 3600);
  const PDFRect back = QuadBox(cap->Quad());
  EXPECT_EQ(std::vector<int>({back.left, back.top, back.right, back.bottom}),
            std::vector<int>({printed.left, printed.top, printed.right, printed.bottom}));

  FLOWING_LINE_DESC* desc = cap->CreateLineDesc(false);
  ASSERT_NE(desc, nullptr);
  const int bottom = desc->bottom;
  page.Root().FitDropCapFrames();
  const int top = QuadBox(first->Quad()).top;
  ASSERT_GT(top, printed.top);
  EXPECT_EQ(std::vector<int>({desc->top, desc->bottom, desc->lineHeight}), std::vector<int>({top, bottom, bottom - top}));
  EXPECT_TRUE(cap->hasBaselineShift);
  EXPECT_EQ(cap->baselineShift, (top + (bottom - top) * 4 / 5 - 3600) / 10);
  EXPECT_EQ(dropCap->GetRect().top, top);
  EXPECT_EQ(dropCap->GetRect().bottom, bottom);
}

TEST(Regions, LetterOnlyThreeTimesLargerStaysInItsLine) {
  TestPage page;
  RunOptions big;
  big.size = 720;
  PDFTextRun* cap = MakeRun(u"O", 1000, 2600, big);
  PDFTextRun* rest = MakeRun(u"nce", 1600, 2600);
  Chain({cap, rest});
  page.Add(MakeDomain({1000, 1800, 3000, 2700}, {cap, rest}));
  EXPECT_EQ(page.Root().SplitOffDropCaps(), 0);
}

TEST(Regions, DomainWithLinesOnOneBaselineIsSplitPerChain) {
  TestPage page;
  PDFObjectDomain* d = page.Add(MakeDomain({1000, 1000, 9000, 3000}, {}));
  d->AddChild(MakeRun(u"left", 1000, 2000));
  d->AddChild(MakeRun(u"right", 6000, 2000));
  d->AddChild(MakeRect(1000, 2500, 100, 100, 0));
  EXPECT_EQ(page.Root().SplitMultiColumnDomains(), 3);
  EXPECT_EQ(page.Root().CountSubDomains(nullptr), 3);
  EXPECT_EQ(CountLiveObjects(page.Root()), 3);
  EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
}

TEST(Regions, FramedDomainKeepsItsQuad) {
  TestPage page;
  PDFObjectDomain* d = page.Add(MakeDomain({500, 500, 9000, 9000}, {MakeRun(u"x", 1000, 2000)}));
  d->SetFrame(true, 0, 20, false, -1, false, -1, 0, 0);
  EXPECT_TRUE(d->FitQuadToChildren(false));
  EXPECT_EQ(d->GetRect().left, 500);
  EXPECT_EQ(d->GetRect().right, 9000);
}

TEST(Regions, SheetBoxesTakeGraphicsAndFivePercentMoreHeight) {
  for (PDFDocumentOutputType type : {PDFOUT_DOC, PDFOUT_XLS}) {
    TestPage page(type);
    PDFObjectDomain* d = page.Add(MakeDomain({0, 0, 100, 100}, {MakeRun(u"x", 1000, 2000), MakeImage(3000, 1000, 500, 2000)}));
    d->SetDocument(&page.Context());
    d->FitQuadToChildren(true);
    const PDFRect r = d->GetRect();
    if (type == PDFOUT_XLS) {
      EXPECT_EQ(r.right, 3500);
      EXPECT_EQ(r.bottom, 1000 + (3000 - 1000) * 105 / 100);
    } else {
      EXPECT_EQ(r.right, 1000 + RunWidth(u"x"));
      EXPECT_EQ(r.top, 2000 - 192);
    }
  }
}

TEST(Regions, MoveObjectsInRectThresholds) {
  TestPage page;
  PDFTextRun* halfIn = page.Add(MakeRun(u"ab", 900, 1500));  // 240 wide, half inside
  halfIn->Quad()[0].x = halfIn->Quad()[3].x = 880;
  halfIn->Quad()[1].x = halfIn->Quad()[2].x = 1120;
  halfIn->UpdateBounds();
  page.Add(MakeRect(998, 2000, 100, 100, 0));  // 98 percent inside
  page.Add(MakeRect(1500, 2500, 500, 0, 0));   // zero height, inside
  page.Prepare();
  auto* target = new PDFObjectDomain();
  ObjectMoveOptions options;
  ASSERT_TRUE(page.Root().MoveObjectsInRect(target, PDFRect{1000, 1000, 2100, 3000}, options));
  EXPECT_EQ(options.moved, 2);
  EXPECT_EQ(options.shapes, 1);
  EXPECT_EQ(options.textChars, 2);
  EXPECT_EQ(target->GetChildCount(), 2);
  page.Root().Compact();
  EXPECT_EQ(page.Root().GetChildCount(), 1);
  page.Root().AddChild(target);

  ObjectMoveOptions none;
  EXPECT_FALSE(page.Root().MoveObjectsInRect(nullptr, PDFRect{0, 0, 10, 10}, none));
}

TEST(Regions, MoveObjectsWholeOnlyAndCountOnly) {
  TestPage page;
  page.Add(MakeRun(u"ab", 1000, 1500));
  page.Add(MakeRun(u"cd", 1200, 1500));
  page.Prepare();
  ObjectMoveOptions options;
  options.countOnly = true;
  options.wholeOnly = true;
  EXPECT_TRUE(page.Root().MoveObjectsInRect(nullptr, PDFRect{900, 1000, 1300, 2000}, options));
  EXPECT_EQ(options.moved, 1);
  EXPECT_EQ(options.considered, 2);
  EXPECT_EQ(page.Root().GetChildCount(), 2);
}

// Random pages cut by random rectangles: moving with an index of the children must take exactly
// what looking at every child takes, in the same order, with the same counts.
TEST(Regions, IndexedMoveMatchesTheFullScan) {
  std::mt19937 random(23);
  for (int round = 0; round < 60; ++round) {
    TestPage full, indexed;
    const int count = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      const int x = static_cast<int>(random() % 11000), y = 300 + static_cast<int>(random() % 15000);
      const int kind = static_cast<int>(random() % 6);
      RunOptions o;
      o.size = 120 + static_cast<int>(random() % 400);
      o.orientation = random() % 8 == 0 ? 1 : 0;
      o.rotatedQuad = random() % 3 == 0;
      const std::u16string word(1 + random() % 8, u'm');
      const int w = static_cast<int>(random() % 3000), h = static_cast<int>(random() % 4) == 0 ? 0 : static_cast<int>(random() % 2000);
      for (TestPage* page : {&full, &indexed}) {
        if (kind < 4) page->Add(MakeRun(word, x, y, o));
        else if (kind == 4) page->Add(MakeRect(x, y, w, h, 0));
        else page->Add(MakeImage(x, y, w + 1, h + 1));
      }
    }
    full.Prepare();
    indexed.Prepare();
    const ChildBoxIndex index(indexed.Root());
    const bool textOnly = random() % 3 != 0;
    for (int cut = 0; cut < 8; ++cut) {
      const int x = static_cast<int>(random() % 11000), y = static_cast<int>(random() % 15000);
      const PDFRect rect{x, y, x + static_cast<int>(random() % 6000), y + static_cast<int>(random() % 6000)};
      ObjectMoveOptions a, b;
      a.textOnly = b.textOnly = textOnly;
      a.wholeOnly = b.wholeOnly = random() % 4 == 0;
      a.orderLimit = b.orderLimit = random() % 3 == 0 ? static_cast<int32_t>(random() % 30) : -1;
      a.countOnly = b.countOnly = random() % 5 == 0;
      auto* toFull = new PDFObjectDomain();
      auto* toIndexed = new PDFObjectDomain();
      ASSERT_TRUE(full.Root().MoveObjectsInRect(toFull, rect, a));
      ASSERT_TRUE(indexed.Root().MoveObjectsInRect(toIndexed, rect, b, &index));
      EXPECT_EQ(a.moved, b.moved) << round;
      EXPECT_EQ(a.considered, b.considered) << round;
      EXPECT_EQ(a.whollyInside, b.whollyInside) << round;
      EXPECT_EQ(a.textChars, b.textChars) << round;
      // Text-only moves leave the domains they add alone, as the region cut does.
      if (textOnly) {
        full.Root().AddChild(toFull);
        indexed.Root().AddChild(toIndexed);
      } else {
        ASSERT_EQ(DumpTree(*toIndexed), DumpTree(*toFull)) << round;
        delete toFull;
        delete toIndexed;
      }
    }
    ASSERT_EQ(DumpTree(indexed.Root()), DumpTree(full.Root())) << "round " << round;
  }
}

// Lines of one column cut apart: the first pass merges a line with the one under it when both start
// at one left edge.
TEST(NeighbourMerge, LinesOfOneColumnMergeAgain) {
  TestPage page;
  for (int i = 0; i < 4; ++i) {
    PDFTextRun* r = MakeRun(u"line", 1000, 2000 + 300 * i);
    page.Add(MakeDomain({1000, 1800 + 300 * i, 1500, 2050 + 300 * i}, {r}));
  }
  page.Root().SetParentLinks();
  page.Root().MergeNeighbourDomains();
  ASSERT_EQ(page.Root().CountSubDomains(nullptr), 1);
  EXPECT_EQ(ChainTexts(*SubDomain(page.Root(), 0)).size(), 4u);
  EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
}

TEST(NeighbourMerge, SideBySideBlocksJoinTheirLines) {
  TestPage page;
  for (int i = 0; i < 3; ++i) {
    page.Add(MakeDomain({1000, 1800 + 300 * i, 1500, 2050 + 300 * i}, {MakeRun(u"left", 1000, 2000 + 300 * i)}));
    page.Add(MakeDomain({5000, 1800 + 300 * i, 5500, 2050 + 300 * i}, {MakeRun(u"right", 5000, 2000 + 300 * i)}));
  }
  page.Root().SetParentLinks();
  page.Root().MergeNeighbourDomains();
  ASSERT_EQ(page.Root().CountSubDomains(nullptr), 1);
  EXPECT_EQ(ChainTexts(*SubDomain(page.Root(), 0)),
            (std::vector<std::string>{"left| |right", "left| |right", "left| |right"}));
}

// Lines of four words that the map cut one by one on each side of a 400-twip strip, too far apart
// to be stacked before pieces side by side are joined. Where six lines on each side run flush
// against the strip it is a gutter, and the lines are not joined across it; where the right pieces
// start at staggered places (as after the gaps inside justified lines) they join their lines.
TEST(NeighbourMerge, LinesAreNotJoinedAcrossAGutter) {
  const std::u16string words = u"Lw0 Lw1 Lw2 Lw3";
  const int width = RunWidth(words + u" ");
  for (const int stagger : {0, 60}) {
    SCOPED_TRACE(stagger);
    TestPage page;
    for (int i = 0; i < 6; ++i) {
      const int top = 1800 + 600 * i, right = 1000 + width + 400 + stagger * (i % 3);
      for (const int x : {1000, right}) {
        PDFObjectDomain* line = page.Add(MakeDomain({x, top, x + width, top + 250}, {}));
        int at = x;
        for (const std::u16string word : {u"Lw0", u"Lw1", u"Lw2", u"Lw3"}) {
          line->AddChild(MakeRun(word, at, top + 200));
          at += RunWidth(word + u" ");
        }
      }
    }
    page.Root().SetParentLinks();
    page.Root().MergeTextRecursive(false);
    page.Root().MergeNeighbourDomains();
    std::vector<std::string> lines;
    for (int d = 0; d < page.Root().CountSubDomains(nullptr); ++d) {
      const std::vector<std::string> chains = ChainTexts(*SubDomain(page.Root(), d));
      lines.insert(lines.end(), chains.begin(), chains.end());
    }
    EXPECT_EQ(lines.size(), stagger == 0 ? 12u : 6u);
    EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
  }
}

// Two columns of one text set on one baseline grid: lines of six words reaching the column's right
// edge, the last line of each short, the first on baseline top. Words are "L3w2" (column, line, word).
std::vector<std::string> AddColumns(TestPage& page, int columns, int top = 2000) {
  std::vector<std::string> words;
  for (int c = 0; c < columns; ++c) {
    for (int k = 0; k < 6; ++k) {
      std::string line;
      for (int w = 0; w < (k == 5 ? 2 : 6); ++w) {
        const std::string word = std::string(1, static_cast<char>('A' + c)) + std::to_string(k) + "w" + std::to_string(w);
        line += (w > 0 ? " " : "") + word;
        words.push_back(word);
      }
      AddLine(page, std::u16string(line.begin(), line.end()), 1440 + 3600 * c, top + 300 * k);
    }
  }
  return words;
}

void AppendWrittenText(PDFObjectDomain& d, std::u16string& text) {
  for (int i = 0; i < d.GetChildCount(); ++i) {
    PDFObject* o = d.GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_DOMAIN) {
      AppendWrittenText(*static_cast<PDFObjectDomain*>(o), text);
    } else if (o->GetType() == PDFOBJ_TEXTRUN && o->GetPrev() == nullptr) {
      auto* head = static_cast<PDFTextRun*>(o);
      for (auto* r = head; r != nullptr; r = r->NextRun()) text += r->text;
      // A line that does not end its paragraph runs on into what is written next.
      if (head->GetLineDesc() == nullptr || !head->GetLineDesc()->noBreak) text += u"\n";
    }
  }
}

// The words as a writer puts them down: chains one after the other, a paragraph ended after each
// line that ends one.
std::vector<std::string> WordsInTreeOrder(PDFObjectDomain& d) {
  std::u16string text;
  AppendWrittenText(d, text);
  std::istringstream in(Utf8(text));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Blocks side by side join their lines only when they are not both columns of running text.
TEST(NeighbourMerge, ColumnsOfRunningTextOnOneBaselineGridStayApart) {
  TestPage page;
  AddColumns(page, 2);
  page.Prepare();
  page.Root().SetOptions(true, true);
  page.Root().CutRegionsByMap(page.Width(), page.Height());
  ASSERT_EQ(page.Root().CountSubDomains(nullptr), 2);
  page.Root().SetParentLinks();
  page.Root().MergeTextRecursive(false);
  EXPECT_TRUE(SubDomain(page.Root(), 0)->IsRunningTextColumn());
  page.Root().MergeNeighbourDomains();
  EXPECT_EQ(page.Root().CountSubDomains(nullptr), 2);
  EXPECT_TRUE(page.Root().HasTextColumnsSideBySide());
}

// The region holding the run of that text, or null.
PDFObjectDomain* RegionOf(PDFObjectDomain& root, const std::u16string& text) {
  for (int i = 0; SubDomain(root, i) != nullptr; ++i) {
    PDFObjectDomain* d = SubDomain(root, i);
    for (int k = 0; k < d->GetChildCount(); ++k)
      if (IsLiveOfType(d->GetChild(k), PDFOBJ_TEXTRUN) && static_cast<PDFTextRun*>(d->GetChild(k))->text == text) return d;
  }
  return nullptr;
}

// A title in large type centred over the gutter of two columns, a line above them: its word space
// stands over the gutter and is wider than the white the map reaches across, yet the title is one
// line and stays whole. Lines of the two columns level with each other, set as one line with white
// across the gutter, stay apart: that white is far wider than a word space.
TEST(Regions, TitleOverTheGutterStaysWholeAndLevelColumnsApart) {
  const RunOptions large{.size = 800};
  const int word = RunWidth(u"Harbour", large), space = RunWidth(u" ", large);
  const int gutter = 5040 - (1440 + RunWidth(u"A0w0 A0w1 A0w2 A0w3 A0w4 A0w5"));
  ASSERT_GE(space, 20 * 10);  // wider than the seven cells the map reaches across on this page
  ASSERT_GT(gutter, 3 * RunWidth(u" "));
  const struct {
    bool title;
    const char16_t* a;
    const char16_t* b;
    bool together;
  } cases[] = {{true, u"Harbour", u"Gazette", true}, {false, u"A0w5", u"B0w0", false}};
  for (const auto& c : cases) {
    TestPage page;
    AddColumns(page, 2);
    if (c.title) {
      const int left = 4830 - space / 2 - word;  // the space's middle over the gutter's
      PDFTextRun* first = page.Add(MakeRun(u"Harbour", left, 1620, large));
      PDFTextRun* blank = page.Add(MakeRun(u" ", left + word, 1620, large));
      Chain({first, blank, page.Add(MakeRun(u"Gazette", left + word + space, 1620, large))});
    } else {
      std::map<std::u16string, PDFTextRun*> runs;
      for (int k = 0; k < page.Root().GetChildCount(); ++k) {
        auto* r = static_cast<PDFTextRun*>(page.Root().GetChild(k));
        runs[r->text] = r;
      }
      const int end = 5040 - gutter;
      Chain({runs[c.a], page.Add(MakeRun(std::u16string(gutter / RunWidth(u" "), u' '), end, 2000)), runs[c.b]});
    }
    page.Prepare();
    page.Root().SetOptions(true, true);
    page.Root().CutRegionsByMap(page.Width(), page.Height());
    PDFObjectDomain* a = RegionOf(page.Root(), c.a);
    ASSERT_NE(a, nullptr) << DumpTree(page.Root());
    EXPECT_EQ(a == RegionOf(page.Root(), c.b), c.together) << Utf8(c.a) << "\n" << DumpTree(page.Root());
  }
}

// A justified paragraph whose first two lines, set wide, have a word space at the same place, its
// last line ending short of it: the spaces, wider than the white the map reaches across, are all
// stretched alike and part no region. Where that white is twice the lines' other spaces, or runs
// down three lines, it is a gutter between columns whose lines stand level, and parts them.
TEST(Regions, AlignedSpacesOfTwoJustifiedLinesPartNoRegion) {
  // Words of the given lengths, each followed by a space run, the next one `gap` further on; the
  // white after the third word is `third` wide. The lines' other spaces overlap by four cells.
  const std::vector<std::vector<int>> words = {{4, 2, 6, 3, 5}, {3, 4, 5, 4, 4}, {2, 6, 4, 3, 6}};
  const int gap = 200;  // over three spaces, ten cells of the map
  ASSERT_GT(gap, 2 * RunWidth(u" "));
  const struct {
    int third;
    size_t lines;  // set wide, before the short last line
    int regions;
  } cases[] = {{gap, 2, 1}, {2 * gap, 2, 2}, {gap, 3, 2}};
  for (const auto& c : cases) {
    TestPage page;
    int baseline = 2000;
    for (size_t line = 0; line < c.lines; ++line, baseline += 260) {
      int x = 1440;
      for (size_t w = 0; w < words[line].size(); ++w) {
        if (w > 0) {
          page.Add(MakeRun(u" ", x, baseline));
          x += w == 3 ? c.third : gap;
        }
        const std::u16string word(static_cast<size_t>(words[line][w]), u'a');
        page.Add(MakeRun(word, x, baseline));
        x += RunWidth(word);
      }
    }
    AddLine(page, u"aaaa bbbbbb", 1440, baseline);
    page.Prepare();
    page.Root().SetOptions(true, true);
    page.Root().CutRegionsByMap(page.Width(), page.Height());
    EXPECT_EQ(page.Root().CountSubDomains(nullptr), c.regions) << c.third << " " << c.lines << "\n" << DumpTree(page.Root());
  }
}

// A column of running text holds full lines: four words to a line, or three in a column narrower
// than sixteen of its letters' heights, where long words leave room for no more.
TEST(NeighbourMerge, NarrowColumnsHoldRunningTextOfThreeWordLines) {
  const struct {
    const char* name;
    std::u16string line;
    bool running;
  } cases[] = {
      {"narrow column, three words a line", u"abcdefg hijklmn opqrstu", true},
      {"wide column, three words a line", u"abcdefghijkl mnopqrstuvwx yzabcdefghij", false},
      {"wide column, four words a line", u"abcdefghij klmnopqrst uvwxyzabcd efghijklmn", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page;
    const int width = RunWidth(c.line);
    PDFObjectDomain* column = page.Add(MakeDomain({1440, 2000, 1440 + width, 4000},
                                                  {MakeRun(c.line, 1440, 2200), MakeRun(c.line, 1440, 2500),
                                                   MakeRun(c.line, 1440, 2800), MakeRun(c.line, 1440, 3100)}));
    EXPECT_EQ(column->IsRunningTextColumn(), c.running);
  }
}

// Long words leave a narrow column's lines ragged, two words to a line, well short of its edge:
// lines set solid and broken before a word that would not have fit are full lines of running text.
// Lines broken where the next word would have fit (labels one under the other), standing apart as
// the rows of a table do, or ending closer to the edge than the stretched white between their own
// words (the pieces of justified lines cut at white running down through their spaces) are not.
TEST(Columns, RaggedLinesOfLongWordsAreRunningTextWhereTheNextWordWouldNotFit) {
  const std::vector<std::u16string> ragged = {u"Glenclean stalwoulthol", u"siostaint tren",
                                              u"recentserkistol bratrio", u"bruskorkzost olar",
                                              u"jentlestmend woindo", u"clantblables thandju"};
  const int space = RunWidth(u" ");
  const struct {
    const char* name;
    std::vector<std::u16string> lines;
    int pitch;
    int white;  // between words, but in the last line (a paragraph's last line is not stretched)
    bool running;
  } cases[] = {
      {"broken before long words", ragged, 280, space, true},
      {"broken before long words, rows apart", ragged, 480, space, false},
      {"broken before short words",
       {u"Glenclean stalwoulthol", u"ab siostaint tren", u"cd recentserkistol", u"ef bruskorkzost",
        u"gh jentlestmend", u"ij clantblables"},
       280, space, false},
      {"pieces of justified lines",
       {u"Tastkeamre dranheand", u"spuhealdel brutraissh", u"kountrisk heandfors.", u"heamskourk te."},
       280, 4 * space, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page;
    int baseline = 2000;
    for (const std::u16string& line : c.lines) {
      const int white = &line == &c.lines.back() ? space : c.white;
      int x = 1440;
      for (size_t start = 0; start < line.size();) {
        const size_t end = std::min(line.find(u' ', start), line.size());
        const std::u16string word = line.substr(start, end - start);
        AddRunPerCharacter(page, word, x, baseline);
        x += RunWidth(word);
        if (end < line.size()) page.Add(MakeRun(u" ", x, baseline));
        x += white;
        start = end + 1;
      }
      baseline += c.pitch;
    }
    ExpectRunningTextColumn(page, c.lines.size(), c.running);
  }
}

// Rows set in cells are no running text, however many words they hold, also when each row opens
// with a figure that reads like an item's number (a page set one run to a character); the lines of
// a numbered list are.
TEST(Columns, RowsOpeningWithAFigureAreTableRowsNotRunningText) {
  using Row = std::vector<std::pair<int, std::u16string>>;  // (x, text) of each cell
  const struct {
    const char* name;
    std::vector<Row> rows;
    bool running;
  } cases[] = {
      {"rows opening with a figure",
       {{{1700, u"1398"}, {3000, u"47,472.3"}, {4600, u"Naistplo grundpro"}},
        {{1700, u"53.2"}, {3000, u"27,185.5"}, {4600, u"Mioskond cuntzus"}},
        {{1820, u"360"}, {3480, u"2.4"}, {4600, u"Brerk dosk"}},
        {{1700, u"7701"}, {3240, u"811.2"}, {4600, u"Pel tam"}}},
       false},
      {"rows opening with a word",
       {{{1440, u"Kestrel"}, {3000, u"47,472.3"}, {4600, u"Naistplo grundpro"}},
        {{1440, u"Heron"}, {3000, u"27,185.5"}, {4600, u"Mioskond cuntzus"}},
        {{1440, u"Juniper"}, {3480, u"2.4"}, {4600, u"Brerk dosk"}},
        {{1440, u"Owl"}, {3240, u"811.2"}, {4600, u"Pel tam"}}},
       false},
      {"a numbered list",
       {{{1440, u"1."}, {1900, u"abcd efgh ijkl mnop qrst"}},
        {{1440, u"2."}, {1900, u"uvwx yzab cdef ghij klmn"}},
        {{1440, u"3."}, {1900, u"opqr stuv wxyz abcd efgh"}}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page;
    int baseline = 2000;
    for (const Row& row : c.rows) {
      for (const auto& [x, text] : row) AddRunPerCharacter(page, text, x, baseline);
      baseline += 330;
    }
    ExpectRunningTextColumn(page, c.rows.size(), c.running);
  }
}

// Narrow blocks of lines on shared baselines, half of them full lines of three words (running text
// in a narrow column, as a table's first column may pass for), are columns a gutter apart; set
// further apart than either is wide they are pieces of rows and join their lines.
TEST(NeighbourMerge, BlocksFurtherApartThanTheirWidthJoinTheirLines) {
  const std::u16string lines[] = {u"abcdefg hijklmn opqrstu", u"abcdefg", u"abcdefg hijklmn opqrstu", u"abcd efgh"};
  const int width = RunWidth(lines[0]);
  const struct {
    const char* name;
    int white;
    size_t blocks;
  } cases[] = {
      {"a gutter apart", 400, 2},
      {"a block's width apart", width, 2},
      {"further apart than a block's width", width + 400, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page;
    for (int i = 0; i < 4; ++i)
      for (const int x : {1440, 1440 + width + c.white})
        page.Add(MakeDomain({x, 1800 + 300 * i, x + RunWidth(lines[i]), 2050 + 300 * i}, {MakeRun(lines[i], x, 2000 + 300 * i)}));
    page.Root().SetParentLinks();
    page.Root().MergeNeighbourDomains();
    ASSERT_EQ(static_cast<size_t>(page.Root().CountSubDomains(nullptr)), c.blocks);
    if (c.blocks == 1) EXPECT_EQ(ChainTexts(*SubDomain(page.Root(), 0)).size(), 4u);
    EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
  }
}

// Through the whole pipeline, for each output that lays columns out: every column flows, and the
// words come column after column (a copy of the page read as one column would run across); the
// last word of a column does not run into the first of the next.
TEST(Columns, ColumnsOfOneTextAreReadOneAfterTheOther) {
  for (int columns : {2, 3}) {
    for (PDFDocumentOutputType type : {PDFOUT_DOC, PDFOUT_RTF}) {
      SCOPED_TRACE(columns);
      TestPage page(type);
      const std::vector<std::string> expected = AddColumns(page, columns);
      page.Prepare();
      PageReaderHooks reader;
      PageMargins margins{1440, 1440, 1440, 1440};
      ASSERT_TRUE(RunLayoutPipeline(PageOf(page), reader, &margins));
      EXPECT_EQ(WordsInTreeOrder(page.Root()), expected) << DumpTree(page.Root());
      int flowing = 0;
      for (int i = 0; SubDomain(page.Root(), i) != nullptr; ++i) flowing += SubDomain(page.Root(), i)->IsFlowing();
      EXPECT_EQ(flowing, columns);
    }
  }
}

// A text that ends a line or two into its next column (an article's last page): three lines in the
// left column, its first two full, and the text's last lines at the top of the right column, the
// first of them full; each line one run, set solid, a space ending those that run on. Through the whole pipeline the columns are read one after
// the other, not line by line across the gutter where they share baselines, though a line or two
// alone hold no running text.
TEST(Columns, TextEndingALineOrTwoIntoTheNextColumnIsReadColumnByColumn) {
  const std::vector<std::vector<std::u16string>> columns[] = {
      {{u"Harbour cranes stood idle along the quay ", u"while the tide turned slowly under grey ",
        u"skies."},
       {u"Nobody came down to the boats that evening ", u"or the next."}},
      {{u"Harbour cranes stood idle along the quay ", u"while the tide turned slowly under grey ",
        u"skies."},
       {u"Nobody came down to the boats that evening."}},
  };
  for (const auto& text : columns) {
    for (PDFDocumentOutputType type : {PDFOUT_TEXT, PDFOUT_EPUB, PDFOUT_RTF, PDFOUT_DOC}) {
      SCOPED_TRACE(testing::Message() << "right lines " << text[1].size() << " type " << type);
      TestPage page(type);
      std::vector<std::string> expected;
      for (size_t c = 0; c < text.size(); ++c)
        for (size_t k = 0; k < text[c].size(); ++k) {
          page.Add(MakeRun(text[c][k], 1440 + 4800 * static_cast<int>(c), 2000 + 250 * static_cast<int>(k)));
          std::istringstream in(Utf8(text[c][k]));
          for (std::string w; in >> w;) expected.push_back(w);
        }
      page.Prepare();
      PageReaderHooks reader;
      PageMargins margins{1440, 1440, 1440, 1440};
      ASSERT_TRUE(RunLayoutPipeline(PageOf(page), reader, &margins));
      EXPECT_EQ(WordsInTreeOrder(page.Root()), expected) << DumpTree(page.Root());
    }
  }
}

// The stages that lay a page's regions out before the neighbour merge, as the pipeline runs them.
void RunStagesBeforeTheMerge(TestPage& page) {
  PDFObjectDomain& root = page.Root();
  page.Prepare();
  root.CutRegionsByMap(page.Width(), page.Height());
  root.SetParentLinks();
  root.UnlinkRunsAcrossDomains();
  root.GroupRunChainsIntoDomains();
  root.MergeTextRecursive(false);
  root.SortChildren();
  root.RemoveWhitespaceChains(false);
  root.SplitOffDropCaps();
  root.FitQuadToChildren(false);
  root.SplitMultiColumnDomains();
}

// Two columns of running text, then (under a heading in larger type, or right under them) a table
// of words and flush-right figures whose cells stand under both columns, four or three to a row. The
// words in reading order.
std::vector<std::string> AddColumnsAndTable(TestPage& page, bool heading, size_t cells) {
  const std::vector<std::vector<std::u16string>> rows = {{u"Station", u"Tonnes", u"Crew", u"Notes"},
                                                         {u"Kestrel", u"1,240", u"24.4", u"Brick"},
                                                         {u"Heron", u"860", u"12.0", u"Stone"},
                                                         {u"Juniper", u"2,310", u"31.5", u"Grain"}};
  std::vector<std::string> words = AddColumns(page, 2);
  int baseline = 4100;
  if (heading) {
    page.Add(MakeRun(u"Figures by station", 1440, baseline, RunOptions{.size = 320}));
    for (const char* w : {"Figures", "by", "station"}) words.push_back(w);
    baseline += 600;
  }
  // Words from the left edge of each word column, figures flush against their column's right.
  const int lefts[] = {1500, 0, 0, 6700}, rights[] = {0, 4500, 6400, 0};
  for (const auto& row : rows) {
    for (size_t k = 0; k < 4; ++k) {
      if (cells == 3 && k == 2) continue;
      page.Add(MakeRun(row[k], lefts[k] > 0 ? lefts[k] : rights[k] - RunWidth(row[k]), baseline));
      words.push_back(Utf8(row[k]));
    }
    baseline += 330;
  }
  return words;
}

// Through the whole pipeline, for plain text, books, RTF and Word, the columns are read one after
// the other, then the heading, then the table row by row; no cell is read with the column above it.
TEST(Columns, ATableUnderColumnsIsReadRowByRowAfterThem) {
  for (const bool heading : {true, false}) {
    for (const size_t cells : {4u, 3u}) {
      for (PDFDocumentOutputType type : {PDFOUT_TEXT, PDFOUT_EPUB, PDFOUT_MOBI, PDFOUT_RTF, PDFOUT_DOC}) {
        SCOPED_TRACE(testing::Message() << "heading " << heading << " cells " << cells << " type " << type);
        TestPage page(type);
        const std::vector<std::string> expected = AddColumnsAndTable(page, heading, cells);
        page.Prepare();
        PageReaderHooks reader;
        PageMargins margins{1440, 1440, 1440, 1440};
        ASSERT_TRUE(RunLayoutPipeline(PageOf(page), reader, &margins));
        EXPECT_EQ(WordsInTreeOrder(page.Root()), expected) << DumpTree(page.Root());
      }
    }
  }
}

// The merge keeps the table's cells and its heading from the columns, and ends the same in both
// modes (the fast one keeps what it measured of each region until a merge changes it).
TEST(NeighbourMerge, FastMergeMatchesThePlainRulesUnderColumns) {
  for (const bool heading : {true, false}) {
    for (const size_t cells : {4u, 3u}) {
      TestPage plain, fast;
      for (TestPage* page : {&plain, &fast}) {
        AddColumnsAndTable(*page, heading, cells);
        page->Root().SetOptions(true, true);
        RunStagesBeforeTheMerge(*page);
      }
      RunNeighbourMerge(plain.Root(), NeighbourMergeMode::kPlain);
      RunNeighbourMerge(fast.Root(), NeighbourMergeMode::kFast);
      EXPECT_EQ(DumpTree(fast.Root()), DumpTree(plain.Root())) << heading << " " << cells;
      // Each column keeps its six lines alone; the heading and the rows make the third region.
      ASSERT_EQ(plain.Root().CountSubDomains(nullptr), 3) << DumpTree(plain.Root());
      for (int column : {0, 1}) EXPECT_EQ(ChainTexts(*SubDomain(plain.Root(), column)).size(), 6u) << column;
      EXPECT_EQ(ChainTexts(*SubDomain(plain.Root(), 2)).size(), heading ? 5u : 4u);
    }
  }
}

// Lines of running text in column A (at 1440) or B (at 5040), 300 apart from top: six words a
// line, the last line two ("A4w0": column, line from first, word), added to words.
void AddColumnText(TestPage& page, char column, int lines, int first, int top, std::vector<std::string>& words) {
  for (int k = 0; k < lines; ++k) {
    std::string line;
    for (int w = 0; w < (k == lines - 1 ? 2 : 6); ++w) {
      const std::string word = std::string(1, column) + std::to_string(first + k) + "w" + std::to_string(w);
      line += (w > 0 ? " " : "") + word;
      words.push_back(word);
    }
    AddLine(page, std::u16string(line.begin(), line.end()), column == 'A' ? 1440 : 5040, top + 300 * k);
  }
}

// Two columns of running text, the first holding a small table between its paragraphs: a column of
// words and two of figures flush right, set without rules between them, rows 400 twips apart,
// cells of the first and last columns wrapping onto a second line 280 under the first (in rows
// given by `wraps`). The words in reading order: row by row, each cell's second line with it.
std::vector<std::string> AddColumnWithTable(TestPage& page, const std::vector<bool>& wraps) {
  std::vector<std::string> words;
  AddColumnText(page, 'A', 4, 0, 2000, words);
  const std::vector<std::vector<std::u16string>> rows = {{u"Station", u"Tonnes", u"Crew"},
                                                         {u"Kestrel", u"1,240", u"4"},
                                                         {u"Heron", u"860", u"12.5"},
                                                         {u"Juniper", u"2,310", u"131"},
                                                         {u"Marsh", u"75", u"7.25"}};
  int baseline = 3400;
  for (size_t r = 0; r < rows.size(); ++r) {
    const bool wrap = r < wraps.size() && wraps[r];
    // Words from the left of the first column, figures flush right in the others.
    page.Add(MakeRun(rows[r][0], 1500, baseline));
    page.Add(MakeRun(rows[r][1], 3300 - RunWidth(rows[r][1]), baseline));
    page.Add(MakeRun(rows[r][2], 4400 - RunWidth(rows[r][2]), baseline));
    words.push_back(Utf8(rows[r][0]));
    if (wrap) {
      page.Add(MakeRun(u"Bay", 1500, baseline + 280));
      words.push_back("Bay");
    }
    words.push_back(Utf8(rows[r][1]));
    words.push_back(Utf8(rows[r][2]));
    if (wrap) {
      page.Add(MakeRun(u"dust", 4400 - RunWidth(u"dust"), baseline + 280));
      words.push_back("dust");
    }
    baseline += wrap ? 680 : 400;
  }
  AddColumnText(page, 'A', 4, 4, baseline + 160, words);
  AddColumnText(page, 'B', 14, 0, 2000, words);
  return words;
}

// Through the whole pipeline, for plain text, books, RTF and Word, the table inside the column is
// read row by row: cells one under the other in a column of the table are not taken for a column
// of text, and a cell's second line is read with it.
TEST(Columns, ATableInsideAColumnIsReadRowByRow) {
  const std::vector<std::vector<bool>> wraps = {{}, {false, true}, {false, false, true, false, true}};
  for (const auto& w : wraps) {
    for (PDFDocumentOutputType type : {PDFOUT_TEXT, PDFOUT_EPUB, PDFOUT_MOBI, PDFOUT_RTF, PDFOUT_DOC}) {
      SCOPED_TRACE(testing::Message() << "wrapped rows " << w.size() << " type " << type);
      TestPage page(type);
      const std::vector<std::string> expected = AddColumnWithTable(page, w);
      page.Prepare();
      PageReaderHooks reader;
      PageMargins margins{1440, 1440, 1440, 1440};
      ASSERT_TRUE(RunLayoutPipeline(PageOf(page), reader, &margins));
      EXPECT_EQ(WordsInTreeOrder(page.Root()), expected) << DumpTree(page.Root());
    }
  }
}

// Two columns of running text 3600 apart, a table ruled between its rows at the left one's foot:
// its last row there is cut, the first cell's second line ("Bay") opening the right column over
// the rule that closes the row, the table's last row under it, then the column's text. The words
// in reading order: the cut row whole.
std::vector<std::string> AddRowCutByColumnFoot(TestPage& page) {
  std::vector<std::string> words;
  // Cells from the left of the table's columns; dx moves them to the right column.
  auto addCell = [&](const std::u16string& text, int column, int dx, int baseline) {
    const int lefts[] = {1440, 3000, 4000};
    page.Add(MakeRun(text, lefts[column] + dx, baseline));
    words.push_back(Utf8(text));
  };
  auto addRow = [&](int dx, int baseline, const std::vector<std::u16string>& cells) {
    for (size_t k = 0; k < cells.size(); ++k) addCell(cells[k], static_cast<int>(k), dx, baseline);
  };
  auto addRule = [&](int dx, int y) { page.Add(MakeLine(1440 + dx, y, 4620 + dx, y)); };
  AddColumnText(page, 'A', 6, 0, 2000, words);
  addRule(0, 3700);
  addRow(0, 3960, {u"Station", u"Tonnes", u"Crew"});
  addRule(0, 4060);
  addRow(0, 4320, {u"Kestrel", u"1,240", u"24"});
  addRule(0, 4420);
  addCell(u"Heron", 0, 0, 4680);
  addCell(u"Bay", 0, 3600, 2000);
  addCell(u"860", 1, 0, 4680);
  addCell(u"12", 2, 0, 4680);
  addRule(3600, 2100);
  addRow(3600, 2360, {u"Juniper", u"2,310", u"31"});
  addRule(3600, 2460);
  AddColumnText(page, 'B', 6, 0, 2800, words);
  return words;
}

// Through the whole pipeline, for plain text and books, the row cut by the left column's foot reads
// on from the right column's head, before the table's next row.
TEST(Columns, ARowCutByAColumnsFootReadsOnFromTheNextColumnsHead) {
  for (PDFDocumentOutputType type : {PDFOUT_TEXT, PDFOUT_EPUB, PDFOUT_MOBI}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    TestPage page(type);
    const std::vector<std::string> expected = AddRowCutByColumnFoot(page);
    page.Prepare();
    PageReaderHooks reader;
    PageMargins margins{1440, 1440, 1440, 1440};
    ASSERT_TRUE(RunLayoutPipeline(PageOf(page), reader, &margins));
    EXPECT_EQ(WordsInTreeOrder(page.Root()), expected) << DumpTree(page.Root());
  }
}

// The merge joins no cell of that table to the cells under it before its row: a region that holds
// a line of the table holds every cell on that line's baseline. The same in both modes.
TEST(NeighbourMerge, CellsOfATableInsideAColumnJoinTheirRowsFirst) {
  const std::vector<std::vector<bool>> wraps = {{}, {false, true}, {false, false, true, false, true}};
  for (const auto& w : wraps) {
    SCOPED_TRACE(testing::Message() << "wrapped rows " << w.size());
    TestPage plain, fast;
    for (TestPage* page : {&plain, &fast}) {
      AddColumnWithTable(*page, w);
      page->Root().SetOptions(true, true);
      RunStagesBeforeTheMerge(*page);
    }
    RunNeighbourMerge(plain.Root(), NeighbourMergeMode::kPlain);
    RunNeighbourMerge(fast.Root(), NeighbourMergeMode::kFast);
    EXPECT_EQ(DumpTree(fast.Root()), DumpTree(plain.Root()));
    // The cells of each row, by baseline: how many regions hold some of them.
    const std::set<std::u16string> cells = {u"Station", u"Tonnes", u"Crew", u"Kestrel", u"1,240", u"4",  u"Heron",
                                            u"860",     u"12.5",   u"Juniper", u"2,310", u"131", u"Marsh", u"75", u"7.25"};
    std::map<int32_t, std::set<PDFObjectDomain*>> holders;
    for (int i = 0; SubDomain(plain.Root(), i) != nullptr; ++i) {
      PDFObjectDomain* d = SubDomain(plain.Root(), i);
      for (int k = 0; k < d->GetChildCount(); ++k) {
        PDFObject* o = d->GetChild(k);
        if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_TEXTRUN) continue;
        const auto* r = static_cast<PDFTextRun*>(o);
        if (cells.count(r->text) != 0) holders[r->origin.y].insert(d);
      }
    }
    for (const auto& [baseline, regions] : holders) EXPECT_EQ(regions.size(), 1u) << baseline << "\n" << DumpTree(plain.Root());
  }
}

// Stories side by side: over each column a two-line headline in larger type, flush with its left
// edge, the headlines level with each other; over them all, when asked, a nameplate centred over
// the middle column and narrower than it. The words in reading order: the nameplate, then each
// headline before its own column.
std::vector<std::string> AddStories(TestPage& page, int columns, bool nameplate) {
  std::vector<std::string> words;
  if (nameplate) {
    const RunOptions large{.size = 560};
    page.Add(MakeRun(u"Gazette", 5040 + (3180 - RunWidth(u"Gazette", large)) / 2, 2100, large));
    words.push_back("Gazette");
  }
  const std::vector<std::string> lines = AddColumns(page, columns, 3600);
  const RunOptions headline{.size = 400};
  const char16_t* heads[][2] = {{u"Harbour wall", u"gives way"}, {u"Mill town", u"votes again"},
                                {u"Ferry late", u"for a week"}};
  for (int c = 0; c < columns; ++c) {
    for (int k = 0; k < 2; ++k) {
      AddLine(page, heads[c][k], 1440 + 3600 * c, 2600 + 450 * k, headline);
      std::istringstream in(Utf8(heads[c][k]));
      for (std::string w; in >> w;) words.push_back(w);
    }
    const auto first = lines.begin() + 32 * c;
    words.insert(words.end(), first, first + 32);
  }
  return words;
}

// Through the whole pipeline, for plain text, books, RTF and Word, each headline is read right
// before its own column, not all of them before the first (a row of headings over columns is no
// row of a table's cells), and a nameplate over them all is read first, not with the column it
// happens to stand over.
TEST(Columns, HeadlinesOverColumnsSideBySideAreReadWithTheirColumns) {
  for (const int columns : {2, 3}) {
    for (const bool nameplate : {false, true}) {
      for (PDFDocumentOutputType type : {PDFOUT_TEXT, PDFOUT_EPUB, PDFOUT_MOBI, PDFOUT_RTF, PDFOUT_DOC}) {
        SCOPED_TRACE(testing::Message() << columns << " columns, nameplate " << nameplate << " type " << type);
        TestPage page(type);
        const std::vector<std::string> expected = AddStories(page, columns, nameplate);
        page.Prepare();
        PageReaderHooks reader;
        PageMargins margins{1440, 1440, 1440, 1440};
        ASSERT_TRUE(RunLayoutPipeline(PageOf(page), reader, &margins));
        // A heading's line runs on into the next without a space between: the letters are compared.
        auto letters = [](const std::vector<std::string>& words) {
          std::string all;
          for (const std::string& w : words) all += w;
          return all;
        };
        EXPECT_EQ(letters(WordsInTreeOrder(page.Root())), letters(expected)) << DumpTree(page.Root());
      }
    }
  }
}

// The merge gives each headline to its own column and leaves the nameplate alone, the same in both
// modes.
TEST(NeighbourMerge, HeadlinesJoinTheirColumnsAndTheNameplateStaysAlone) {
  for (const int columns : {2, 3}) {
    TestPage plain, fast;
    for (TestPage* page : {&plain, &fast}) {
      AddStories(*page, columns, true);
      page->Root().SetOptions(true, true);
      RunStagesBeforeTheMerge(*page);
    }
    RunNeighbourMerge(plain.Root(), NeighbourMergeMode::kPlain);
    RunNeighbourMerge(fast.Root(), NeighbourMergeMode::kFast);
    EXPECT_EQ(DumpTree(fast.Root()), DumpTree(plain.Root())) << columns;
    ASSERT_EQ(plain.Root().CountSubDomains(nullptr), columns + 1) << DumpTree(plain.Root());
    std::vector<size_t> lines;
    for (int i = 0; i <= columns; ++i) lines.push_back(ChainTexts(*SubDomain(plain.Root(), i)).size());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines.front(), 1u) << DumpTree(plain.Root());
    EXPECT_EQ(lines.back(), 8u) << DumpTree(plain.Root());
  }
}

TEST(NeighbourMerge, SheetsOnlyMergeSideBySideAndOverlapping) {
  TestPage page(PDFOUT_XLS);
  for (int i = 0; i < 3; ++i)
    page.Add(MakeDomain({1000, 1800 + 300 * i, 1500, 2050 + 300 * i}, {MakeRun(u"line", 1000, 2000 + 300 * i)}));
  page.Root().SetParentLinks();
  page.Root().MergeNeighbourDomains();
  EXPECT_EQ(page.Root().CountSubDomains(nullptr), 3);
}

// Random small pages of line domains, up to most domains of them, every tallEvery-th a column of
// lines (0: none); the fast merge must end exactly where the plain one does. Returns how many
// domains the merges took.
int MergeRandomPagesBothWays(unsigned seed, int most, int tallEvery) {
  std::mt19937 random(seed);
  int merged = 0;
  for (int round = 0; round < 80; ++round) {
    const PDFDocumentOutputType type = round % 5 == 0 ? PDFOUT_XLS : PDFOUT_DOC;
    TestPage plain(type), fast(type);
    const int count = 2 + static_cast<int>(random() % static_cast<unsigned>(most - 1));
    for (int i = 0; i < count; ++i) {
      const int x = 1000 + static_cast<int>(random() % 4) * 2500 + static_cast<int>(random() % 3) * 15 +
                    (random() % 6 == 0 ? static_cast<int>(random() % 2000) : 0);
      const int y = 1500 + static_cast<int>(random() % 12) * 260 + static_cast<int>(random() % 3) * 40;
      RunOptions o;
      o.size = 200 + static_cast<int>(random() % 3) * 80;
      const std::u16string word(1 + random() % 6, u'w');
      const bool twoLines = random() % 4 == 0;
      const int lines = tallEvery > 0 && random() % static_cast<unsigned>(tallEvery) == 0 ? 3 + static_cast<int>(random() % 10) : 0;
      for (TestPage* page : {&plain, &fast}) {
        PDFTextRun* r = MakeRun(word, x, y, o);
        PDFObjectDomain* d = page->Add(MakeDomain(r->GetBounds(), {r}));
        if (twoLines) d->AddChild(MakeRun(word, x, y + 300, o));
        for (int k = 1; k <= lines; ++k) d->AddChild(MakeRun(word, x, y + 300 * k, o));
        d->SetDocument(&page->Context());
        d->FitQuadToChildren(false);
      }
    }
    for (TestPage* page : {&plain, &fast}) {
      page->Prepare();
      page->Root().SetParentLinks();
    }
    const int before = plain.Root().CountSubDomains(nullptr);
    RunNeighbourMerge(plain.Root(), NeighbourMergeMode::kPlain);
    RunNeighbourMerge(fast.Root(), NeighbourMergeMode::kFast);
    merged += before - plain.Root().CountSubDomains(nullptr);
    EXPECT_EQ(DumpTree(fast.Root()), DumpTree(plain.Root())) << "round " << round;
    if (::testing::Test::HasFailure()) break;
  }
  return merged;
}

TEST(NeighbourMerge, FastMergeMatchesThePlainRules) {
  EXPECT_GT(MergeRandomPagesBothWays(11, 25, 0), 200);  // the pages give the merge work to do
}

// Pages of more domains than the fast merge looks at apart for their height, some of them columns
// of many lines, taller than the rest.
TEST(NeighbourMerge, FastMergeMatchesThePlainRulesAmongTallColumns) {
  EXPECT_GT(MergeRandomPagesBothWays(23, 60, 8), 400);
}

// Columns of many lines set close together, as the region cut leaves them (lines split out of
// blocks that are no single column): the column that grows line by line must end exactly as when
// every line that joins it is laid out with it. Mixed type sizes, raised small words, gaps between
// paragraphs and the odd underline rule give the line merge something to join or keep apart.
TEST(NeighbourMerge, GrowingColumnsEndAsWhenEveryLineIsLaidOutWithThem) {
  std::mt19937 random(23);
  int merged = 0;
  for (int round = 0; round < 16; ++round) {
    const int columns = 2 + static_cast<int>(random() % 2);
    const int width = 3000 + static_cast<int>(random() % 2) * 600;
    const int gap = random() % 2 == 0 ? 60 : 40 + static_cast<int>(random() % 700);
    TestPage plain, fast;
    struct Piece {
      std::u16string word;
      int x, y, size, wide, rule;  // rule: the underline's top, or -1
    };
    std::vector<Piece> pieces;
    for (int c = 0; c < columns; ++c) {
      const int left = 900 + c * (width + gap);
      int size = 160 + static_cast<int>(random() % 4) * 40;
      int baseline = 1500 + (c % 2 == 1 ? static_cast<int>(random() % 3) * size * 5 / 16 : 0);
      const int lines = 6 + static_cast<int>(random() % 12);
      for (int k = 0; k < lines; ++k) {
        if (random() % 9 == 0) baseline += size;  // a paragraph gap
        if (random() % 12 == 0) size = 160 + static_cast<int>(random() % 4) * 40;
        int x = left;
        const int words = random() % 7 == 0 ? 1 + static_cast<int>(random() % 3) : 12;
        for (int w = 0; w < words; ++w) {
          std::u16string word(2 + random() % 6, u'a');
          for (char16_t& ch : word) ch = static_cast<char16_t>(u'a' + random() % 26);
          RunOptions o{.size = size};
          const bool raised = random() % 25 == 0;
          if (raised) o.size = size * 2 / 3;
          const int wide = RunWidth(word, o);
          if (x + wide > left + width) break;
          const int y = raised ? baseline - size / 3 : baseline;
          pieces.push_back({word, x, y, o.size, wide, random() % 60 == 0 ? baseline + size / 20 : -1});
          x += wide + RunWidth(u" ", o);
        }
        baseline += size * 5 / 4;
      }
    }
    // Drawn in an order of its own, so that laying a column out has to sort its lines.
    for (size_t i = pieces.size(); i > 1; --i) std::swap(pieces[i - 1], pieces[random() % i]);
    for (const Piece& p : pieces)
      for (TestPage* page : {&plain, &fast}) {
        page->Add(MakeRun(p.word, p.x, p.y, RunOptions{.size = p.size}));
        if (p.rule >= 0) page->Add(MakeRect(p.x, p.rule, p.wide, 10, 0));
      }
    int before = 0;
    for (TestPage* page : {&plain, &fast}) {
      RunStagesBeforeTheMerge(*page);
      before = page->Root().CountSubDomains(nullptr);
    }
    RunNeighbourMerge(plain.Root(), NeighbourMergeMode::kPlain);
    RunNeighbourMerge(fast.Root(), NeighbourMergeMode::kFast);
    merged += before - plain.Root().CountSubDomains(nullptr);
    ASSERT_EQ(DumpTree(fast.Root()), DumpTree(plain.Root())) << "round " << round;
  }
  EXPECT_GT(merged, 300);  // the pages give the merge work to do
}

}  // namespace

namespace {

// The column sweep compares only lines whose reaches overlap; it must find what comparing every
// pair finds.
TEST(Columns, SweepFindsWhatEveryPairFinds) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    std::vector<ChainSummary> chains(2 + random() % 12);
    std::vector<int> groups;
    for (ChainSummary& s : chains) {
      s.baseline = static_cast<int32_t>(random() % 3000);
      s.largestBaseline = s.baseline + static_cast<int32_t>(random() % 3) * 20;
      s.largestSize = 100 + static_cast<int32_t>(random() % 400);
      s.hasDesc = random() % 3 == 0;
      s.descTop = s.baseline - static_cast<int32_t>(random() % 300);
      s.descBottom = s.baseline + static_cast<int32_t>(random() % 100);
      s.distinctRotated = random() % 4 == 0;
      s.rotatedTop = s.baseline - static_cast<int32_t>(random() % 500);
      s.rotatedBottom = s.baseline + static_cast<int32_t>(random() % 200);
      groups.push_back(static_cast<int>(random() % 2));
    }
    for (bool side : {false, true}) {
      int expected = -1;
      for (size_t a = 0; a < chains.size() && expected < 0; ++a)
        for (size_t b = a + 1; b < chains.size(); ++b) {
          if (side && (groups[a] == groups[b] || chains[a].baseline == chains[b].baseline)) continue;
          if (LinesBreakColumn(chains[a], chains[b], !side)) {
            expected = static_cast<int>(a);
            break;
          }
        }
      EXPECT_EQ(FindBreakingLine(chains, side ? &groups : nullptr, !side, side, false), expected) << round;
      EXPECT_EQ(FindBreakingLine(chains, side ? &groups : nullptr, !side, side, true) >= 0, expected >= 0) << round;
    }
  }
}

}  // namespace

// Text parted by a picture floated at its right, its lines beside the picture short: the two
// regions are one text again, unless another block stands level with where they meet (a small
// one reaching just into that stretch from above or below, or one taller than the page's others),
// also among many blocks elsewhere on the page.
TEST(FloatedBlocks, TextAroundAFloatJoinsUnlessAnotherBlockIsInTheWay) {
  enum Obstacle { kNone, kSmallAbove, kSmallBelow, kTall };
  for (const int elsewhere : {0, 30}) {
    for (const Obstacle obstacle : {kNone, kSmallAbove, kSmallBelow, kTall}) {
      TestPage page;
      // Lines of 50 characters (6,000 twips) or short ones of 29, from x.
      auto region = [&](int x, std::initializer_list<std::pair<int, bool>> lines) {
        PDFObjectDomain* d = page.Add(MakeDomain({x, 1000, x + 1, 1001}, {}));
        for (const auto& [baseline, full] : lines)
          d->AddChild(MakeRun(std::u16string(full ? 50 : 29, u'w'), x, baseline));
        d->SetDocument(&page.Context());
        d->FitQuadToChildren(false);
      };
      region(1000, {{2000, true}, {2300, true}, {2600, false}, {2900, false}});
      region(1000, {{3200, false}, {3500, false}, {3800, true}, {4100, true}});
      page.Add(MakeImage(5000, 2450, 2000, 1100));
      for (int i = 0; i < elsewhere; ++i) region(1000 + (i % 6) * 1700, {{9000 + (i / 6) * 1200, false}});
      if (obstacle == kSmallAbove) page.Add(MakeImage(5200, 1700, 400, 200));
      if (obstacle == kSmallBelow) page.Add(MakeImage(4600, 3100, 300, 100));
      if (obstacle == kTall) page.Add(MakeImage(6000, 1000, 800, 13000));
      page.Prepare();
      page.Root().SetParentLinks();
      EXPECT_EQ(page.Root().JoinTextAroundFloats(), obstacle == kNone ? 1 : 0)
          << "blocks elsewhere " << elsewhere << ", obstacle " << obstacle;
    }
  }
}
