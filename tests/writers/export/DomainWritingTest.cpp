// Laying domain trees onto a writer: which domains become text boxes or flow regions, how lines
// become paragraphs, how right-to-left lines are ordered, tables, shapes and reserved frames.
#include <gtest/gtest.h>

#include <algorithm>

#include "DomainExport.h"
#include "ExportTestSupport.h"
#include "PDFTable.h"

namespace {

using Lines = std::vector<std::string>;

PDFObjectDomain* FlowingDomain(std::initializer_list<PDFObject*> children) {
  PDFObjectDomain* d = MakeDomain({1000, 1000, 11000, 14000}, children);
  d->SetFlowing(true);
  return d;
}

const PDFRect kArea{1417, 1417, 11520, 14423};

Lines Write(TestPage& page, RecordingWriter& writer) {
  DomainExport(&writer, &page.Context()).WriteDomain(&page.Root(), false, false, &kArea, false);
  return Structure(writer.calls);
}

TEST(DomainWriting, RunCharactersGoOneByOneWithTheTrailingGapOnTheLastOnly) {
  TestPage page;
  PDFTextRun* run = MakeRun(u"xyz", 1440, 2000);
  run->extraSpacing = 60;
  Describe(run);
  page.Add(FlowingDomain({run}));
  RecordingWriter writer;
  EXPECT_EQ(Write(page, writer), (Lines{"BeginFlowRegion", "BeginParagraph", "WriteText x", "WriteText y",
                                        "WriteText z", "EndParagraph", "EndFlowRegion"}));
  std::vector<int32_t> trailing;
  for (const WriterCall& c : writer.calls)
    if (c.op == WriterOp::SetCharFormat) trailing.push_back(c.charFormat.trailingSpacing);
  ASSERT_EQ(trailing.size(), 2u);
  EXPECT_EQ(trailing[0], 0);
  // Style calls come before the text they style.
  EXPECT_EQ(writer.calls[2].op, WriterOp::SetLineStyle);
  EXPECT_EQ(writer.calls[3].op, WriterOp::SetFillStyle);
}

// A word processor drops a narrower gap set on one character alone (LibreOffice spaces a character
// only up to the next one of the same format), so the character after it takes the gap too; a
// book or a page keeps each gap where it is.
TEST(DomainWriting, NarrowerGapIsSharedWithTheNextCharacterInAWordProcessor) {
  struct Case {
    PDFDocumentOutputType type;
    std::vector<int32_t> spacing;  // written with each of a b c d e f g h
  };
  const Case cases[] = {
      {PDFOUT_DOC, {0, -40, -40, -20, -20, -20, 30, 0}},
      {PDFOUT_RTF, {0, -40, -40, -20, -20, -20, 30, 0}},
      {PDFOUT_HTML, {0, -40, 0, -20, -20, 0, 30, 0}},
  };
  for (const Case& c : cases) {
    TestPage page(c.type);
    const std::pair<const char16_t*, int32_t> runs[] = {{u"ab", -40}, {u"c", 0},  {u"d", -20},
                                                        {u"e", -20},  {u"f", 0},  {u"g", 30}, {u"h", 0}};
    std::vector<PDFTextRun*> chain;
    for (const auto& [text, gap] : runs) {
      chain.push_back(MakeRun(text, 1440 + 300 * int(chain.size()), 2000));
      chain.back()->extraSpacing = gap;
    }
    Chain({chain[0], chain[1], chain[2], chain[3], chain[4], chain[5], chain[6]});
    Describe(chain[0]);
    page.Add(FlowingDomain({chain[0], chain[1], chain[2], chain[3], chain[4], chain[5], chain[6]}));
    RecordingWriter writer;
    Write(page, writer);
    std::vector<int32_t> written;
    int32_t inForce = 0;
    for (const WriterCall& call : writer.calls) {
      if (call.op == WriterOp::SetCharFormat) inForce = call.charFormat.trailingSpacing;
      if (call.op == WriterOp::WriteText) written.push_back(inForce);
    }
    EXPECT_EQ(written, c.spacing) << "output type " << c.type;
  }
}

TEST(DomainWriting, ContinuationLinesJoinWithOneSpace) {
  TestPage page;
  PDFTextRun* a = MakeRun(u"ab", 1440, 2000);
  PDFTextRun* b = MakeRun(u"c", 1440, 2300);
  PDFTextRun* c = MakeRun(u"d", 1440, 2600);
  Describe(a, true, false);
  Describe(b, false, false);
  Describe(c, false, true);
  page.Add(FlowingDomain({a, b, c}));
  RecordingWriter writer;
  EXPECT_EQ(Write(page, writer), (Lines{"BeginFlowRegion", "BeginParagraph", "WriteText a", "WriteText b",
                                        "WriteText  ", "WriteText c", "WriteText  ", "WriteText d", "EndParagraph",
                                        "EndFlowRegion"}));
}

TEST(DomainWriting, RefusedParagraphDropsItsLineAndTheNextLineStartsItsOwn) {
  TestPage page;
  PDFTextRun* a = MakeRun(u"a", 1440, 2000);
  PDFTextRun* b = MakeRun(u"b", 1440, 2300);
  Describe(a, true, false);
  Describe(b, false, true);
  page.Add(FlowingDomain({a, b}));
  RecordingWriter writer;
  writer.paragraphResult = false;
  Lines calls = Write(page, writer);
  // Never text outside a paragraph: both lines were refused.
  EXPECT_EQ(calls, (Lines{"BeginFlowRegion", "BeginParagraph", "BeginParagraph", "EndFlowRegion"}));
}

TEST(DomainWriting, UnendedParagraphIsClosedAtTheEndOfItsDomain) {
  TestPage page;
  PDFTextRun* a = MakeRun(u"a", 1440, 2000);
  Describe(a, true, false);
  page.Add(FlowingDomain({a}));
  RecordingWriter writer;
  EXPECT_EQ(Write(page, writer),
            (Lines{"BeginFlowRegion", "BeginParagraph", "WriteText a", "EndParagraph", "EndFlowRegion"}));
}

TEST(DomainWriting, RootTextIsNotWrittenUnlessOversized) {
  TestPage page;
  PDFTextRun* plain = MakeRun(u"plain", 1440, 2000);
  Describe(plain);
  PDFTextRun* big = MakeRun(u"BIG", 1440, 4000);
  PDFTextRun* big2 = MakeRun(u"!", 3000, 4000);
  Chain({big, big2});
  big->oversized = 1;
  page.Add({plain, big, big2});
  RecordingWriter writer;
  EXPECT_EQ(Write(page, writer), (Lines{"WriteTextShape BIG!"}));
}

TEST(DomainWriting, SubDomainsByKind) {
  TestPage page;
  PDFTextRun* a = MakeRun(u"a", 1440, 2000);
  Describe(a);
  PDFTextRun* b = MakeRun(u"b", 1440, 6000);
  Describe(b);
  page.Add(MakeDomain({1000, 1500, 5000, 2500}, {a}));  // one column, not flowing: a text box of paragraphs
  PDFObjectDomain* flowing = FlowingDomain({b});
  page.Add(flowing);
  RecordingWriter writer;
  EXPECT_EQ(Write(page, writer),
            (Lines{"BeginTextBox", "BeginParagraph", "WriteText a", "EndParagraph", "EndTextBox", "BeginFlowRegion", "BeginParagraph", "WriteText b", "EndParagraph",
                   "EndFlowRegion"}));
}

// A page of two columns under a heading, then a full-width paragraph: the second column begins
// above the foot of the first, so a word processor setting it after the first would put it below;
// it is a frame at its place, its indents measured from its own edges, and the paragraph after the
// columns is spaced from the foot of the running text, not from the top of the page.
TEST(DomainWriting, AColumnBesideRunningTextIsAFrameAndTheTextAfterItSpacedFromTheFoot) {
  TestPage page(PDFOUT_RTF);
  auto line = [](PDFTextRun* head, int32_t left, int32_t top, int32_t right, int32_t leftIndent, int32_t rightIndent) {
    FLOWING_LINE_DESC* d = Describe(head);
    d->left = left, d->right = right, d->top = top, d->bottom = top + 240, d->lineHeight = 240;
    d->leftIndent = leftIndent, d->rightIndent = rightIndent;
    d->spaceBefore = top - kArea.top;  // from the top of the text area, as the layout gives it
  };
  PDFTextRun* a = MakeRun(u"a", 1440, 2200);
  line(a, 1417, 2000, 5500, 0, 6020);
  PDFTextRun* b = MakeRun(u"b", 6500, 2200);
  line(b, 6500, 2000, 11520, 5083, 0);
  PDFTextRun* c = MakeRun(u"c", 1440, 5200);
  line(c, 1417, 5000, 11520, 0, 0);
  PDFObjectDomain* first = page.Add(MakeDomain({1417, 2000, 5500, 2240}, {a}));
  PDFObjectDomain* beside = page.Add(MakeDomain({6500, 2000, 11520, 4000}, {b}));
  PDFObjectDomain* after = page.Add(MakeDomain({1417, 5000, 11520, 5240}, {c}));
  for (PDFObjectDomain* d : {first, beside, after}) d->SetFlowing(true);
  RecordingWriter writer;
  EXPECT_EQ(Write(page, writer),
            (Lines{"BeginFlowRegion", "BeginParagraph", "WriteText a", "EndParagraph", "EndFlowRegion", "BeginTextBox",
                   "BeginParagraph", "WriteText b", "EndParagraph", "EndTextBox", "BeginFlowRegion", "BeginParagraph",
                   "WriteText c", "EndParagraph", "EndFlowRegion"}));
  std::vector<MSWordParaFormat> paragraphs;
  for (const WriterCall& call : writer.calls) {
    if (call.op == WriterOp::BeginParagraph) paragraphs.push_back(call.paraFormat);
    if (call.op == WriterOp::BeginTextBox) {
      // Where the column's lines stand, with a little room to their right for lines set wider.
      EXPECT_EQ(call.textBox.left, 6500);
      EXPECT_GE(call.textBox.top, 2000);
      EXPECT_LT(call.textBox.top, 2200);
      EXPECT_GT(call.textBox.right, 6500 + RunWidth(u"b"));
      EXPECT_EQ(call.textBox.fitToText, 1);
    }
  }
  ASSERT_EQ(paragraphs.size(), 3u);
  EXPECT_EQ(paragraphs[0].spaceBefore, 2000 - kArea.top);
  EXPECT_EQ(paragraphs[1].leftIndent, 0);  // from the frame's edge
  EXPECT_EQ(paragraphs[1].spaceBefore, 0);
  EXPECT_EQ(paragraphs[2].spaceBefore, 5000 - 2240);  // from the foot of the first column
}

// Text under the columns is read after every column standing above it, wherever the page holds it
// among them: written after their frames, it holds them, and they are read before it (a page's
// footer). Text standing right under one column's foot, within its measure, goes on with that column.
TEST(DomainWriting, TextUnderTheColumnsIsWrittenAfterTheColumnsAboveIt) {
  auto line = [](PDFTextRun* head, int32_t left, int32_t top, int32_t right) {
    FLOWING_LINE_DESC* d = Describe(head);
    d->left = left, d->right = right, d->top = top, d->bottom = top + 240, d->lineHeight = 240;
  };
  struct Case {
    const char* name;
    PDFPoint at;  // where the text under the columns stands
    int32_t width;
    std::vector<std::string> read;
  };
  const Case cases[] = {
      {"footer", {1417, 14000}, 600, {"a", "b", "c", "u"}},
      {"going on from the middle column", {4500, 2296}, 100, {"a", "b", "u", "c"}},
      // As wide as the page, right under the first column's foot: under them all.
      {"across the page right under the first column", {1417, 2296}, 8500, {"a", "b", "c", "u", "v"}},
  };
  for (const Case& c : cases) {
    for (size_t underAt : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(underAt));
      TestPage page(PDFOUT_RTF);
      page.Root().SetOptions(true, false);
      PDFTextRun* a = MakeRun(u"a", 1440, 2200);
      line(a, 1417, 2000, 4000);
      PDFTextRun* b = MakeRun(u"b", 4500, 2200);
      line(b, 4500, 2000, 7000);
      PDFTextRun* d = MakeRun(u"c", 7500, 2200);
      line(d, 7500, 2000, 10000);
      PDFTextRun* u = MakeRun(u"u", c.at.x + 23, c.at.y + 200);
      // A wide line's text reaches its right edge.
      PDFTextRun* v = c.width > 1000 ? MakeRun(u"v", c.at.x + c.width - 200, c.at.y + 200) : nullptr;
      if (v != nullptr) u->LinkNext(v);
      line(u, c.at.x, c.at.y, c.at.x + c.width);
      std::vector<PDFObjectDomain*> regions = {MakeDomain({1417, 2000, 4000, 2240}, {a}),
                                               MakeDomain({4500, 2000, 7000, 2240}, {b}),
                                               MakeDomain({7500, 2000, 10000, 2240}, {d})};
      for (PDFObjectDomain* r : regions) r->SetFlowing(true);
      PDFObjectDomain* under = MakeDomain({c.at.x, c.at.y, c.at.x + c.width, c.at.y + 240}, {u});
      if (v != nullptr) under->AddChild(v);
      under->SetFlowRole(FlowRole::kUnderColumns);
      regions.insert(regions.begin() + underAt, under);
      for (PDFObjectDomain* r : regions) page.Add(r);
      RecordingWriter writer;
      std::vector<std::string> texts;
      for (const std::string& call : Write(page, writer))
        if (call.rfind("WriteText ", 0) == 0) texts.push_back(call.substr(10));
      EXPECT_EQ(texts, c.read);
    }
  }
}

