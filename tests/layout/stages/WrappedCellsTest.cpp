// The lines a table's cells wrap onto are read with their cells: a row set without rules between
// its columns is one line, and each line under it that continues its cells goes into it after the
// cell it continues. Rows at the spacing of the lines, a word that would have fitted in its cell,
// and running text under a row stay lines of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutKit.h"

namespace {

// Font size 240: a character is 120 twips wide, a space 60. Cells begin at 1000, 3000 and 5000
// (their words of other widths: a line whose gaps are all as wide is justified text). The first
// column's words reach 2560 in the third row.
struct Piece {
  int x;
  const char16_t* text;
};
struct Line {
  int below;  // twips from the baseline of the line before
  std::vector<Piece> pieces;
};

// rulesUnder: the lines (by their place in lines) under which a rule runs across the table, -1 for
// one over the first.
std::vector<std::string> ReadLines(const std::vector<Line>& lines, PDFDocumentOutputType type = PDFOUT_TEXT,
                                   const std::vector<int>& rulesUnder = {}) {
  TestPage page(type);
  int baseline = 1000;
  for (size_t k = 0; k < lines.size(); ++k) {
    baseline += lines[k].below;
    for (const Piece& p : lines[k].pieces) page.Add(MakeRun(p.text, p.x, baseline));
    for (int under : rulesUnder) {
      // Over the next line's ascent, under this one's descent.
      if (under == static_cast<int>(k)) page.Add(MakeLine(900, baseline + 80, 6200, baseline + 80));
      if (under == -1 && k == 0) page.Add(MakeLine(900, baseline - 260, 6200, baseline - 260));
    }
  }
  page.Prepare();
  page.Root().JoinRunsIntoLines();
  page.Root().JoinChainsOnBaseline(false);
  page.Root().Compact();
  return LineTexts(page.Root());
}

// Rows 400 twips apart, the lines of a cell 280.
const Line kRow2{400, {{1000, u"f2"}, {3000, u"ggg2"}, {5000, u"h2"}}};
const Line kRow3{400, {{1000, u"iiiiiiiiiiii3"}, {3000, u"j3"}, {5000, u"k3"}}};

TEST(WrappedCells, LinesACellWrapsOntoAreReadWithIt) {
  const struct {
    const char* what;
    std::vector<Line> lines;
    std::vector<std::string> read;
  } cases[] = {
      {"the first cell wraps",
       {{0, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"e1"}}}, {280, {{1000, u"ddddd"}}}, kRow2, kRow3},
       {"aaaaa bbbbb ccc ddddd d1 e1", "f2 ggg2 h2", "iiiiiiiiiiii3 j3 k3"}},
      {"a middle cell wraps onto two lines",
       {{0, {{1000, u"a1"}, {3000, u"bbbbb ccccc ddd"}, {5000, u"e1"}}},
        {280, {{3000, u"fffff ggggg"}}},
        {280, {{3000, u"hhhhhhhh"}}},
        kRow2,
        kRow3},
       {"a1 bbbbb ccccc ddd fffff ggggg hhhhhhhh e1", "f2 ggg2 h2", "iiiiiiiiiiii3 j3 k3"}},
      {"two cells wrap on one line",
       {{0, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"eeeee fffff ggg"}}},
        {280, {{1000, u"hhhhh"}, {5000, u"iiiii"}}},
        kRow2,
        kRow3},
       {"aaaaa bbbbb ccc hhhhh d1 eeeee fffff ggg iiiii", "f2 ggg2 h2", "iiiiiiiiiiii3 j3 k3"}},
      {"the last row's cell wraps",
       {{0, {{1000, u"a0"}, {3000, u"bbb0"}, {5000, u"c0"}}},
        kRow2,
        {400, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"e1"}}},
        {280, {{1000, u"ddddd"}}}},
       {"a0 bbb0 c0", "f2 ggg2 h2", "aaaaa bbbbb ccc ddddd d1 e1"}},
      {"figures flush right in the next cell, well clear of the column's words",
       {{0, {{1000, u"aaaaa bbbbb"}, {3400, u"1,234"}, {5000, u"e1"}}},
        {280, {{1000, u"ccccc"}}},
        {400, {{1000, u"f2"}, {3760, u"56"}, {5000, u"hhh2"}}},
        {400, {{1000, u"iiii3"}, {3640, u"789"}, {5000, u"k3"}}}},
       {"aaaaa bbbbb ccccc 1,234 e1", "f2 56 hhh2", "iiii3 789 k3"}},
      {"figures flush right within two spaces of the next cell's words",
       {{0, {{1000, u"a1"}, {2400, u"1,234"}, {3100, u"bbbbb ccccc ddd"}, {5200, u"e1"}}},
        {280, {{3100, u"fffff"}}},
        {400, {{1000, u"f2"}, {2760, u"56"}, {3100, u"gg2"}, {5200, u"h2"}}},
        {400, {{1000, u"iiii3"}, {2640, u"789"}, {3100, u"j3"}, {5200, u"kkk3"}}}},
       {"a1 1,234 bbbbb ccccc ddd fffff e1", "f2 56 gg2 h2", "iiii3 789 j3 kkk3"}},
      {"a heading flush right within two spaces of the next cell's words wraps",
       {{0, {{1000, u"a1"}, {2400, u"bbbbb"}, {3100, u"c1"}}},
        {280, {{2640, u"ddd"}}},
        {400, {{1000, u"f2"}, {2760, u"56"}, {3100, u"gg2"}}},
        {400, {{1000, u"iiii3"}, {2640, u"789"}, {3100, u"j3"}}}},
       {"a1 bbbbb ddd c1", "f2 56 gg2", "iiii3 789 j3"}},
      {"a heading flush right and the next cell's, within two spaces, both wrap",
       {{0, {{1000, u"a1"}, {2400, u"bbbbb"}, {3100, u"ccccc"}}},
        {280, {{2640, u"ddd"}, {3100, u"eeeee"}}},
        {400, {{1000, u"f2"}, {2760, u"56"}, {3100, u"gg2"}}},
        {400, {{1000, u"iiii3"}, {2640, u"789"}, {3100, u"j3"}}}},
       {"a1 bbbbb ddd ccccc eeeee", "f2 56 gg2", "iiii3 789 j3"}},
      {"a heading flush right within two spaces of the next, set flush right too, wraps",
       {{0, {{1000, u"a1"}, {2400, u"bbbbb"}, {3100, u"ccccc ddddd"}}},
        {280, {{2640, u"eee"}}},
        {400, {{1000, u"f2"}, {2760, u"56"}, {4060, u"4.5"}}},
        {400, {{1000, u"iiii3"}, {2640, u"789"}, {3940, u"6.75"}}},
        {400, {{1000, u"kk4"}, {2760, u"12"}, {4060, u"8.0"}}}},
       {"a1 bbbbb eee ccccc ddddd", "f2 56 4.5", "iiii3 789 6.75", "kk4 12 8.0"}},
      {"a cell filling its column, the next cell's words within two spaces",
       {{0, {{1000, u"aaaaaaa bbbbbbbb"}, {2950, u"d1"}, {5000, u"e1"}}},
        {280, {{1000, u"ccccc"}}},
        {400, {{1000, u"f2"}, {2950, u"ggg2"}, {5000, u"h2"}}},
        {400, {{1000, u"iiii3"}, {2950, u"j3"}, {5000, u"k3"}}}},
       {"aaaaaaa bbbbbbbb ccccc d1 e1", "f2 ggg2 h2", "iiii3 j3 k3"}},
      {"a word a little more than a space on, where words of other rows begin, goes on its cell",
       {{0, {{1000, u"aaaaaa"}, {1790, u"bbbbb"}, {3000, u"d1"}, {5000, u"e1"}}},
        {280, {{1000, u"ccccccc"}}},
        {400, {{1000, u"ffffff gg2"}, {3000, u"h2"}, {5000, u"i2"}}},
        {400, {{1000, u"ffffff gg3"}, {3000, u"h3"}, {5000, u"i3"}}},
        {400, {{1000, u"ffffff gg4"}, {3000, u"h4"}, {5000, u"i4"}}}},
       {"aaaaaa bbbbb ccccccc d1 e1", "ffffff gg2 h2 i2", "ffffff gg3 h3 i3", "ffffff gg4 h4 i4"}},
      {"a short word wrapped under a cell whose second word begins where words of other rows do",
       {{0, {{1000, u"aaaaaa"}, {1780, u"bbbbb"}, {3000, u"d1"}, {5000, u"e1"}}},
        {280, {{1000, u"ccc"}}},
        {400, {{1000, u"ffffff"}, {1780, u"gg2"}, {3000, u"h2"}, {5000, u"i2"}}},
        {400, {{1000, u"ffffff"}, {1780, u"gg3"}, {3000, u"h3"}, {5000, u"i3"}}},
        {400, {{1000, u"ffffff"}, {1780, u"gg4"}, {3000, u"h4"}, {5000, u"i4"}}}},
       {"aaaaaa bbbbb ccc d1 e1", "ffffff gg2 h2 i2", "ffffff gg3 h3 i3", "ffffff gg4 h4 i4"}},
      {"a cell a word space from the next, where the next cells of other rows begin, wraps under its first word",
       {{0, {{1000, u"aaaaa"}, {1660, u"bbbbb"}, {3000, u"d1"}, {5000, u"e1"}}},
        {280, {{1000, u"cccc"}}},
        {400, {{1000, u"f2"}, {1660, u"gg2"}, {3000, u"h2"}, {5000, u"i2"}}},
        {400, {{1000, u"f3"}, {1660, u"gg3"}, {3000, u"h3"}, {5000, u"i3"}}}},
       {"aaaaa cccc bbbbb d1 e1", "f2 gg2 h2 i2", "f3 gg3 h3 i3"}},
      {"rows at the spacing of the lines",
       {{0, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"e1"}}},
        {280, {{1000, u"ddddd"}, {5000, u"e2"}}},
        {280, {{1000, u"f3"}, {3000, u"ggg3"}, {5000, u"h3"}}},
        {280, {{1000, u"iiii4"}, {3000, u"j4"}, {5000, u"k4"}}}},
       {"aaaaa bbbbb ccc d1 e1", "ddddd e2", "f3 ggg3 h3", "iiii4 j4 k4"}},
      {"a word that would have fitted in the cell",
       {{0, {{1000, u"aaaaa"}, {3000, u"d1"}, {5000, u"e1"}}}, {280, {{1000, u"ddddd"}}}, kRow2, kRow3},
       {"aaaaa d1 e1", "ddddd", "f2 ggg2 h2", "iiiiiiiiiiii3 j3 k3"}},
      {"running text under a row",
       {{0, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"e1"}}},
        {280, {{1000, u"ddddd eeeee fffff ggggg hhhhh iiiii"}}},
        kRow2,
        kRow3},
       {"aaaaa bbbbb ccc d1 e1", "ddddd eeeee fffff ggggg hhhhh iiiii", "f2 ggg2 h2", "iiiiiiiiiiii3 j3 k3"}},
      {"a row whose gaps are alike, figures flush right",
       {{0, {{1000, u"f0"}, {3240, u"3.0"}, {4160, u"1.25"}}},
        {400, {{1000, u"aaaaa bbbbb ccc"}, {3120, u"12.5"}, {4040, u"7,890"}}},
        {280, {{1000, u"ddddd"}}},
        {400, {{1000, u"iiii3"}, {3120, u"45.7"}, {4280, u"0.5"}}}},
       {"f0 3.0 1.25", "aaaaa bbbbb ccc ddddd 12.5 7,890", "iiii3 45.7 0.5"}},
      {"a line stretched alike whose words stand clear of the rows' cells",
       {{0, {{1000, u"f0"}, {3240, u"3.0"}, {4160, u"1.25"}}},
        {400, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"xxxx"}, {3800, u"yyy"}}},
        {280, {{1000, u"ddddd"}}},
        {400, {{1000, u"iiii3"}, {3120, u"45.7"}, {4280, u"0.5"}}}},
       {"f0 3.0 1.25", "aaaaa bbbbb ccc xxxx yyy", "ddddd", "iiii3 45.7 0.5"}},
      {"two rows are no table",
       {{0, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"e1"}}}, {280, {{1000, u"ddddd"}}}, kRow2},
       {"aaaaa bbbbb ccc d1 e1", "ddddd", "f2 ggg2 h2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadLines(c.lines), c.read) << c.what;
}

