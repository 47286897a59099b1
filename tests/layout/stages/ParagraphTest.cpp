// Lines grouped into paragraphs: where paragraphs break, their alignment and indents, and the
// lines of a paragraph joined into one chain.
#include <gtest/gtest.h>

#include "LayoutKit.h"
#include "ParagraphBuilder.h"

namespace {

const PDFRect kColumn{1000, 1000, 4000, 15000};  // 25 characters of 12 points fill a line

std::u16string Chars(char16_t c, int n) { return std::u16string(static_cast<size_t>(n), c); }

// A flowing column whose lines are given as chains of runs laid end to end.
class Column {
 public:
  explicit Column(PDFDocumentOutputType type = PDFOUT_DOC) : page_(type) {
    domain_ = page_.Add(MakeDomain(kColumn, {}));
    domain_->SetDocument(&page_.Context());
    domain_->SetFlowing(true);
  }

  // A line of runs from x on; returns its head.
  PDFTextRun* Line(int x, int baseline, std::initializer_list<std::u16string> texts, int size = 240) {
    PDFTextRun* head = nullptr;
    PDFTextRun* prev = nullptr;
    for (const std::u16string& t : texts) {
      PDFTextRun* r = MakeRun(t, x, baseline, {.size = size});
      x += RunWidth(t, {.size = size});
      domain_->AddChild(r);
      if (prev != nullptr) prev->LinkNext(r);
      if (head == nullptr) head = r;
      prev = r;
    }
    return head;
  }

  // A line of words and the spaces between them, a run each.
  PDFTextRun* Words(int x, int baseline, const std::u16string& text) {
    PDFTextRun* head = nullptr;
    PDFTextRun* prev = nullptr;
    for (size_t at = 0; at < text.size();) {
      const size_t space = text.find(u' ', at);
      const size_t end = space == at ? at + 1 : std::min(space, text.size());
      PDFTextRun* r = Line(x, baseline, {text.substr(at, end - at)});
      x += RunWidth(text.substr(at, end - at));
      if (prev != nullptr) prev->LinkNext(r);
      if (head == nullptr) head = r;
      prev = r;
      at = end;
    }
    return head;
  }

  void Build(const PDFRect& rect = kColumn) {
    domain_->FitToRect(false, true, rect);
    domain_->BuildParagraphs(rect, false);
  }

  std::vector<std::string> Lines() { return LineTexts(*domain_); }
  PDFObjectDomain& Domain() { return *domain_; }

 private:
  TestPage page_;
  PDFObjectDomain* domain_;
};

TEST(Paragraphs, WiderLineStepStartsANewParagraph) {
  Column c;
  for (int i = 0; i < 3; ++i) c.Line(1000, 1192 + 240 * i, {Chars(u'a' + i, 25)});
  c.Line(1000, 1192 + 480 + 400, {Chars(u'd', 25)});
  c.Build();
  const std::vector<std::string> lines = c.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(25, 'a') + " " + std::string(25, 'b') + " " + std::string(25, 'c'));
  // The column's last line runs on into what follows it: it ends with a space.
  EXPECT_EQ(lines[1], std::string(25, 'd') + " ");
}

TEST(Paragraphs, LinesOfDifferentHeightsAreSeparateParagraphs) {
  Column c;
  c.Line(1000, 1192, {Chars(u'a', 25)});
  c.Line(1000, 1400, {Chars(u'b', 30)}, 200);  // 83 percent of the first line's height
  c.Build();
  EXPECT_EQ(c.Lines().size(), 2u);
}

TEST(Paragraphs, BulletLineEndsTheParagraphAbove) {
  Column c;
  c.Line(1000, 1192, {Chars(u'a', 25)});
  c.Line(1000, 1432, {Chars(u'b', 25)});
  c.Line(1000, 1672, {u"\u2022", u" ", Chars(u'c', 20)});
  c.Build();
  const std::vector<std::string> lines = c.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "\xE2\x80\xA2 " + std::string(20, 'c') + " ");
}