// Stories side by side, each a headline over its column: a headline the page holds apart from its
// column, with the columns on its left between them, is read with its column, once those are read;
// one set further above its column than a line (a box over it) keeps its place.
TEST(DomainWriting, AHeadlineOverAColumnIsReadWithItAfterTheColumnsOnItsLeft) {
  struct Case {
    const char* name;
    std::vector<std::string> held;  // the page's regions in the order it holds them
    int32_t gap;                    // from a headline's foot to its column's top
    std::vector<std::string> read;
  };
  const Case cases[] = {
      {"second headline apart", {"h", "H", "a", "b", "c"}, 90, {"h", "a", "H", "b", "c"}},
      {"second and third headlines apart", {"h", "H", "K", "a", "b", "c"}, 90, {"h", "a", "H", "b", "K", "c"}},
      {"headline right before its column", {"h", "a", "H", "b", "c"}, 90, {"h", "a", "H", "b", "c"}},
      {"headline further above its column than a line", {"h", "H", "a", "b", "c"}, 400, {"h", "H", "a", "b", "c"}},
  };
  auto line = [](PDFTextRun* head, int32_t left, int32_t top, int32_t right) {
    FLOWING_LINE_DESC* d = Describe(head);
    d->left = left, d->right = right, d->top = top, d->bottom = top + 240, d->lineHeight = 240;
  };
  for (const Case& c : cases) {
    for (PDFDocumentOutputType type : {PDFOUT_RTF, PDFOUT_DOC}) {
      SCOPED_TRACE(std::string(c.name) + (type == PDFOUT_RTF ? " rtf" : " doc"));
      TestPage page(type);
      page.Root().SetOptions(true, false);
      // The stories' left edges; each column under its headline, the first one's running text.
      const int32_t lefts[] = {1417, 4500, 7500};
      auto region = [&](const std::string& name) {
        const bool headline = name[0] < 'a';
        const size_t story = name == "h" || name == "a" ? 0 : name == "H" || name == "b" ? 1 : 2;
        const int32_t left = lefts[story], right = left + 2500;
        const int32_t top = headline ? 2000 : 2240 + c.gap, bottom = headline ? 2240 : 6000;
        PDFTextRun* head = MakeRun(std::u16string(name.begin(), name.end()), left, top + 200);
        line(head, left, top, right);
        PDFObjectDomain* d = page.Add(MakeDomain({left, top, right, bottom}, {head}));
        d->SetFlowing(!headline || name == "h");
      };
      for (const std::string& name : c.held) region(name);
      RecordingWriter writer;
      std::vector<std::string> texts;
      for (const std::string& call : Write(page, writer))
        if (call.rfind("WriteText ", 0) == 0) texts.push_back(call.substr(10));
      EXPECT_EQ(texts, c.read);
    }
  }
}

