// Text runs and their chains: classification, measures, inserted spaces and line descriptors,
// on runs laid out in twips with a font of fixed advances.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "MSWordCharFormat.h"
#include "PDFFont.h"
#include "PDFTextRun.h"

namespace {

// Each test lays out one line of runs from left to right. x_ is the pen and baseline_ stays put,
// while runs_ owns the runs and the chain itself only links them. Clearing runs_ starts a new
// chain but does not move the pen back.
class Chain : public testing::Test {
 protected:
  // A run at x on the baseline, its quad from the font's fixed advance, linked after the last one.
  PDFTextRun* Add(const std::u16string& text, int extraSpacing = 0, PDFFont* font = nullptr, int size = 240) {
    font = font ? font : font_.get();
    auto run = std::make_unique<PDFTextRun>();
    run->text = text;
    run->font = font;
    run->fontSizeTwips = size;
    // The default font gives 250 * 240 / 1000 = 60 twips at the default size.
    run->spaceWidthTwips = font->GetFontFileSpaceWidth() * size / 1000;
    run->horizontalScaling = 100 * fixedOne;
    // The width leaves extraSpacing out: "ab" in the default font is 2 * 0.5 * 240 = 240 twips,
    // and the spacing moves only the pen.
    const int width = static_cast<int>(font->GetTextWidth(text, false, false) * size);
    run->origin = {x_, baseline_};
    PDFPoint* q = run->Quad();
    q[0] = {x_, baseline_};
    q[1] = {x_ + width, baseline_};
    // y grows down the page, so the upper corners are a font size less than the baseline: 5000 -
    // 240 = 4760.
    q[2] = {x_ + width, baseline_ - size};
    q[3] = {x_, baseline_ - size};
    run->extraSpacing = extraSpacing;
    run->SetOrderNumber(static_cast<int>(runs_.size()));
    run->UpdateBounds();
    run->UpdateTextBox();
    x_ += width + extraSpacing;
    // Linking comes before the push, while back() is still the run to the left.
    if (!runs_.empty()) runs_.back()->LinkNext(run.get());
    runs_.push_back(std::move(run));
    return runs_.back().get();
  }
  PDFTextRun* Head() { return runs_.front().get(); }
  // Takes ownership of a run that the tested code allocated. It lands at the end of runs_, so from
  // then on indexes there need not follow the order of the chain.
  void Adopt(PDFTextRun* run) { runs_.emplace_back(run); }

