// Frames drawn around text become text boxes; a frame around a picture becomes its border; a
// background rectangle covering a cell becomes the cell's fill.
#include <gtest/gtest.h>

#include <algorithm>

#include "LayoutKit.h"
#include "MSWordTextBox.h"
#include "PDFShape.h"

namespace {

// Lays strokes, fills, runs and pictures on small pages and checks what the root domain makes of
// them. Most of the tests go through BuildBox, which prepares the page, collects its horizontal
// and vertical rules and starts the frame search at the first live rule of a given colour. A frame
// that is accepted either becomes a child domain carrying border, fill and shadow, or passes its
// border to a picture. The last tests skip that search and call the text box record and the cell
// fill on a domain directly. Coordinates are twips, and line widths count 635 to the twip.
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kGrey = 0x808080;
constexpr int32_t kWhite = 0xFFFFFF;

// Four bars of width w around the rectangle, stroked along their centre lines.
void AddFrame(TestPage& page, const PDFRect& outer, int w, int32_t colour) {
  // Half the width is taken off each side so that the ink ends exactly at the outer rectangle: for
  // 1000 to 5000 and w = 20 the centre lines run at 1010 and 4990, and the ink covers 1000 to 1020
  // and 4980 to 5000. Use even widths, as the halving drops a remainder.
  const PDFRect c{outer.left + w / 2, outer.top + w / 2, outer.right - w / 2, outer.bottom - w / 2};
  page.Add(MakeLine(c.left, c.top, c.right, c.top, colour, w * 635));
  page.Add(MakeLine(c.left, c.top, c.left, c.bottom, colour, w * 635));
  page.Add(MakeLine(c.right, c.top, c.right, c.bottom, colour, w * 635));
  page.Add(MakeLine(c.left, c.bottom, c.right, c.bottom, colour, w * 635));
}

// Deleted rules stay linked in the list and have to be stepped over. The result points into the
// list, so it is of use only as long as the list lives; null means no live rule of that colour.
tHVLine* FirstRuleOf(tHVLineList& list, int32_t colour) {
  for (tHVLine* p = list.first; p != nullptr; p = p->next)
    if (!p->deleted && p->colour == colour) return p;
  return nullptr;
}

// Looks at the direct children only. A second framed domain fails the test through the expectation
// but does not stop the loop, so the last one found is returned; null means there is none.
PDFObjectDomain* OnlyFramedDomain(PDFObjectDomain& root) {
  PDFObjectDomain* found = nullptr;
  for (int i = 0; i < root.GetChildCount(); ++i) {
    PDFObject* o = root.GetChild(i);
    if (IsLiveOfType(o, PDFOBJ_DOMAIN) && static_cast<PDFObjectDomain*>(o)->HasFrame()) {
      EXPECT_EQ(found, nullptr) << "more than one framed domain";
      found = static_cast<PDFObjectDomain*>(o);
    }
  }
  return found;
}

// The colour chooses which frame the search starts from when a page holds several. False means
// either that no live rule has the colour or that the frame was refused, so a test expecting false
// also has to look at the page itself.
bool BuildBox(TestPage& page, int32_t frameColour, bool picturesOnly = false) {
  page.Prepare();
  tHVLineList list;
  page.Root().BuildHVLines(list, false, false, true);
  tHVLine* first = FirstRuleOf(list, frameColour);
  return first != nullptr && page.Root().BuildTextBox(first, picturesOnly);
}

const PDFRect kOuter{1000, 1000, 5000, 3000};

TEST(TextBox, FilledFrameAroundTextBecomesATextBox) {
  TestPage page;
  page.Add(MakeRect(1010, 1010, 3980, 1980, kWhite));  // on the bars' centre lines
  AddFrame(page, kOuter, 20, kBlack);
  page.Add(MakeRun(u"Inside", 1500, 1600));
  page.Add(MakeRun(u"the box", 1500, 1900));
  page.Add(MakeRun(u"Outside", 1000, 4000));
  ASSERT_TRUE(BuildBox(page, kBlack));
  PDFObjectDomain* box = OnlyFramedDomain(page.Root());
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->HasBorder());
  EXPECT_EQ(box->GetBorderColor(), kBlack);
  EXPECT_EQ(box->GetBorderWidth(), 20);
  EXPECT_TRUE(box->HasFrameFill());
  EXPECT_EQ(box->GetFrameFillColor(), kWhite);
  EXPECT_FALSE(box->HasShadow());
  EXPECT_EQ(LineTexts(*box), (std::vector<std::string>{"Inside", "the box"}));
  // The run at 4000 lies below the frame, which ends at 3000, and must stay with the root while
  // the two runs inside move into the box.
  EXPECT_EQ(LineTexts(page.Root()), (std::vector<std::string>{"Outside"}));
  // The box takes the centre lines of the bars as its rectangle, not their outer edge: 1000 + 20 /
  // 2 = 1010 and 3000 - 20 / 2 = 2990.
  EXPECT_EQ(box->GetRect().left, 1010);
  EXPECT_EQ(box->GetRect().bottom, 2990);
}