TEST(Paragraphs, WordThatWouldHaveFittedKeepsTheLinesApart) {
  Column c;
  c.Line(1000, 1192, {Chars(u'a', 10)});
  c.Line(1000, 1432, {u"word", u" ", Chars(u'b', 20)});
  c.Domain().FitToRect(false, true, kColumn);
  ParagraphBuilder builder(c.Domain(), kColumn, false);
  ASSERT_TRUE(builder.CollectLines());
  tParagraph both;
  both.first = 0;
  both.count = 2;
  builder.ClassifyParagraph(both, false);
  EXPECT_EQ(both.kind, kParaNone);
  c.Domain().BuildParagraphs(kColumn, false);
  EXPECT_EQ(c.Lines().size(), 2u);
}

TEST(Paragraphs, LongFirstWordLetsTheLinesFlow) {
  Column c;
  c.Line(1000, 1192, {Chars(u'a', 10), u" ", Chars(u'b', 14)});
  c.Line(1000, 1432, {Chars(u'w', 12), u" ", Chars(u'c', 5)});
  c.Build();
  EXPECT_EQ(c.Lines().size(), 1u);
}

TEST(Paragraphs, FullLinesWithAShortLastLineAreJustified) {
  Column c;
  PDFTextRun* first = c.Line(1000, 1192, {Chars(u'a', 25)});
  c.Line(1000, 1432, {Chars(u'b', 25)});
  c.Line(1000, 1672, {Chars(u'c', 10)});
  c.Build();
  ASSERT_EQ(c.Lines().size(), 1u);
  const FLOWING_LINE_DESC& d = *first->GetLineDesc();
  EXPECT_EQ(d.alignment, 3);
  EXPECT_EQ(d.leftIndent, 0);
  EXPECT_EQ(d.rightIndent, 0);
  EXPECT_EQ(d.lineHeight, 240);
  EXPECT_EQ(d.bottom - d.top, 720);
}

// The widest line of a centred or right-aligned paragraph spans the paragraph: the paragraph of
// several lines is still one, centred or right-aligned.
TEST(Paragraphs, CentredAndRightAlignedLinesMakeOneParagraph) {
  const std::initializer_list<std::u16string> lines[] = {
      {Chars(u'a', 10), u" ", Chars(u'b', 12)}, {Chars(u'e', 9), u" ", Chars(u'f', 9)}, {Chars(u'c', 7), u" ", Chars(u'd', 2)}};
  for (int alignment : {1, 2}) {
    Column c;
    PDFTextRun* first = nullptr;
    int baseline = 1192;
    for (const auto& texts : lines) {
      int width = 0;
      for (const std::u16string& t : texts) width += RunWidth(t);
      const int x = alignment == 1 ? kColumn.left + (kColumn.right - kColumn.left - width) / 2 : kColumn.right - width;
      PDFTextRun* head = c.Line(x, baseline, texts);
      if (first == nullptr) first = head;
      baseline += 240;
    }
    c.Build();
    EXPECT_EQ(c.Lines().size(), 1u) << alignment;
    EXPECT_EQ(first->GetLineDesc()->alignment, alignment);
  }
}

TEST(Paragraphs, OneCentredLine) {
  Column c;
  // 1000 wide in a 3000-wide column, 40 twips right of the middle.
  PDFTextRun* line = c.Line(2040, 1192, {Chars(u'x', 8)});
  c.Build();
  const FLOWING_LINE_DESC& d = *line->GetLineDesc();
  EXPECT_EQ(d.alignment, 1);
  EXPECT_EQ(d.firstLineIndent, 0);
  EXPECT_EQ(d.leftIndent, 0);
  EXPECT_EQ(d.rightIndent, 0);
}

TEST(Paragraphs, RightIndentOfAParagraphInsideTheColumn) {
  struct Case {
    int inside;
    int indent;
  };
  for (const Case& k : {Case{3, 0}, Case{30, 24}}) {
    Column c;
    // Two justified lines ending `inside` twips short of the column's right edge.
    const PDFRect rect{1000, 1000, 4000 + k.inside, 15000};
    PDFTextRun* first = c.Line(1000, 1192, {Chars(u'a', 25)});
    c.Line(1000, 1432, {Chars(u'b', 25)});
    c.Build(rect);
    ASSERT_EQ(c.Lines().size(), 1u) << k.inside;
    EXPECT_EQ(first->GetLineDesc()->alignment, 3) << k.inside;
    EXPECT_EQ(first->GetLineDesc()->rightIndent, k.indent) << k.inside;
  }
}

