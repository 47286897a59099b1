// Line chains: runs drawn in a row, runs joined on a line with gap spaces and scripts, rules that
// become underline or strike-through, links across domains and chains of like shapes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ChainWalk.h"
#include "LayoutKit.h"
#include "LayoutStatistics.h"
#include "TextMergeLog.h"

namespace {

TEST(RunChains, RunsDrawnInARowLinkWithinATenthOfTheirLength) {
  const struct {
    int gap;  // after the first run's end; the run is 2000 twips long
    bool linked;
  } cases[] = {{100, true}, {199, true}, {200, false}, {-200, true}, {-201, false}};
  for (const auto& c : cases) {
    TestPage page;
    RunOptions o;
    o.size = 1000;
    PDFTextRun* a = page.Add(MakeRun(u"abcd", 1000, 3000, o));
    PDFTextRun* b = page.Add(MakeRun(u"efgh", 3000 + c.gap, 3000, o));
    page.Prepare();
    page.Root().LinkRunsInDrawingOrder(false);
    EXPECT_EQ(a->GetNext() == b, c.linked) << c.gap;
    if (c.linked) {
      EXPECT_EQ(a->extraSpacing, c.gap);
    }
  }
}

TEST(RunChains, DrawingOrderLinksNeedConsecutiveOrderAndOneBaseline) {
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"ab", 1000, 2000));
  page.Add(MakeRect(5000, 5000, 10, 10, 0));  // drawn in between
  PDFTextRun* b = page.Add(MakeRun(u"cd", 1000 + RunWidth(u"ab"), 2000));
  PDFTextRun* c = page.Add(MakeRun(u"ef", 1000 + RunWidth(u"abcd"), 2001));
  page.Prepare();
  page.Root().LinkRunsInDrawingOrder(false);
  EXPECT_EQ(a->GetNext(), nullptr);
  EXPECT_EQ(b->GetNext(), nullptr);
  (void)c;
}

TEST(RunChains, WhitespaceIsSkippedWhenAsked) {
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"ab", 1000, 2000));
  page.Add(MakeRun(u" ", 1000 + RunWidth(u"ab"), 2000));
  page.Prepare();
  page.Root().LinkRunsInDrawingOrder(true);
  EXPECT_EQ(a->GetNext(), nullptr);
  page.Root().LinkRunsInDrawingOrder(false);
  EXPECT_NE(a->GetNext(), nullptr);
}

// The window after a line's end reaches 720 twips for a space narrower than 144 twips, five
// spaces otherwise; a gap of half a space or more gets a space run.
TEST(RunChains, RunsJoinIntoLinesWithinTheWindow) {
  const struct {
    int size;  // space width is a quarter of it
    int gap;
    const char* expected;
  } cases[] = {
      {400, 10, "ab|cd"},    // touching: joined without a space
      {400, 60, "ab| |cd"},  // half a space (50) or more: a space run between
      {400, 719, "ab| |cd"},
      {400, 800, "ab/cd"},   // beyond 720
      {800, 800, "ab| |cd"}, // space 200: the window reaches 1000
  };
  for (const auto& c : cases) {
    TestPage page;
    RunOptions o;
    o.size = c.size;
    page.Add(MakeRun(u"ab", 1000, 3000, o));
    page.Add(MakeRun(u"cd", 1000 + RunWidth(u"ab", o) + c.gap, 3000, o));
    page.Prepare();
    page.Root().JoinRunsIntoLines();
    std::vector<std::string> lines = ChainTexts(page.Root());
    std::string joined;
    for (const std::string& l : lines) joined += (joined.empty() ? "" : "/") + l;
    EXPECT_EQ(joined, c.expected) << c.size << " " << c.gap;
    EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
  }
}