  std::unique_ptr<PDFFont> font_ = PDFFont::CreateSynthetic({});  // advance 500, space 250
  std::vector<std::unique_ptr<PDFTextRun>> runs_;
  int x_ = 1000;
  int baseline_ = 5000;
};

TEST_F(Chain, BulletsNeedASymbolOrBulletAndAGap) {
  SyntheticFontMetrics wingdings;
  wingdings.familyName = "Wingdings";
  auto symbols = PDFFont::CreateSynthetic(wingdings);
  Add(u"l", 120, symbols.get());  // half of 240 twips
  Add(u"W");
  Add(u"ord");
  PDFTextRun* start = nullptr;
  EXPECT_TRUE(Head()->IsBullet(&start));
  EXPECT_EQ(start, runs_[1].get());
  // One twip under half the font size is already too narrow, so 120 is the smallest gap that
  // passes here.
  Head()->extraSpacing = 119;
  EXPECT_FALSE(Head()->IsBullet(&start));
}

// The runs of one line, the spacing put after the last run of the label, and whether the line
// counts as numbered.
struct ListCase {
  std::vector<std::u16string> runs;
  int gapAfterLabel;
  bool listNumber;
};

// The cases pin the forms down: digits or a small letter before a period pass, as do both in a
// pair of parentheses, but "a)" and "A." do not. A bare number needs a wide gap (200 passes, 100
// fails), and a label with nothing after it is no list number.
TEST_F(Chain, ListNumbers) {
  const ListCase cases[] = {
      {{u"1", u".", u" ", u"W"}, 0, true},   {{u"1", u" ", u"W"}, 0, false},  {{u"a", u")", u"W"}, 0, false},
      {{u"(", u"3", u")", u"W"}, 0, true},   {{u"a", u".", u"W"}, 0, true},   {{u"(", u"b", u")", u"W"}, 0, true},
      {{u"A", u".", u"W"}, 0, false},        {{u"7", u"W"}, 200, true},        {{u"7", u"W"}, 100, false},
      {{u"1", u".", u"2", u".", u"W"}, 0, true}, {{u".", u"1", u"W"}, 0, false}, {{u"1", u"."}, 0, false},
  };
  for (const ListCase& c : cases) {
    runs_.clear();
    // The gap goes to the last run but one, the end of the label when a single text run follows:
    // in {"7", "W"} that is i = 0.
    for (size_t i = 0; i < c.runs.size(); ++i) Add(c.runs[i], i + 2 == c.runs.size() ? c.gapAfterLabel : 0);
    PDFTextRun* start = nullptr;
    EXPECT_EQ(Head()->IsListNumber(&start), c.listNumber) << runs_.size() << " runs, gap " << c.gapAfterLabel;
    if (c.listNumber) {
      // The start is the text itself: in the first case both the period and the space run after it
      // are passed over.
      EXPECT_EQ(start->text, u"W");
    }
  }
}

TEST_F(Chain, Leaders) {
  // Dots give kind 0 and dashes kind 1. Characters are counted across runs, so ".." and "..." make
  // a leader together, and spaces between dots do no harm, but another character or a mix of both
  // kinds does. The kind of a failing case is not compared.
  struct {
    std::vector<std::u16string> runs;
    bool leader;
    uint8_t kind;
  } cases[] = {
      {{u".", u".", u".", u".", u"."}, true, 0},
      {{u".", u" ", u".", u" ", u".", u" ", u".", u" ", u"."}, true, 0},
      {{u".", u".", u".", u".", u"x", u"."}, false, 0},
      {{u"-----"}, true, 1},
      {{u"..", u"..."}, true, 0},
      {{u"..", u"--", u"..."}, false, 0},
  };
  for (const auto& c : cases) {
    runs_.clear();
    for (const auto& t : c.runs) Add(t);
    // 9 is neither kind, so a leader found without its kind being set fails the test.
    uint8_t kind = 9;
    EXPECT_EQ(Head()->IsLeader(&kind), c.leader);
    if (c.leader) {
      EXPECT_EQ(kind, c.kind);
    }
  }
}

TEST_F(Chain, CountsAndPredicates) {
  Add(u"\x05D0");
  Add(u"\x05D0");
  Add(u"\x0627\x0628");
  Add(u" ");
  // The run of two Arabic letters weighs 4, not 2, while each single Hebrew letter weighs 1 and
  // the space nothing.
  EXPECT_EQ(Head()->CountChainRTLChars(), 1 + 1 + 4);
  EXPECT_EQ(runs_[1]->CountChainRTLChars(), 0) << "only from a chain head";
  // Here every letter counts once, 1 + 1 + 2, and the space is left out.
  EXPECT_EQ(Head()->CountChainTextChars(), 4);
  EXPECT_TRUE(runs_[3]->IsWhitespace());
  // Protection hides a blank from the plain question; passing true asks about the text alone.
  runs_[3]->isProtected = true;
  EXPECT_FALSE(runs_[3]->IsWhitespace());
  EXPECT_TRUE(runs_[3]->IsWhitespace(true));
  PDFTextRun plus, comma;
  plus.text = u"+";
  comma.text = u",";
  EXPECT_FALSE(plus.IsPunctuation());
  EXPECT_TRUE(comma.IsPunctuation());
  // The ranges 0 to 99 and 60 to 159 share 60 to 99, which is 40 of 100 units and just enough.
  // Starting the second at 61 leaves 39. The sixth argument matters too: with the same 40 shared,
  // 90 passes and 100 fails.
  EXPECT_TRUE(RunOverlap(0, 99, 50, 60, 159, 90));
  EXPECT_FALSE(RunOverlap(0, 99, 50, 60, 159, 100));
  EXPECT_FALSE(RunOverlap(0, 99, 70, 61, 160, 90)) << "39 percent";
}

// Down the page a chain reaches as far as its runs set on the line do, or, when all of them are
// scripts or inserted, as far as any; along it, from its head to its last run's end.
TEST_F(Chain, BoundsLeaveScriptsOutUnlessNothingElseIsLeft) {
  PDFTextRun* word = Add(u"Line");
  PDFTextRun* raised = Add(u"2", 0, nullptr, 120);
  // The quad and the text box are stored apart, so both must move. The raised quad then reaches
  // from 4700 up to 4580, wholly above the word's top at 4760.
  for (PDFPoint* corners : {raised->Quad(), raised->textBox})
    for (int i = 0; i < 4; ++i) corners[i].y -= 300;
  const int lineTop = std::min(word->textBox[2].y, word->textBox[3].y);
  const int raisedTop = std::min(raised->textBox[2].y, raised->textBox[3].y);
  // The word ends at 1000 + 480 = 1480 and the raised digit is 0.5 * 120 = 60 wide, which gives
  // 1540.
  const int end = raised->origin.x + (raised->Quad()[1].x - raised->Quad()[0].x);
  struct Case {
    int wordScript, raisedScript;
    bool raisedGenerated;
    int top;
  };
  for (const Case& c : {Case{0, 0, false, raisedTop}, Case{0, 1, false, lineTop}, Case{0, 0, true, lineTop},
                        Case{1, 1, false, raisedTop}}) {
    // Every case sets all three properties, so nothing carries over from the case before.
    word->superscript = c.wordScript;
    raised->superscript = c.raisedScript;
    raised->SetGenerated(c.raisedGenerated);
    PDFRect box, span;
    Head()->GetChainBounds(&box.left, &box.top, &box.right, &box.bottom, false);
    Head()->GetChainSpan(&span.left, &span.right);
    EXPECT_EQ(box.top, c.top) << c.wordScript << c.raisedScript << c.raisedGenerated;
    EXPECT_EQ(box.left, 1000);
    // The right edge includes the last run even in the cases where its height is left out.
    EXPECT_EQ(box.right, end);
    EXPECT_EQ(span.left, box.left);
    EXPECT_EQ(span.right, box.right);
  }
}

TEST_F(Chain, WidthsThroughTheFont) {
  Add(u"ab", 30);
  Add(u"c", -10);
  double width = 0;
  ASSERT_TRUE(Head()->GetTextWidth(&width, nullptr));
  EXPECT_DOUBLE_EQ(width, 2 * 0.5 * 24 * 10);  // two half-em letters at 12 points
  int total = 0, negative = 0, scaled = 0;
  Head()->horizontalScalePercent = 50;
  // The result is the unscaled width, 240 + 120. The scaled sum halves only the head, and the
  // spacings are summed apart: 30 - 10 = 20, of which -10 is negative.
  EXPECT_EQ(Head()->MeasureChainText(&total, &negative, nullptr, &scaled), 360);
  EXPECT_EQ(scaled, 120 + 120);
  EXPECT_EQ(total, 20);
  EXPECT_EQ(negative, -10);
  PDFTextRun longRun;
  longRun.font = font_.get();
  // 64 characters are one too many for a measurement; 63 still work.
  longRun.text = std::u16string(64, u'x');
  EXPECT_FALSE(longRun.GetTextWidth(&width, nullptr));
  longRun.text.pop_back();
  EXPECT_TRUE(longRun.GetTextWidth(&width, nullptr));
  runs_[1]->subscript = 1;
  ASSERT_TRUE(runs_[1]->GetTextWidth(&width, nullptr));
  EXPECT_DOUBLE_EQ(width, 120 * 0.7);
  // Cleared so that the next width shows the factor of small capitals alone.
  runs_[1]->subscript = 0;
  runs_[1]->smallCapitals = 1;  // capitals of the smaller size
  ASSERT_TRUE(runs_[1]->GetTextWidth(&width, nullptr));
  EXPECT_DOUBLE_EQ(width, 120 * 0.81);
}

// A word processor keeps a narrower gap only where the next character is set alike and can take
// the same spacing: a run of one character with its own spacing, another scale or baseline, the
// line's end and a stretched space each drop it.
TEST(ChainGaps, DroppedWhereTheNextCharacterCannotTakeThem) {
  struct Piece {
    const char16_t* text;
    int spacing;
    int scale = 0;
    int shift = 0;
  };
  // The twips expected to be dropped over the whole line, and those up to the end of its first
  // word.
  struct Case {
    std::vector<Piece> pieces;
    int line, firstWord;
  };
  // In the case with the stretched space, "c" has its own spacing, so the 10 before it is lost;
  // its own 20 is lost at the space, which makes 30 for the first word. The 5 after "de" is lost
  // at the line's end, 35 in all.
  const std::vector<Case> cases = {
      {{{u"ab", -10}, {u"cd", 0}}, 0, 0},
      {{{u"ab", -10}, {u"c", -10}, {u"de", 0}}, 0, 0},
      {{{u"ab", -10}, {u"c", -20}, {u"de", 0}}, 10, 10},
      {{{u"ab", -10}, {u"cd", 0, 98}}, 10, 10},
      {{{u"ab", -10}, {u"cd", 0, 0, 25}}, 10, 10},
      {{{u"ab", -10}, {u"cd", -10}}, 20, 20},
      {{{u"ab", -10}, {u"c", -20}, {u" ", 60}, {u"de", -5}}, 35, 30},
      {{{u"ab", -10}, {u"c", -20}, {u" ", 0}, {u"de", 0}}, 10, 10},
  };
  std::unique_ptr<PDFFont> font = PDFFont::CreateSynthetic({});
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<std::unique_ptr<PDFTextRun>> runs;
    for (const Piece& piece : cases[i].pieces) {
      // No origin or quad is set, as the cases differ only in text, spacing, scale and baseline
      // shift.
      auto run = std::make_unique<PDFTextRun>();
      run->text = piece.text;
      run->font = font.get();
      run->fontSizeTwips = 240;
      run->horizontalScaling = 100 * fixedOne;
      run->horizontalScalePercent = piece.scale;
      run->baselineShift = piece.shift;
      run->extraSpacing = piece.spacing;
      if (!runs.empty()) runs.back()->LinkNext(run.get());
      runs.push_back(std::move(run));
    }
    EXPECT_EQ(runs.front()->DroppedChainGaps(false), cases[i].line);
    EXPECT_EQ(runs.front()->DroppedChainGaps(true), cases[i].firstWord);
  }
}