// A line that ends with a full stop of its script ends its paragraph when the next line's first word
// would have fitted after it, however long the lines beside it are (one-line paragraphs of one
// length show no measure of their own); unless the next line plainly goes on with the sentence, or
// the line is full at the narrower measure the other lines of its paragraph show. A paragraph of
// full lines before them shows the column's measure.
TEST(Paragraphs, LineEndingWithAFullStopEndsItsParagraph) {
  struct Case {
    const char* what;
    std::vector<std::u16string> lines;  // set from the column's left, each word a run
    size_t paragraphs;                  // after the paragraph before them
  };
  const Case cases[] = {
      {"Chinese", {u"港口的货运量明显增加。", u"码头的起重机工作到深夜。", u"委员会决定增加新设备。"}, 3},
      {"Japanese, full-width stops", {u"倉庫は古い建物です！", u"多くの船が入港します？", u"食堂は昼に混みます．"}, 3},
      {"Korean", {u"항구의 화물량은 늘었다.", u"크레인은 밤에 일한다.", u"새 크레인이 온다?"}, 3},
      {"Latin", {u"Cranes work late.", u"Ships come early.", u"Gates open at six."}, 3},
      {"closing quote after the stop", {u"\u300C港口增加了。\u300D", u"码头的起重机工作。", u"委员会决定设备。"}, 3},
      {"abbreviation", {u"Cranes of the n. co.", u"at work in the north", u"gates."}, 1},
      {"comma after the stop", {u"北方码头的起重机每天都一直工作到了深夜。", u"，工人们分成三个班次轮流值守到天明的时間", u"候。"}, 1},
      {"full at a narrower measure",
       {u"aaaaa bbbbb ccccc ddd", u"eeeee fffff ggggg hh.", u"iiiii jjjjj kkkkk lll", u"mmmm nnnn."}, 1},
  };
  for (const Case& k : cases) {
    Column c;
    c.Words(1000, 1192, u"aaaaa bbbbb ccccc ddddd eee");
    c.Words(1000, 1432, u"fffff ggggg.");
    int baseline = 1672;
    for (const std::u16string& line : k.lines) {
      c.Words(1000, baseline, line);
      baseline += 240;
    }
    c.Build();
    EXPECT_EQ(c.Lines().size(), 1 + k.paragraphs) << k.what;
  }
}

// The rows of a table set without rules between its columns are paragraphs of their own, however
// their cells fill the measure: cells that line up by their left or right edges, or only by the
// gutters between their columns (figures flush right of different widths under centred headings,
// empty cells). Justified lines whose spaces are stretched alike are one paragraph, though their
// spaces line up.
TEST(Paragraphs, RowsSetInCellsAreParagraphsOfTheirOwn) {
  struct Cell {
    int x;
    const char16_t* text;
  };
  struct Case {
    const char* what;
    std::vector<std::vector<Cell>> lines;
    size_t paragraphs;
  };
  // Three columns: words from 1000, figures ending at 2900 and at 3990 (120 twips a character).
  const Case cases[] = {
      {"cells aligned by their edges",
       {{{1000, u"Timber"}, {2300, u"4,120"}, {3630, u"31%"}},
        {{1000, u"Grain"}, {2300, u"1,780"}, {3630, u"12%"}},
        {{1000, u"Coal"}, {2300, u"2,870"}, {3630, u"22%"}}},
       3},
      {"figures of other widths, empty cells, centred headings",
       {{{1000, u"Cargo"}, {2115, u"Tonnes"}, {3175, u"Share"}},
        {{1000, u"Timber"}, {2300, u"4,120"}, {3630, u"31%"}},
        {{1000, u"Grain"}, {3630, u"nil"}},
        {{1000, u"Coal"}, {2540, u"870"}, {3390, u"22.5%"}},
        {{1000, u"Salt"}, {2660, u"96"}},
        {{1000, u"Wool"}, {3750, u"5%"}}},
       6},
      {"justified lines whose stretched spaces line up",
       {{{1000, u"aaaaa"}, {1900, u"bbbbb"}, {2800, u"cccc"}, {3580, u"ddd"}},
        {{1000, u"eeeee"}, {1900, u"fffff"}, {2800, u"gggg"}, {3580, u"hhh"}},
        {{1000, u"iiiii"}, {1900, u"jjjjj"}, {2800, u"kkkk"}, {3580, u"lll"}}},
       1},
  };
  for (const Case& k : cases) {
    Column c;
    int baseline = 1192;
    for (const std::vector<Cell>& line : k.lines) {
      PDFTextRun* prev = nullptr;
      for (const Cell& cell : line) {
        PDFTextRun* head = c.Words(cell.x, baseline, cell.text);
        if (prev != nullptr) prev->LinkNext(head);
        for (prev = head; prev->NextRun() != nullptr;) prev = prev->NextRun();
      }
      baseline += 240;
    }
    c.Build();
    EXPECT_EQ(c.Lines().size(), k.paragraphs) << k.what;
  }
}