// Turned text placed a letter at a time (the page reader makes every turned run oversized): the
// letters of each word join into one line, up or down the page, whole words a line each.
TEST(RunChains, TurnedLettersPlacedOneByOneJoinIntoLines) {
  for (int orientation : {1, 2}) {
    TestPage page;
    RunOptions o;
    o.orientation = orientation;
    const int step = orientation == 1 ? 1 : -1;
    int along = orientation == 1 ? 1000 : 6000;
    for (char16_t c : std::u16string(u"Side")) {
      PDFTextRun* r = page.Add(MakeRun(std::u16string(1, c), 800, along, o));
      r->oversized = 1;
      along += step * RunWidth(std::u16string(1, c), o);
    }
    page.Prepare();
    page.Root().GroupRunChainsIntoDomains();
    EXPECT_EQ(ChainTexts(page.Root()), std::vector<std::string>{"S|i|d|e"}) << orientation;
    EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
  }
}

// A digit set smaller and lowered by a tenth of the size (as office programs set subscripts)
// belongs to the word: H2O stays one word on one line.
TEST(RunChains, SlightlyLoweredSmallerDigitIsASubscript) {
  TestPage page;
  RunOptions small;
  small.size = 140;
  PDFTextRun* h = page.Add(MakeRun(u"H", 1000, 3000));
  PDFTextRun* two = page.Add(MakeRun(u"2", 1000 + RunWidth(u"H"), 3024, small));
  page.Add(MakeRun(u"O", 1000 + RunWidth(u"H") + RunWidth(u"2", small), 3000));
  page.Prepare();
  page.Root().JoinRunsIntoLines();
  EXPECT_EQ(ChainTexts(page.Root()), std::vector<std::string>{"H|2|O"});
  EXPECT_EQ(h->GetNext(), two);
  EXPECT_TRUE(two->subscript);
  EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
}

TEST(RunChains, ARunEndingInASpaceGetsNoSpaceRun) {
  TestPage page;
  page.Add(MakeRun(u"ab ", 1000, 3000));
  page.Add(MakeRun(u"cd", 1000 + RunWidth(u"ab ") + 100, 3000));
  page.Prepare();
  page.Root().JoinRunsIntoLines();
  EXPECT_EQ(ChainTexts(page.Root()), std::vector<std::string>{"ab |cd"});
}

TEST(RunChains, SmallerRaisedRunBecomesSuperscript) {
  const struct {
    int rise;
    int size;
    const char* flags;
  } cases[] = {
      {80, 160, " [|^]"},    // a third of the base size up
      {-80, 160, " [|_]"},   // down
      {200, 160, ""},        // beyond six tenths: another line
      {80, 100, ""},         // less than half the size
  };
  for (const auto& c : cases) {
    TestPage page;
    PDFTextRun* base = page.Add(MakeRun(u"x", 1000, 3000));
    RunOptions small;
    small.size = c.size;
    PDFTextRun* script = page.Add(MakeRun(u"2", 1000 + RunWidth(u"x"), 3000 - c.rise, small));
    page.Prepare();
    page.Root().JoinRunsIntoLines();
    const std::string dump = DumpTree(page.Root());
    if (*c.flags == 0) {
      EXPECT_EQ(ChainTexts(page.Root()).size(), 2u) << c.rise << " " << c.size << "\n" << dump;
      continue;
    }
    EXPECT_EQ(dump, std::string("line \"x|2\"") + c.flags + "\n") << c.rise;
    EXPECT_EQ(script->fontSizeTwips, base->fontSizeTwips);
    EXPECT_EQ(script->origin.y, base->origin.y);
  }
}