// Three columns under a title, the middle one found under the title only and cut in two under a
// heading: the column on its left begins level with it and is read first, its frame written where
// the middle column begins; the column on the right, ending above the middle one's lower part, is
// read after all of the middle column.
TEST(DomainWriting, ColumnsBesideTextUnderATitleAreReadFromTheLeft) {
  auto line = [](PDFTextRun* head, int32_t left, int32_t top, int32_t right) {
    FLOWING_LINE_DESC* d = Describe(head);
    d->left = left, d->right = right, d->top = top, d->bottom = top + 240, d->lineHeight = 240;
  };
  for (PDFDocumentOutputType type : {PDFOUT_RTF, PDFOUT_DOC}) {
    SCOPED_TRACE(type == PDFOUT_RTF ? "rtf" : "doc");
    TestPage page(type);
    page.Root().SetOptions(true, false);
    // A region of a line at each of its tops, its left edge and measure that of the region.
    auto region = [&](const std::u16string& names, const PDFRect& r, std::vector<int32_t> tops) {
      PDFObjectDomain* d = page.Add(MakeDomain(r, {}));
      for (size_t i = 0; i < tops.size(); ++i) {
        PDFTextRun* head = MakeRun(names.substr(i, 1), r.left, tops[i] + 200);
        line(head, r.left, tops[i], r.right);
        d->AddChild(head);
      }
      return d;
    };
    region(u"t", {1303, 1400, 4600, 1730}, {1400})->SetFlowRole(FlowRole::kTitle);
    region(u"mM", {4662, 2057, 7643, 9116}, {2057, 8876})->SetFlowRole(FlowRole::kUnderColumns);
    region(u"nN", {4662, 9248, 7526, 14465}, {9248, 14225})->SetFlowRole(FlowRole::kUnderColumns);
    region(u"lL", {1303, 2075, 4285, 14375}, {2075, 14135})->SetFlowing(true);
    region(u"rR", {8020, 2057, 11002, 7379}, {2057, 7139});
    RecordingWriter writer;
    std::vector<std::string> texts;
    bool leftFramed = false;
    for (const std::string& call : Write(page, writer)) {
      if (call.rfind("WriteText ", 0) == 0) texts.push_back(call.substr(10));
      if (call == "BeginTextBox") leftFramed = leftFramed || texts.back() == "t";
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"t", "l", "L", "m", "M", "n", "N", "r", "R"}));
    EXPECT_TRUE(leftFramed);
  }
}

