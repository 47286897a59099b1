// The domain as a container: slots, compaction, copies, walks, sort orders and links.
#include <gtest/gtest.h>

#include <random>

#include "BlockReadingOrder.h"
#include "ChainWalk.h"
#include "LayoutKit.h"
#include "LayoutStatistics.h"
#include "PDFTable.h"
#include "PointerSlots.h"

namespace {

TEST(DomainTree, SlotsOutOfRangeAreLeftAlone) {
  TestPage page;
  PDFTextRun* run = page.Add(MakeRun(u"a", 100, 1000));
  PDFObjectDomain& root = page.Root();
  EXPECT_EQ(root.GetChild(-1), nullptr);
  EXPECT_EQ(root.GetChild(1), nullptr);
  auto* stray = MakeRun(u"b", 100, 2000);
  EXPECT_EQ(root.SetChild(-1, stray), -1);
  EXPECT_EQ(root.SetChild(1, stray), 1);
  EXPECT_EQ(root.GetChildCount(), 1);
  EXPECT_EQ(root.GetChild(0), run);
  delete stray;
}

TEST(DomainTree, CompactDropsEmptyFramelessDomainsOnly) {
  TestPage page;
  PDFObjectDomain* plain = page.Add(MakeDomain({0, 0, 100, 100}, {}));
  PDFObjectDomain* framed = page.Add(MakeDomain({0, 0, 100, 100}, {}));
  framed->SetFrame(true, 0, 20, false, -1, false, -1, 0, 0);
  PDFTextRun* gone = page.Add(MakeRun(u"x", 100, 1000));
  page.Root().AddChild(nullptr);
  gone->MarkDeleted();
  EXPECT_EQ(page.Root().Compact(), 4);
  ASSERT_EQ(page.Root().GetChildCount(), 1);
  EXPECT_EQ(page.Root().GetChild(0), framed);
  (void)plain;
}

TEST(DomainTree, CopyOntoItselfEmptiesChildrenAndLinks) {
  TestPage page;
  page.Add(MakeRun(u"a", 100, 1000));
  char target[] = "http://example.org";
  ASSERT_TRUE(page.Root().AddLink(tLink{0, 0, 10, 10, target}));
  page.Root().Copy(page.Root());
  EXPECT_EQ(page.Root().GetChildCount(), 0);
  EXPECT_EQ(page.Root().GetLinkCount(), 0);
}

TEST(DomainTree, CloneCopiesChainsAsChainsAndNoLinks) {
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"one", 100, 1000));
  PDFTextRun* b = page.Add(MakeRun(u" ", 460, 1000));
  PDFTextRun* c = page.Add(MakeRun(u"two", 520, 1000));
  page.Add(MakeRect(100, 2000, 500, 20, 0));
  Chain({a, b, c});
  char target[] = "bkm://2";
  page.Root().AddLink(tLink{0, 0, 1000, 1000, target});
  std::unique_ptr<PDFObjectDomain> copy(static_cast<PDFObjectDomain*>(page.Root().Clone()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetLinkCount(), 0);
  EXPECT_EQ(ChainTexts(*copy), std::vector<std::string>{"one| |two"});
  EXPECT_EQ(copy->GetChildCount(), 4);
  EXPECT_EQ(CheckDomainTree(copy.get(), true), "");
  EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
  for (int i = 0; i < copy->GetChildCount(); ++i)
    for (int j = 0; j < page.Root().GetChildCount(); ++j) EXPECT_NE(copy->GetChild(i), page.Root().GetChild(j));
}

// A damaged chain that runs in a circle (it has no head) is still copied, each object once, after
// the sound chains, in chain order from its first child.
TEST(DomainTree, CloneCopiesACircularChainOnce) {
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"a", 100, 1000));
  PDFTextRun* b = page.Add(MakeRun(u"b", 400, 1000));
  PDFTextRun* c = page.Add(MakeRun(u"c", 700, 1000));
  page.Add(MakeRun(u"d", 100, 2000));
  a->LinkNext(b);
  b->LinkNext(c);
  c->LinkNext(a);
  std::unique_ptr<PDFObjectDomain> copy(static_cast<PDFObjectDomain*>(page.Root().Clone()));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetChildCount(), 4);
  std::string texts;
  for (int i = 0; i < copy->GetChildCount(); ++i) texts += Utf8(static_cast<PDFTextRun*>(copy->GetChild(i))->text);
  EXPECT_EQ(texts, "dabc");
  EXPECT_EQ(copy->GetChild(1)->GetNext(), copy->GetChild(2));
  EXPECT_EQ(copy->GetChild(3)->GetNext(), nullptr);
}

// A chain that strays into another domain must neither duplicate nor drop objects when copied or
// reordered.
TEST(DomainTree, ChainsLeavingTheDomainLoseNothing) {
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"a", 100, 1000));
  PDFTextRun* b = page.Add(MakeRun(u"b", 400, 1000));
  PDFTextRun* elsewhere = MakeRun(u"z", 700, 1000);
  PDFObjectDomain* other = page.Add(MakeDomain({600, 800, 900, 1100}, {elsewhere}));
  PDFTextRun* c = page.Add(MakeRun(u"c", 1000, 1000));
  Chain({a, elsewhere, c});
  (void)other;
  std::unique_ptr<PDFObjectDomain> copy(static_cast<PDFObjectDomain*>(page.Root().Clone()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetChildCount(), 4);
  EXPECT_EQ(CheckDomainTree(copy.get(), true), "");

  page.Root().OrderChildrenByChains();
  EXPECT_EQ(page.Root().GetChildCount(), 4);
  EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
  EXPECT_EQ(page.Context().Statistics()[kStatChainsReordered], 1);
  (void)b;
}