// Marks raised or lowered among a line's glyphs belong to that line: LaTeX's A set into the L's
// shoulder, a sentence's number after a word gap and before its first word, a footnote's number
// before its text. A small piece of words is no mark.
TEST(RunChains, MarksAmongALinesGlyphsJoinItsLine) {
  RunOptions small;
  small.size = 170;
  const int em = 240, x0 = 1000, y = 3000;
  struct Piece {
    const char16_t* text;
    int dx;  // from the previous piece's end (the first: from x0)
    int rise;
    bool small;
  };
  const struct {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<std::string> lines;
  } cases[] = {
      {"LaTeX logo",
       {{u"L", 0, 0, false}, {u"A", -em * 36 / 100, 50, true}, {u"T", -em * 15 / 100, 0, false},
        {u"E", -em / 6, -52, false}, {u"X", -em / 8, 0, false}},
       {"L|A|T|E|X"}},
      {"sentence number", {{u"ends.", 0, 0, false}, {u"17", 80, 60, true}, {u"Then", 0, 0, false}}, {"ends.| |17|Then"}},
      {"footnote number", {{u"1", 0, 60, true}, {u"Note", 0, 0, false}}, {"1|Note"}},
      {"affiliations", {{u"Name", 0, 0, false}, {u"1,2", 0, 60, true}, {u", Other", 0, 0, false}}, {"Name|1,2|, Other"}},
      {"words", {{u"see also", 0, 60, true}, {u"Then", 0, 0, false}}, {"Then", "see also"}},
  };
  for (const auto& c : cases) {
    TestPage page;
    int x = x0;
    for (const Piece& p : c.pieces) {
      x += p.dx;
      page.Add(MakeRun(p.text, x, y - p.rise, p.small ? small : RunOptions{}));
      x += RunWidth(p.text, p.small ? small : RunOptions{});
    }
    page.Prepare();
    page.Root().JoinRunsIntoLines();
    std::vector<std::string> lines = ChainTexts(page.Root());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, c.lines) << c.name << "\n" << DumpTree(page.Root());
    EXPECT_EQ(CheckDomainTree(&page.Root(), true), "") << c.name;
  }
}

// A capital dropped over two lines begins the first of them, though its baseline is the second's;
// a large letter beside one line only stays on its baseline's line.
TEST(RunChains, DropCapitalBeginsTheFirstLineBesideIt) {
  for (const bool twoLines : {true, false}) {
    TestPage page;
    RunOptions cap;
    cap.size = 720;
    page.Add(MakeRun(u"O", 1000, 3300, cap));
    const int beside = 1000 + RunWidth(u"O", cap) + 40;
    if (twoLines) page.Add(MakeRun(u"nce upon", beside, 3000));
    page.Add(MakeRun(u"a time", beside, 3300));
    page.Add(MakeRun(u"there was", 1000, 3600));
    page.Prepare();
    page.Root().JoinRunsIntoLines();
    std::vector<std::string> lines = ChainTexts(page.Root());
    std::sort(lines.begin(), lines.end());
    const std::vector<std::string> expected =
        twoLines ? std::vector<std::string>{"O|nce upon", "a time", "there was"}
                 : std::vector<std::string>{"O|a time", "there was"};
    EXPECT_EQ(lines, expected) << twoLines << "\n" << DumpTree(page.Root());
    EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
  }
}

TEST(RunChains, ChainsOnOneBaselineJoinHoweverFarApart) {
  for (PDFDocumentOutputType type : {PDFOUT_DOC, PDFOUT_XLS}) {
    TestPage page(type);
    page.Add(MakeRun(u"left", 1000, 3000));
    page.Add(MakeRun(u"right", 9000, 3005));
    page.Add(MakeRun(u"other", 9000, 3020));
    page.Prepare();
    page.Root().JoinChainsOnBaseline(false);
    const size_t expected = type == PDFOUT_XLS ? 3 : 2;
    EXPECT_EQ(ChainTexts(page.Root()).size(), expected) << type;
    if (type == PDFOUT_DOC) {
      EXPECT_EQ(ChainTexts(page.Root())[0], "left| |right");
    }
  }
}

