// Clean-up of the runs as the page draws them: repeats, accents, white space, hidden and
// off-page objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "LayoutKit.h"
#include "LayoutStatistics.h"

namespace {

// Puts runs, shapes and pictures on small pages, calls the clean-up passes of the root domain and
// checks which objects survive and what the survivors took over. The order of the Add calls is the
// drawing order, and it matters wherever one object repeats or covers another. The spacing and
// trimming passes work along chains, so those tests link their runs with Chain before the call.
// Live runs are collected afresh at each use, because a list taken before a pass would still hold
// the runs it removed.
std::vector<PDFTextRun*> LiveRuns(PDFObjectDomain& d) { return d.CollectTextRuns(4, false); }

TEST(Duplicates, ExactCopyKeepsTheLaterDrawn) {
  TestPage page;
  page.Add(MakeRun(u"word", 1000, 2000));
  // An offset of 3 twips across and 2 down still counts as the same place.
  PDFTextRun* later = page.Add(MakeRun(u"word", 1003, 2002));
  page.Prepare();
  page.Root().RemoveDuplicateTextRuns();
  ASSERT_EQ(LiveRuns(page.Root()).size(), 1u);
  EXPECT_EQ(LiveRuns(page.Root())[0], later);
  EXPECT_EQ(page.Context().Statistics()[kStatDuplicateRunsDeleted], 1);
}

TEST(Duplicates, FilledOverprintOfStrokedTextMakesItFilled) {
  TestPage page;
  PDFTextRun* outline = page.Add(MakeRun(u"Title", 1000, 2000));
  outline->stroked = 1;
  outline->filled = 0;
  RunOptions red;
  red.colour = 0x0000FF;
  page.Add(MakeRun(u"Title", 1008, 2000, red));
  page.Prepare();
  page.Root().RemoveDuplicateTextRuns();
  ASSERT_EQ(LiveRuns(page.Root()).size(), 1u);
  // Unlike with an exact copy, the run drawn first survives here: the outline takes over the fill
  // and the colour of the overprint, and the overprint goes.
  EXPECT_EQ(LiveRuns(page.Root())[0], outline);
  EXPECT_EQ(outline->filled, 1);
  EXPECT_EQ(outline->oversized, 1);
  EXPECT_EQ(outline->GetFillColor(), 0x0000FF);
}

TEST(Duplicates, OffsetCopiesBecomeBoldOrShadow) {
  // The two copies differ only in colour: with colour 0 the pair is read as bold, with grey as a
  // shadow.
  const struct {
    int32_t copyColour;
    bool bold;
  } cases[] = {{0, true}, {0x808080, false}};
  for (const auto& c : cases) {
    TestPage page;
    RunOptions o;
    o.size = 200;
    page.Add(MakeRun(u"Bold", 1030, 2000, o));
    o.colour = c.copyColour;
    PDFTextRun* copy = page.Add(MakeRun(u"Bold", 1000, 2000, o));
    page.Prepare();
    page.Root().RemoveDuplicateTextRuns();
    ASSERT_EQ(LiveRuns(page.Root()).size(), 1u);
    EXPECT_EQ(LiveRuns(page.Root())[0], copy);
    EXPECT_EQ(copy->fakeBold, c.bold ? 1 : 0);
    EXPECT_EQ(copy->shadow, c.bold ? 0 : 1);
    // The offset is measured from the surviving run to the removed one, 1030 - 1000 = 30 twips,
    // kept at 635 to the twip. It is set for the bold case too.
    EXPECT_EQ(copy->shadowOffsetX, 30 * 635);
    EXPECT_EQ(copy->shadowOffsetY, 0);
  }
}

TEST(Duplicates, CopiesApartOrInOtherFontsStay) {
  TestPage page;
  // Ten columns 300 twips apart and five rows 400 apart, far enough from each other that none of
  // these equal letters is a copy. The run in the other font is then drawn exactly on the first of
  // them, so the font alone keeps it.
  for (int i = 0; i < 50; ++i) page.Add(MakeRun(u"e", 1000 + 300 * (i % 10), 2000 + 400 * (i / 10)));
  SyntheticFontMetrics other;
  other.familyName = "Times";
  RunOptions times;
  times.font = KitFont(other);
  page.Add(MakeRun(u"e", 1000, 2000, times));
  page.Prepare();
  page.Root().RemoveDuplicateTextRuns();
  EXPECT_EQ(LiveRuns(page.Root()).size(), 51u);
}

// Many runs of one letter drawn in a shuffled order over a lattice, a random third drawn again
// later at the same place: every copy is found, however the letter's runs lie across the page.
TEST(Duplicates, EveryCopyAmongManyRunsOfALetterIsFound) {
  // The fixed seed makes a failure repeatable. The expectations compare with the sizes of the
  // vectors rather than with fixed numbers, as shuffle may order the cells differently in another
  // standard library.
  std::mt19937 random(5);
  std::vector<int> cells(400);
  std::iota(cells.begin(), cells.end(), 0);
  std::shuffle(cells.begin(), cells.end(), random);
  auto at = [](int cell) { return std::pair<int, int>{1000 + 300 * (cell % 20), 2000 + 400 * (cell / 20)}; };
  TestPage page;
  for (int cell : cells) page.Add(MakeRun(u"e", at(cell).first, at(cell).second));
  std::vector<int> copied;
  for (int cell : cells)
    if (random() % 3 == 0) copied.push_back(cell);
  // Shuffled again so that the copies do not follow the drawing order of their originals.
  std::shuffle(copied.begin(), copied.end(), random);
  std::vector<PDFTextRun*> copies;
  for (int cell : copied) copies.push_back(page.Add(MakeRun(u"e", at(cell).first, at(cell).second)));
  page.Prepare();
  page.Root().RemoveDuplicateTextRuns();
  const std::vector<PDFTextRun*> live = LiveRuns(page.Root());
  // Each copy replaces one original, so the count of live runs stays at 400. The loop below then
  // shows that it is the copies that survive, not the runs drawn first.
  EXPECT_EQ(live.size(), cells.size());
  for (PDFTextRun* copy : copies) EXPECT_NE(std::find(live.begin(), live.end(), copy), live.end());
  EXPECT_EQ(page.Context().Statistics()[kStatDuplicateRunsDeleted], static_cast<int64_t>(copies.size()));
}

TEST(Accents, SpacingMarkOverALetterComposes) {
  const struct {
    char16_t mark;
    char16_t letter;
    int shift;  // of the mark to the right, twips (boxes 500 wide)
    // 0 means that nothing is composed and both runs stay as they were.
    char16_t expected;
  } cases[] = {
      {0x00B4, u'e', 200, 0x00E9},   // 60 percent of both boxes
      {0x00B4, u'e', 205, 0},        // 59 percent: nothing
      {0x0060, 0x0131, 0, 0x00EC},   // grave over dotless i
      {0x00A8, u'u', 0, 0x00FC},
      {0x00B4, u'q', 0, 0},          // no such letter
  };
  for (const auto& c : cases) {
    TestPage page;
    RunOptions big;
    // At this size the boxes are 500 wide, so a shift of 200 leaves 300 in common, exactly 60
    // percent, and a shift of 205 leaves 295, which is 59 percent and too little.
    big.size = 1000;
    PDFTextRun* letter = page.Add(MakeRun(std::u16string(1, c.letter), 1000, 3000, big));
    page.Add(MakeRun(std::u16string(1, c.mark), 1000 + c.shift, 3000, big));
    page.Prepare();
    page.Root().ComposeAccentedCharacters();
    if (c.expected == 0) {
      EXPECT_EQ(LiveRuns(page.Root()).size(), 2u) << int(c.mark) << " " << c.shift;
      EXPECT_EQ(letter->text[0], c.letter);
    } else {
      ASSERT_EQ(LiveRuns(page.Root()).size(), 1u) << int(c.mark);
      // The composed character is written into the run of the letter, and the run of the mark is
      // removed.
      EXPECT_EQ(letter->text[0], c.expected);
    }
  }
}

TEST(WhitespaceRuns, SpacesDrawnOverTextGo) {
  TestPage page;
  page.Add(MakeRun(u"word", 1000, 2000));
  page.Add(MakeRun(u" ", 1100, 2000));  // inside the word
  // This space begins exactly where the word ends. Touching is not overlapping, so it must stay,
  // or the word would lose the space after it.
  PDFTextRun* after = page.Add(MakeRun(u" ", 1000 + RunWidth(u"word"), 2000));
  // Has the same x as the space inside the word but lies 500 twips lower, so the pass has to
  // compare both directions.
  PDFTextRun* elsewhere = page.Add(MakeRun(u" ", 1100, 2500));
  page.Prepare();
  page.Root().RemoveOverlappingWhitespaceRuns();
  std::vector<PDFTextRun*> runs = LiveRuns(page.Root());
  EXPECT_EQ(runs.size(), 3u);
  EXPECT_NE(std::find(runs.begin(), runs.end(), after), runs.end());
  EXPECT_NE(std::find(runs.begin(), runs.end(), elsewhere), runs.end());
}

TEST(WhitespaceRuns, TwoSpacesAtOnePlaceKeepOne) {
  TestPage page;
  page.Add(MakeRun(u" ", 1000, 2000));
  page.Add(MakeRun(u" ", 1000, 2000));
  page.Prepare();
  page.Root().RemoveOverlappingWhitespaceRuns();
  // Each space lies over the other, yet one must remain. Which one is left open.
  EXPECT_EQ(LiveRuns(page.Root()).size(), 1u);
}

TEST(WhitespaceRuns, StretchedSpaceLimitIsThreeSpaceWidths) {
  for (int extra : {0, 1}) {
    TestPage page;
    PDFTextRun* space = page.Add(MakeRun(u" ", 1000, 2000));
    // The limit itself is still allowed: with a space 60 twips wide, 180 stays and 181 goes. The
    // value of extra is thus also the number of runs expected to be removed.
    space->extraSpacing = 3 * space->spaceWidthTwips + extra;
    page.Prepare();
    EXPECT_EQ(page.Root().RemoveStretchedSpaces(), extra);
    EXPECT_EQ(LiveRuns(page.Root()).size(), extra == 0 ? 1u : 0u);
  }
}

TEST(WhitespaceRuns, SpacingReachesTheNextRunOrTheChainIsCut) {
  // Runs 480 twips long, a space 60 twips wide: a gap of half a space to four spaces between two
  // words is a word boundary and gets a space run; a wider one (a jump to another column), or
  // one after a run of white space, cuts the chain when it is more than half the run's length.
  enum Result { kLinked, kSpaced, kCut };
  const struct {
    const char16_t* second;
    int gap;
    Result result;
  } cases[] = {{u"efgh", 20, kLinked}, {u"efgh", 29, kLinked}, {u"efgh", 30, kSpaced}, {u"efgh", 240, kSpaced},
               {u"efgh", 241, kCut},   {u" ", 240, kLinked},   {u" ", 241, kCut}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gap << " " << (c.second[0] == u' ' ? "space" : "word"));
    TestPage page;
    PDFTextRun* a = page.Add(MakeRun(u"abcd", 1000, 2000));
    // The gaps in the table are worked out for this width: half a space is 30 and four spaces are
    // 240, which is also half of the 480 twips of the first run. A change of the test font would
    // shift these limits, so it stops here.
    ASSERT_EQ(a->spaceWidthTwips, 60);
    PDFTextRun* b = page.Add(MakeRun(c.second, 1000 + RunWidth(u"abcd") + c.gap, 2000));
    Chain({a, b});
    page.Root().FitRunSpacingToNext();
    switch (c.result) {
      case kLinked:
        EXPECT_EQ(a->GetNext(), b);
        // A run that stays linked takes the whole gap as its spacing, even 240 twips in front of a
        // white space run.
        EXPECT_EQ(a->extraSpacing, c.gap);
        break;
      case kSpaced: {
        const PDFTextRun* space = a->NextRun();
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(space->text, u" ");
        EXPECT_EQ(space->GetNext(), b);
        // The new space starts where the glyphs of the first run end, and so fills the gap from
        // its beginning.
        EXPECT_EQ(space->origin.x, 1000 + RunWidth(u"abcd"));
        EXPECT_EQ(ChainTexts(page.Root()), (std::vector<std::string>{"abcd| |efgh"}));
        break;
      }
      case kCut: EXPECT_EQ(a->GetNext(), nullptr); break;
    }
  }
}