// A row that took in the lines its cells wrap onto ends under its first line. The cells beside it
// that come later (a block of the table's other columns joined to it side by side) stand on its
// first line's baseline and go on the row after all of it; a piece of theirs on the wrapped line's
// baseline is no continuation of the row's last cell.
TEST(WrappedCells, CellsBesideARowThatWrappedJoinItOnItsFirstBaseline) {
  // The first and the last cell wrap: the row's chain ends with the last cell's wrapped line.
  const std::vector<Line> wraps = {{0, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"eeeee fffff ggg"}}},
                                   {280, {{1000, u"hhhhh"}, {5000, u"iiiii"}}}};
  const struct {
    const char* what;
    std::vector<Line> lines;
    std::vector<Line> beside;  // added once the rows have taken in their wrapped lines
    std::vector<std::string> read;
  } cases[] = {
      {"a cell beside on each row's first baseline",
       {wraps[0], wraps[1], kRow2, kRow3},
       {{0, {{7000, u"x1"}}}, {680, {{7000, u"x2"}}}, {400, {{7000, u"x3"}}}},
       {"aaaaa bbbbb ccc hhhhh d1 eeeee fffff ggg iiiii x1", "f2 ggg2 h2 x2", "iiiiiiiiiiii3 j3 k3 x3"}},
      {"a cell beside that wraps too",
       {wraps[0], wraps[1], kRow2, kRow3},
       {{0, {{7000, u"xxxxx yyyyy"}}}, {280, {{7000, u"zzzzz"}}}, {400, {{7000, u"x2"}}}, {400, {{7000, u"x3"}}}},
       {"aaaaa bbbbb ccc hhhhh d1 eeeee fffff ggg iiiii xxxxx yyyyy zzzzz", "f2 ggg2 h2 x2", "iiiiiiiiiiii3 j3 k3 x3"}},
      {"a line beside the wrapped line only",
       {wraps[0], wraps[1], kRow2, kRow3},
       {{280, {{7000, u"x1"}}}},
       {"aaaaa bbbbb ccc hhhhh d1 eeeee fffff ggg iiiii", "f2 ggg2 h2", "iiiiiiiiiiii3 j3 k3", "x1"}},
  };
  for (const auto& c : cases) {
    TestPage page(PDFOUT_TEXT);
    auto add = [&page](const std::vector<Line>& lines) {
      int baseline = 1000;
      for (const Line& line : lines) {
        baseline += line.below;
        for (const Piece& p : line.pieces) page.Add(MakeRun(p.text, p.x, baseline));
      }
    };
    add(c.lines);
    page.Prepare();
    page.Root().JoinRunsIntoLines();
    page.Root().JoinChainsOnBaseline(false);
    add(c.beside);
    page.Prepare();
    page.Root().JoinChainsOnBaseline(false);
    page.Root().Compact();
    EXPECT_EQ(LineTexts(page.Root()), c.read) << c.what;
  }
}