TEST_F(Chain, SpacingIsSpreadOneTwipAtATime) {
  Add(u"a", -3);
  Add(u" ", 100);
  Add(u"b", 5);
  int amount = 10;
  // Of the 10 twips, 3 bring "a" up to zero and the other 7 go to the space; "b" keeps its 5. The
  // amount is passed by pointer and comes back as what could not be placed.
  Head()->DistributeChainSpacing(&amount);
  EXPECT_EQ(amount, 0);
  EXPECT_EQ(runs_[0]->extraSpacing, 0);  // negative spacing first
  EXPECT_EQ(runs_[1]->extraSpacing, 107);
  amount = -10;
  // Taking away works the same way round: the 5 after "b" go first, then 5 from the space, 107 - 5
  // = 102.
  Head()->DistributeChainSpacing(&amount);
  EXPECT_EQ(runs_[2]->extraSpacing, 0);
  EXPECT_EQ(amount, 0);
  EXPECT_EQ(runs_[1]->extraSpacing, 102);
}

TEST_F(Chain, CollapsingKeepsTheFirstSpaceAndStretchesIt) {
  Add(u"a");
  Add(u" ");
  Add(u" ");
  Add(u" ");
  PDFTextRun* b = Add(u"b");
  Head()->CollapseWhitespaceRuns();
  EXPECT_EQ(Head()->NextRun(), runs_[1].get());
  EXPECT_EQ(runs_[1]->NextRun(), b);
  // Collapsed runs leave the chain but are only marked as deleted, so runs_ can still be asked
  // about them.
  EXPECT_TRUE(runs_[2]->IsDeleted());
  EXPECT_TRUE(runs_[3]->IsDeleted());
  EXPECT_EQ(runs_[1]->Quad()[1].x, b->origin.x);
  // The spaces start at 1120, 1180 and 1240 and "b" at 1300, so the first one gets 1300 - 1120 -
  // 60 = 120.
  EXPECT_EQ(runs_[1]->extraSpacing, b->origin.x - runs_[1]->origin.x - runs_[1]->spaceWidthTwips);
}