// Objects are numbered in the order first met, repeats and nulls passed over, however many share
// a probe; anything not listed is not found.
TEST(DomainTree, PointerSlotsNumberDistinctObjects) {
  for (int count : {1, 7, 100, 3000}) {
    std::vector<std::unique_ptr<PDFTextRun>> runs;
    std::vector<PDFObject*> listed;
    for (int i = 0; i < count; ++i) {
      runs.emplace_back(MakeRun(u"a", 100, 1000));
      listed.push_back(runs.back().get());
      if (i % 3 == 0) listed.push_back(nullptr);
      if (i % 5 == 0) listed.push_back(listed.front());
    }
    std::unique_ptr<PDFTextRun> absent(MakeRun(u"z", 100, 1000));
    const PointerSlots slots(listed);
    ASSERT_EQ(slots.Count(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(slots.Find(runs[static_cast<size_t>(i)].get()), i);
    EXPECT_EQ(slots.Find(absent.get()), -1);
    EXPECT_EQ(slots.Find(nullptr), -1);
  }
}

// Chains that already stand in order spare neither the drop of what Compact frees nor, in a copy,
// the skip of deleted children: a null slot, a deleted run and an empty frameless domain each go.
TEST(DomainTree, ChainsInOrderStillLoseWhatCompactDrops) {
  enum class Spoil { kNullSlot, kDeletedRun, kEmptyDomain };
  for (Spoil spoil : {Spoil::kNullSlot, Spoil::kDeletedRun, Spoil::kEmptyDomain}) {
    SCOPED_TRACE(static_cast<int>(spoil));
    TestPage page;
    PDFTextRun* a = page.Add(MakeRun(u"a", 100, 1000));
    PDFTextRun* b = page.Add(MakeRun(u"b", 400, 1000));
    if (spoil == Spoil::kNullSlot) page.Root().AddChild(nullptr);
    if (spoil == Spoil::kDeletedRun) page.Add(MakeRun(u"x", 100, 2000))->MarkDeleted();
    if (spoil == Spoil::kEmptyDomain) page.Add(MakeDomain({0, 0, 100, 100}, {}));
    PDFTextRun* c = page.Add(MakeRun(u"c", 100, 3000));
    Chain({a, b});
    std::unique_ptr<PDFObjectDomain> copy(static_cast<PDFObjectDomain*>(page.Root().Clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetChildCount(), spoil == Spoil::kEmptyDomain ? 4 : 3);
    EXPECT_EQ(ChainTexts(*copy)[0], "a|b");
    page.Root().OrderChildrenByChains();
    ASSERT_EQ(page.Root().GetChildCount(), 3);
    EXPECT_EQ(page.Root().GetChild(0), a);
    EXPECT_EQ(page.Root().GetChild(1), b);
    EXPECT_EQ(page.Root().GetChild(2), c);
  }
}

TEST(DomainTree, OrderChildrenByChainsPutsChainsAfterTheirHeads) {
  TestPage page;
  PDFTextRun* tail = page.Add(MakeRun(u"2", 500, 1000));
  PDFShape* shape = page.Add(MakeRect(0, 0, 10, 10, 0));
  PDFTextRun* head = page.Add(MakeRun(u"1", 100, 1000));
  Chain({head, tail});
  page.Root().OrderChildrenByChains();
  ASSERT_EQ(page.Root().GetChildCount(), 3);
  EXPECT_EQ(page.Root().GetChild(0), shape);
  EXPECT_EQ(page.Root().GetChild(1), head);
  EXPECT_EQ(page.Root().GetChild(2), tail);
  EXPECT_EQ(page.Context().Statistics()[kStatChainsReordered], 0);
}

TEST(DomainTree, SortedTextRunOrders) {
  TestPage page;
  PDFTextRun* big = page.Add(MakeRun(u"B", 100, 3000));
  big->oversized = 1;
  page.Add(MakeRun(u"a", 300, 1000));
  page.Add(MakeRun(u"c", 100, 2000));
  page.Prepare();
  EXPECT_TRUE(page.Root().GetSortedTextRuns(8).empty());
  EXPECT_TRUE(page.Root().GetSortedTextRuns(-1).empty());
  std::vector<PDFTextRun*> byText = page.Root().GetSortedTextRuns(6);
  ASSERT_EQ(byText.size(), 3u);
  EXPECT_EQ(byText[0], big);
  EXPECT_EQ(page.Root().GetSortedTextRuns(7).size(), 2u);
  std::vector<PDFTextRun*> byLine = page.Root().GetSortedTextRuns(0);
  ASSERT_EQ(byLine.size(), 2u);
  EXPECT_EQ(byLine[0]->text, u"a");
  std::vector<PDFTextRun*> byColumn = page.Root().GetSortedTextRuns(1);
  EXPECT_EQ(byColumn[0]->text, u"c");
}

// By text, code unit by code unit, a text before those it begins; equal texts in drawing order,
// then as listed. Texts that share their first characters or run past them are told apart whole,
// whether the runs are listed in drawing order or not.
TEST(DomainTree, SortedByTextComparesWholeTexts) {
  const std::u16string texts[] = {u"abce", u"abcd",    u"ab", std::u16string(u"a\0", 2), u"abc", u"\uFFFF",
                                  u"abcd", u"b",       u"a",  u"abcd",                   u"\uFFFFa"};
  const struct {
    std::vector<int> orders;
    std::vector<size_t> expected;
  } cases[] = {
      {{1, 3, 5, 8, 2, 7, 1, 6, 9, 3, 0}, {8, 3, 2, 4, 6, 1, 9, 0, 7, 5, 10}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {8, 3, 2, 4, 1, 6, 9, 0, 7, 5, 10}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {8, 3, 2, 4, 1, 6, 9, 0, 7, 5, 10}},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const auto& c = cases[n];
    TestPage page;
    std::vector<PDFTextRun*> runs;
    for (const std::u16string& t : texts) runs.push_back(page.Add(MakeRun(t, 100, 1000)));
    page.Prepare();
    for (size_t i = 0; i < runs.size(); ++i) runs[i]->SetOrderNumber(c.orders[i]);
    const std::vector<PDFTextRun*> byText = page.Root().GetSortedTextRuns(6);
    ASSERT_EQ(byText.size(), runs.size());
    for (size_t k = 0; k < byText.size(); ++k) EXPECT_EQ(byText[k], runs[c.expected[k]]) << n << " " << k;
  }
}

// Runs at one place: the later drawn comes first in every positional order.
TEST(DomainTree, SamePlaceSortsLaterDrawnFirst) {
  const struct {
    int order;
    int orientation;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
  for (const auto& c : cases) {
    TestPage page;
    RunOptions o;
    o.orientation = c.orientation;
    PDFTextRun* first = page.Add(MakeRun(u"x", 500, 1000, o));
    PDFTextRun* second = page.Add(MakeRun(u"x", 500, 1000, o));
    page.Prepare();
    std::vector<PDFTextRun*> runs = page.Root().GetSortedTextRuns(c.order);
    ASSERT_EQ(runs.size(), 2u) << c.order;
    EXPECT_EQ(runs[0], second) << c.order;
    EXPECT_EQ(runs[1], first) << c.order;
  }
}

TEST(DomainTree, LinkCoveringHalfAnObjectGivesItTheTarget) {
  TestPage page;
  PDFShape* half = page.Add(MakeRect(0, 0, 200, 100, 0));
  PDFShape* less = page.Add(MakeRect(0, 200, 200, 100, 0));
  char target[] = "http://example.org/a";
  ASSERT_TRUE(page.Root().AddLink(tLink{100, 0, 400, 100, target}));
  ASSERT_TRUE(page.Root().AddLink(tLink{101, 200, 400, 300, target}));
  page.Root().AssignLinks();
  ASSERT_NE(half->GetLinkTarget(), nullptr);
  EXPECT_STREQ(half->GetLinkTarget(), "http://example.org/a");
  EXPECT_NE(half->GetLinkTarget(), target);  // the domain's own copy
  EXPECT_EQ(less->GetLinkTarget(), nullptr);
}

TEST(DomainTree, LinkOverAZeroSizeObjectDoesNotDivideByZero) {
  TestPage page;
  PDFShape* rule = page.Add(MakeRect(0, 100, 200, 0, 0));
  char target[] = "t";
  page.Root().AddLink(tLink{0, 0, 400, 400, target});
  page.Root().AssignLinks();
  EXPECT_STREQ(rule->GetLinkTarget(), "t");
}

TEST(DomainTree, SortChildrenOrdersByKindFlowingAndRaised) {
  TestPage page;
  PDFTextRun* text = page.Add(MakeRun(u"t", 100, 1000));
  PDFImage* raised = page.Add(MakeImage(0, 0, 100, 100));
  raised->SetRaised(true);
  PDFObjectDomain* still = page.Add(MakeDomain({0, 0, 100, 100}, {MakeRun(u"s", 10, 50)}));
  PDFObjectDomain* flowing = page.Add(MakeDomain({0, 0, 100, 100}, {MakeRun(u"f", 10, 50)}));
  flowing->SetFlowing(true);
  PDFShape* shape = page.Add(MakeRect(0, 0, 10, 10, 0));
  page.Prepare();
  page.Root().SortChildren();
  const std::vector<PDFObject*> expected = {shape, flowing, still, text, raised};
  ASSERT_EQ(page.Root().GetChildCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(page.Root().GetChild(i), expected[static_cast<size_t>(i)]) << i;
}

// Blocks in the order a reader meets them: a heading over two columns, the left column before the
// right one, a full-width block under both, a table between the paragraphs it stands between.
TEST(DomainTree, SortChildrenPutsBlocksInReadingOrderForPlainTextBooksAndHtml) {
  for (PDFDocumentOutputType type : {PDFOUT_TEXT, PDFOUT_MOBI, PDFOUT_HTML}) {
    SCOPED_TRACE(type);
    TestPage page(type);
    PDFObjectDomain* below = page.Add(MakeDomain({100, 3000, 5000, 3500}, {MakeRun(u"below", 100, 3200)}));
    PDFObjectDomain* right = page.Add(MakeDomain({2700, 600, 5000, 2000}, {MakeRun(u"right", 2700, 800)}));
    PDFObjectDomain* tail = page.Add(MakeDomain({100, 1600, 2400, 2000}, {MakeRun(u"tail", 100, 1800)}));
    PDFObjectDomain* heading = page.Add(MakeDomain({100, 100, 5000, 400}, {MakeRun(u"heading", 100, 300)}));
    PDFObjectDomain* left = page.Add(MakeDomain({100, 600, 2400, 1000}, {MakeRun(u"left", 100, 800)}));
    PDFTable* table = page.Add(new PDFTable());
    table->AddCell(0, 0);
    tHVLine edge;
    edge.x = 100;
    edge.y = 1100;
    table->SetCellLeftBorder(edge);
    table->SetCellTopBorder(edge);
    edge.x = 2400;
    edge.y = 1500;
    table->SetCellRightBorder(edge);
    table->SetCellBottomBorder(edge);
    page.Root().SortChildren();
    const std::vector<PDFObject*> expected = {heading, left, table, tail, right, below};
    ASSERT_EQ(page.Root().GetChildCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(page.Root().GetChild(i), expected[static_cast<size_t>(i)]) << i;
  }
}

// Block boxes (left, top, right, bottom) given in the order a reader meets them: bands one above the
// other that the same gutter parts are read column by column, and so is a band within the first
// column under them (that column's last part) or within some of their columns; bands parted at other
// places, or with text across the page between them, band by band.
TEST(BlockReadingOrder, BandsPartedByTheSameGutterAreReadColumnByColumn) {
  const struct {
    const char* what;
    std::vector<PDFRect> inOrder;
  } cases[] = {
      {"a paragraph and a table in each column, the paragraphs ending level",
       {{100, 100, 5000, 400}, {100, 600, 2400, 1500}, {100, 1600, 2300, 2400}, {100, 2500, 2400, 3000},
        {2600, 600, 5000, 1500}, {2600, 1600, 5000, 2800}, {2600, 2900, 5000, 3600}, {100, 3700, 5000, 4000}}},
      {"two columns over three",
       {{100, 600, 2400, 1500}, {2600, 600, 5000, 1500}, {100, 1600, 1600, 2400}, {1800, 1600, 3300, 2400},
        {3500, 1600, 5000, 2400}}},
      {"text across the page between two column parts",
       {{100, 600, 2400, 1500}, {2600, 600, 5000, 1500}, {100, 1600, 5000, 1900}, {100, 2000, 2400, 2400},
        {2600, 2000, 5000, 2400}}},
      {"the left column running on past the foot of a short right one, under a title over the gutter",
       {{100, 100, 3500, 400}, {100, 600, 2400, 1500}, {100, 1600, 2400, 2400}, {2600, 600, 5000, 1200}}},
      {"four columns under a title, paragraphs beginning level in the first and last past the others' feet",
       {{100, 100, 9800, 400}, {100, 600, 2300, 2900}, {100, 3000, 2300, 4500}, {2600, 600, 4800, 2000},
        {5100, 600, 7300, 2200}, {7600, 600, 9800, 2950}, {7600, 3050, 9800, 3900}}},
      {"an item's bullet and first line at the foot of the longer left column",
       {{100, 600, 2400, 1000}, {100, 1100, 2400, 1500}, {100, 1600, 160, 1750}, {250, 1600, 2400, 1750},
        {2600, 600, 5000, 1400}}},
  };
  for (const auto& c : cases) {
    // Handed over backwards, so that no order of the input is kept by chance.
    const std::vector<PDFRect> boxes(c.inOrder.rbegin(), c.inOrder.rend());
    const std::vector<int> ranks = BlockReadingRanks(boxes);
    std::vector<int> expected(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) expected[i] = static_cast<int>(boxes.size() - 1 - i);
    EXPECT_EQ(ranks, expected) << c.what;
  }
}

// Lists indented at the feet of two columns (an article's last lines, items under each column's
// text) stand level: by their boxes alone they are read after both columns, as a footer is. The
// page that drew each list right after its column's text reads them so; lists drawn after both
// columns, or a footer's two pieces, stay last; so do lists of one column alone.
TEST(BlockReadingOrder, ListsAtTheColumnsFeetDrawnWithTheirColumnsAreReadWithThem) {
  // Left column, left list, right column, right list.
  const std::vector<PDFRect> boxes = {{100, 600, 2400, 1400}, {300, 1550, 2400, 1900}, {2600, 600, 5000, 1400},
                                      {2800, 1700, 5000, 1900}};
  const struct {
    const char* what;
    std::vector<DrawnSpan> drawn;
    std::vector<int> ranks;
  } cases[] = {
      {"drawn column by column", {{0, 99}, {100, 119}, {120, 219}, {220, 239}}, {0, 1, 2, 3}},
      {"lists drawn after both columns", {{0, 99}, {200, 219}, {100, 199}, {220, 239}}, {0, 2, 1, 3}},
      {"no drawing order", {}, {0, 2, 1, 3}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BlockReadingRanks(boxes, nullptr, c.drawn.empty() ? nullptr : &c.drawn), c.ranks) << c.what;
  }
  // A list under the left column alone, drawn with it: read after both columns as before.
  const std::vector<PDFRect> one = {boxes[0], boxes[1], boxes[2]};
  const std::vector<DrawnSpan> drawn = {{0, 99}, {100, 119}, {120, 219}};
  EXPECT_EQ(BlockReadingRanks(one, nullptr, &drawn), (std::vector<int>{0, 2, 1}));
}

// A line of turned text placed a letter at a time, up (orientation 2) or down (1) the page from y.
std::vector<PDFTextRun*> TurnedLine(TestPage& page, const std::u16string& word, int x, int y, int orientation) {
  RunOptions o;
  o.orientation = orientation;
  std::vector<PDFTextRun*> letters;
  for (char16_t c : word) {
    letters.push_back(page.Add(MakeRun(std::u16string(1, c), x, y, o)));
    letters.back()->oversized = 1;
    if (letters.size() > 1) letters[letters.size() - 2]->LinkNext(letters.back());
    y += (orientation == 1 ? 1 : -1) * RunWidth(std::u16string(1, c), o);
  }
  return letters;
}

// Plain text and books: a side heading up the left margin beside the middle of the second
// paragraph is read before that paragraph, a note down the right margin beside the third before
// it; the text region is cut where those paragraphs begin (after a short line), not where the
// turned lines begin.
TEST(DomainTree, TurnedLinesAreReadBeforeTheParagraphTheyStandBeside) {
  for (PDFDocumentOutputType type : {PDFOUT_TEXT, PDFOUT_EPUB}) {
    TestPage page(type);
    std::vector<PDFObject*> lines;
    const std::u16string full(40, u'a'), shortLine(10, u'a');
    for (int k = 0; k < 9; ++k) {
      std::u16string text = (k % 3 == 2 ? shortLine : full) + char16_t(u'0' + k);
      lines.push_back(MakeRun(text, 1000, 1200 + 300 * k));
    }
    PDFObjectDomain* region = page.Add(MakeDomain({1000, 1000, 6000, 3700}, {}));
    for (PDFObject* line : lines) region->AddChild(line);
    region->SetDocument(&page.Context());
    region->SetParentLinks();
    TurnedLine(page, u"Head", 700, 2700, 2);
    TurnedLine(page, u"Note", 6300, 3000, 1);
    page.Root().SetParentLinks();
    EXPECT_EQ(page.Root().SplitDomainsAtBlocks(), 2) << type;
    page.Root().SortChildren();
    std::vector<std::string> order;
    for (int i = 0; i < page.Root().GetChildCount(); ++i) {
      PDFObject* o = page.Root().GetChild(i);
      if (o->GetPrev() != nullptr) continue;
      // A region by the number ending its first line, a turned line by its first letter.
      const std::string first = o->GetType() == PDFOBJ_DOMAIN ? ChainTexts(*static_cast<PDFObjectDomain*>(o)).front()
                                                               : Utf8(static_cast<PDFTextRun*>(o)->text);
      order.push_back(o->GetType() == PDFOBJ_DOMAIN ? first.substr(first.size() - 1) : first);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"0", "H", "3", "N", "6"})) << type;
    EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
  }
}

// Regions of the page split at the blocks beside them, then put in reading order: each region's
// first word.
std::vector<std::string> SplitAndReadFirstWords(TestPage& page, int* made) {
  for (int i = 0; i < page.Root().GetChildCount(); ++i) {
    auto* region = static_cast<PDFObjectDomain*>(page.Root().GetChild(i));
    region->SetDocument(&page.Context());
    region->SetParentLinks();
  }
  page.Root().SetParentLinks();
  *made = page.Root().SplitDomainsAtBlocks();
  page.Root().SortChildren();
  std::vector<std::string> order;
  for (int i = 0; i < page.Root().GetChildCount(); ++i) {
    const std::string first = ChainTexts(*static_cast<PDFObjectDomain*>(page.Root().GetChild(i))).front();
    order.push_back(first.substr(0, first.find(' ')));
  }
  return order;
}

// A column region from the page's top: its first line, then lines of filler, 15 pt apart.
PDFObjectDomain* AddColumnRegion(TestPage& page, int x, int lines, const std::u16string& first,
                                 const std::u16string& filler) {
  PDFObjectDomain* region = page.Add(MakeDomain({x, 1000, x + 4800, 1000 + 300 * lines}, {}));
  for (int k = 0; k < lines; ++k) region->AddChild(MakeRun(k == 0 ? first : filler, x, 1200 + 300 * k));
  return region;
}

// Plain text: a left column that runs on past the foot of the right one and ends in a line of
// other type (a heading over what follows both columns, a footnote) has that line read after the
// right column, before the text across the page under both; a last line in the column's own type
// is the column's.
TEST(DomainTree, LineInOtherTypePastTheColumnsFeetIsReadAfterThem) {
  const struct {
    const char* what;
    int lastSize;  // the left column's last line
    int made;
    std::vector<std::string> order;  // each region's first line
  } cases[] = {
      {"a heading after the columns", 320, 1, {"left", "right", "Head", "across"}},
      {"a footnote after the columns", 180, 1, {"left", "right", "Head", "across"}},
      {"the column's own last line", 240, 0, {"left", "right", "across"}},
  };
  const std::u16string words = u"aaaa bbbb cccc dddd eeee ffff gggg hhh ";
  for (const auto& c : cases) {
    TestPage page(PDFOUT_TEXT);
    PDFObjectDomain* left = AddColumnRegion(page, 1000, 12, u"left " + words, words);
    AddColumnRegion(page, 6400, 6, u"right " + words, words);
    RunOptions last;
    last.size = c.lastSize;
    left->AddChild(MakeRun(u"Head", 1000, 5000, last));
    left->FitQuadToChildren(false);
    page.Add(MakeDomain({1000, 5400, 11200, 5700}, {MakeRun(u"across " + words + words, 1000, 5600)}));
    int made = 0;
    EXPECT_EQ(SplitAndReadFirstWords(page, &made), c.order) << c.what;
    EXPECT_EQ(made, c.made) << c.what;
  }
}

// Plain text: a heading in larger type that ends the longer left column a line under its last
// line, past the foot of the right one, heads the paragraph at the right column's top: it is read
// as the left column's last line, before the right column, and only a page number under it (in
// smaller type) is read after both columns. Set a section's gap further off, it heads what follows
// them and is read after them (as over text across under both columns).
TEST(DomainTree, HeadingAtTheLongerColumnsFootLeadsIntoTheNextColumn) {
  const struct {
    const char* what;
    int headBaseline;
    bool pageNumber;  // a page number under the heading, in the left column's region
    int made;
    std::vector<std::string> order;  // each region's first word
  } cases[] = {
      {"the heading alone", 4900, false, 0, {"left", "Right"}},
      {"a page number under it", 4900, true, 1, {"left", "Right", "Page"}},
      {"set a section's gap further off", 5600, true, 1, {"left", "Right", "Head"}},
  };
  const std::u16string words = u"aaaa bbbb cccc dddd eeee ffff gggg hhh ";
  for (const auto& c : cases) {
    TestPage page(PDFOUT_TEXT);
    PDFObjectDomain* left = AddColumnRegion(page, 1000, 12, u"left " + words, words);
    AddColumnRegion(page, 6400, 6, u"Right " + words, words);
    RunOptions head, small;
    head.size = 320;
    small.size = 180;
    left->AddChild(MakeRun(u"Head", 1000, c.headBaseline, head));
    if (c.pageNumber) left->AddChild(MakeRun(u"Page 1", 1000, 6600, small));
    left->FitQuadToChildren(false);
    int made = 0;
    EXPECT_EQ(SplitAndReadFirstWords(page, &made), c.order) << c.what;
    EXPECT_EQ(made, c.made) << c.what;
  }
}

// Plain text: a region of its own under the longer left column, past the foot of the right one, in
// larger type than the column's running text and over text across under both (a heading over a table
// under the columns) is read after the right column; in the column's own type, or over more of the
// left column only, it is that column's and read before the right column.
TEST(DomainTree, HeadingRegionUnderTheLongerColumnIsReadAfterBothColumns) {
  const struct {
    const char* what;
    int headSize;
    bool acrossUnder;  // the block under the heading runs across under both columns
    int made;
    std::vector<std::string> order;  // each region's first word
  } cases[] = {
      {"a heading over text across", 320, true, 1, {"left", "right", "Head", "under"}},
      {"a line in the column's type", 240, true, 0, {"left", "Head", "right", "under"}},
      {"a heading over more of the column", 320, false, 0, {"left", "Head", "under", "right"}},
  };
  const std::u16string words = u"aaaa bbbb cccc dddd eeee ffff gggg hhh ";
  for (const auto& c : cases) {
    TestPage page(PDFOUT_TEXT);
    AddColumnRegion(page, 1000, 12, u"left " + words, words);
    AddColumnRegion(page, 6400, 6, u"right " + words, words);
    RunOptions head;
    head.size = c.headSize;
    page.Add(MakeDomain({1000, 4700, 2000, 5050}, {MakeRun(u"Head", 1000, 5000, head)}));
    // Text across stands a little in from the margin, as a table's cells do: not the left column's.
    const int left = c.acrossUnder ? 1150 : 1000, right = c.acrossUnder ? 11200 : 5800;
    page.Add(MakeDomain({left, 5400, right, 5700}, {MakeRun(u"under " + words, left, 5600)}));
    int made = 0;
    EXPECT_EQ(SplitAndReadFirstWords(page, &made), c.order) << c.what;
    EXPECT_EQ(made, c.made) << c.what;
  }
}

// A heading in larger type in the left column past the right column's foot closes both columns
// where the line over it ends level with that foot, or where its sentence runs on (no stop) and the
// right column's top line goes on with it (a small letter): the heading and the section under it,
// in the left column only, are read after the right column (plain text), and marked so for RTF,
// which sets the columns where they stand. A paragraph ended over the heading, a right column
// that begins a sentence, a left column whose foot runs on (it is what goes on at the right
// column's top) or text beside the heading leaves the left column to be read whole first.
TEST(DomainTree, HeadingThatClosesBothColumnsOpensWhatIsReadAfterThem) {
  const std::u16string words = u"aaaa bbbb cccc dddd eeee ffff gggg hhh ";
  const struct {
    const char* what;
    int rightLines;
    std::u16string overHead;  // the left column's line over the heading
    std::u16string rightFirst;  // the first word of the right column
    int made;
    std::vector<std::string> order;  // each region's first word
    std::u16string foot = u"end.";  // the left column's last line
    bool besideHead = false;  // a third column, full length, level with the heading
  } cases[] = {
      {"feet level", 6, words, u"right", 1, {"left", "right", "Head"}},
      {"feet level, a paragraph ends over a subheading", 6, u"end.", u"right", 0, {"left", "right"}},
      {"right column ends higher, its sentence runs on there", 4, words, u"right", 1, {"left", "right", "Head"}},
      {"right column ends higher, a paragraph ends over the heading", 4, words + u"end.", u"right", 0, {"left", "right"}},
      {"right column ends higher and begins a sentence", 4, words, u"Right", 0, {"left", "Right"}},
      {"right column ends higher, the left column's foot runs on", 4, words, u"right", 0, {"left", "right"}, words},
      {"right column ends higher, text beside the heading", 4, words, u"right", 0, {"left", "right", "more"}, u"end.",
       true},
      {"feet level, text beside the heading", 6, u"dddd eeee", u"right", 0, {"left", "right", "more"}, u"end.", true},
      {"feet level, the left column's foot runs on", 6, words + u"end.", u"right", 0, {"left", "right"}, words},
  };

  for (const PDFDocumentOutputType type : {PDFOUT_TEXT, PDFOUT_RTF})
  for (const auto& c : cases) {
    TestPage page(type);
    PDFObjectDomain* left = page.Add(MakeDomain({1000, 1000, 5800, 4600}, {}));
    for (int k = 0; k < 6; ++k) left->AddChild(MakeRun(k == 0 ? u"left " + words : k == 5 ? c.overHead : words, 1000, 1200 + 300 * k));
    RunOptions head;
    head.size = 320;
    left->AddChild(MakeRun(u"Head", 1000, 3150, head));
    for (int k = 0; k < 4; ++k) left->AddChild(MakeRun(k == 3 ? c.foot : words, 1000, 3500 + 300 * k));
    left->FitQuadToChildren(false);
    PDFObjectDomain* right = page.Add(MakeDomain({6400, 1000, 11200, 1000 + 300 * c.rightLines}, {}));
    for (int k = 0; k < c.rightLines; ++k)
      right->AddChild(MakeRun(k == 0 ? c.rightFirst + u" " + words : words, 6400, 1200 + 300 * k));
    if (c.besideHead) {
      PDFObjectDomain* more = page.Add(MakeDomain({11800, 1000, 16600, 4600}, {}));
      for (int k = 0; k < 12; ++k) more->AddChild(MakeRun(k == 0 ? u"more " + words : words, 11800, 1200 + 300 * k));
    }
    int made = 0;
    const std::vector<std::string> order = SplitAndReadFirstWords(page, &made);
    EXPECT_EQ(made, c.made) << c.what << " " << type;
    if (type == PDFOUT_TEXT) EXPECT_EQ(order, c.order) << c.what;
    for (int i = 0; i < page.Root().GetChildCount(); ++i) {
      auto* region = static_cast<PDFObjectDomain*>(page.Root().GetChild(i));
      EXPECT_EQ(region->IsAfterColumns(), order[static_cast<size_t>(i)] == "Head") << c.what << " " << type;
    }
  }
}

TEST(DomainTree, SheetSortPutsTablesFirstEvenWithoutAnOrigin) {
  TestPage page(PDFOUT_XLS);
  PDFTextRun* text = page.Add(MakeRun(u"t", 100, 1000));
  PDFTable* noOrigin = page.Add(new PDFTable());
  PDFTable* withOrigin = page.Add(new PDFTable());
  withOrigin->AddCell(0, 0);
  tHVLine left;
  left.x = 500;
  left.y = 500;
  withOrigin->SetCellLeftBorder(left);
  withOrigin->SetCellTopBorder(left);
  PDFShape* shape = page.Add(MakeRect(0, 0, 10, 10, 0));
  page.Root().SortChildren();
  const std::vector<PDFObject*> expected = {withOrigin, noOrigin, shape, text};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page.Root().GetChild(i), expected[static_cast<size_t>(i)]) << i;
}

// Lines with and without descriptors mixed at random: the sort must stay a strict order (a
// comparison that is not one lets the standard sort run past the array).
TEST(DomainTree, SortOfMixedLineDescriptorsIsConsistent) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    TestPage page;
    for (int i = 0; i < 200; ++i) {
      PDFTextRun* r = page.Add(MakeRun(u"w", static_cast<int>(random() % 5000), static_cast<int>(random() % 5000)));
      if (random() % 2) {
        FLOWING_LINE_DESC* d = r->CreateLineDesc(false);
        if (d != nullptr) {
          d->top = static_cast<int32_t>(random() % 5000);
          d->left = static_cast<int32_t>(random() % 5000);
        }
      }
    }
    page.Prepare();
    page.Root().SortChildren();
    std::vector<PDFObject*> first;
    for (int i = 0; i < page.Root().GetChildCount(); ++i) first.push_back(page.Root().GetChild(i));
    page.Root().SortChildren();
    for (int i = 0; i < page.Root().GetChildCount(); ++i)
      ASSERT_EQ(page.Root().GetChild(i), first[static_cast<size_t>(i)]) << "sorting again moved a child";
  }
}

TEST(DomainTree, CountsAndRecursiveRemovals) {
  TestPage page;
  PDFTextRun* a = page.Add(MakeRun(u"ab", 100, 1000));
  PDFTextRun* b = page.Add(MakeRun(u"cde", 700, 1000));
  Chain({a, b});
  PDFTextRun* big = page.Add(MakeRun(u"BIG", 100, 3000));
  big->oversized = 1;
  PDFImage* image = page.Add(MakeImage(0, 0, 100, 100));
  image->SetAnchored(true);
  page.Add(MakeImage(0, 0, 100, 100));
  page.Add(MakeRect(0, 0, 10, 10, 0));
  PDFTextRun* inner = MakeRun(u"x", 10, 50);
  inner->isProtected = true;
  page.Add(MakeDomain({0, 0, 100, 100}, {inner, MakeRect(0, 0, 5, 5, 0)}));
  PDFObjectDomain& root = page.Root();
  EXPECT_EQ(root.CountTextCharacters(), 5);
  EXPECT_EQ(root.CountOversizedRuns(), 1);
  EXPECT_EQ(root.CountImages(), 2);
  EXPECT_EQ(root.CountUnanchoredImages(), 1);
  EXPECT_EQ(root.CountShapes(), 1);
  EXPECT_EQ(root.CountProtectedRuns(), 1);
  EXPECT_EQ(root.GetLastLineFontSize(), 240);
  int single = -1;
  EXPECT_EQ(root.CountSubDomains(&single), 1);
  EXPECT_EQ(single, 1);
  root.RemoveNonTextObjects();
  EXPECT_EQ(root.CountImages() + root.CountShapes(), 0);
  root.RemoveTextRuns();
  ASSERT_EQ(root.GetChildCount(), 0);  // the emptied sub-domain goes as well
}

TEST(DomainTree, LastLineFontSizeWithoutLinesIs200) {
  TestPage page;
  page.Add(MakeRect(0, 0, 10, 10, 0));
  EXPECT_EQ(page.Root().GetLastLineFontSize(), 200);
}

TEST(DomainTree, PrepareChildrenNumbersAndDropsOffPageObjects) {
  TestPage page(PDFOUT_DOC, 12240, 15840);
  page.Add(MakeRun(u"a", 100, 1000));
  page.Add(MakeRect(20000, 20000, 100, 100, 0));
  page.Add(MakeRun(u"b", 200, 1000));
  EXPECT_EQ(page.Root().PrepareChildren(nullptr), 3);
  ASSERT_EQ(page.Root().GetChildCount(), 2);
  EXPECT_EQ(page.Root().GetChild(0)->GetOrderNumber(), 0);
  EXPECT_EQ(page.Root().GetChild(1)->GetOrderNumber(), 2);
}

// The checker the stage tests rely on finds the faults it is there for.
TEST(DomainTree, TreeCheckFindsCyclesAndDoubleOwnership) {
  {
    TestPage page;
    PDFTextRun* a = page.Add(MakeRun(u"a", 100, 1000));
    PDFTextRun* b = page.Add(MakeRun(u"b", 200, 1000));
    Chain({a, b});
    b->LinkNext(a);  // a circle: a -> b -> a
    EXPECT_NE(CheckDomainTree(&page.Root(), false), "");
    b->UnlinkNext();
    a->UnlinkPrev();
    Chain({a, b});
    EXPECT_EQ(CheckDomainTree(&page.Root(), false), "");
  }
  {
    TestPage page;
    PDFTextRun* a = page.Add(MakeRun(u"a", 100, 1000));
    page.Root().AddChild(a);
    EXPECT_NE(CheckDomainTree(&page.Root(), false), "");
    page.Root().SetChild(1, nullptr);
  }
}

}  // namespace