TEST(WhitespaceRuns, TrackedLettersStayOneWordAndPartAtTwiceTheTracking) {
  // A run spans its glyph and its tracking (a space 60 twips wide, word gaps from 30 twips): two
  // letters stand the tracking apart, two words at least twice as far and a word gap wide.
  const struct {
    // The smallest gap that parts two words is the larger of 30 and twice the tracking: 30 for
    // tracking 0, 40 for 20 and 90 for 45. Each is tested together with the value one below it.
    int tracking;
    int gap;  // from the end of the first glyph
    bool spaced;
  } cases[] = {{0, 29, false}, {0, 30, true},  {20, 20, false}, {20, 39, false},
               {20, 40, true}, {45, 45, false}, {45, 89, false}, {45, 90, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tracking " << c.tracking << " gap " << c.gap);
    TestPage page;
    const int glyphEnd = 1000 + RunWidth(u"abcd");
    PDFTextRun* a = page.Add(MakeRun(u"abcd", 1000, 2000));
    PDFTextRun* b = page.Add(MakeRun(u"efgh", glyphEnd + c.gap, 2000));
    PDFTextRun* last = page.Add(MakeRun(u"ijkl", glyphEnd + c.gap + RunWidth(u"efgh") + c.tracking, 2000));
    for (PDFTextRun* r : {a, b, last}) {
      // MakeRun ends the run at its glyphs, so the tracking is added to the spacing and to both
      // right-hand corners of the quad; the two must agree, as a run is taken to span its
      // tracking.
      r->extraSpacing = c.tracking;
      r->Quad()[1].x += c.tracking;
      r->Quad()[2].x += c.tracking;
    }
    Chain({a, b, last});
    page.Root().FitRunSpacingToNext();
    EXPECT_EQ(b->GetNext(), last);
    EXPECT_EQ(b->extraSpacing, c.tracking);
    // Nothing follows the last glyph: its run ends where the glyph does.
    EXPECT_EQ(last->extraSpacing, 0);
    EXPECT_EQ(last->Quad()[1].x, last->origin.x + RunWidth(u"ijkl"));
    if (c.spaced) {
      const PDFTextRun* space = a->NextRun();
      ASSERT_NE(space, nullptr);
      EXPECT_EQ(space->text, u" ");
      EXPECT_EQ(space->origin.x, glyphEnd);
      // When a space is put in, the first run gives up its tracking: with tracking 20 it ended at
      // glyphEnd + 20 and is drawn back to glyphEnd, where the space begins.
      EXPECT_EQ(a->Quad()[1].x, glyphEnd);
      EXPECT_EQ(ChainTexts(page.Root()), (std::vector<std::string>{"abcd| |efgh|ijkl"}));
    } else {
      EXPECT_EQ(a->GetNext(), b);
      // The gap replaces the tracking and is not added to it: tracking 20 with a gap of 39 gives
      // 39.
      EXPECT_EQ(a->extraSpacing, c.gap);
    }
  }
}

TEST(WhitespaceRuns, RunsUpThePageMeasureTheirSpacingUpward) {
  TestPage page;
  RunOptions up;
  up.orientation = 2;
  PDFTextRun* a = page.Add(MakeRun(u"abcd", 1000, 5000, up));
  // With this orientation y falls along the text. The first run ends at 5000 - 480 = 4520 and the
  // second starts at 4500, a gap of 20, too small for a space. The second ends at 4020 and the
  // third starts at 3920, a gap of 100, which is a word gap.
  PDFTextRun* b = page.Add(MakeRun(u"efgh", 1000, 5000 - RunWidth(u"abcd") - 20, up));
  PDFTextRun* c = page.Add(MakeRun(u"ijkl", 1000, 5000 - 2 * RunWidth(u"abcd") - 120, up));
  Chain({a, b, c});
  page.Root().FitRunSpacingToNext();
  EXPECT_EQ(a->GetNext(), b);
  EXPECT_EQ(a->extraSpacing, 20);
  // A word's gap up the page is a space too.
  ASSERT_NE(b->NextRun(), nullptr);
  EXPECT_EQ(b->NextRun()->text, u" ");
  EXPECT_EQ(b->NextRun()->GetNext(), c);
}

TEST(WhitespaceRuns, WhitespaceChainsAndChainEnds) {
  TestPage page;
  PDFTextRun* s1 = page.Add(MakeRun(u" ", 1000, 1000));
  PDFTextRun* s2 = page.Add(MakeRun(u" ", 1060, 1000));
  Chain({s1, s2});
  PDFTextRun* lead = page.Add(MakeRun(u" ", 1000, 2000));
  PDFTextRun* word = page.Add(MakeRun(u"word", 1060, 2000));
  PDFTextRun* trail = page.Add(MakeRun(u" ", 1600, 2000));
  Chain({lead, word, trail});
  PDFTextRun* prot = page.Add(MakeRun(u" ", 1000, 3000));
  // A protected run of white space forms a chain of its own, and only the call with true may
  // remove it.
  prot->isProtected = true;
  page.Prepare();
  EXPECT_TRUE(page.Root().RemoveWhitespaceChains(false));
  // Of the six runs only the two of the blank chain go. The spaces around the word stay, since
  // their chain holds text.
  EXPECT_EQ(LiveRuns(page.Root()).size(), 4u);
  // The result tells whether anything was removed, so a second call with nothing left to do
  // returns false.
  EXPECT_FALSE(page.Root().RemoveWhitespaceChains(false));
  page.Root().TrimLeadingWhitespaceRuns();
  page.Root().TrimTrailingWhitespaceRuns();
  // Trimming takes the spaces at both ends of the word's chain but leaves the protected space,
  // although it is both the first and the last run of its chain.
  EXPECT_EQ(ChainTexts(page.Root()), (std::vector<std::string>{"word", " "}));
  EXPECT_TRUE(page.Root().RemoveWhitespaceChains(true));
  EXPECT_EQ(ChainTexts(page.Root()), (std::vector<std::string>{"word"}));
}

TEST(WhitespaceRuns, LastRunLosesItsSpacing) {
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"ab", 1000, 2000));
  PDFTextRun* b = page.Add(MakeRun(u"cd", 1300, 2000));
  Chain({a, b});
  b->extraSpacing = 40;
  // The right-hand corners move along with the spacing, so that the pass has something to take
  // back from the quad as well.
  b->Quad()[1].x += 40;
  b->Quad()[2].x += 40;
  const int right = b->Quad()[1].x;
  EXPECT_EQ(page.Root().TrimChainEndSpacing(), 1);
  EXPECT_EQ(b->extraSpacing, 0);
  EXPECT_EQ(b->Quad()[1].x, right - 40);
  EXPECT_EQ(b->Quad()[2].x, right - 40);
}