// Where the first lines stand: the page's first running text from the top of the text area, whatever
// spacing the layout gave it (a title framed above it came out over it); in a column's frame, each
// paragraph's first line from the column's edge, also when the layout gave a line of its own (a
// heading) all its indent in its first-line indent (it broke onto a second line and its frame grew
// into the text under the columns).
TEST(DomainWriting, FirstLinesStandWhereTheSourceHasThemOnThePageAndInAColumnsFrame) {
  TestPage page(PDFOUT_RTF);
  auto line = [](const std::u16string& text, int32_t left, int32_t top, int32_t leftIndent, int32_t firstIndent) {
    PDFTextRun* head = MakeRun(text, left, top + 200);
    FLOWING_LINE_DESC* d = Describe(head);
    d->left = left, d->right = left + 4000, d->top = top, d->bottom = top + 240, d->lineHeight = 240;
    d->leftIndent = leftIndent, d->firstLineIndent = firstIndent;
    return head;
  };
  PDFTextRun* a = line(u"a", 1417, 3000, 0, 0);
  PDFTextRun* b = line(u"b", 6500, 3000, 0, 6500 - kArea.left);
  PDFTextRun* c = line(u"c", 6500, 3300, 6500 - kArea.left + 200, -200);
  PDFTextRun* d = line(u"d", 6500, 3600, 6500 - kArea.left, 300);
  page.Add(MakeDomain({1417, 3000, 5500, 3240}, {a}))->SetFlowing(true);
  page.Add(MakeDomain({6500, 3000, 11520, 3840}, {b, c, d}))->SetFlowing(true);
  RecordingWriter writer;
  Write(page, writer);
  struct Expected {
    int32_t leftIndent, firstLineIndent;
  };
  const Expected expected[] = {{0, 0}, {0, 0}, {200, -200}, {0, 300}};
  std::vector<MSWordParaFormat> paragraphs;
  for (const WriterCall& call : writer.calls)
    if (call.op == WriterOp::BeginParagraph) paragraphs.push_back(call.paraFormat);
  ASSERT_EQ(paragraphs.size(), std::size(expected));
  EXPECT_EQ(paragraphs[0].spaceBefore, 3000 - kArea.top);
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(paragraphs[i].leftIndent, expected[i].leftIndent);
    EXPECT_EQ(paragraphs[i].firstLineIndent, expected[i].firstLineIndent);
  }
}

// A paragraph left open at the foot of running text runs on only into running text of its own
// measure: a word processor sets a paragraph to one, and text across the page took the first
// column's over all its lines. Text under a part in columns that the layout set in a region of its
// own (a frame, whose paragraphs' indents it measured from that frame's edges) is written as running
// text from the text area's edges, and keeps the frame's measure (its lines stood across the columns
// beside it, and what followed rose over them).
TEST(DomainWriting, RunningTextRunsOnOnlyAtItsOwnMeasureAndAFramedRegionKeepsItsMeasure) {
  const struct {
    const char* name;
    int32_t left, right;  // the region under the paragraph left open
    bool flowing;
    bool runsOn;
  } cases[] = {
      {"running text as wide", kArea.left, kArea.right, true, true},
      {"the first column", kArea.left, 5500, true, false},
      {"a framed region", 2000, 5500, false, false},
  };
  auto line = [](const std::u16string& text, int32_t left, int32_t top, int32_t right, bool runsOn) {
    PDFTextRun* head = MakeRun(text, left, top + 200);
    FLOWING_LINE_DESC* d = Describe(head);
    d->left = left, d->right = right, d->top = top, d->bottom = top + 240, d->lineHeight = 240;
    d->noBreak = runsOn;
    return head;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page(PDFOUT_RTF);
    PDFTextRun* intro = line(u"a", kArea.left, 2000, kArea.right, true);
    PDFTextRun* under = line(u"b", c.left, 2400, c.right, false);
    page.Add(MakeDomain({kArea.left, 2000, kArea.right, 2240}, {intro}))->SetFlowing(true);
    PDFObjectDomain* region = page.Add(MakeDomain({c.left, 2400, c.right, 2640}, {under}));
    region->SetFlowing(c.flowing);
    // The layout found the framed region under the running text.
    if (!c.flowing) region->SetFlowRole(FlowRole::kUnderColumns);
    RecordingWriter writer;
    Write(page, writer);
    std::vector<MSWordParaFormat> paragraphs;
    bool ended = false;  // the first paragraph, before the second begins
    for (const WriterCall& call : writer.calls) {
      if (call.op == WriterOp::BeginParagraph) paragraphs.push_back(call.paraFormat);
      if (call.op == WriterOp::EndParagraph && paragraphs.size() == 1 && call.numbers.at(0) == 0) ended = true;
    }
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(!ended, c.runsOn);
    if (c.flowing) continue;
    EXPECT_EQ(paragraphs[1].leftIndent, c.left - kArea.left);
    // The frame's right edge, with no more room than running text gets past its lines.
    EXPECT_LE(paragraphs[1].rightIndent, kArea.right - c.right);
    EXPECT_GE(paragraphs[1].rightIndent, kArea.right - c.right - 100);
  }
}

// Running text gets a little room past its lines' right edge, so that lines set in the writer's
// fonts break where they did, but never so much that a line takes the next line's first word: the
// paragraph then ran a line or two shorter, and the footnote under the columns rose over the column
// beside it. Lines that a reader sets wider, without their condensed spacing, get the room they then
// need where their next words still stay off them. A ragged paragraph whose lines end well short of
// its edge (a heading wrapped before a long word) gets its edge midway between its widest line and
// that word: a word set a little narrower than drawn joined the line above at the layout's edge.
TEST(DomainWriting, RunningTextGetsRoomPastItsLinesButNotForTheNextLinesFirstWord) {
  const struct {
    int32_t breakRoom;  // how far past the lines the next line's first word would reach
    int32_t unkernedReach, unkernedBreakRoom;  // the widest line and that word, without condensed spacing
    int32_t shortOfEdge;                       // how far short of the edge the widest line ends
    int32_t room;                              // what the measure may exceed the layout's by, at most
  } cases[] = {{-1, -1, -1, -1, 100},   {1000, -1, -1, -1, 100}, {40, -1, -1, -1, 25},  {6, -1, -1, -1, 0},
               {0, -1, -1, -1, 0},      {19, 32, 33, -1, 26},    {19, 32, 30, -1, 9},   {40, 20, 60, -1, 25},
               {10, 300, 400, -1, 100}, {10, 54, 25, -1, 3},     {27, -1, -1, 1215, -600},
               {40, -1, -1, 10, 25},    {40, -1, -1, 40, 25},    {40, -1, -1, 60, -16}, {-1, -1, -1, 500, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.breakRoom << " " << c.unkernedReach << " " << c.unkernedBreakRoom << " "
                                    << c.shortOfEdge);
    TestPage page(PDFOUT_RTF);
    PDFTextRun* head = MakeRun(u"a", kArea.left, 2200);
    FLOWING_LINE_DESC* d = Describe(head);
    d->left = kArea.left, d->right = 6000, d->top = 2000, d->bottom = 2240, d->lineHeight = 240;
    d->rightIndent = kArea.right - 6000 - 6;
    d->breakRoom = c.breakRoom;
    d->unkernedReach = c.unkernedReach;
    d->unkernedBreakRoom = c.unkernedBreakRoom;
    d->shortOfEdge = c.shortOfEdge;
    page.Add(MakeDomain({kArea.left, 2000, 6000, 2240}, {head}))->SetFlowing(true);
    RecordingWriter writer;
    Write(page, writer);
    const auto begin = std::find_if(writer.calls.begin(), writer.calls.end(),
                                    [](const WriterCall& call) { return call.op == WriterOp::BeginParagraph; });
    ASSERT_NE(begin, writer.calls.end());
    EXPECT_EQ(begin->paraFormat.rightIndent, kArea.right - 6000 - 6 - c.room);
  }
}