TEST(TextBox, SecondCopyOfAFrameIsTheBoxTheFirstItsShadow) {
  // Found from either copy: the search of the pipeline meets the box's rules first.
  for (int32_t start : {kGrey, kBlack}) {
    TestPage page;
    // The grey copy is drawn first and lies 40 twips right of and below the black one, which gives
    // the shadow offsets expected below.
    AddFrame(page, PDFRect{1040, 1040, 5040, 3040}, 20, kGrey);
    AddFrame(page, kOuter, 20, kBlack);
    page.Add(MakeRun(u"Shadowed", 1500, 1600));
    ASSERT_TRUE(BuildBox(page, start));
    PDFObjectDomain* box = OnlyFramedDomain(page.Root());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetBorderColor(), kBlack);
    EXPECT_TRUE(box->HasShadow());
    EXPECT_EQ(box->GetShadowColor(), kGrey);
    EXPECT_EQ(box->GetShadowOffsetX(), 40);
    EXPECT_EQ(box->GetShadowOffsetY(), 40);
  }
}

TEST(TextBox, TableAndBoxSearchFindsFilledAndShadowedBoxes) {
  TestPage page;
  page.Add(MakeRect(1010, 1010, 3980, 1980, kWhite));
  AddFrame(page, kOuter, 20, kBlack);
  page.Add(MakeRun(u"Filled", 1500, 1600));
  AddFrame(page, PDFRect{1040, 4040, 5040, 6040}, 20, kGrey);
  AddFrame(page, PDFRect{1000, 4000, 5000, 6000}, 20, kBlack);
  page.Add(MakeRun(u"Shadowed", 1500, 4600));
  page.Add(MakeRun(u"Outside", 1000, 8000));
  page.Prepare();
  // One call has to find both boxes, although the second consists of eight bars in two colours.
  page.Root().DetectTablesAndTextBoxes();
  std::vector<PDFObjectDomain*> boxes;
  for (int i = 0; i < page.Root().GetChildCount(); ++i)
    if (IsLiveOfType(page.Root().GetChild(i), PDFOBJ_DOMAIN))
      boxes.push_back(static_cast<PDFObjectDomain*>(page.Root().GetChild(i)));
  ASSERT_EQ(boxes.size(), 2u);
  // The order of the new domains among the children is not part of what is tested, so they are put
  // in page order before being told apart.
  std::sort(boxes.begin(), boxes.end(), [](auto* a, auto* b) { return a->GetRect().top < b->GetRect().top; });
  EXPECT_EQ(boxes[0]->GetFrameFillColor(), kWhite);
  EXPECT_EQ(LineTexts(*boxes[0]), (std::vector<std::string>{"Filled"}));
  EXPECT_TRUE(boxes[1]->HasShadow());
  EXPECT_EQ(boxes[1]->GetShadowColor(), kGrey);
  EXPECT_EQ(LineTexts(*boxes[1]), (std::vector<std::string>{"Shadowed"}));
  EXPECT_EQ(LineTexts(page.Root()), (std::vector<std::string>{"Outside"}));
}

TEST(TextBox, FramesThatAreNoTextBoxes) {
  struct Case {
    const char* name;
    PDFRect outer;
    std::vector<std::pair<std::u16string, PDFPoint>> runs;  // text and origin
  };
  const Case cases[] = {
      {"190 twips wide", PDFRect{1000, 1000, 1190, 2000}, {{u"a", {1050, 1600}}}},
      {"two columns", kOuter,
       {{u"left", {1200, 1600}}, {u"left", {1200, 1900}}, {u"right", {3500, 1650}}, {u"right", {3500, 1950}}}},
      {"no text", kOuter, {}},
  };
  for (const Case& c : cases) {
    TestPage page;
    AddFrame(page, c.outer, 20, kBlack);
    for (const auto& [text, at] : c.runs) page.Add(MakeRun(text, at.x, at.y));
    EXPECT_FALSE(BuildBox(page, kBlack)) << c.name;
    EXPECT_EQ(OnlyFramedDomain(page.Root()), nullptr) << c.name;
    // A refused frame must leave the page untouched: the four bars and every run are still
    // children of the root, eight objects in the case of two columns.
    EXPECT_EQ(page.Root().GetChildCount(), 4 + static_cast<int>(c.runs.size())) << c.name;
  }
}