TEST(Paragraphs, HyphenEndingAJoinedLineBecomesSoftForBooks) {
  for (PDFDocumentOutputType type : {PDFOUT_EPUB, PDFOUT_DOC}) {
    Column c(type);
    c.Line(1000, 1192, {Chars(u'a', 24), u"-"});
    c.Line(1000, 1432, {Chars(u'b', 25)});
    c.Line(1000, 1672, {Chars(u'c', 5)});
    c.Build();
    const std::vector<std::string> lines = c.Lines();
    ASSERT_EQ(lines.size(), 1u) << type;
    const std::string joint = type == PDFOUT_EPUB ? "\xC2\xAD" : "-";
    EXPECT_EQ(lines[0].substr(24, joint.size() + 1), joint + "b") << type;
  }
}

TEST(Paragraphs, BlankLinesSeparateParagraphsAndTakeTheirWidth) {
  Column c;
  c.Line(1000, 1192, {Chars(u'a', 25)});
  c.Line(1000, 1432, {Chars(u'b', 10)});
  c.Line(1000, 1672 + 240, {Chars(u'c', 25)});  // a filler line comes between
  c.Line(1000, 1912 + 240, {Chars(u'd', 10)});
  c.Build();
  const std::vector<std::string> lines = c.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "");
}

// The last line of a column runs on into the next column unless the next column's first word
// would have fitted on it: then the paragraph ends with the column.
TEST(Paragraphs, ColumnEndRunsOnOnlyWhereTheNextWordWouldNotFit) {
  struct Case {
    int lastLine;   // characters on the first column's last line (25 fill it)
    int nextWord;   // characters of the next column's first word
    bool runsOn;
  } cases[] = {{25, 8, true}, {20, 8, true}, {10, 8, false}, {23, 1, false}};
  for (const Case& k : cases) {
    TestPage page(PDFOUT_DOC);
    const PDFRect left{1000, 1000, 4000, 15000}, right{4500, 1000, 7500, 15000};
    PDFObjectDomain* columns[2] = {page.Add(MakeDomain(left, {})), page.Add(MakeDomain(right, {}))};
    for (PDFObjectDomain* d : columns) {
      d->SetDocument(&page.Context());
      d->SetFlowing(true);
    }
    const auto line = [&](PDFObjectDomain* d, int x, int baseline, std::initializer_list<std::u16string> texts) {
      PDFTextRun* head = nullptr;
      PDFTextRun* prev = nullptr;
      for (const std::u16string& t : texts) {
        PDFTextRun* r = MakeRun(t, x, baseline, {.size = 240});
        x += RunWidth(t, {.size = 240});
        d->AddChild(r);
        if (prev != nullptr) prev->LinkNext(r);
        if (head == nullptr) head = r;
        prev = r;
      }
      return head;
    };
    PDFTextRun* first = line(columns[0], 1000, 1192, {Chars(u'a', 25)});
    line(columns[0], 1000, 1432, {Chars(u'b', 25)});
    line(columns[0], 1000, 1672, {Chars(u'c', k.lastLine)});
    line(columns[1], 4500, 1192, {Chars(u'x', k.nextWord), u" ", Chars(u'y', 24 - k.nextWord)});
    line(columns[1], 4500, 1432, {Chars(u'z', 10)});
    columns[0]->FitToRect(false, true, left);
    columns[1]->FitToRect(false, true, right);
    page.Root().BuildParagraphs(PDFRect{1000, 1000, 7500, 15000}, false);
    const std::vector<std::string> lines = LineTexts(*columns[0]);
    ASSERT_EQ(lines.size(), 1u) << k.lastLine;
    ASSERT_NE(first->GetLineDesc(), nullptr);
    EXPECT_EQ(first->GetLineDesc()->noBreak, k.runsOn) << k.lastLine << " " << k.nextWord;
    // A line that runs on ends with a space, so that its last word does not join the next one.
    EXPECT_EQ(lines[0].back() == ' ', k.runsOn) << k.lastLine << " " << k.nextWord;
  }
}