TEST(DomainWriting, RightToLeftLinesAreWrittenInReadingOrder) {
  // Each line as drawn, one run a character, left to right; the runs in the order they are read.
  const struct {
    std::vector<std::u16string> drawn;
    std::u16string read;
  } cases[] = {
      // Hebrew "shalom olam": the line is read from the right, every letter once.
      {{u"\u05DD", u"\u05D5", u"\u05DC", u"\u05E9", u" ", u"\u05DD", u"\u05DC", u"\u05D5", u"\u05E2"},
       u"\u05E2\u05D5\u05DC\u05DD \u05E9\u05DC\u05D5\u05DD"},
      // Arabic with a number in it: the digits keep their order.
      {{u"\u0628", u"\u0627", u" ", u"1", u"2", u" ", u"\u062A"}, u"\u062A 12 \u0627\u0628"},
      // A Latin line quoting a Hebrew word: only the Hebrew turns round.
      {{u"w", u"o", u"r", u"d", u" ", u"\u05D1", u"\u05D0", u" ", u"e", u"n", u"d"}, u"word \u05D0\u05D1 end"},
      {{u"p", u"l", u"a", u"i", u"n"}, u"plain"},
      // Two lines of one paragraph ("\n" starts the next line): each read from the right, the
      // first line first.
      {{u"\u05D1", u"\u05D0", u" ", u"\n", u"\u05D3", u"\u05D2"}, u"\u05D0\u05D1 \u05D2\u05D3"},
  };
  for (const auto& c : cases) {
    std::vector<PDFTextRun*> runs;
    int x = 1440, baseline = 2000;
    for (const std::u16string& t : c.drawn) {
      if (t == u"\n") {
        x = 1440;
        baseline += 300;
        continue;
      }
      runs.push_back(MakeRun(t, x, baseline));
      x += 160;
    }
    for (size_t i = 1; i < runs.size(); ++i) runs[i - 1]->LinkNext(runs[i]);
    std::u16string order;
    for (PDFTextRun* r : RunsInWritingOrder(runs.front())) order += r->text;
    EXPECT_EQ(order, c.read);
    // Drawn as one shape (turned text), the same order.
    EXPECT_EQ(TextShapeText(runs.front()), c.read);
    for (PDFTextRun* r : runs) delete r;
  }
}

TEST(DomainWriting, ChainedShapesMakeOnePathAndInvisibleShapesNone) {
  TestPage page;
  PDFShape* first = MakeRect(1000, 1000, 500, 500, 0xFF0000);
  PDFShape* second = MakeRectPath(2000, 1000, 500, 500, 0xFF0000);
  first->LinkNext(second);
  PDFShape* invisible = MakeRect(3000, 1000, 500, 500, -1, -1);
  page.Add({first, second, invisible});
  RecordingWriter writer;
  EXPECT_EQ(Write(page, writer), (Lines{"BeginPath", "MoveTo", "LineTo", "LineTo", "LineTo", "ClosePath", "MoveTo",
                                        "LineTo", "LineTo", "LineTo", "ClosePath", "PaintPath"}));
}

TEST(DomainWriting, ShapeStyleMapsPdfJoinsCapsAndDropsUnpaintedColours) {
  TestPage page;
  PDFShape* line = MakeLine(1000, 1000, 5000, 1000, 0x00FF00, 635 * 10);
  line->GraphicState().SetLineJoin(1);  // round
  line->GraphicState().SetLineCap(2);   // square
  page.Add(line);
  RecordingWriter writer;
  DomainExport(&writer, &page.Context(), 2.0).WriteShapeObject(line);
  ASSERT_GE(writer.calls.size(), 2u);
  const WriterCall& style = writer.calls[0];
  ASSERT_EQ(style.op, WriterOp::SetLineStyle);
  // width (zoomed), dash, join, cap, miter limit, stroked, colour, opacity
  EXPECT_EQ(style.numbers[0], 635 * 10 * 2);
  EXPECT_EQ(style.numbers[2], 2);
  EXPECT_EQ(style.numbers[3], 1);
  EXPECT_EQ(style.numbers[5], 1);
  EXPECT_EQ(style.numbers[6], 0x00FF00);
  EXPECT_EQ(writer.calls[1].op, WriterOp::SetFillStyle);
  EXPECT_EQ(writer.calls[1].numbers[0], 0);  // not filled
}

// A table of one row whose first cell spans three columns, with text in it.
PDFTable* SpanningTable(DocumentContext* doc) {
  auto* table = new PDFTable();
  table->SetDocument(doc);
  const int32_t xs[] = {1000, 2000, 3000, 4000};
  for (int k = 0; k < 3; ++k) {
    table->AddCell(0, k);
    tHVLine top, bottom, left, right;
    top.x = xs[k]; top.y = 1000; top.width = 1000; top.height = 20;
    bottom.x = xs[k]; bottom.y = 1500; bottom.width = 1000; bottom.height = 20;
    left.x = xs[k]; left.y = 1000; left.width = 20; left.height = 520;
    right.x = xs[k + 1]; right.y = 1000; right.width = 20; right.height = 520;
    table->SetCellTopBorder(top);
    table->SetCellBottomBorder(bottom);
    table->SetCellLeftBorder(left);
    table->SetCellRightBorder(right);
    table->SetCellGridColumn(k);
    if (k == 0) {
      table->SetCellColumnSpan(3);
      PDFTextRun* run = MakeRun(u"q", 1100, 1300);
      Describe(run);
      table->GetCellDomain()->AddChild(run);
    }
  }
  return table;
}