// The first line of a framed box beside a paragraph stands on the baseline of the paragraph's line:
// a frame of several lines' height around one run and not the other keeps them apart, near or far,
// and when the box's text begins on the frame's very edge within half a space of the paragraph's
// line (a box its lines wrap close to); a frame around one line (a boxed word) does not.
TEST(RunChains, AFramesEdgePartsRunsOnOneBaseline) {
  const struct {
    int gap;        // from the end of "left" to "boxed"
    int inset;      // from the frame's left edge to "boxed"
    int frameTall;  // 0: no frame
    size_t chains;
  } cases[] = {{3000, 100, 1500, 2}, {400, 100, 1500, 2}, {3000, 100, 0, 1}, {400, 100, 0, 1},
               {400, 100, 300, 1},   {20, 0, 1500, 2},    {20, 0, 0, 1}};
  for (const auto& c : cases) {
    TestPage page(PDFOUT_TEXT);
    page.Add(MakeRun(u"left", 1000, 3000));
    const int x = 1000 + RunWidth(u"left") + c.gap;
    page.Add(MakeRun(u"boxed", x, 3000));
    if (c.frameTall > 0) page.Add(MakeRect(x - c.inset, 3100 - c.frameTall + 100, 3000, c.frameTall, -1, 0, 635 * 10));
    page.Prepare();
    page.Root().JoinRunsIntoLines();
    page.Root().JoinChainsOnBaseline(false);
    EXPECT_EQ(ChainTexts(page.Root()).size(), c.chains) << c.gap << " " << c.frameTall;
  }
}

// Two columns of a short section side by side in one region share their baselines: a white strip a
// line's height wide or more down four lines' height parts them; a narrower one must run down six
// (justified lines' wide spaces stand one above the other now and then), and three lines are too few.
TEST(RunChains, AWideGutterDownAShortSectionPartsItsColumns) {
  const struct {
    int lines;
    int gutter;     // twips of white between the columns
    size_t chains;
  } cases[] = {{5, 300, 10}, {5, 120, 5}, {3, 300, 3}};
  const std::u16string text = u"lorem ipsum dolor sit amet consectetur";
  const RunOptions body{.size = 200};
  for (const auto& c : cases) {
    TestPage page(PDFOUT_TEXT);
    const int left = 1440, right = left + RunWidth(text, body) + c.gutter;
    for (int k = 0; k < c.lines; ++k) {
      page.Add(MakeRun(text, left, 2000 + 240 * k, body));
      page.Add(MakeRun(text, right, 2000 + 240 * k, body));
    }
    page.Prepare();
    page.Root().JoinRunsIntoLines();
    page.Root().JoinChainsOnBaseline(false);
    EXPECT_EQ(ChainTexts(page.Root()).size(), c.chains) << c.lines << " lines, gutter " << c.gutter;
  }
}

TEST(RunChains, RulesUnderTextBecomeUnderlineOrStrike) {
  const struct {
    int y;
    int32_t colour;
    int layoutMode;
    const char* flags;
    int shapesLeft;
  } cases[] = {
      {2010, 0, 0, " [U]", 0},    // under the baseline
      {1900, 0, 0, " [K]", 0},    // through the letters
      {2010, 0xFF, 0, "", 1},     // another colour: a rule
      {2010, 0, 2, "", 1},        // layout mode 2: never
  };
  for (const auto& c : cases) {
    TestPage page;
    page.Context().Options().layoutMode = c.layoutMode;
    page.Add(MakeRun(u"Hello", 1000, 2000));
    page.Add(MakeRect(1000, c.y, RunWidth(u"Hello"), 10, c.colour));
    page.Prepare();
    page.Root().MergeTextRecursive(false);
    EXPECT_EQ(ChainTexts(page.Root()), std::vector<std::string>{"Hello"});
    const std::string dump = DumpTree(page.Root());
    EXPECT_NE(dump.find(std::string("line \"Hello\"") + c.flags + "\n"), std::string::npos) << c.y << "\n" << dump;
    EXPECT_EQ(page.Root().CountShapes(), c.shapesLeft) << c.y << "\n" << dump;
  }
}