struct RuledCase {
  const char* what;
  std::vector<Line> lines;
  std::vector<int> rulesUnder;
  std::vector<std::string> read;
};

void ExpectRead(const std::vector<RuledCase>& cases) {
  for (const RuledCase& c : cases) EXPECT_EQ(ReadLines(c.lines, PDFOUT_TEXT, c.rulesUnder), c.read) << c.what;
}

// The rules a table draws under its rows tell its rows apart: the lines between two rules are one
// row, however few the rows and wherever its words would have fitted, and no line past a rule is
// a row's.
TEST(WrappedCells, LinesBetweenTwoRulesAreOneRow) {
  const Line wraps{280, {{1000, u"ddddd"}}};
  ExpectRead({
      {"two rows ruled row by row",
       {{0, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"e1"}}}, wraps, kRow2},
       {-1, 1, 2},
       {"aaaaa bbbbb ccc ddddd d1 e1", "f2 ggg2 h2"}},
      {"a word that would have fitted in the cell",
       {{0, {{1000, u"aaaaa"}, {3000, u"d1"}, {5000, u"e1"}}}, wraps, kRow2, kRow3},
       {-1, 1, 2, 3},
       {"aaaaa ddddd d1 e1", "f2 ggg2 h2", "iiiiiiiiiiii3 j3 k3"}},
      {"a heading ruled over and under, rows ruled under the last only",
       {{0, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"e1"}}}, wraps, kRow2, kRow3},
       {-1, 1, 3},
       {"aaaaa bbbbb ccc ddddd d1 e1", "f2 ggg2 h2", "iiiiiiiiiiii3 j3 k3"}},
      {"a rule under the row: the line past it is a row of its own",
       {{0, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"e1"}}}, wraps, kRow2, kRow3},
       {-1, 0, 1, 2, 3},
       {"aaaaa bbbbb ccc d1 e1", "ddddd", "f2 ggg2 h2", "iiiiiiiiiiii3 j3 k3"}},
  });
}