TEST(HiddenObjects, LargeOpaqueRectanglesHideWhatLiesWhollyUnder) {
  const struct {
    // Both sides have to reach 150 twips. The cover 149 wide still lies over the small square,
    // which ends at 1110, so it is the size and not the coverage that fails that case.
    int w, h;
    bool hides;
  } cases[] = {{149, 1000, false}, {150, 150, true}, {3000, 3000, true}};
  for (const auto& c : cases) {
    TestPage page;
    page.Add(MakeRect(1010, 1010, 100, 100, 0x00FF00));
    page.Add(MakeRun(u"i", 1020, 1120, RunOptions{.size = 100}));
    page.Add(MakeRect(1000, 1000, c.w, c.h, 0xFFFFFF));
    page.Add(MakeRect(1010, 1010, 100, 100, 0xFF0000));  // drawn later: stays
    page.Prepare();
    // The green square and the run are hidden. The cover itself and the red square drawn after it
    // are the two shapes left.
    EXPECT_EQ(page.Root().RemoveHiddenObjects(), c.hides ? 2 : 0) << c.w;
    EXPECT_EQ(page.Root().CountShapes(), c.hides ? 2 : 3) << c.w;
    EXPECT_EQ(LiveRuns(page.Root()).empty(), c.hides) << c.w;
  }
}

