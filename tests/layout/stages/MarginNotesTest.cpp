// Notes in the page's margin: which blocks are notes, and where a reader meets them.
#include <gtest/gtest.h>

#include "BlockReadingOrder.h"
#include "ChainWalk.h"
#include "LayoutKit.h"
#include "MarginNotes.h"

namespace {

// Blocks (left, top, right, bottom; all text) and which of them are notes. The body column is
// 2900-10900 wide, from 1000 to 13000 down the page.
TEST(MarginNotes, OnlyNarrowShortBlocksBesideTheBodyAreNotes) {
  const struct {
    const char* what;
    std::vector<PDFRect> boxes;
    std::vector<bool> notes;
  } cases[] = {
      {"names in the left margin beside code lines short of the body's width",
       {{2900, 1000, 10900, 4000}, {2900, 4200, 7000, 6000}, {400, 4300, 2700, 5800}, {2900, 6200, 10900, 13000}},
       {false, false, true, false}},
      {"two notes in the right margin, each level with a paragraph",
       {{2900, 1000, 10900, 5000}, {2900, 5200, 10900, 13000}, {11100, 1100, 12000, 1800}, {11100, 8000, 12000, 8400}},
       {false, false, true, true}},
      {"a word list in two narrow columns of equal width",
       {{2900, 1000, 6700, 9000}, {7100, 1000, 10900, 8600}},
       {false, false}},
      {"a narrow column of running text as high as the body",
       {{400, 1000, 2700, 12800}, {2900, 1000, 10900, 13000}},
       {false, false}},
      {"a sidebar half as wide as the main text beside it",
       {{2900, 1000, 7900, 13000}, {8100, 3000, 10900, 6000}},
       {false, false}},
      {"a narrow block with text level with it on both sides (the middle one; the outer one is a note)",
       {{400, 2000, 2400, 2600}, {2600, 2000, 3400, 2600}, {3600, 1000, 10900, 13000}},
       {true, false, false}},
      {"an example's output beside its code, both within the text's width under a paragraph",
       {{2900, 1000, 10900, 4000}, {3500, 4200, 5000, 4600}, {6000, 4200, 10500, 5000}, {2900, 5200, 10900, 13000}},
       {false, false, false, false}},
      {"a narrow block with nothing level with it",
       {{2900, 1000, 10900, 4000}, {400, 4300, 2700, 5800}, {2900, 6200, 10900, 13000}},
       {false, false, false}},
  };
  for (const auto& c : cases) {
    const std::vector<bool> text(c.boxes.size(), true);
    EXPECT_EQ(FindMarginNotes(c.boxes, text), c.notes) << c.what;
  }
  // A table is no note, however narrow.
  const std::vector<PDFRect> boxes = {{2900, 1000, 10900, 13000}, {400, 4300, 2700, 5800}};
  EXPECT_EQ(FindMarginNotes(boxes, {true, false}), (std::vector<bool>{false, false}));
}

// The body's width is its blocks' measure: blocks above and below the names that took names of
// their own among their lines reach into the margin, and their measures do not. An example's
// output beside its code, within the measure, stays no note.
TEST(MarginNotes, NamesAmongTheBodysLinesLeaveTheMarginOutOfItsWidth) {
  const std::vector<PDFRect> boxes = {
      {1900, 1000, 10900, 4000}, {1900, 4300, 2700, 5800}, {2900, 4200, 7000, 6000}, {1500, 6200, 10900, 13000}};
  const std::vector<bool> text(boxes.size(), true);
  std::vector<PDFRect> measures = boxes;
  measures[0].left = measures[3].left = 2900;
  EXPECT_EQ(FindMarginNotes(boxes, text, measures), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(FindMarginStrips(boxes, text, measures), (std::vector<bool>{false, true, false, false}));
  // Measured by their boxes the same blocks hold the names within the body's width.
  EXPECT_EQ(FindMarginNotes(boxes, text), (std::vector<bool>(4, false)));
  const std::vector<PDFRect> example = {
      {2900, 1000, 10900, 4000}, {3500, 4200, 5000, 4600}, {6000, 4200, 10500, 5000}, {2900, 5200, 10900, 13000}};
  EXPECT_EQ(FindMarginNotes(example, text, example), (std::vector<bool>(4, false)));
}

// Plain text: a body region of twelve lines, 300 apart, and in its left margin one block holding
// two names beside line 4 and one beside line 9 (a merge joined them): each name is read right
// before the line it stands at, and the body's lines stay in order around it.
TEST(MarginNotes, NamesAreReadBeforeTheLineTheyStandAt) {
  TestPage page(PDFOUT_TEXT);
  PDFObjectDomain* body = page.Add(MakeDomain({3000, 1000, 10000, 4700}, {}));
  for (int k = 0; k < 12; ++k) {
    std::u16string text(30, u'a');
    text[0] = static_cast<char16_t>(u'A' + k);
    text.back() = u'.';
    body->AddChild(MakeRun(text, 3000, 1200 + 300 * k));
  }
  body->SetDocument(&page.Context());
  body->SetParentLinks();
  RunOptions small;
  small.size = 160;
  PDFObjectDomain* notes = page.Add(MakeDomain({600, 1800, 2600, 3700}, {}));
  PDFTextRun* first = MakeRun(u"\\first", 1200, 2100, small);
  PDFTextRun* second = MakeRun(u"\\second", 1200, 2260, small);
  PDFTextRun* third = MakeRun(u"\\third", 1200, 3600, small);
  for (PDFTextRun* r : {first, second, third}) notes->AddChild(r);
  notes->SetDocument(&page.Context());
  notes->SetParentLinks();
  page.Root().SetParentLinks();
  EXPECT_GT(page.Root().SplitDomainsAtBlocks(), 0);
  page.Root().SortChildren();
  std::string order;
  for (int i = 0; i < page.Root().GetChildCount(); ++i) {
    auto* d = static_cast<PDFObjectDomain*>(page.Root().GetChild(i));
    for (const std::string& line : ChainTexts(*d)) order += line[0] == '\\' ? line.substr(1, 1) : line.substr(0, 1);
  }
  EXPECT_EQ(order, "ABCfsDEFGHtIJKL");
}

// Plain text: lines set solid, each running out to the measure, with a note in the left margin
// level with line E. When E is indented and F goes back, E opens a paragraph: the note is read
// before it. Lines of a hanging indent open none: the note goes back to where a break shows, the
// block's top.
TEST(MarginNotes, NoteBesideAnIndentedLineIsReadBeforeItsParagraph) {
  const struct {
    const char* what;
    std::vector<int32_t> lefts;  // of lines A to H
    const char* order;
  } cases[] = {
      {"a paragraph's indented first line", {3000, 3000, 3000, 3000, 3400, 3000, 3000, 3000}, "ABCDnEFGH"},
      {"the second line of a hanging indent", {3000, 3000, 3000, 3400, 3400, 3400, 3400, 3400}, "nABCDEFGH"},
  };
  for (const auto& c : cases) {
    TestPage page(PDFOUT_TEXT);
    PDFObjectDomain* body = page.Add(MakeDomain({3000, 1000, 10000, 3700}, {}));
    for (int k = 0; k < 8; ++k) {
      const int left = c.lefts[static_cast<size_t>(k)];
      std::u16string text(1, static_cast<char16_t>(u'A' + k));
      while (left + RunWidth(text + u"a") <= 10000) text += u'a';
      body->AddChild(MakeRun(text, left, 1200 + 300 * k));
    }
    body->SetDocument(&page.Context());
    body->SetParentLinks();
    RunOptions small;
    small.size = 160;
    PDFObjectDomain* notes = page.Add(MakeDomain({600, 2300, 2600, 2500}, {}));
    notes->AddChild(MakeRun(u"\\note", 1200, 2400, small));
    notes->SetDocument(&page.Context());
    notes->SetParentLinks();
    page.Root().SetParentLinks();
    page.Root().SplitDomainsAtBlocks();
    page.Root().SortChildren();
    std::string order;
    for (int i = 0; i < page.Root().GetChildCount(); ++i) {
      auto* d = static_cast<PDFObjectDomain*>(page.Root().GetChild(i));
      for (const std::string& line : ChainTexts(*d)) order += line[0] == '\\' ? line.substr(1, 1) : line.substr(0, 1);
    }
    EXPECT_EQ(order, c.order) << c.what;
  }
}

// A region's measure begins where half its lines begin: names it took among its lines in the left
// margin leave it there; a caption of three lines, or a table, is measured by its box.
TEST(MarginNotes, MeasureBeginsWhereHalfTheLinesBegin) {
  const PDFRect box{1200, 1000, 10000, 3700};
  PDFObjectDomain* body = MakeDomain(box, {});
  for (int k = 0; k < 8; ++k) body->AddChild(MakeRun(u"line of the body text", 3000, 1200 + 300 * k));
  for (int k : {1, 4}) body->AddChild(MakeRun(u"\\name", 1200, 1200 + 300 * k));
  const PDFRect measured = TextMeasureOf(body, box);
  EXPECT_EQ(measured.left, 3000);
  EXPECT_EQ(measured.right, box.right);
  EXPECT_EQ(measured.top, box.top);
  PDFObjectDomain* caption = MakeDomain(box, {MakeRun(u"Name", 1200, 1200), MakeRun(u"mw:151.1261", 3000, 1500),
                                              MakeRun(u"MW:151.13", 3000, 1800)});
  EXPECT_EQ(TextMeasureOf(caption, box).left, box.left);
  delete body;
  delete caption;
}

// Line pieces (left, top, right, bottom) of a body of eight lines, 300 apart and 200 high, with a
// piece beside one of them, and the white strips no line is joined across.
TEST(MarginNotes, GuttersPartNotesFromTheBodyOnly) {
  const auto body = [](std::vector<int32_t> lefts, std::vector<int32_t> rights) {
    std::vector<PDFRect> lines;
    for (size_t k = 0; k < rights.size(); ++k)
      lines.push_back({lefts[k % lefts.size()], 1000 + 300 * static_cast<int32_t>(k), rights[k],
                       1200 + 300 * static_cast<int32_t>(k)});
    return lines;
  };
  const std::vector<int32_t> full(8, 10900), ragged = {7000, 8200, 6500, 9000, 5000, 7700, 6100, 4300};
  const struct {
    const char* what;
    std::vector<PDFRect> pieces;
    PDFRect beside;
    int words;  // of each line of the body
    std::vector<PDFRect> gutters;
  } cases[] = {
      {"a note right of a justified body", body({2900}, full), {11300, 1600, 12400, 1800}, 12,
       {{10900, 1600, 11300, 1800}}},
      {"a table's narrow column beside names of equal width", body({2900}, full), {11300, 1600, 12400, 1800}, 1,
       {}},
      {"a comment after the longest line of code", body({2900}, ragged), {9400, 1900, 11400, 2100}, 6, {}},
      {"a page number a space after its leaders", body({2900}, full), {10960, 1600, 11100, 1800}, 12, {}},
      {"a name left of the body, read with its line", body({2900}, full), {400, 2800, 2300, 3000}, 12, {}},
  };
  for (const auto& c : cases) {
    std::vector<PDFRect> pieces = c.pieces;
    pieces.push_back(c.beside);
    std::vector<int> words(pieces.size(), c.words);
    words.back() = 2;
    const std::vector<PDFRect> gutters = MarginGutters(pieces, words, std::vector<bool>(pieces.size(), true));
    ASSERT_EQ(gutters.size(), c.gutters.size()) << c.what;
    for (size_t k = 0; k < gutters.size(); ++k) {
      EXPECT_EQ(gutters[k].left, c.gutters[k].left) << c.what;
      EXPECT_EQ(gutters[k].right, c.gutters[k].right) << c.what;
      EXPECT_EQ(gutters[k].top, c.gutters[k].top) << c.what;
    }
  }
  // Notes beside two lines of eight part from them; marks beside five make a column of the page.
  for (const int beside : {2, 5}) {
    std::vector<PDFRect> pieces = body({2900}, full);
    for (int k = 0; k < beside; ++k) pieces.push_back({11300, 1000 + 300 * k, 12000, 1200 + 300 * k});
    std::vector<int> words(pieces.size(), 12);
    for (int k = 0; k < beside; ++k) words[words.size() - 1 - static_cast<size_t>(k)] = 1;
    std::vector<bool> lettered(pieces.size(), true);
    EXPECT_EQ(MarginGutters(pieces, words, lettered).size(), beside == 2 ? 2u : 0u) << beside;
    if (beside != 2) continue;
    // Figures beside the body are no notes (a table's, a page's number).
    lettered.back() = false;
    EXPECT_EQ(MarginGutters(pieces, words, lettered).size(), 1u);
  }
}

}  // namespace