TEST_F(Chain, InsertedSpacesFillTheGap) {
  PDFTextRun* a = Add(u"a", 300);
  PDFTextRun* b = Add(u"b");
  ASSERT_TRUE(a->FillGapWithSpace(b));
  PDFTextRun* space = a->NextRun();
  Adopt(space);
  ASSERT_NE(space, b);
  EXPECT_EQ(space->text, u" ");
  EXPECT_TRUE(space->IsGenerated());
  EXPECT_EQ(space->NextRun(), b);
  // The gap now belongs to the space; left on "a" as well, it would count twice.
  EXPECT_EQ(a->extraSpacing, 0);
  // The space starts where the run's quad ends less its spacing, and reaches the next run.
  const int start = 1000 - 300 + 120;
  EXPECT_EQ(space->origin.x, start);
  EXPECT_EQ(space->Quad()[0].x, start);
  EXPECT_EQ(space->Quad()[1].x, b->origin.x);
  EXPECT_EQ(space->extraSpacing, b->origin.x - start - space->spaceWidthTwips);
  EXPECT_EQ(space->origin.y, baseline_);

  runs_.clear();
  PDFTextRun* c = Add(u"c");
  auto d = std::make_unique<PDFTextRun>();
  d->text = u"d";
  // Unlike the filled gap above, this space takes the plain space width of the run before it,
  // whatever the position of the next run. "d" has no quad here.
  PDFTextRun* inserted = c->InsertSpaceAfter(d.get());
  ASSERT_NE(inserted, nullptr);
  Adopt(inserted);
  EXPECT_EQ(inserted->NextRun(), d.get());
  EXPECT_EQ(inserted->Quad()[1].x - inserted->Quad()[0].x, c->spaceWidthTwips);
  EXPECT_EQ(inserted->horizontalScalePercent, 100);
  // "d" is freed at the end of the test body, before the fixture's runs, so it leaves the chain
  // first.
  d->Unlink();
}