TEST(RunChains, UnderlineSpansOnlyTheRunsUnderTheRule) {
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"one", 1000, 2000));
  PDFTextRun* b = page.Add(MakeRun(u"two", 1000 + RunWidth(u"one "), 2000));
  PDFTextRun* c = page.Add(MakeRun(u"three", 1000 + RunWidth(u"one two "), 2000));
  Chain({a, b, c});
  page.Add(MakeRect(b->origin.x, 2010, RunWidth(u"two"), 10, 0));
  page.Prepare();
  page.Root().ConvertRulesToUnderlines(false);
  EXPECT_EQ(a->underline, 0);
  EXPECT_EQ(b->underline, 1);
  EXPECT_EQ(c->underline, 0);
}

TEST(RunChains, LinksIntoOtherDomainsAreCut) {
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"a", 1000, 2000));
  PDFTextRun* b = MakeRun(u"b", 2000, 2000);
  page.Add(MakeDomain({1900, 1800, 2500, 2100}, {b}));
  Chain({a, b});
  page.Root().SetParentLinks();
  page.Root().UnlinkRunsAcrossDomains();
  EXPECT_EQ(a->GetNext(), nullptr);
  EXPECT_EQ(b->GetPrev(), nullptr);
  EXPECT_EQ(page.Context().Statistics()[kStatLinkAcrossDomainsCut], 1);
}

TEST(RunChains, LikeShapesChainUpTo8000Points) {
  TestPage page;
  for (int i = 0; i < 4001; ++i) page.Add(MakeLine(100, 100 + i, 200, 100 + i, 0, 635));
  page.Root().SetOptions(false, true);
  page.Root().JoinShapes();
  int heads = 0;
  for (int i = 0; i < page.Root().GetChildCount(); ++i) {
    PDFObject* o = page.Root().GetChild(i);
    if (o->GetPrev() != nullptr) continue;
    ++heads;
    int points = 0;
    for (PDFObject* s = o; s != nullptr; s = s->GetNext()) points += static_cast<PDFShape*>(s)->GetPointCount();
    EXPECT_LE(points, 8000);
  }
  EXPECT_GE(heads, 2);
  EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
}

TEST(RunChains, ShapesOfAnotherStyleOrFilledStartNewChains) {
  TestPage page;
  PDFShape* a = page.Add(MakeLine(100, 100, 200, 100));
  PDFShape* b = page.Add(MakeLine(100, 200, 200, 200, 0xFF));
  PDFShape* c = page.Add(MakeLine(100, 300, 200, 300, 0xFF));
  PDFShape* filled = page.Add(MakeRect(100, 400, 100, 100, 0xFF));
  PDFShape* d = page.Add(MakeRect(100, 600, 100, 100, 0xFF));
  page.Root().SetOptions(false, true);
  page.Root().JoinShapes();
  EXPECT_EQ(a->GetNext(), nullptr);
  EXPECT_EQ(b->GetNext(), c);
  EXPECT_EQ(filled->GetNext(), nullptr);
  EXPECT_EQ(d->GetPrev(), nullptr);
  page.Root().SetOptions(false, false);
}

TEST(RunChains, EmptyRunsHaveNoLastCharacter) {
  TestPage page;
  page.Add(MakeRun(u"", 1000, 2000));
  page.Add(MakeRun(u"ab", 1000, 2000));
  page.Prepare();
  page.Root().JoinRunsIntoLines();
  page.Root().JoinChainsOnBaseline(false);
  EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
}