TEST(HiddenObjects, OpaqueImagesHideToo) {
  TestPage page;
  page.Add(MakeRun(u"x", 1100, 1200));
  page.Add(MakeImage(1000, 1000, 1000, 1000));
  page.Prepare();
  EXPECT_EQ(page.Root().RemoveHiddenObjects(), 1);
  EXPECT_TRUE(LiveRuns(page.Root()).empty());
}

TEST(HiddenObjects, BlankRectanglesOverNothingGo) {
  TestPage page;
  PDFShape* first = page.Add(MakeRect(100, 100, 1000, 1000, 0xFFFFFF));
  // Lies over nothing but another blank rectangle, which does not count as something to hide, so
  // both go.
  PDFShape* overFirst = page.Add(MakeRect(200, 200, 500, 500, 0xFFFFFF));
  PDFTextRun* text = page.Add(MakeRun(u"seen", 3000, 3000));
  PDFShape* overText = page.Add(MakeRect(2900, 2700, 2000, 500, -1));
  PDFShape* darken = page.Add(MakeRect(2900, 2700, 2000, 500, 0xFFFFFF));
  // White in darken mode changes nothing beneath it, as the darker colour wins at each point. It
  // therefore goes, although it lies over the text just like the rectangle before it.
  darken->GraphicState().SetBlendMode(PDFBLEND_DARKEN);
  page.Prepare();
  page.Root().RemoveInvisibleRectangles();
  ASSERT_EQ(page.Root().GetChildCount(), 2);
  EXPECT_EQ(page.Root().GetChild(0), text);
  EXPECT_EQ(page.Root().GetChild(1), overText);
  (void)first, (void)overFirst;
}

