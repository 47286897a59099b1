// Tables found among a page's rule shapes, with the page's objects distributed into their cells.
#include <gtest/gtest.h>

#include <algorithm>

#include "ChainWalk.h"
#include "LayoutKit.h"
#include "LayoutPipeline.h"
#include "MSWordTableCell.h"
#include "PDFTable.h"
#include "PageMargins.h"
#include "PageReaderHooks.h"
#include "TableStatistics.h"

namespace {

constexpr int kX0 = 1440;
constexpr int kY0 = 2000;
constexpr int kColumn = 2000;
constexpr int kRow = 600;
constexpr int kRule = 20;

struct Grid {
  int rows = 3;
  int columns = 3;
  int x0 = kX0;
  int y0 = kY0;
  bool spanningHeader = false;  // the top row is one cell across every column
  int32_t colour = 0;
};

void AddRuledGrid(TestPage& page, const Grid& g) {
  for (int i = 0; i <= g.rows; ++i)
    page.Add(MakeRect(g.x0, g.y0 + i * kRow, g.columns * kColumn + kRule, kRule, g.colour));
  for (int j = 0; j <= g.columns; ++j) {
    const bool inner = j > 0 && j < g.columns;
    const int top = g.spanningHeader && inner ? g.y0 + kRow : g.y0;
    page.Add(MakeRect(g.x0 + j * kColumn, top, kRule, g.y0 + g.rows * kRow + kRule - top, g.colour));
  }
}

std::u16string Name(int row, int column) {
  return u"r" + std::u16string(1, char16_t(u'0' + row)) + u"c" + std::u16string(1, char16_t(u'0' + column));
}

PDFTextRun* CellText(const std::u16string& text, int row, int column, const Grid& g = {}) {
  return MakeRun(text, g.x0 + column * kColumn + 100, g.y0 + row * kRow + 400);
}

void FillCells(TestPage& page, const Grid& g, int firstRow = 0) {
  for (int r = firstRow; r < g.rows; ++r)
    for (int c = 0; c < g.columns; ++c) page.Add(CellText(Name(r, c), r, c, g));
}

// The page after table detection, as the pipeline calls it.
std::string Detect(TestPage& page, bool expectFound = true) {
  page.Prepare();
  page.Root().SetOptions(true, true);
  EXPECT_EQ(page.Root().DetectTablesAndTextBoxes(), expectFound);
  return DumpTree(page.Root());
}

int32_t Stat(TestPage& page, int index) { return page.Context().Statistics()[index]; }

TEST(TableDetection, RuledGridTakesItsTextIntoCellsAndDropsItsRules) {
  TestPage page;
  const Grid g{2, 4};
  AddRuledGrid(page, g);
  FillCells(page, g);
  page.Add(MakeRun(u"Text below the table", kX0, 6000));
  EXPECT_EQ(Detect(page),
            "table rows=2 cells=8\n"
            "  cell 0.0\n    line \"r0c0\"\n"
            "  cell 0.1\n    line \"r0c1\"\n"
            "  cell 0.2\n    line \"r0c2\"\n"
            "  cell 0.3\n    line \"r0c3\"\n"
            "  cell 1.0\n    line \"r1c0\"\n"
            "  cell 1.1\n    line \"r1c1\"\n"
            "  cell 1.2\n    line \"r1c2\"\n"
            "  cell 1.3\n    line \"r1c3\"\n"
            "line \"Text below the table\"\n");
  PDFTable* table = nullptr;
  for (int i = 0; i < page.Root().GetChildCount(); ++i)
    if (page.Root().GetChild(i)->GetType() == PDFOBJ_TABLE) table = static_cast<PDFTable*>(page.Root().GetChild(i));
  ASSERT_NE(table, nullptr);
  // The table takes the place of its first border in drawing order.
  EXPECT_EQ(table->GetOrderNumber(), 0);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(table->GetGridOrigin(&x, &y));
  EXPECT_EQ(x, kX0);
  EXPECT_EQ(y, kY0);
  ASSERT_EQ(table->SelectCell(1, 2), 6);
  MSWordTableCell info;
  ASSERT_TRUE(table->GetCellInfo(&info));
  EXPECT_EQ(info.left, kX0 + 2 * kColumn + kRule / 2);
  EXPECT_EQ(info.right, kX0 + 3 * kColumn + kRule / 2);
  EXPECT_TRUE(info.hasLeft && info.hasTop && info.hasRight && info.hasBottom);
  EXPECT_EQ(info.bottomWidth, kRule);
}

TEST(TableDetection, SpanningHeaderCellCoversTheColumns) {
  TestPage page;
  const Grid g{3, 3, kX0, kY0, true};
  AddRuledGrid(page, g);
  page.Add(CellText(u"Header", 0, 0));
  FillCells(page, g, 1);
  const std::string tree = Detect(page);
  EXPECT_NE(tree.find("  cell 0.0 span=1x3\n    line \"Header\"\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  cell 2.2 grid=2,2\n    line \"r2c2\"\n"), std::string::npos) << tree;
}

// Rules around too little text are a drawing, not a table.
TEST(TableDetection, RuledTableNeedsSixCharacters) {
  const struct {
    std::u16string text;
    bool table;
  } cases[] = {{u"12345", false}, {u"123456", true}, {u"", false}};
  for (const auto& c : cases) {
    TestPage page;
    const Grid g{3, 3};
    AddRuledGrid(page, g);
    if (!c.text.empty()) page.Add(CellText(c.text, 1, 1));
    const std::string tree = Detect(page, c.table);
    EXPECT_EQ(tree.find("table ") != std::string::npos, c.table) << Utf8(c.text) << "\n" << tree;
    // A refused table leaves its rules as they were.
    if (!c.table) {
      EXPECT_EQ(page.Root().CountShapes(), 8) << Utf8(c.text);
      EXPECT_EQ(Stat(page, kStatTableTooLittleText), 1) << Utf8(c.text);
    }
  }
}

TEST(TableDetection, RuleCountGate) {
  const struct {
    int rows, columns;  // (rows + 1) + (columns + 1) rules
    bool detected;
  } cases[] = {{3, 2, false}, {3, 3, true}};
  for (const auto& c : cases) {
    TestPage page;
    const Grid g{c.rows, c.columns};
    AddRuledGrid(page, g);
    FillCells(page, g);
    Detect(page, c.detected);
    EXPECT_EQ(Stat(page, kStatRuledTooFewRules), c.detected ? 0 : 1) << c.rows << "x" << c.columns;
  }
}

TEST(TableDetection, NothingToFindWithoutShapes) {
  TestPage page;
  page.Add(MakeRun(u"Only text", kX0, 2000));
  page.Add(MakeImage(kX0, 3000, 2000, 2000));
  EXPECT_EQ(Detect(page, false), "line \"Only text\"\nimage [1440,3000,3440,5000]\n");
}

// Words turned a quarter up the page, placed a letter at a time (the page reader makes turned runs
// oversized), from the foot of a cell of the given row and column.
void AddTurnedWord(TestPage& page, const std::u16string& word, int row, int column, const Grid& g = {}) {
  RunOptions up;
  up.orientation = 2;
  int along = g.y0 + row * kRow + kRow - 40;
  for (char16_t c : word) {
    PDFTextRun* r = page.Add(MakeRun(std::u16string(1, c), g.x0 + column * kColumn + kColumn / 2, along, up));
    r->oversized = 1;
    along -= RunWidth(std::u16string(1, c), up);
  }
}

// A table whose header cells hold turned words is a table, each word in its cell: a cell of turned
// lines standing side by side is one column. A cell with upright text beside a turned word keeps
// its text and gives the turned word back to the page, as before.
TEST(TableDetection, TurnedHeaderWordsStayInTheirCells) {
  for (bool mixed : {false, true}) {
    TestPage page;
    const Grid g{3, 3};
    AddRuledGrid(page, g);
    AddTurnedWord(page, u"Pier", 0, 0);
    AddTurnedWord(page, u"Day", 0, 1);
    AddTurnedWord(page, u"Ton", 0, 2);
    if (mixed) page.Add(MakeRun(u"kg", kX0 + 2 * kColumn + 100, kY0 + 400));
    FillCells(page, g, 1);
    const std::string tree = Detect(page);
    EXPECT_NE(tree.find("table rows=3 cells=9"), std::string::npos) << tree;
    PDFTable* table = nullptr;
    for (int i = 0; i < page.Root().GetChildCount(); ++i)
      if (page.Root().GetChild(i)->GetType() == PDFOBJ_TABLE) table = static_cast<PDFTable*>(page.Root().GetChild(i));
    ASSERT_NE(table, nullptr) << tree;
    for (int column = 0; column < 3; ++column) {
      ASSERT_GE(table->SelectCell(0, column), 0);
      PDFObjectDomain* cell = table->GetCellDomain();
      const bool turnedInCell = cell->IsTurnedColumn();
      EXPECT_EQ(turnedInCell, !(mixed && column == 2)) << column << "\n" << tree;
      EXPECT_EQ(cell->CountOversizedRuns() > 0, turnedInCell) << column << "\n" << tree;
    }
    // The turned word of the mixed cell stands on the page again.
    EXPECT_EQ(page.Root().CountOversizedRuns(), mixed ? 3 : 0) << tree;
    EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
  }
}

// Two tables on one page: each takes the order of its own first border.
TEST(TableDetection, TwoTablesOnOnePage) {
  TestPage page;
  const Grid upper{2, 4};
  const Grid lower{2, 4, kX0, 8000};
  AddRuledGrid(page, upper);
  FillCells(page, upper);
  AddRuledGrid(page, lower);
  FillCells(page, lower);
  const std::string tree = Detect(page);
  std::vector<int32_t> orders;
  for (int i = 0; i < page.Root().GetChildCount(); ++i)
    if (page.Root().GetChild(i)->GetType() == PDFOBJ_TABLE) orders.push_back(page.Root().GetChild(i)->GetOrderNumber());
  std::sort(orders.begin(), orders.end());
  // Upper: shapes 0..7 and runs 8..15; lower: shapes from 16.
  EXPECT_EQ(orders, (std::vector<int32_t>{0, 16})) << tree;
}

// An object lying across cells belongs to no cell: the spreadsheet drops a drawing, other outputs
// keep it on the page. Text across cells stays on the page whatever the output.
TEST(TableDetection, ObjectAcrossCellsByOutputType) {
  for (PDFDocumentOutputType type : {PDFOUT_DOC, PDFOUT_XLS}) {
    TestPage page(type);
    const Grid g{2, 4};
    AddRuledGrid(page, g);
    FillCells(page, g);
    page.Add(MakeImage(kX0 + 1500, kY0 + 100, 1000, 300));
    page.Add(MakeRun(u"over three cells wide", kX0 + 1000, kY0 + 450, RunOptions{.size = 480}));
    const std::string tree = Detect(page);
    EXPECT_EQ(page.Root().CountImages(), type == PDFOUT_XLS ? 0 : 1) << tree;
    EXPECT_NE(tree.find("\nline \"over three cells wide\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("table rows=2 cells=8"), std::string::npos) << tree;
  }
}

// A framed box lying across cells would be lost inside the table: the table is refused.
TEST(TableDetection, FramedBoxAcrossCellsRefusesTheTable) {
  TestPage page;
  const Grid g{2, 4};
  AddRuledGrid(page, g);
  FillCells(page, g);
  PDFObjectDomain* box = MakeDomain(PDFRect{kX0 + 1500, kY0 + 700, kX0 + 2500, kY0 + 1000},
                                    {MakeRun(u"boxed", kX0 + 1550, kY0 + 900)});
  box->SetFrame(true, 0, 20, false, -1, false, -1, 0, 0);
  page.Add(box);
  const std::string tree = Detect(page, false);
  EXPECT_EQ(tree.find("table"), std::string::npos) << tree;
  EXPECT_EQ(page.Root().CountShapes(), 8);
  EXPECT_EQ(page.Root().CountFramedSubDomains(), 1);
  EXPECT_EQ(Stat(page, kStatTableHoldsFrameOrTable), 1);
}

// A header row on a grey background: every cell of the row takes the grey as its shading, and
// the rectangle is not drawn again.
TEST(TableDetection, ShadedHeaderRowShadesItsCells) {
  TestPage page;
  const Grid g{2, 4};
  page.Add(MakeRect(kX0, kY0, 4 * kColumn + kRule, kRow + kRule, 0xC0C0C0));
  AddRuledGrid(page, g);
  FillCells(page, g);
  const std::string tree = Detect(page);
  EXPECT_NE(tree.find("  cell 0.0 fill=C0C0C0\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  cell 0.3 fill=C0C0C0\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("  cell 1.0\n"), std::string::npos) << tree;
  EXPECT_EQ(page.Root().CountShapes(), 0) << tree;
  EXPECT_EQ(Stat(page, kStatShadedTableRows), 1);
}

// Until then the background stays on the page: nothing of the table's area is lost.
TEST(TableDetection, BackgroundOfARowIsNeverLost) {
  TestPage page;
  const Grid g{2, 4};
  page.Add(MakeRect(kX0, kY0, 4 * kColumn + kRule, kRow + kRule, 0xC0C0C0));
  AddRuledGrid(page, g);
  FillCells(page, g);
  const std::string tree = Detect(page);
  int shaded = 0;
  for (const std::string cell : {"0.0", "0.1", "0.2", "0.3"})
    shaded += tree.find("  cell " + cell + " fill=C0C0C0\n") != std::string::npos;
  EXPECT_EQ(shaded + page.Root().CountShapes() * 4, 4) << tree;
}

// A table continued at the top of a column: its first row's frame was stretched up over a picture
// across the page and the picture's caption, both running past the frame's left edge. The caption
// stays whole on the page, and the row starts in the white between it and the row's own text,
// also when the caption's spaces are runs of their own that no chain links. A line of a cell's own,
// a picture level with the row's text, and a picture alone leave the row as it is.
TEST(TableDetection, FrameDrawnOverCaptionLeavesItOnThePage) {
  constexpr int kTall = 2400;  // the stretched first row
  constexpr int kNoCaption = INT32_MIN;
  const struct {
    const char* name;
    bool picture;    // over the row's top, from beyond the frame's left edge
    int captionX;    // where the caption's line begins
    bool spaceRuns;  // the caption's spaces drawn as runs of their own
    int pictureY;    // the picture's top
    bool lowered;
  } cases[] = {
      {"picture and caption", true, kX0 - 2500, false, kY0 + 100, true},
      {"caption alone", false, kX0 - 2500, false, kY0 + 100, true},
      {"caption whose spaces part its chains", true, kX0 - 2500, true, kY0 + 100, true},
      {"a cell's own line", false, kX0 + 100, false, kY0 + 100, false},
      {"picture level with the row's text", true, kX0 + 100, false, kY0 + kTall - 500, false},
      {"picture alone", true, kNoCaption, false, kY0 + 100, false},
  };
  for (const auto& c : cases) {
    TestPage page;
    const std::vector<int> tops = {kY0, kY0 + kTall, kY0 + kTall + kRow, kY0 + kTall + 2 * kRow};
    for (int y : tops) page.Add(MakeRect(kX0, y, 3 * kColumn + kRule, kRule, 0));
    for (int j = 0; j <= 3; ++j) page.Add(MakeRect(kX0 + j * kColumn, kY0, kRule, tops.back() - kY0 + kRule, 0));
    if (c.picture) page.Add(MakeImage(kX0 - 3000, c.pictureY, 4500, 400));
    // The caption's words drawn one after the other, each where the last ends.
    int x = c.captionX;
    const std::u16string words[] = {u"Figure", u"1.", u"Harbour", u"lights", u"by", u"night"};
    for (size_t w = 0; w < std::size(words) && c.captionX != kNoCaption; ++w) {
      const std::u16string last = w + 1 == std::size(words) ? u"" : u" ";
      for (const std::u16string& piece : c.spaceRuns ? std::vector<std::u16string>{words[w], last}
                                                     : std::vector<std::u16string>{words[w] + last}) {
        if (piece.empty()) continue;
        page.Add(MakeRun(piece, x, kY0 + 1700));
        x += RunWidth(piece);
      }
    }
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) page.Add(MakeRun(Name(r, col), kX0 + col * kColumn + 100, tops[r + 1] - 200));
    page.Prepare();
    page.Root().LinkRunsInDrawingOrder(true);
    page.Root().SetOptions(true, true);
    ASSERT_TRUE(page.Root().DetectTablesAndTextBoxes()) << c.name;
    const std::string tree = DumpTree(page.Root());
    PDFTable* table = nullptr;
    for (int i = 0; i < page.Root().GetChildCount(); ++i)
      if (page.Root().GetChild(i)->GetType() == PDFOBJ_TABLE) table = static_cast<PDFTable*>(page.Root().GetChild(i));
    ASSERT_NE(table, nullptr) << c.name << "\n" << tree;
    // The row's own text stays in its cell; the caption's words are in the cells or all on the page.
    EXPECT_NE(tree.find("    line \"r0c0\"\n  cell 0.1\n"), std::string::npos) << c.name << "\n" << tree;
    if (c.captionX != kNoCaption) {
      for (const char* word : {"Figure", "lights", "night"}) {
        const bool onPage = tree.find("\nline \"") != std::string::npos &&
                            tree.find(word, tree.find("\nline \"")) != std::string::npos;
        EXPECT_EQ(onPage, c.lowered) << c.name << " " << word << "\n" << tree;
      }
    }
    int32_t left = 0, top = 0;
    ASSERT_TRUE(table->GetGridOrigin(&left, &top)) << c.name;
    if (c.lowered) {
      EXPECT_GT(top, kY0 + 1700) << c.name;
      EXPECT_LT(top, kY0 + kTall - 200 - 240) << c.name;
    } else {
      EXPECT_EQ(top, kY0) << c.name;
    }
    EXPECT_EQ(CheckDomainTree(&page.Root(), true), "") << c.name;
  }
}

// A cell's line too long for the last column runs on out of the table's right edge; where it runs
// on to the page's edge (the page cut it off) it is the cell's, whole. A line that stops short of
// the page's edge, or one that starts beyond the table's left edge, was drawn over by the frame and
// stays on the page.
TEST(TableDetection, LineRunningOffThePageFromALastCellIsThatCells) {
  const struct {
    const char* name;
    int startX;  // where the line begins
    int words;   // how many words of six letters and a space (780 twips each)
    bool inCell;
  } cases[] = {
      {"to the page's edge", kX0 + 2 * kColumn + 100, 9, true},
      {"short of the page's edge", kX0 + 2 * kColumn + 100, 4, false},
      {"from beyond the left edge, to the page's edge", kX0 - 1000, 15, false},
  };
  for (const auto& c : cases) {
    TestPage page;
    const Grid g;
    AddRuledGrid(page, g);
    FillCells(page, g);
    int x = c.startX;
    const int baseline = kY0 + 200;  // over the first row's own text
    std::string expected;
    for (int w = 0; w < c.words; ++w) {
      const std::u16string word = w + 1 < c.words ? u"Packet " : u"Packet";
      page.Add(MakeRun(word, x, baseline));
      x += RunWidth(word);
      expected += w + 1 < c.words ? "Packet |" : "Packet";
    }
    page.Prepare();
    page.Root().LinkRunsInDrawingOrder(true);
    const std::string tree = Detect(page);
    const size_t cell = tree.find("cell 0.2\n");
    ASSERT_NE(cell, std::string::npos) << c.name << "\n" << tree;
    const size_t line = tree.find("line \"" + expected + "\"");
    ASSERT_NE(line, std::string::npos) << c.name << "\n" << tree;
    EXPECT_EQ(line > cell && line < tree.find("cell 1.0"), c.inCell) << c.name << "\n" << tree;
    EXPECT_EQ(CheckDomainTree(&page.Root(), true), "") << c.name;
  }
}

// The whole pipeline keeps the table and lays out the text around it.
TEST(TableDetection, PipelineKeepsTableBesideText) {
  TestPage page;
  const Grid g{2, 4, 4000, kY0};
  page.Add(MakeRun(u"Left of the table", kX0, kY0 + 400));
  AddRuledGrid(page, g);
  FillCells(page, g);
  PageReaderHooks hooks;
  PageMargins margins{1440, 1440, 1440, 1440};
  ASSERT_TRUE(RunLayoutPipeline(PageOf(page), hooks, &margins));
  const std::string tree = DumpTree(page.Root());
  EXPECT_NE(tree.find("table rows=2 cells=8\n"
                      "  cell 0.0\n    line \"r0c0\"\n"
                      "  cell 0.1\n    line \"r0c1\"\n"
                      "  cell 0.2\n    line \"r0c2\"\n"
                      "  cell 0.3\n    line \"r0c3\"\n"
                      "  cell 1.0\n    line \"r1c0\"\n"),
            std::string::npos)
      << tree;
  EXPECT_NE(tree.find("line \"Left of the table\""), std::string::npos) << tree;
  EXPECT_EQ(page.Root().CountShapes(), 0) << tree;
}

}  // namespace