TEST(DomainWriting, SpannedCellIsOneCellInWordAndThreeInExcel) {
  for (PDFDocumentOutputType type : {PDFOUT_RTF, PDFOUT_XLS}) {
    TestPage page(type);
    page.Add(SpanningTable(&page.Context()));
    RecordingWriter writer;
    Lines calls = Write(page, writer);
    if (type == PDFOUT_RTF) {
      EXPECT_EQ(calls, (Lines{"BeginTextBox", "BeginTable", "BeginRow", "BeginCell", "BeginFlowRegion",
                              "BeginParagraph", "WriteText q", "EndParagraph", "EndFlowRegion", "EndCell", "EndRow",
                              "EndTable", "EndTextBox"}));
      const WriterCall* cell = nullptr;
      for (const WriterCall& c : writer.calls)
        if (c.op == WriterOp::EndCell) cell = &c;
      ASSERT_NE(cell, nullptr);
      const WriterCall& begin = writer.calls[1];
      ASSERT_EQ(begin.op, WriterOp::BeginTable);
      // Edges relative to the table's origin, the right one from the third cell.
      EXPECT_EQ(cell->cell.right - cell->cell.left, 3000);
      EXPECT_EQ(cell->cell.left, 1010 - begin.numbers[0]);
    } else {
      int cells = 0;
      for (const std::string& c : calls) cells += c == "BeginCell";
      EXPECT_EQ(cells, 3);
      EXPECT_EQ(calls.front(), "BeginTable");
    }
  }
}

TEST(DomainWriting, InlineFrameIsReservedInItsParagraphAndFilledAfterTheBracket) {
  TestPage page;
  PDFTextRun* run = MakeRun(u"a", 1440, 2000);
  Describe(run);
  PDFTextRun* inner = MakeRun(u"in", 5000, 2000);
  Describe(inner);
  PDFObjectDomain* frame = MakeDomain({4800, 1700, 6000, 2200}, {inner});
  frame->SetAnchored(true);
  run->anchoredObjects.push_back(frame);
  PDFObjectDomain* flowing = FlowingDomain({run, frame});
  page.Add(flowing);
  RecordingWriter writer;
  writer.nextTextBoxId = 7;
  // The frame stands to the right of its line: it is read after the paragraph, so it is reserved
  // in a paragraph of its own after it (Word reads a frame before the text of its paragraph).
  EXPECT_EQ(Write(page, writer),
            (Lines{"BeginFlowRegion", "BeginParagraph", "WriteText a", "EndParagraph", "BeginParagraph",
                   "BeginTextBox", "EndParagraph", "EndFlowRegion", "BeginTextBox", "BeginParagraph",
                   "WriteText i", "WriteText n", "EndParagraph", "EndTextBox"}));
  std::vector<int32_t> anchors;
  std::vector<const MSWordParaFormat*> paragraphs;
  for (const WriterCall& c : writer.calls) {
    if (c.op == WriterOp::BeginTextBox) anchors.push_back(c.textBox.anchorId);
    if (c.op == WriterOp::BeginParagraph) paragraphs.push_back(&c.paraFormat);
  }
  EXPECT_EQ(anchors, (std::vector<int32_t>{-1, 7}));
  // The frame's place is measured from the paragraph holding it: one exact point high, at the
  // foot of the line before it.
  ASSERT_GE(paragraphs.size(), 2u);
  EXPECT_GE(paragraphs[1]->top, paragraphs[0]->bottom);
  EXPECT_LE(paragraphs[1]->top, paragraphs[0]->bottom + std::max(0, paragraphs[0]->spaceAfter) +
                                     std::max(0, paragraphs[0]->lineSpacing));
  EXPECT_EQ(paragraphs[1]->lineSpacing, 20);
  EXPECT_EQ(paragraphs[1]->lineSpacingBase, 0);
}