TEST(OffPage, PartlyVisibleObjectsStayWhenTheyShowEnough) {
  // The visible share alone does not decide. The first two images both show 19 percent, 589 of
  // 3100 and 190 of 1000 twips, but only the first shows enough of the page to stay. At 30 percent
  // an image stays even though the area it shows is small.
  const struct {
    int x, w;
    bool stays;
  } cases[] = {
      {-2511, 3100, true},   // 19 percent on the page, 0.3 percent of the page
      {-810, 1000, false},   // 19 percent on the page, 0.1 percent of the page
      {-700, 1000, true},    // 30 percent on the page
      {-2000, 1000, false},  // not on the page
  };
  for (const auto& c : cases) {
    TestPage page;
    // The image lies wholly on the page from top to bottom, so the shares follow from x and the
    // width alone.
    page.Add(MakeImage(c.x, 1000, c.w, 1000));
    page.Root().RemoveOffPageObjects(PDFRect{0, 0, page.Width(), page.Height()});
    EXPECT_EQ(page.Root().GetChildCount(), c.stays ? 1 : 0) << c.x;
  }
}

TEST(OffPage, ObjectsOutsideATargetRectangleGo) {
  TestPage page;
  page.Add(MakeRect(100, 100, 100, 100, 0));
  // A quarter of this square, 50 by 50 twips, lies inside the target, and it still goes. The first
  // square ends exactly on the edge at 200 and stays.
  page.Add(MakeRect(150, 150, 100, 100, 0));
  EXPECT_EQ(page.Root().RemoveObjectsOutside(0, 0, 200, 200), 1);
  EXPECT_EQ(page.Root().GetChildCount(), 1);
}

}  // namespace