// A table cut by a column's foot or head shows too few rows to tell them by their cells alone: a
// rule across them over the first row or under the last, with cells that line up row by row, does.
TEST(WrappedCells, AFewRowsBoundByARuleAreRows) {
  const Line heading{0, {{1000, u"a0"}, {3000, u"bbb0"}, {5000, u"c0"}}};
  const Line wraps{280, {{1000, u"ddddd"}}};
  ExpectRead({
      {"a heading ruled over and under and a row at a column's foot",
       {heading, {400, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"e1"}}}, wraps},
       {-1, 0},
       {"a0 bbb0 c0", "aaaaa bbbbb ccc ddddd d1 e1"}},
      {"the last two rows at a column's head, ruled under",
       {{0, {{1000, u"aaaaa bbbbb ccc"}, {3000, u"d1"}, {5000, u"e1"}}}, wraps, kRow2},
       {2},
       {"aaaaa bbbbb ccc ddddd d1 e1", "f2 ggg2 h2"}},
      {"a row whose cells stand clear of the heading's",
       {heading, {400, {{1000, u"aaaaa bbbbb ccc"}, {3700, u"d1"}, {5600, u"e1"}}}, wraps},
       {-1, 0},
       {"a0 bbb0 c0", "aaaaa bbbbb ccc d1 e1", "ddddd"}},
  });
}