// A region's last line set a tenth larger than its lines, and running out past their right edge or set
// off from them by more white than stands between them, is a heading that stood close under a column's
// last paragraph: it is cut off into a region of its own. The white is measured on the type's size, not
// on the font's box: a font whose ascent and descent span more than an em (a page rewritten by
// Ghostscript takes its program's) leaves little white between boxes. A paragraph's own last line, a
// larger line close under the lines within the column's measure, or a heading under a single line stays.
TEST(DomainTree, LargerLineRunningPastAColumnsFootIsCutOffAsAHeading) {
  const struct {
    const char* name;
    int lines;     // lines of the column's paragraph over the last line
    int footSize;  // the last line's type, twips
    int footChars; // its length; a column line has 40 characters
    int step;      // from the baseline of the lines' last to the last line's; the lines stand 280 apart
    bool tall;     // a font of ascent 930 and descent 240, else 800 and 200
    int made;
  } cases[] = {
      {"heading", 3, 300, 60, 320, false, 1},
      {"paragraph's last line", 3, 240, 20, 320, false, 0},
      {"last line of the column's type reaching past it", 3, 240, 60, 320, false, 0},
      {"larger line within the measure", 3, 300, 30, 320, false, 0},
      {"heading under a single line", 1, 300, 60, 320, false, 0},
      {"heading set off within the measure", 3, 300, 30, 420, false, 1},
      {"heading set off within the measure, tall font", 3, 300, 30, 420, true, 1},
      {"larger line within the measure, tall font", 3, 300, 30, 320, true, 0},
      {"paragraph's last line set off, tall font", 3, 240, 20, 420, true, 0},
  };
  SyntheticFontMetrics tall;
  tall.ascent = 930;
  tall.descent = -240;
  for (const auto& k : cases) {
    TestPage page(PDFOUT_TEXT);
    PDFFont* font = k.tall ? KitFont(tall) : KitFont();
    PDFObjectDomain* region = page.Add(MakeDomain({1000, 1000, 11000, 3000}, {}));
    int baseline = 1200;
    for (int i = 0; i < k.lines; ++i, baseline += 280)
      region->AddChild(MakeRun(std::u16string(40, u'a'), 1000, baseline, {.font = font}));
    region->AddChild(MakeRun(std::u16string(k.footChars, u'h'), 1000, baseline - 280 + k.step, {.size = k.footSize, .font = font}));
    region->SetDocument(&page.Context());
    region->SetParentLinks();
    page.Root().SetParentLinks();
    EXPECT_EQ(page.Root().SplitHeadingsOffRegionFeet(), k.made) << k.name;
    if (k.made == 1) {
      ASSERT_EQ(page.Root().GetChildCount(), 2) << k.name;
      auto* heading = static_cast<PDFObjectDomain*>(page.Root().GetChild(1));
      EXPECT_EQ(ChainTexts(*heading), (std::vector<std::string>{std::string(k.footChars, 'h')})) << k.name;
      EXPECT_EQ(ChainTexts(*region).size(), size_t(k.lines)) << k.name;
    }
    EXPECT_EQ(CheckDomainTree(&page.Root(), true), "") << k.name;
  }
}