// A region of one line (a caption, a column's last line set apart) shows no measure but that line's:
// it runs on into the next column only as a line of that column's measure, neither short of it by
// the column's first word nor wider than the column.
TEST(Paragraphs, LineAloneInItsRegionRunsOnOnlyAtTheNextColumnsMeasure) {
  const struct {
    int line;  // characters on the region's line (25 fill the next column's measure)
    bool runsOn;
  } cases[] = {{25, true}, {23, true}, {10, false}, {50, false}};
  for (const auto& k : cases) {
    TestPage page(PDFOUT_DOC);
    const int32_t right = 1000 + RunWidth(Chars(u'a', k.line), {.size = 240});
    const PDFRect top{1000, 1000, right, 1300}, below{1000, 1500, 4000, 15000};
    PDFObjectDomain* region = page.Add(MakeDomain(top, {}));
    PDFObjectDomain* column = page.Add(MakeDomain(below, {}));
    for (PDFObjectDomain* d : {region, column}) {
      d->SetDocument(&page.Context());
      d->SetFlowing(true);
    }
    PDFTextRun* only = MakeRun(Chars(u'a', k.line), 1000, 1192, {.size = 240});
    region->AddChild(only);
    PDFTextRun* word = MakeRun(Chars(u'x', 8), 1000, 1692, {.size = 240});
    PDFTextRun* space = MakeRun(u" ", 1000 + RunWidth(Chars(u'x', 8), {.size = 240}), 1692, {.size = 240});
    PDFTextRun* rest = MakeRun(Chars(u'y', 16), 1000 + RunWidth(Chars(u'x', 9), {.size = 240}), 1692, {.size = 240});
    word->LinkNext(space);
    space->LinkNext(rest);
    for (PDFTextRun* r : {word, space, rest}) column->AddChild(r);
    column->AddChild(MakeRun(Chars(u'z', 25), 1000, 1932, {.size = 240}));
    column->AddChild(MakeRun(Chars(u'w', 10), 1000, 2172, {.size = 240}));
    region->FitToRect(false, true, top);
    column->FitToRect(false, true, below);
    page.Root().BuildParagraphs(PDFRect{1000, 1000, 7500, 15000}, false);
    ASSERT_NE(only->GetLineDesc(), nullptr) << k.line;
    EXPECT_EQ(only->GetLineDesc()->noBreak, k.runsOn) << k.line;
  }
}

// The page's last column runs on into the next page unless its last line ends well short of the
// column (a quarter of it): that paragraph ends on this page.
TEST(Paragraphs, PageEndRunsOnUnlessTheLastLineEndsWellShort) {
  const struct {
    int lastLine;  // characters on the last line (25 fill it)
    bool runsOn;
  } cases[] = {{25, true}, {20, true}, {12, false}};
  for (const auto& k : cases) {
    TestPage page(PDFOUT_EPUB);
    const PDFRect column{1000, 1000, 4000, 15000};
    PDFObjectDomain* d = page.Add(MakeDomain(column, {}));
    d->SetDocument(&page.Context());
    d->SetFlowing(true);
    PDFTextRun* first = nullptr;
    int baseline = 1192;
    for (int n : {25, 25, k.lastLine}) {
      PDFTextRun* r = MakeRun(Chars(u'a', n), 1000, baseline, {.size = 240});
      d->AddChild(r);
      if (first == nullptr) first = r;
      baseline += 240;
    }
    d->FitToRect(false, true, column);
    page.Root().BuildParagraphs(PDFRect{1000, 1000, 4000, 15000}, false);
    ASSERT_EQ(LineTexts(*d).size(), 1u) << k.lastLine;
    ASSERT_NE(first->GetLineDesc(), nullptr);
    EXPECT_EQ(first->GetLineDesc()->noBreak, k.runsOn) << k.lastLine;
  }
}