// A ruled row at the foot of the left column whose cell runs on at the head of the right one, over
// the rule that closes the row: the columns stand 5000 twips apart, the table's rules 3300 wide.
struct ColumnCut {
  int headX = 1000;             // where the head's line stands, in the left column's place
  bool ruleOverRow = true;      // the rule that opens the row at the foot
  bool ruleOverHead = false;    // a rule of the table's width right over the head's line
  bool headInCells = false;     // the head's line holds a piece under each cell of the row
  bool rowsUnderRule = true;    // under the closing rule the table's rows go on; else running text
};

std::vector<std::vector<std::string>> ReadColumns(const ColumnCut& cut) {
  TestPage page(PDFOUT_TEXT);
  constexpr int kDx = 5000;
  PDFObjectDomain* foot = page.Add(MakeDomain({900, 700, 4200, 1500}, {}));
  foot->AddChild(MakeRun(u"running text", 1000, 1000));
  if (cut.ruleOverRow) page.Add(MakeLine(900, 1140, 4200, 1140));
  foot->AddChild(MakeRun(u"aaaaa", 1000, 1400));
  foot->AddChild(MakeRun(u"b1", 3000, 1400));
  PDFObjectDomain* head = page.Add(MakeDomain({900 + kDx, 700, 4200 + kDx, 2200}, {}));
  if (cut.ruleOverHead) page.Add(MakeLine(900 + kDx, 740, 4200 + kDx, 740));
  head->AddChild(MakeRun(u"ccccc", cut.headX + kDx, 1000));
  if (cut.headInCells) head->AddChild(MakeRun(u"ddd", 3000 + kDx, 1000));
  page.Add(MakeLine(900 + kDx, 1080, 4200 + kDx, 1080));
  if (cut.rowsUnderRule) {
    head->AddChild(MakeRun(u"f2", 1000 + kDx, 1400));
    head->AddChild(MakeRun(u"g2", 3000 + kDx, 1400));
  } else {
    head->AddChild(MakeRun(u"more running text", 1000 + kDx, 1400));
  }
  page.Prepare();
  page.Root().SetRootDomainRecursive(&page.Root());
  page.Root().SetParentLinks();
  for (PDFObjectDomain* d : {foot, head}) {
    d->MergeTextRecursive(false);
    d->FitQuadToChildren(false);
  }
  page.Root().JoinRowsCutAtColumnFoot();
  return {LineTexts(*foot), LineTexts(*head)};
}

TEST(WrappedCells, ARowCutByAColumnsFootReadsOnFromTheNextColumnsHead) {
  const std::vector<std::string> kFoot{"running text", "aaaaa b1"};
  const struct {
    const char* what;
    ColumnCut cut;
    std::vector<std::vector<std::string>> read;
  } cases[] = {
      {"the first cell runs on", {}, {{"running text", "aaaaa ccccc b1"}, {"f2 g2"}}},
      {"the second cell runs on", {3000}, {{"running text", "aaaaa b1 ccccc"}, {"f2 g2"}}},
      {"no rule opens the row at the foot", {1000, false}, {kFoot, {"ccccc", "f2 g2"}}},
      {"a rule opens a row at the head", {1000, true, true}, {kFoot, {"ccccc", "f2 g2"}}},
      {"the head's line is a row of its own", {1000, true, false, true}, {kFoot, {"ccccc ddd", "f2 g2"}}},
      {"running text under the rule at the head",
       {1000, true, false, false, false},
       {kFoot, {"ccccc", "more running text"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadColumns(c.cut), c.read) << c.what;
}

}  // namespace