TEST(RunChains, MergeTextRecursiveBuildsEveryDomainsLines) {
  TestPage page;
  PDFObjectDomain* sub = page.Add(
      MakeDomain({1000, 1000, 5000, 3000}, {MakeRun(u"in", 1000, 2000), MakeRun(u"side", 1000 + RunWidth(u"in "), 2000)}));
  page.Add(MakeRun(u"out", 6000, 2000));
  page.Add(MakeRun(u"side", 6000 + RunWidth(u"out "), 2000));
  page.Prepare();
  sub->PrepareChildren(nullptr);
  page.Root().MergeTextRecursive(false);
  EXPECT_EQ(ChainTexts(*sub), std::vector<std::string>{"in| |side"});
  EXPECT_EQ(ChainTexts(page.Root()), std::vector<std::string>{"out| |side"});
}

// Two stories side by side, each a headline of two lines over its column of running text, and a
// title across the page right over the headlines keeps them in one region, which by itself shows
// no gutter. Joined knowing the page's columns, a headline's line stays apart from the one beside
// it when that begins at the right column's edge; a line whose wide space falls over the gutter
// but whose next word begins elsewhere stays one, and without columns under them so do the
// headlines.
TEST(RunChains, HeadlinesOverColumnsStayApartAcrossThePagesGutter) {
  const struct {
    const char* what;
    int inset;     // of the right headline from its column's edge
    bool columns;  // running text under the headlines
    size_t chains; // of the title and headlines' region
  } cases[] = {{"at the column's edge", 0, true, 5},
               {"off the column's edge", 160, true, 3},
               {"no columns under them", 0, false, 3}};
  const std::u16string text = u"lorem ipsum dolor sit amet consectetur";
  const RunOptions body{.size = 200}, headline{.size = 360}, title{.size = 420};
  const int left = 1440, right = left + RunWidth(text, body) + 300;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestPage page;
    PDFObjectDomain* heads = page.Add(MakeDomain(
        {left, 1000, 11000, 2700},
        {MakeRun(u"Morning Gazette", 4600, 1500, title), MakeRun(u"Harbour Works", left, 2000, headline),
         MakeRun(u"Begin", left, 2420, headline), MakeRun(u"Grain Prices", right + c.inset, 2000, headline),
         MakeRun(u"Fall", right + c.inset, 2420, headline)}));
    if (c.columns) {
      for (const int x : {left, right}) {
        PDFObjectDomain* column = page.Add(MakeDomain({x, 2700, x + RunWidth(text, body), 6000}, {}));
        for (int k = 0; k < 12; ++k) column->AddChild(MakeRun(text, x, 2900 + 240 * k, body));
      }
    }
    page.Prepare();
    page.Root().SetRootDomainRecursive(&page.Root());
    for (int i = 0; i < page.Root().GetChildCount(); ++i)
      static_cast<PDFObjectDomain*>(page.Root().GetChild(i))->PrepareChildren(nullptr);
    page.Root().MergePageText();
    EXPECT_EQ(ChainTexts(*heads).size(), c.chains) << DumpTree(*heads);
  }
}

}  // namespace

// The merge log: UTF-16 little-endian with one byte-order mark, appended across calls, in the
// temporary folder; a link planted in its place is not followed.
TEST(RunChains, TextMergeLogAppendsUtf16WithOneByteOrderMark) {
  char folder[] = "/tmp/mergelog-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", folder, 1);
  const std::string log = std::string(folder) + "/TextMerge.txt";
  EXPECT_TRUE(AppendTextMergeLog(u"Ab"));
  EXPECT_TRUE(AppendTextMergeLog(u"\u20AC"));
  std::ifstream in(log, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, std::string("\xFF\xFE" "A\0b\0\xAC\x20", 8));
  std::remove(log.c_str());
  ASSERT_EQ(symlink((std::string(folder) + "/elsewhere").c_str(), log.c_str()), 0);
  EXPECT_FALSE(AppendTextMergeLog(u"x"));
  EXPECT_FALSE(std::filesystem::exists(std::string(folder) + "/elsewhere"));
  if (before != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  std::filesystem::remove_all(folder);
}
