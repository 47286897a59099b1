// Line descriptors: lines fitted into a rectangle without overlapping, filler lines for vertical
// white space, text-box margins, and each line piece fitted to its width on the page.
#include <gtest/gtest.h>

#include <random>

#include "LayoutKit.h"
#include "MSWordTextBox.h"

namespace {

// A run whose outer extent (its rotated quad) reaches `above` twips higher and `below` lower
// than its glyph box, so that the line may shrink back to the glyph box.
PDFTextRun* LooseRun(const std::u16string& text, int x, int baseline, int size, int above, int below) {
  PDFTextRun* r = MakeRun(text, x, baseline, {.size = size});
  for (int i = 0; i < 4; ++i) r->rotatedQuad[i] = r->Quad()[i];
  r->rotatedQuad[0].y -= above;
  r->rotatedQuad[1].y -= above;
  r->rotatedQuad[2].y += below;
  r->rotatedQuad[3].y += below;
  r->hasRotatedQuad = true;
  return r;
}

const FLOWING_LINE_DESC& Desc(PDFTextRun* r) { return *r->GetLineDesc(); }

int CountFillers(PDFObjectDomain& d) {
  int n = 0;
  for (int i = 0; i < d.GetChildCount(); ++i) {
    auto* r = static_cast<PDFTextRun*>(d.GetChild(i));
    if (r->GetType() == PDFOBJ_TEXTRUN && r->text.empty()) ++n;
  }
  return n;
}

TEST(LineFitting, OverlapIsSharedInProportionToFontSizes) {
  TestPage page;
  // Upper: 10 points, extent 680..1080, glyphs to 1040. Lower: 20 points, extent 1020..1545,
  // glyphs from 1120.
  PDFTextRun* upper = page.Add(LooseRun(u"upper", 1000, 1000, 200, 40, 40));
  PDFTextRun* lower = page.Add(LooseRun(u"lower", 1000, 1440, 400, 100, 0));
  page.Root().ClampLinesToRect(PDFRect{0, 680, 12240, 15840});
  ASSERT_NE(upper->GetLineDesc(), nullptr);
  ASSERT_NE(lower->GetLineDesc(), nullptr);
  EXPECT_EQ(Desc(upper).bottom, 1060);  // gave up 20
  EXPECT_EQ(Desc(lower).top, 1060);     // gave up 40
  EXPECT_TRUE(Desc(upper).adjustable);
  EXPECT_TRUE(Desc(lower).noBreak);
  EXPECT_FALSE(Desc(upper).noBreak);
  EXPECT_EQ(Desc(upper).spaceAfter, 0);
  EXPECT_EQ(Desc(lower).lineHeight, Desc(lower).bottom - Desc(lower).top);
}

TEST(LineFitting, GapsBetweenLinesBecomeFillerLines) {
  struct Case {
    int gap;
    int fillers;
    int spaceAfter;
  };
  for (const Case& c : {Case{1440, 6, 0}, Case{1500, 6, 60}, Case{200, 0, 200}}) {
    TestPage page;
    // 12-point lines are 240 twips high: 1000..1240 and from 1240 + gap.
    PDFTextRun* first = page.Add(MakeRun(u"first", 1000, 1192));
    page.Add(MakeRun(u"second", 1000, 1240 + c.gap + 192));
    page.Root().ClampLinesToRect(PDFRect{1000, 1000, 11000, 15000});
    EXPECT_EQ(CountFillers(page.Root()), c.fillers) << c.gap;
    EXPECT_EQ(Desc(first).spaceAfter, c.spaceAfter) << c.gap;
    if (c.fillers == 0) continue;
    page.Root().SortChildren();
    auto* filler = static_cast<PDFTextRun*>(page.Root().GetChild(1));
    ASSERT_TRUE(filler->text.empty());
    EXPECT_EQ(Desc(filler).top, 1240 + c.spaceAfter) << c.gap;
    EXPECT_EQ(Desc(filler).lineHeight, 240) << c.gap;
    EXPECT_EQ(Desc(filler).right, Desc(first).right) << c.gap;
  }
}

TEST(LineFitting, SmallTextGetsStandardFillers) {
  struct Case {
    int size;
    int fillers;
    int height;
    int fontSize;
  };
  // 600 twips above the first line: 10-point lines are 200 high, 7-point ones take 240-twip fillers.
  for (const Case& c : {Case{200, 3, 200, 200}, Case{140, 2, 240, 200}}) {
    TestPage page;
    const int top = 2000;
    page.Add(MakeRun(u"line", 1000, top + c.size * 4 / 5, {.size = c.size}));
    page.Root().ClampLinesToRect(PDFRect{1000, top - 600, 11000, 15000});
    page.Root().SortChildren();
    EXPECT_EQ(CountFillers(page.Root()), c.fillers) << c.size;
    auto* filler = static_cast<PDFTextRun*>(page.Root().GetChild(0));
    ASSERT_TRUE(filler->text.empty()) << c.size;
    EXPECT_EQ(Desc(filler).lineHeight, c.height) << c.size;
    EXPECT_EQ(filler->fontSizeTwips, c.fontSize) << c.size;
    EXPECT_EQ(Desc(filler).top, top - 600 + 600 % c.height) << c.size;
  }
}

TEST(LineFitting, LinesAreClampedIntoTheRectangle) {
  TestPage page;
  PDFTextRun* r = page.Add(MakeRun(u"wide line of text", 900, 1192));
  page.Root().ClampLinesToRect(PDFRect{1000, 1100, 2000, 15000});
  EXPECT_EQ(Desc(r).top, 1100);
  EXPECT_GE(Desc(r).innerTop, 1100);
  EXPECT_EQ(Desc(r).right, 1999);
  EXPECT_LE(Desc(r).textRight, 1999);
}

TEST(LineFitting, TextBoxMarginsAreMeasuredAndCapped) {
  TestPage page;
  PDFObjectDomain* box = page.Add(MakeDomain({1000, 1000, 6000, 3000}, {MakeRun(u"indented", 1215, 1500)}));
  box->SetFrame(true, 0, 30, false, -1, false, -1, 0, 0);
  page.Root().FitTextMargins();
  int32_t left, top, right, bottom;
  box->GetTextMargins(&left, &top, &right, &bottom);
  EXPECT_EQ(left, 144);  // 200 twips inside the inner edge
  EXPECT_EQ(top, 72);
  EXPECT_EQ(right, 144);
  EXPECT_EQ(bottom, 72);
  PDFObjectDomain* tight = page.Add(MakeDomain({1000, 4000, 6000, 6000}, {MakeRun(u"x", 990, 5000)}));
  tight->SetFrame(true, 0, 30, false, -1, false, -1, 0, 0);
  tight->FitTextMargins();
  tight->GetTextMargins(&left, &top, &right, &bottom);
  EXPECT_EQ(left, 0);  // content beyond the inner edge: no negative margin
}

struct PieceCase {
  const char* name;
  int firstSpacing;  // the first run's spacing to the second
  int stretch;       // how much wider (or narrower) the second run is on the page than measured
  int scaling;
  int spacing;       // the first run's spacing after fitting
};

TEST(LineFitting, PiecesFitTheirWidthOnThePage) {
  const PieceCase cases[] = {
      {"2 percent narrower", 100, -24, 100, 75},
      {"surplus twice the spacing", 50, 51, 100, 100},
      {"10 percent narrower without spacing", 0, -119, 90, 0},
  };
  for (const PieceCase& c : cases) {
    TestPage page;
    PDFObjectDomain* column = page.Add(MakeDomain({1000, 1000, 11000, 5000}, {}));
    column->SetFlowing(true);
    // Two 600-twip runs; the second's box is stretched to give the width the page shows.
    PDFTextRun* a = MakeRun(u"abcde", 1000, 1192);
    PDFTextRun* b = MakeRun(u"fghij", 1600 + c.firstSpacing, 1192);
    a->extraSpacing = c.firstSpacing;
    b->Quad()[1].x += c.stretch;
    b->Quad()[2].x += c.stretch;
    b->UpdateBounds();
    column->AddChild(a);
    column->AddChild(b);
    Chain({a, b});
    const PDFRect margins{1000, 1000, 11000, 15000};
    column->ClampLinesToRect(margins);
    column->ComputeLineIndents(margins);
    EXPECT_EQ(a->horizontalScalePercent, c.scaling) << c.name;
    EXPECT_EQ(b->horizontalScalePercent, c.scaling) << c.name;
    EXPECT_EQ(a->extraSpacing, c.spacing) << c.name;
    EXPECT_TRUE(a->hasBaselineShift) << c.name;
    EXPECT_EQ(Desc(a).firstLineIndent, 0) << c.name;
  }
}

TEST(LineFitting, PieceWithoutWidthKeepsItsScaling) {
  TestPage page;
  PDFObjectDomain* column = page.Add(MakeDomain({1000, 1000, 11000, 5000}, {}));
  column->SetFlowing(true);
  PDFTextRun* r = MakeRun(u"x", 1000, 1192);
  r->Quad()[1].x = r->Quad()[2].x = 1000;  // no width on the page
  r->UpdateBounds();
  column->AddChild(r);
  const PDFRect margins{1000, 1000, 11000, 15000};
  column->ClampLinesToRect(margins);
  column->ComputeLineIndents(margins);
  EXPECT_EQ(r->horizontalScalePercent, 100);
}

TEST(LineFitting, IndentsAndSpaceBeforeOfAFlowingColumn) {
  TestPage page;
  PDFObjectDomain* column = page.Add(MakeDomain({1000, 1000, 9000, 5000}, {}));
  column->SetFlowing(true);
  PDFTextRun* first = MakeRun(u"first", 1300, 2192);
  PDFTextRun* second = MakeRun(u"second", 1000, 2432);
  column->AddChild(first);
  column->AddChild(second);
  const PDFRect margins{1000, 1000, 11000, 15000};
  column->ClampLinesToRect(margins);
  column->ComputeLineIndents(margins);
  EXPECT_EQ(Desc(first).firstLineIndent, 300);
  EXPECT_EQ(Desc(second).firstLineIndent, 0);
  // The column ends where its longest line does, far inside the right margin.
  const int slack = 11000 - column->GetRect().right;
  EXPECT_EQ(Desc(first).rightIndent, slack - 5);
}

// The spreading as one twip per run and pass, kept here as the measure of the closed form.
void SpreadOneTwipAtATime(PDFTextRun* head, int* amount) {
  auto passes = [&](int step, auto&& takes) {
    for (bool changed = true; changed && *amount != 0;) {
      changed = false;
      for (PDFTextRun* r = head; r != nullptr && *amount != 0; r = r->NextRun()) {
        if (!takes(*r)) continue;
        r->extraSpacing += step;
        *amount -= step;
        changed = true;
      }
    }
  };
  if (*amount > 0) {
    passes(+1, [](const PDFTextRun& r) { return r.extraSpacing < 0; });
    passes(+1, [](const PDFTextRun& r) { return r.IsWhitespace(); });
  } else if (*amount < 0) {
    passes(-1, [](const PDFTextRun& r) { return r.extraSpacing > 0; });
    passes(-1, [](const PDFTextRun& r) { return r.IsWhitespace() && r.extraSpacing > r.GetSpaceShift(); });
  }
}

TEST(LineFitting, SpacingSpreadMatchesOneTwipSteps) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    const int runs = 1 + static_cast<int>(random() % 8);
    std::vector<std::unique_ptr<PDFTextRun>> a, b;
    for (int i = 0; i < runs; ++i) {
      const bool blank = random() % 3 == 0;
      const int spacing = static_cast<int>(random() % 81) - 40;
      for (auto* list : {&a, &b}) {
        list->emplace_back(MakeRun(blank ? u" " : u"ab", 1000 + 600 * i, 1000));
        list->back()->extraSpacing = spacing;
        if (i > 0) (*list)[i - 1]->LinkNext(list->back().get());
      }
    }
    const int amount = static_cast<int>(random() % 801) - 400;
    int expected = amount, got = amount;
    SpreadOneTwipAtATime(a[0].get(), &expected);
    b[0]->DistributeChainSpacing(&got);
    ASSERT_EQ(got, expected) << "trial " << trial;
    for (int i = 0; i < runs; ++i) ASSERT_EQ(b[i]->extraSpacing, a[i]->extraSpacing) << "trial " << trial << " run " << i;
  }
}

}  // namespace