TEST(TextBox, FrameAroundAPictureBecomesItsBorderOnce) {
  TestPage page;
  AddFrame(page, kOuter, 20, kBlack);
  // The picture spans 1022 to 4978 and 1022 to 2978, so it stops 2 twips short of the inner edge
  // of the bars on every side.
  PDFImage* picture = page.Add(MakeImage(1022, 1022, 3956, 1956));
  ASSERT_TRUE(BuildBox(page, kBlack, true));
  EXPECT_EQ(OnlyFramedDomain(page.Root()), nullptr);
  EXPECT_EQ(picture->GetParent(), &page.Root());
  EXPECT_EQ(picture->GetStrokeColor(), kBlack);
  EXPECT_EQ(picture->GetLineWidth(), 20 * 635);
  // The picture grows to meet the bars: its left goes from 1022 to 1020 and its bottom from 2978
  // to 2980.
  EXPECT_EQ(picture->GetBounds().left, 1020);
  EXPECT_EQ(picture->GetBounds().bottom, 2980);
  // The bars are spent: searching again finds no frame, so a search loop ends.
  tHVLineList list;
  page.Root().BuildHVLines(list, false, false, true);
  EXPECT_EQ(FirstRuleOf(list, kBlack), nullptr);
}

TEST(TextBox, PictureTooFarInsideTheFrameIsNoFramedPicture) {
  TestPage page;
  AddFrame(page, kOuter, 20, kBlack);
  // Here the left side is 80 twips from the inner edge of the bar (1100 against 1020) and the
  // right side 880 (4100 against 4980).
  PDFImage* picture = page.Add(MakeImage(1100, 1100, 3000, 1000));
  EXPECT_FALSE(BuildBox(page, kBlack, true));
  EXPECT_EQ(picture->GetParent(), &page.Root());
  EXPECT_EQ(picture->GetLineWidth(), 0);
}

TEST(TextBox, TextBoxRecordOfFramedAndFramelessDomains) {
  TestPage page;
  PDFObjectDomain* plain = page.Add(MakeDomain({1000, 1000, 3000, 2000}, {MakeRun(u"x", 1000, 1500)}));
  MSWordTextBox box;
  plain->GetTextBox(&box);
  EXPECT_EQ(box.borderColor, -1);
  EXPECT_EQ(box.hasBorder, 0);
  EXPECT_EQ(box.innerLeft, box.left);
  EXPECT_EQ(box.innerBottom, box.bottom);
  PDFObjectDomain* framed = page.Add(MakeDomain({1000, 1000, 3000, 2000}, {MakeRun(u"y", 1200, 1500)}));
  framed->SetFrame(true, 0xFF, 30, true, kWhite, false, -1, 0, 0);
  framed->GetTextBox(&box);
  EXPECT_EQ(box.left, 1000);
  // The inner rectangle is the outer one drawn in by half the border width, 30 / 2 = 15 twips a
  // side, while left itself stays at 1000. Without a border both rectangles are equal.
  EXPECT_EQ(box.innerLeft, 1015);
  EXPECT_EQ(box.innerTop, 1015);
  EXPECT_EQ(box.innerRight, 2985);
  EXPECT_EQ(box.innerBottom, 1985);
  EXPECT_EQ(box.borderColor, 0xFF);
  EXPECT_EQ(box.fillColor, kWhite);
}

TEST(TextBox, CellBackgroundBecomesTheFill) {
  struct Case {
    const char* name;
    PDFRect background;
    int32_t expected;
  };
  const PDFRect cell{1000, 1000, 3000, 2000};
  const Case cases[] = {
      {"2 twips inside", PDFRect{1002, 1002, 2998, 1998}, 0xCCCCCC},
      {"6 twips short at the bottom", PDFRect{1002, 1002, 2998, 1994}, -1},
  };
  for (const Case& c : cases) {
    TestPage page;
    PDFObjectDomain* d = page.Add(MakeDomain(cell, {}));
    d->AddChild(MakeRect(c.background.left, c.background.top, c.background.right - c.background.left,
                         c.background.bottom - c.background.top, 0xCCCCCC));
    d->AddChild(MakeRun(u"cell", 1100, 1500));
    d->DetectDomainFill(cell);
    EXPECT_EQ(d->GetFillColor(), c.expected) << c.name;
    // A background taken as the fill is removed, which leaves the run alone; a refused one stays
    // beside the run as an ordinary shape.
    EXPECT_EQ(d->GetChildCount(), c.expected == -1 ? 2 : 1) << c.name;
  }
}

TEST(TextBox, BackgroundDrawnInTwoStackedPiecesIsOneFill) {
  TestPage page;
  const PDFRect cell{1000, 1000, 3000, 2000};
  PDFObjectDomain* d = page.Add(MakeDomain(cell, {}));
  // Neither piece covers the cell by itself. They meet at 1500 and share a colour, so together
  // they fill 1000 to 2000, and both are used up.
  d->AddChild(MakeRect(1000, 1000, 2000, 500, 0x00FF00));
  d->AddChild(MakeRect(1000, 1500, 2000, 500, 0x00FF00));
  d->DetectDomainFill(cell);
  EXPECT_EQ(d->GetFillColor(), 0x00FF00);
  EXPECT_EQ(d->GetChildCount(), 0);
}

}  // namespace
