// Pictures and shapes anchored to the lines of the flowing column they stand beside.
#include <gtest/gtest.h>

#include "LayoutKit.h"

namespace {

// A page with a flowing column of `lines` lines of 12 points, 240 twips apart from y 1000 on.
struct FlowingPage {
  explicit FlowingPage(int lines, PDFDocumentOutputType type = PDFOUT_DOC) : page(type) {
    column = page.Add(MakeDomain({1000, 1000, 6000, 1000 + 240 * lines}, {}));
    column->SetDocument(&page.Context());
    column->SetFlowing(true);
    for (int i = 0; i < lines; ++i) {
      std::u16string text = u"line" + std::u16string(1, char16_t(u'1' + i));
      heads.push_back(MakeRun(text, 1000, 1192 + 240 * i));
      column->AddChild(heads.back());
    }
  }
  void Describe() { column->FitToRect(false, true, PDFRect{1000, 1000, 6000, 15000}); }

  TestPage page;
  PDFObjectDomain* column;
  std::vector<PDFTextRun*> heads;
};

PDFTextRun* LastRun(PDFTextRun* head) { return static_cast<PDFTextRun*>(PDFObjectDomain::GetChainTail(head)); }

TEST(FlowingText, PictureIsAnchoredToTheLineAtItsTop) {
  FlowingPage p(5);
  PDFImage* picture = p.page.Add(MakeImage(7000, 1000 + 240 * 2 + 100, 1000, 1000));
  p.page.Prepare();
  p.Describe();
  p.page.Root().BuildFlowingText(false, false);
  EXPECT_TRUE(picture->IsAnchored());
  PDFTextRun* holder = LastRun(p.heads[2]);
  EXPECT_TRUE(holder->text.empty());
  ASSERT_EQ(holder->anchoredObjects.size(), 1u);
  EXPECT_EQ(holder->anchoredObjects[0], picture);
  EXPECT_EQ(holder->GetParent(), p.column);
  EXPECT_EQ(ChainTexts(*p.column)[2], "line3|");
}

TEST(FlowingText, PictureAboveTheColumnKeepsItsPlace) {
  FlowingPage p(3);
  PDFImage* picture = p.page.Add(MakeImage(1000, 200, 1000, 600));
  p.page.Prepare();
  p.Describe();
  p.page.Root().BuildFlowingText(false, false);
  EXPECT_FALSE(picture->IsAnchored());
  EXPECT_EQ(ChainTexts(*p.column).size(), 3u);
}

TEST(FlowingText, FillerLinesAreSkippedForBooks) {
  FlowingPage p(2, PDFOUT_EPUB);
  // A third line far below: the gap fills with empty lines.
  p.heads.push_back(MakeRun(u"line3", 1000, 1192 + 240 * 6));
  p.column->AddChild(p.heads.back());
  PDFImage* picture = p.page.Add(MakeImage(7000, 1000 + 240 * 3 + 10, 500, 500));
  p.page.Prepare();
  p.Describe();
  ASSERT_GT(ChainTexts(*p.column).size(), 3u);  // fillers were made
  p.page.Root().BuildFlowingText(false, true);
  PDFTextRun* holder = LastRun(p.heads[1]);
  ASSERT_EQ(holder->anchoredObjects.size(), 1u);
  EXPECT_EQ(holder->anchoredObjects[0], picture);
}

TEST(FlowingText, ObjectDrawnFirstIsWrittenFirst) {
  FlowingPage p(6);
  // Drawn first, anchored to line 5; the later one, anchored to line 2, reaches down over it.
  PDFImage* under = p.page.Add(MakeImage(7000, 1000 + 240 * 4 + 10, 800, 800));
  PDFImage* over = p.page.Add(MakeImage(7100, 1000 + 240 * 1 + 10, 800, 1200));
  p.page.Prepare();
  p.Describe();
  p.page.Root().BuildFlowingText(false, false);
  PDFTextRun* line2 = LastRun(p.heads[1]);
  ASSERT_EQ(line2->anchoredObjects.size(), 2u);
  EXPECT_EQ(line2->anchoredObjects[0], under);
  EXPECT_EQ(line2->anchoredObjects[1], over);
  EXPECT_TRUE(LastRun(p.heads[4])->anchoredObjects.empty());
}

TEST(FlowingText, UnanchoredObjectUnderAnAnchoredOneTakesItsPlace) {
  FlowingPage p(4);
  // A rectangle above the column (no anchor) drawn after a picture anchored to line 2 that it
  // overlaps: the picture leaves its anchor and keeps its place on the page.
  PDFImage* picture = p.page.Add(MakeImage(7000, 1000 + 240 + 10, 800, 800));
  p.page.Add(MakeRect(6900, 500, 1000, 800, 0xFF));
  p.page.Prepare();
  p.Describe();
  p.page.Root().BuildFlowingText(false, false);
  EXPECT_FALSE(picture->IsAnchored());
  EXPECT_TRUE(LastRun(p.heads[1])->anchoredObjects.empty());
}

// A block hung on a line under a shape drawn after it, reaching above the column (a table's grid,
// drawn over its cells): a picture leaves its anchor to be written before the shape, but text a
// reader meets where it hangs keeps its line, as the paths are set behind the text anyway.
TEST(FlowingText, TextUnderAShapeDrawnAfterItKeepsItsLine) {
  for (const bool region : {false, true}) {
    FlowingPage p(4);
    PDFObject* block = region ? static_cast<PDFObject*>(p.page.Add(MakeDomain(
                                    {1100, 1000 + 240 + 10, 3000, 1000 + 240 * 3}, {MakeRun(u"cell", 1100, 1000 + 240 + 200)})))
                              : p.page.Add(MakeImage(1100, 1000 + 240 + 10, 800, 800));
    p.page.Add(MakeRect(1050, 500, 2000, 1200, -1, 0));
    p.page.Prepare();
    p.Describe();
    p.page.Root().BuildFlowingText(false, false);
    EXPECT_EQ(block->IsAnchored(), region) << region;
    const std::vector<PDFObject*>& held = LastRun(p.heads[1])->anchoredObjects;
    EXPECT_EQ(held.size(), region ? 1u : 0u) << region;
    if (region && !held.empty()) EXPECT_EQ(held[0], block);
  }
}

// A line of turned text (a side heading, placed a letter at a time) is read before the paragraph
// it stands beside: RTF and Word anchor it to the first line beside its top, with the rest of its
// letters, where it used to hang on the page's first line. A book writes it as a paragraph where
// it is read, unanchored.
TEST(FlowingText, TurnedLineIsAnchoredBesideItsTop) {
  for (PDFDocumentOutputType type : {PDFOUT_DOC, PDFOUT_RTF, PDFOUT_EPUB}) {
    FlowingPage p(6, type);
    RunOptions up;
    up.orientation = 2;
    std::vector<PDFTextRun*> letters;
    int along = 2300;
    for (char16_t c : std::u16string(u"Side")) {
      letters.push_back(p.page.Add(MakeRun(std::u16string(1, c), 700, along, up)));
      letters.back()->oversized = 1;
      if (letters.size() > 1) letters[letters.size() - 2]->LinkNext(letters.back());
      along -= RunWidth(std::u16string(1, c), up);
    }
    p.page.Prepare();
    p.Describe();
    const bool book = type == PDFOUT_EPUB;
    p.page.Root().BuildFlowingText(false, book);
    EXPECT_EQ(letters[0]->IsAnchored(), !book) << type;
    const std::vector<PDFObject*>& held = LastRun(p.heads[3])->anchoredObjects;
    EXPECT_EQ(held.size(), book ? 0u : 1u) << type;
    if (!book && !held.empty()) EXPECT_EQ(held[0], letters[0]);
    for (size_t i = 1; i < letters.size(); ++i) {
      EXPECT_FALSE(letters[i]->IsAnchored());
      EXPECT_EQ(letters[i]->GetPrev(), letters[i - 1]);
    }
    for (PDFTextRun* head : p.heads)
      if (head != p.heads[3]) EXPECT_TRUE(LastRun(head)->anchoredObjects.empty()) << type;
  }
}

TEST(FlowingText, PageWithoutFlowingColumnIsLeftAlone) {
  FlowingPage p(3);
  p.column->SetFlowing(false);
  PDFImage* picture = p.page.Add(MakeImage(7000, 1300, 500, 500));
  p.page.Prepare();
  p.Describe();
  const std::string before = DumpTree(p.page.Root());
  p.page.Root().BuildFlowingText(false, false);
  EXPECT_FALSE(picture->IsAnchored());
  EXPECT_EQ(DumpTree(p.page.Root()), before);
}

}  // namespace