// A region of one column over a column of running text (a story's headline) may be written as
// running text too: its last line in other type than the column's ends its paragraph.
TEST(Paragraphs, RegionOverAColumnInOtherTypeDoesNotRunOn) {
  const struct {
    int size;      // of the region's lines
    int lastLine;  // characters on its last line (3000 twips across fill it)
    bool runsOn;
  } cases[] = {{360, 16, false}, {300, 20, false}, {240, 25, true}};
  for (const auto& k : cases) {
    TestPage page(PDFOUT_RTF);
    const PDFRect top{1000, 1000, 4000, 1800}, below{1000, 2000, 4000, 15000};
    PDFObjectDomain* region = page.Add(MakeDomain(top, {}));
    PDFObjectDomain* column = page.Add(MakeDomain(below, {}));
    region->SetDocument(&page.Context());
    column->SetDocument(&page.Context());
    column->SetFlowing(true);
    const int full = 3000 / RunWidth(u"a", {.size = k.size});
    PDFTextRun* first = MakeRun(Chars(u'a', full), 1000, 1000 + k.size, {.size = k.size});
    region->AddChild(first);
    region->AddChild(MakeRun(Chars(u'b', k.lastLine), 1000, 1000 + 2 * k.size, {.size = k.size}));
    column->AddChild(MakeRun(u"xxxxxxxx", 1000, 2192, {.size = 240}));
    column->AddChild(MakeRun(Chars(u'z', 25), 1000, 2432, {.size = 240}));
    region->FitToRect(false, true, top);
    column->FitToRect(false, true, below);
    page.Root().BuildParagraphs(PDFRect{1000, 1000, 4000, 15000}, false);
    ASSERT_EQ(LineTexts(*region).size(), 1u) << k.size << " " << k.lastLine;
    ASSERT_NE(first->GetLineDesc(), nullptr);
    EXPECT_EQ(first->GetLineDesc()->noBreak, k.runsOn) << k.size << " " << k.lastLine;
  }
}

// A justified line whose blanks were widened up to the right edge leaves room short of it, which
// a word processor setting the line a little wider needs to keep its last word: as much as it can
// while the next line's first word stays clear of the line by half its width and a space.
TEST(Paragraphs, WidenedJustifiedLineLeavesRoomForItsLastWord) {
  const struct {
    int size;      // of the text
    int nextWord;  // characters of the next line's first word
    int room;      // left short of the right edge at least
  } cases[] = {{240, 10, 100}, {120, 1, 45}};
  for (const auto& k : cases) {
    Column c;
    const int letter = RunWidth(u"a", {.size = k.size}), space = RunWidth(u" ", {.size = k.size});
    const int full = 3000 / letter;
    // Words spread across the column, the blanks between them widened to fill it.
    const auto spread = [&](int baseline, const std::vector<std::u16string>& words) {
      int text = 0;
      for (const std::u16string& w : words) text += RunWidth(w, {.size = k.size});
      const int gap = (3000 - text) / static_cast<int>(words.size() - 1);
      std::vector<PDFTextRun*> runs;
      int x = 1000;
      for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
          runs.push_back(MakeRun(u" ", x, baseline, {.size = k.size}));
          runs.back()->extraSpacing = gap - space;
          x += gap;
        }
        if (i + 1 == words.size()) x = 4000 - RunWidth(words[i], {.size = k.size});
        runs.push_back(MakeRun(words[i], x, baseline, {.size = k.size}));
        x += RunWidth(words[i], {.size = k.size});
      }
      for (size_t i = 0; i < runs.size(); ++i) {
        c.Domain().AddChild(runs[i]);
        if (i > 0) runs[i - 1]->LinkNext(runs[i]);
      }
      return runs;
    };
    const int word = full / 5;
    const std::vector<PDFTextRun*> runs =
        spread(1000 + k.size, {Chars(u'a', word), Chars(u'b', word), Chars(u'c', word), Chars(u'd', word)});
    spread(1000 + 2 * k.size, {Chars(u'x', k.nextWord), Chars(u'y', full - k.nextWord - 2)});
    c.Line(1000, 1000 + 3 * k.size, {Chars(u'z', 5)}, k.size);
    c.Build();
    ASSERT_EQ(c.Lines().size(), 1u) << k.size;
    ASSERT_EQ(runs.front()->GetLineDesc()->alignment, 3) << k.size;
    int reach = 0;
    for (const PDFTextRun* r : runs) reach += RunWidth(r->text, {.size = k.size}) + r->extraSpacing;
    EXPECT_LE(reach, 3000 - k.room) << k.size;
    EXPECT_GT(reach + space + k.nextWord * letter, 3000) << k.size;
  }
}

