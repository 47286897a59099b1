// A table ruled row by row whose text the regions left in blocks that do not each hold whole rows
// (a column merged top to bottom apart from the columns beside it) is read row by row once its
// blocks are gathered: the lines between two rules are one row's, whichever block holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutKit.h"

namespace {

// Font size 240: a character is 120 twips wide, a space 60. Rows 400 twips apart, a cell's lines
// 280; the first column begins at 1000, the others at 3000 and 5000.
struct Cell {
  int block;  // the block that holds it
  int x;
  int below;  // twips under its row's first baseline
  const char16_t* text;
};
struct Row {
  std::vector<Cell> cells;
  int height = 400;
};

struct Table {
  std::vector<Row> rows;
  bool ruleOver = true;  // a rule over the first row; else the first rule is the one under it
  int ruleStep = 1;      // a rule under every row (1), or under every second one (2)
};

// The lines of the page's regions, each region's in order, after the blocks are gathered.
std::vector<std::vector<std::string>> ReadRegions(const Table& table) {
  TestPage page(PDFOUT_TEXT);
  std::vector<std::vector<PDFObject*>> blocks;
  int baseline = 1000;
  if (table.ruleOver) page.Add(MakeLine(900, baseline - 260, 6200, baseline - 260));
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const Row& row = table.rows[r];
    for (const Cell& c : row.cells) {
      if (blocks.size() <= static_cast<size_t>(c.block)) blocks.resize(static_cast<size_t>(c.block) + 1);
      blocks[static_cast<size_t>(c.block)].push_back(MakeRun(c.text, c.x, baseline + c.below));
    }
    const int next = baseline + row.height;
    if ((r + 1) % static_cast<size_t>(table.ruleStep) == 0) page.Add(MakeLine(900, next - 260, 6200, next - 260));
    baseline = next;
  }
  for (const std::vector<PDFObject*>& runs : blocks) {
    PDFObjectDomain* d = page.Add(MakeDomain({0, 0, 100, 100}, {}));
    for (PDFObject* o : runs) d->AddChild(o);
  }
  page.Prepare();
  page.Root().SetRootDomainRecursive(&page.Root());
  page.Root().SetParentLinks();
  for (int i = 0; i < page.Root().GetChildCount(); ++i) {
    PDFObject* o = page.Root().GetChild(i);
    if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    auto* d = static_cast<PDFObjectDomain*>(o);
    d->MergeTextRecursive(false);
    d->FitQuadToChildren(false);
  }
  page.Root().GatherRuledTableBlocks();
  std::vector<std::vector<std::string>> regions;
  for (int i = 0; i < page.Root().GetChildCount(); ++i) {
    PDFObject* o = page.Root().GetChild(i);
    if (IsLiveOfType(o, PDFOBJ_DOMAIN)) regions.push_back(LineTexts(*static_cast<PDFObjectDomain*>(o)));
  }
  return regions;
}

TEST(RuledRowBlocks, BlocksOfATableRuledRowByRowAreReadRowByRow) {
  // The first column in block 0, the others in block 1.
  const Row row1{{{0, 1000, 0, u"aaaaa bbbbb"}, {0, 1000, 280, u"ccccccc"}, {1, 3000, 0, u"d1"}, {1, 5000, 0, u"e1"}}, 680};
  const Row row2{{{0, 1000, 0, u"f2"}, {1, 3000, 0, u"g2"}, {1, 5000, 0, u"h2"}}};
  const Row row3{{{0, 1000, 0, u"i3"}, {1, 3000, 0, u"j3"}, {1, 5000, 0, u"kkk lll"}, {1, 5000, 280, u"mmmmm"}}, 680};
  const struct {
    const char* what;
    Table table;
    std::vector<std::vector<std::string>> read;
  } cases[] = {
      {"a column merged top to bottom beside the others, cells wrapping in both",
       {{row1, row2, row3}},
       {{"aaaaa bbbbb ccccccc d1 e1", "f2 g2 h2", "i3 j3 kkk lll mmmmm"}}},
      {"no rule over the heading row",
       {{{{{0, 1000, 0, u"a0"}, {1, 3000, 0, u"b0"}, {1, 5000, 0, u"c0"}}}, row2, row3}, false},
       {{"a0 b0 c0", "f2 g2 h2", "i3 j3 kkk lll mmmmm"}}},
      {"each block holds a row: they stay as they are",
       {{{{{0, 1000, 0, u"a1"}, {0, 3000, 0, u"b1"}}}, {{{1, 1000, 0, u"c2"}, {1, 3000, 0, u"d2"}}}}},
       {{"a1 b1"}, {"c2 d2"}}},
      {"rules too few to part rows",
       {{row1, row2}, true, 2},
       {{"aaaaa bbbbb", "ccccccc", "f2"}, {"d1 e1", "g2 h2"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadRegions(c.table), c.read) << c.what;
}

}  // namespace