// A frame hung on a line of running text is met where a reader meets it: one standing above its line
// (a table hangs on the line after it) or to its left, before the paragraph; one to its right, after
// it. RTF writes the frame between the paragraphs, where it is anchored in the one after, or after
// the last in a paragraph of its own; Word reserves it at the start of the paragraph, or in a
// paragraph of its own after the last, and fills it after the running text.
TEST(DomainWriting, FramesHungOnALineAreMetBeforeOrAfterItsParagraphAsTheyStand) {
  struct Case {
    const char* name;
    PDFDocumentOutputType type;
    PDFRect frame;  // where the frame's text stands; the line's text runs from 3000 at baseline 3000
    Lines calls;
  };
  const Case cases[] = {
      {"RTF, above", PDFOUT_RTF, {3000, 1000, 6000, 1400},
       {"BeginFlowRegion", "BeginTextBox", "BeginParagraph", "WriteText f", "EndParagraph", "EndTextBox",
        "BeginParagraph", "WriteText a", "EndParagraph", "EndFlowRegion"}},
      {"RTF, left", PDFOUT_RTF, {600, 2800, 2000, 3200},
       {"BeginFlowRegion", "BeginTextBox", "BeginParagraph", "WriteText f", "EndParagraph", "EndTextBox",
        "BeginParagraph", "WriteText a", "EndParagraph", "EndFlowRegion"}},
      {"RTF, right", PDFOUT_RTF, {8000, 2800, 10000, 3200},
       {"BeginFlowRegion", "BeginParagraph", "WriteText a", "EndParagraph", "BeginTextBox", "BeginParagraph",
        "WriteText f", "EndParagraph", "EndTextBox", "BeginParagraph", "EndParagraph", "EndFlowRegion"}},
      {"Word, above", PDFOUT_DOC, {3000, 1000, 6000, 1400},
       {"BeginFlowRegion", "BeginParagraph", "BeginTextBox", "WriteText a", "EndParagraph", "EndFlowRegion",
        "BeginTextBox", "BeginParagraph", "WriteText f", "EndParagraph", "EndTextBox"}},
      {"Word, right", PDFOUT_DOC, {8000, 2800, 10000, 3200},
       {"BeginFlowRegion", "BeginParagraph", "WriteText a", "EndParagraph", "BeginParagraph", "BeginTextBox",
        "EndParagraph", "EndFlowRegion", "BeginTextBox", "BeginParagraph", "WriteText f", "EndParagraph",
        "EndTextBox"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page(c.type);
    PDFTextRun* run = MakeRun(u"a", 3000, 3000);
    Describe(run);
    PDFTextRun* inner = MakeRun(u"f", c.frame.left, c.frame.bottom - 60);
    Describe(inner);
    PDFObjectDomain* frame = MakeDomain(c.frame, {inner});
    frame->SetAnchored(true);
    run->anchoredObjects.push_back(frame);
    page.Add(FlowingDomain({run}));
    page.Add(frame);
    RecordingWriter writer;
    EXPECT_EQ(Write(page, writer), c.calls);
    // A frame read after the last paragraph is held by a paragraph of its own, without text: one exact
    // point high at the foot of the line before it, where its place is measured from.
    const MSWordParaFormat* line = nullptr;
    int holders = 0;
    for (size_t i = 0; i < writer.calls.size(); ++i) {
      if (writer.calls[i].op != WriterOp::BeginParagraph) continue;
      if (line == nullptr) line = &writer.calls[i].paraFormat;
      size_t next = i + 1;
      while (next < writer.calls.size() && writer.calls[next].op == WriterOp::BeginTextBox) ++next;
      if (next == writer.calls.size() || writer.calls[next].op != WriterOp::EndParagraph) continue;
      const MSWordParaFormat& holder = writer.calls[i].paraFormat;
      ++holders;
      EXPECT_GE(holder.top, line->bottom);
      EXPECT_LE(holder.top, line->bottom + std::max(0, line->spaceAfter) + std::max(0, line->lineSpacing));
      EXPECT_EQ(holder.lineSpacing, 20);
      EXPECT_EQ(holder.lineSpacingBase, 0);
    }
    EXPECT_EQ(holders, std::string(c.name).find("right") != std::string::npos ? 1 : 0);
  }
}

// A column of running text standing right of the running text is read after every paragraph it stands
// beside (a reader finishes the column on the left first), though it hangs on the line at its top; a
// box beside one paragraph only is read after that one.
TEST(DomainWriting, AColumnBesideSeveralParagraphsIsReadAfterTheLastOfThem) {
  struct Case {
    const char* name;
    PDFDocumentOutputType type;
    int32_t frameFoot;  // the baseline of the frame's last line
    Lines calls;
  };
  const Case cases[] = {
      {"RTF, column", PDFOUT_RTF, 4140,
       {"BeginFlowRegion", "BeginParagraph", "WriteText a", "EndParagraph", "BeginParagraph", "WriteText B",
        "EndParagraph", "BeginTextBox", "BeginParagraph", "WriteText f", "EndParagraph", "BeginParagraph",
        "WriteText g", "EndParagraph", "EndTextBox", "BeginParagraph", "EndParagraph", "EndFlowRegion"}},
      {"RTF, box", PDFOUT_RTF, 3140,
       {"BeginFlowRegion", "BeginParagraph", "WriteText a", "EndParagraph", "BeginTextBox", "BeginParagraph",
        "WriteText f", "EndParagraph", "EndTextBox", "BeginParagraph", "WriteText B", "EndParagraph",
        "EndFlowRegion"}},
      {"Word, column", PDFOUT_DOC, 4140,
       {"BeginFlowRegion", "BeginParagraph", "WriteText a", "EndParagraph", "BeginParagraph", "WriteText B",
        "EndParagraph", "BeginParagraph", "BeginTextBox", "EndParagraph", "EndFlowRegion", "BeginTextBox",
        "BeginParagraph", "WriteText f", "EndParagraph", "BeginParagraph", "WriteText g", "EndParagraph",
        "EndTextBox"}},
      // Read after the first paragraph, so reserved at the start of the second.
      {"Word, box", PDFOUT_DOC, 3140,
       {"BeginFlowRegion", "BeginParagraph", "WriteText a", "EndParagraph", "BeginParagraph", "BeginTextBox",
        "WriteText B", "EndParagraph", "EndFlowRegion", "BeginTextBox", "BeginParagraph", "WriteText f",
        "EndParagraph", "EndTextBox"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page(c.type);
    PDFTextRun* first = MakeRun(u"a", 3000, 3000);
    Describe(first);
    PDFTextRun* second = MakeRun(u"B", 3000, 4000);
    Describe(second);
    PDFTextRun* inner = MakeRun(u"f", 8000, 3140);
    Describe(inner);
    PDFObjectDomain* frame = MakeDomain({8000, 2800, 10000, c.frameFoot + 100}, {inner});
    if (c.frameFoot > 3140) {
      PDFTextRun* last = MakeRun(u"g", 8000, c.frameFoot);
      Describe(last, false);
      frame->AddChild(last);
    }
    frame->SetAnchored(true);
    first->anchoredObjects.push_back(frame);
    page.Add(FlowingDomain({first, second}));
    page.Add(frame);
    RecordingWriter writer;
    EXPECT_EQ(Write(page, writer), c.calls);
  }
}

// A table of the page written while the last paragraph of running text is left open (a heading that
// ends no sentence, text that runs on) is held by that paragraph and read before its lines: the
// paragraph is ended first when the table stands under it, and keeps it when it goes on under the table.
// A table the page holds before the region it stands in is written after that region's heading.
// A table drawn as a box of text lines in a grid is held the same way.
TEST(DomainWriting, ATableWrittenWhileAParagraphIsOpenIsReadOnTheSideOfItWhereItStands) {
  struct Case {
    const char* name;
    int32_t headingBaseline, textBaseline;  // the text under the heading: none when 0
    bool endedFirst;
    bool tableFirst = false;
  };
  // The table stands from 1000 to 1520 down the page.
  const Case cases[] = {
      {"heading over the table, left open", 900, 0, true},
      {"text under the table, left open", 900, 1800, false},
      {"text under the table, the table first on the page", 900, 1800, false, true},
  };
  // The table as a box of text lines: where the table stands, framed.
  auto boxedTable = [] {
    PDFObjectDomain* box = MakeDomain({1000, 1000, 4020, 1520}, {MakeRun(u"cells", 2000, 1300)});
    box->SetFrame(true, 0, 20, false, -1, false, -1, 0, 0);
    return box;
  };
  for (const bool boxed : {false, true}) {
    for (PDFDocumentOutputType type : {PDFOUT_RTF, PDFOUT_DOC}) {
      for (const Case& c : cases) {
        if (boxed && c.tableFirst) continue;
        SCOPED_TRACE(std::string(c.name) + (type == PDFOUT_RTF ? ", RTF" : ", Word") + (boxed ? ", boxed" : ""));
        TestPage page(type);
        page.Root().SetOptions(true, false);
        PDFTextRun* text = MakeRun(u"a", kArea.left, 300);
        Describe(text);
        PDFTextRun* heading = MakeRun(u"h", kArea.left, c.headingBaseline);
        std::vector<PDFTextRun*> under = {heading};
        if (c.textBaseline != 0) {
          Describe(heading);
          under.push_back(MakeRun(u"t", kArea.left, c.textBaseline));
        }
        Describe(under.back())->noBreak = true;
        page.Add(FlowingDomain({text}));
        if (c.tableFirst) page.Add(SpanningTable(&page.Context()));
        PDFObjectDomain* region = MakeDomain({kArea.left, 700, 5000, 1900}, {});
        for (PDFTextRun* run : under) region->AddChild(run);
        page.Add(region)->SetFlowRole(FlowRole::kUnderColumns);
        if (boxed)
          page.Add(boxedTable());
        else if (!c.tableFirst)
          page.Add(SpanningTable(&page.Context()));
        RecordingWriter writer;
        Write(page, writer);
        // A paragraph left open is ended with no break; the table is written after the last text.
        const std::u16string last = c.textBaseline != 0 ? u"t" : u"h";
        bool written = false, ended = false, table = false;
        for (const WriterCall& call : writer.calls) {
          if (call.op == WriterOp::WriteText && call.text == last) written = true;
          if (call.op == WriterOp::EndParagraph && written) ended = ended || call.numbers.at(0) == 0;
          if ((call.op == (boxed ? WriterOp::BeginTextBox : WriterOp::BeginTable)) && written) {
            table = true;
            break;
          }
        }
        EXPECT_TRUE(table);
        EXPECT_EQ(ended, c.endedFirst);
      }
    }
  }
}

// Two frames before one paragraph come in the order a reader meets them, whatever order they hang
// in: a table above the paragraph before a column beside its first line.
TEST(DomainWriting, FramesBeforeOneParagraphComeFromTheTopDown) {
  TestPage page(PDFOUT_RTF);
  PDFTextRun* run = MakeRun(u"a", 6000, 5000);
  Describe(run);
  PDFTextRun* columnText = MakeRun(u"c", 1440, 5000);
  Describe(columnText);
  PDFObjectDomain* column = MakeDomain({1440, 4700, 5500, 9000}, {columnText});
  column->SetAnchored(true);
  PDFTable* table = SpanningTable(&page.Context());
  table->SetAnchored(true);
  run->anchoredObjects = {column, table};
  page.Add(FlowingDomain({run}));
  page.Add({column, table});
  RecordingWriter writer;
  const Lines calls = Write(page, writer);
  const auto table_at = std::find(calls.begin(), calls.end(), "BeginTable");
  const auto column_at = std::find(calls.begin(), calls.end(), "WriteText c");
  const auto line_at = std::find(calls.begin(), calls.end(), "WriteText a");
  ASSERT_NE(table_at, calls.end());
  ASSERT_NE(column_at, calls.end());
  EXPECT_LT(table_at, column_at);
  EXPECT_LT(column_at, line_at);
}

// Columns side by side hung on one paragraph come from the left when their tops stand a hair apart,
// as measured tops of columns set side by side do; a frame clearly higher comes first.
TEST(DomainWriting, FramesSideBySideOfOneParagraphComeFromTheLeft) {
  const struct {
    int rightHigherBy;
    bool leftFirst;
  } cases[] = {{0, true}, {1, true}, {30, true}, {400, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rightHigherBy);
    TestPage page(PDFOUT_RTF);
    PDFTextRun* run = MakeRun(u"a", 1440, 3000);
    Describe(run);
    auto column = [&](const std::u16string& text, int32_t left, int32_t baseline) {
      PDFTextRun* head = MakeRun(text, left, baseline);
      Describe(head);
      PDFObjectDomain* d = MakeDomain({left, baseline - 300, left + 4000, baseline + 4000}, {head});
      d->SetAnchored(true);
      return d;
    };
    PDFObjectDomain* left = column(u"l", 1440, 5000);
    PDFObjectDomain* right = column(u"r", 6000, 5000 - c.rightHigherBy);
    run->anchoredObjects = {right, left};
    page.Add(FlowingDomain({run}));
    page.Add({left, right});
    RecordingWriter writer;
    const Lines calls = Write(page, writer);
    const auto l = std::find(calls.begin(), calls.end(), "WriteText l");
    const auto r = std::find(calls.begin(), calls.end(), "WriteText r");
    ASSERT_NE(l, calls.end());
    ASSERT_NE(r, calls.end());
    EXPECT_EQ(l < r, c.leftFirst);
  }
}

// A title over columns of running text is written first, as running text; the columns, whose
// regions the layout fitted to the margins, are set where their lines stand: the first after the
// title, the others as frames from the left edge of their own lines; text under them is running
// text set after them.
TEST(DomainWriting, ATitleOverColumnsIsReadFirstAndEachColumnIsFramedWhereItsLinesStand) {
  TestPage page(PDFOUT_RTF);
  page.Root().SetOptions(true, false);
  auto column = [&](const std::u16string& text, int32_t left) {
    PDFTextRun* head = MakeRun(text, left, 3000);
    Describe(head);
    // The empty run that ends the line at the margin, as the layout leaves it.
    PDFTextRun* end = MakeRun(u"", 11520, 3000);
    head->LinkNext(end);
    PDFObjectDomain* d = page.Add(MakeDomain({1417, 2700, 11520, 3100}, {head, end}));
    d->SetFlowing(true);
    return d;
  };
  column(u"p", 1417);
  column(u"q", 5000);
  PDFTextRun* title = MakeRun(u"t", 1417, 2000);
  Describe(title);
  // The layout found it standing over the columns (MarkFlowRoles).
  page.Add(MakeDomain({1417, 1700, 4000, 2100}, {title}))->SetFlowRole(FlowRole::kTitle);
  PDFTextRun* under = MakeRun(u"u", 1417, 4000);
  Describe(under);
  page.Add(MakeDomain({1417, 3700, 11520, 4100}, {under}))->SetFlowRole(FlowRole::kUnderColumns);
  RecordingWriter writer;
  EXPECT_EQ(Write(page, writer),
            (Lines{"BeginFlowRegion", "BeginParagraph", "WriteText t", "EndParagraph", "EndFlowRegion",
                   "BeginFlowRegion", "BeginParagraph", "WriteText p", "EndParagraph", "EndFlowRegion",
                   "BeginTextBox", "BeginParagraph", "WriteText q", "EndParagraph", "EndTextBox",
                   "BeginFlowRegion", "BeginParagraph", "WriteText u", "EndParagraph", "EndFlowRegion"}));
  for (const WriterCall& call : writer.calls) {
    if (call.op == WriterOp::BeginTextBox) {
      EXPECT_EQ(call.textBox.left, 5000);
    }
  }
}

TEST(DomainWriting, BooksDropLeadingAndRepeatedEmptyLines) {
  TestPage page(PDFOUT_EPUB);
  std::vector<PDFObject*> lines;
  for (const char16_t* text : {u"", u"a", u"", u"", u"", u"b"}) {
    PDFTextRun* r = MakeRun(text, 1440, 2000 + 300 * int(lines.size()));
    Describe(r);
    lines.push_back(r);
  }
  PDFObjectDomain* d = FlowingDomain({});
  for (PDFObject* o : lines) d->AddChild(o);
  page.Add(d);
  RecordingWriter writer;
  EXPECT_EQ(Write(page, writer),
            (Lines{"BeginFlowRegion", "BeginParagraph", "WriteText a", "EndParagraph", "BeginParagraph",
                   "EndParagraph", "BeginParagraph", "WriteText b", "EndParagraph", "EndFlowRegion"}));
}

}  // namespace