// Lines set beside an initial letter dropped over three of them start where the letter ends; they
// belong to the paragraph the letter starts, which goes on below the letter at the column's edge.
// A box of one large letter that the layout did not take for a drop cap leaves them a paragraph of
// their own.
TEST(Paragraphs, LinesBesideADropCapBelongToItsParagraph) {
  for (bool dropCap : {true, false}) {
    TestPage page(PDFOUT_DOC);
    const PDFRect column{1000, 1000, 4000, 15000};
    PDFObjectDomain* cap = page.Add(MakeDomain(PDFRect{1000, 1000, 1480, 1700}, {MakeRun(u"W", 1000, 1672, {.size = 720})}));
    cap->SetDropCap(dropCap);
    PDFObjectDomain* text = page.Add(MakeDomain(column, {}));
    text->SetDocument(&page.Context());
    text->SetFlowing(true);
    // Full lines of one word each so that no word of a line would fit on the line above.
    for (int i = 0; i < 3; ++i) text->AddChild(MakeRun(Chars(u'a' + i, 21), 1480, 1192 + 240 * i, {.size = 240}));
    for (int i = 3; i < 5; ++i) text->AddChild(MakeRun(Chars(u'a' + i, 25), 1000, 1192 + 240 * i, {.size = 240}));
    text->AddChild(MakeRun(Chars(u'f', 10), 1000, 1192 + 240 * 5, {.size = 240}));
    text->FitToRect(false, true, column);
    page.Root().BuildParagraphs(column, false);
    const std::vector<std::string> lines = LineTexts(*text);
    EXPECT_EQ(lines.size(), dropCap ? 1u : 2u) << DumpTree(page.Root());
  }
}

}  // namespace

// A word processor drops a narrower gap only where the next character cannot take the same
// spacing: the gaps it keeps leave the line as drawn, and the reach measured for a line set without
// them counts only the others (from the same line drawn without gaps).
TEST(Paragraphs, LinesSetWithoutDroppedGapsCountOnlyThose) {
  struct Case {
    std::vector<int> gaps;  // after each run of the line's first word
    int reach;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, 0},
      {{-20, 0, 0}, -20},    // kept: the next run's first character takes it
      {{-20, -5, 0}, -5},    // the first dropped: a run of one character has its own
      {{-20, 0, -10}, -20},  // the last dropped: a space stretched past where it is drawn comes next
  };
  auto reach = [](const std::vector<int>& gaps) {
    Column c;
    PDFTextRun* head = c.Line(1000, 1192, {Chars(u'a', 12), u"a", Chars(u'a', 11), u" ", Chars(u'c', 2)});
    PDFTextRun* r = head;
    for (int gap : gaps) {
      r->extraSpacing = gap;
      r = r->NextRun();
    }
    r->extraSpacing = 60;
    c.Build();
    return head->GetLineDesc() != nullptr ? head->GetLineDesc()->unkernedReach : INT32_MIN;
  };
  const int drawn = reach(cases[0].gaps);
  for (const Case& k : cases) EXPECT_EQ(reach(k.gaps) - drawn, k.reach) << k.gaps[0] << " " << k.gaps[1] << " " << k.gaps[2];
}