TEST_F(Chain, LineDescriptorBringsAscentAndDescentToFourToOne) {
  Add(u"Ab");
  Add(u".");
  Add(u" ");
  FLOWING_LINE_DESC* desc = Head()->CreateLineDesc(true);
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->baseline, baseline_);
  EXPECT_EQ(desc->left, 1000);
  EXPECT_EQ(desc->largestFontSize, 240);
  // Only the proportion is checked, so the test holds for whatever height the line is given.
  EXPECT_EQ(desc->baseline - desc->top, 4 * (desc->bottom - desc->baseline));
  EXPECT_TRUE(desc->endsWithPeriod);
  // The text ends with the period, 1240 + 120 = 1360; the blank after it counts neither here nor
  // for endsWithPeriod.
  EXPECT_EQ(desc->textRight, runs_[1]->origin.x + 120);
  EXPECT_EQ(desc->head, Head());
  EXPECT_EQ(desc->alignment, -1);
  EXPECT_TRUE(desc->startsParagraph && desc->endsParagraph);
  Head()->orientation = 1;
  EXPECT_EQ(Head()->CreateLineDesc(false), nullptr);
}

TEST_F(Chain, CharacterFormatAndTransform) {
  PDFTextRun* run = Add(u"x");
  run->underline = 1;
  run->textColor = 0x0000FF;
  MSWordCharFormat f;
  run->GetCharFormat(&f, baseline_ - 20);
  // Sizes and shifts are in half-points, 10 twips each: 240 twips make 24. The line's baseline is
  // given 20 twips above the run's, so the run sits 2 half-points low, hence -2. The space width
  // stays in twips.
  EXPECT_EQ(f.size, 24);
  EXPECT_STREQ(f.faceName, "Arial");
  EXPECT_EQ(f.underline, 1);
  EXPECT_EQ(f.baselineShift, -2);
  EXPECT_EQ(f.color, 0x0000FF);
  EXPECT_EQ(f.spaceWidth, 60);

  PDFTextRun small;
  small.fontSize = 0x4000;  // a quarter point: 0 half-points
  const ASFixedMatrix identity;
  small.Transform(&identity, 1.0);
  // A size that comes to no half-points is raised to one, which is 10 twips, so the run never ends
  // up with size zero here.
  EXPECT_EQ(small.fontSizeTwips, 10);
}

}  // namespace
