// Sections in columns and the gutters between columns of running text, found from a page's lines
// alone: pages drawn as boxes (twips, top down) the way the common page makers set them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "PageSections.h"

namespace {

struct Page {
  std::vector<PDFRect> boxes;
  std::vector<int> words;

  // One line: whole, or word by word (a justified line whose spaces are set as gaps).
  int Line(int left, int top, int right, int height, int count, bool piecewise = false) {
    const int first = static_cast<int>(boxes.size());
    if (!piecewise) {
      boxes.push_back({left, top, right, top + height});
      words.push_back(count);
      return first;
    }
    const int step = (right - left) / count;
    for (int k = 0; k < count; ++k) {
      boxes.push_back({left + k * step, top, left + (k + 1) * step - 150, top + height});
      words.push_back(1);
    }
    return first;
  }
  // A column of lines of running text (six words), from its first box to its last.
  std::pair<int, int> Column(int left, int right, int top, int lines, int pitch = 280, int height = 240,
                             bool piecewise = false) {
    const int first = static_cast<int>(boxes.size());
    for (int k = 0; k < lines; ++k) Line(left, top + k * pitch, right, height, 6, piecewise && k % 2 == 0);
    return {first, static_cast<int>(boxes.size()) - 1};
  }
  // The sections of boxes first..last (both included).
  std::set<int> SectionsOf(const PageSections& s, std::pair<int, int> range) const {
    std::set<int> found;
    for (int i = range.first; i <= range.second; ++i) found.insert(s.sectionOfBox.at(static_cast<size_t>(i)));
    return found;
  }
  // Whether boxes first..last stand in the section of columns left and right, which must share one:
  // always on a page without sections (one part in columns).
  bool WithColumns(const PageSections& s, std::pair<int, int> left, std::pair<int, int> right,
                   std::pair<int, int> range) const {
    if (s.sectionOfBox.empty()) return true;
    EXPECT_EQ(SectionsOf(s, left), SectionsOf(s, right));
    return SectionsOf(s, range) == std::set<int>{s.sectionOfBox.at(static_cast<size_t>(left.first))};
  }
};

constexpr int kLeft = 1200, kRight = 10700, kGutterLeft = 5750, kGutterRight = 6150;

TEST(PageSections, SectionsInColumnsUnderShortHeadingsEachStandApart) {
  Page page;
  const int heading1 = page.Line(kLeft, 600, 4000, 340, 3);
  const auto left1 = page.Column(kLeft, kGutterLeft, 1200, 8);
  const auto right1 = page.Column(kGutterRight, kRight, 1200, 8);
  const int heading2 = page.Line(kLeft, 4000, 3000, 340, 2);
  const auto left2 = page.Column(kLeft, kGutterLeft, 4600, 8);
  const auto right2 = page.Column(kGutterRight, kRight, 4600, 7);
  const PageSections s = FindPageSections(page.boxes, page.words);
  ASSERT_EQ(s.sectionOfBox.size(), page.boxes.size());
  const int first = s.sectionOfBox[heading1];
  EXPECT_EQ(page.SectionsOf(s, left1), std::set<int>{first + 1});
  EXPECT_EQ(page.SectionsOf(s, right1), std::set<int>{first + 1});
  EXPECT_EQ(s.sectionOfBox[heading2], first + 2);
  EXPECT_EQ(page.SectionsOf(s, left2), std::set<int>{first + 3});
  EXPECT_EQ(page.SectionsOf(s, right2), std::set<int>{first + 3});
  ASSERT_EQ(s.gutters.size(), 2u);
  for (const ColumnGutter& g : s.gutters) EXPECT_TRUE(g.left == kGutterLeft && g.right == kGutterRight);
  EXPECT_EQ(s.columnParts, 2);
}

// Where a column's first lines belong: loosely leaded columns stand a line a band and justified
// lines come word by word, so that no band shows the gutter until the third line; headlines of
// stories side by side stand level. Each column's gutter runs from its first line.
TEST(PageSections, ColumnsFirstLinesBelongToTheirColumns) {
  const struct {
    const char* what;
    int pitch, height, headlineLines;
    bool piecewise;
  } cases[] = {
      {"loosely leaded justified columns under a title", 300, 276, 0, true},
      {"stories side by side under level headlines", 280, 240, 2, false},
  };
  for (const auto& c : cases) {
    Page page;
    page.Line(3000, 400, 8000, 340, 5);  // centred over the gutter
    int top = 1000;
    for (int k = 0; k < c.headlineLines; ++k, top += 400) {
      page.Line(kLeft, top, 4500, 360, 3);
      page.Line(kGutterRight, top, 9000, 360, 3);
    }
    const auto left = page.Column(kLeft, kGutterLeft, top, 12, c.pitch, c.height, c.piecewise);
    const auto right = page.Column(kGutterRight, kRight, top, 12, c.pitch, c.height, c.piecewise);
    const PageSections s = FindPageSections(page.boxes, page.words);
    ASSERT_EQ(s.gutters.size(), 1u) << c.what;
    EXPECT_EQ(s.gutters[0].top, 1000) << c.what;
    EXPECT_EQ(s.gutters[0].left, kGutterLeft) << c.what;
    if (!s.sectionOfBox.empty()) {
      EXPECT_EQ(page.SectionsOf(s, left).size(), 1u) << c.what;
      EXPECT_EQ(page.SectionsOf(s, {left.first, right.second}).size(), 1u) << c.what;
    }
  }
}

// The gutter runs between the columns' own lines, whatever stands at their heads: a numbered list
// opening the right column (its numbers in a strip of their own, the items' text indented past
// them and reaching the column's edge) is running text beside the left column; a paragraph across
// the page over the columns, one of whose justified spaces falls over the gutter (its rest beginning
// out in the gutter), is read across it and stands over the columns, not in them.
TEST(PageSections, GutterRunsBetweenTheColumnsOwnLines) {
  constexpr int kTop = 1600, kPitch = 280, kHeight = 240;
  const struct {
    const char* what;
    bool list;        // the right column opens with a numbered list
    int acrossRight;  // where the rest of a line across the page over the columns begins (0: none)
  } cases[] = {
      {"a numbered list opening the right column", true, 0},
      {"a paragraph over the columns, its rest beginning in the gutter", false, kGutterLeft + 150},
      {"the same paragraph over the list", true, kGutterLeft + 150},
  };
  for (const auto& c : cases) {
    Page page;
    page.Line(kLeft, 600, 5000, 340, 3);
    if (c.acrossRight != 0) {
      // Justified words a space apart, the space at the gutter no wider than the others; the
      // paragraph's lines touch, as a page maker sets them.
      for (int x = kLeft; x < kGutterLeft; x += 1150) page.Line(x, 1000, std::min(x + 1000, kGutterLeft), kPitch, 1);
      for (int x = c.acrossRight; x < kRight; x += 1150) page.Line(x, 1000, std::min(x + 1000, kRight), kPitch, 1);
      page.Line(kLeft, 1000 + kPitch, 3000, kPitch, 3);
    }
    page.Column(kLeft, kGutterLeft, kTop, 12);
    if (c.list) {
      // Four items of three lines, the last short; the numbers hang at the column's edge.
      for (int item = 0; item < 4; ++item)
        for (int k = 0; k < 3; ++k) {
          const int top = kTop + (item * 3 + k) * kPitch;
          if (k == 0) page.Line(kGutterRight, top, kGutterRight + 200, kHeight, 1);
          page.Line(kGutterRight + 400, top, k == 2 ? 8000 : kRight, kHeight, k == 2 ? 2 : 6);
        }
    } else {
      page.Column(kGutterRight, kRight, kTop, 12);
    }
    const PageSections s = FindPageSections(page.boxes, page.words);
    EXPECT_EQ(s.gutters.size(), 1u) << c.what;
    if (s.gutters.size() != 1) continue;
    EXPECT_EQ(s.gutters[0].left, kGutterLeft) << c.what;
    EXPECT_EQ(s.gutters[0].right, kGutterRight) << c.what;
    EXPECT_EQ(s.gutters[0].top, kTop) << c.what;
    EXPECT_TRUE(s.gutters[0].partsLines) << c.what;
  }
}

// Text run on from frame to frame whose last lines barely begin the last frame: a line at the top of
// that column, a gutter's width off the column beside, stands across a gutter as wide as the others;
// a line lower down, or further off, shows none.
TEST(PageSections, LineOpeningTheLastColumnStandsAcrossAGutter) {
  constexpr int kTop = 1000, kWidth = 2100, kGap = 400;
  const struct {
    const char* what;
    int top, gap;
    size_t gutters;
  } cases[] = {
      {"a line at the top of the last column", kTop, kGap, 3},
      {"the same line lower down", kTop + 1400, kGap, 2},
      {"the same line further off", kTop, kGap + 600, 2},
  };
  for (const auto& c : cases) {
    Page page;
    for (int k = 0; k < 3; ++k) page.Column(kLeft + k * (kWidth + kGap), kLeft + k * (kWidth + kGap) + kWidth, kTop, 12);
    const int left = kLeft + 2 * (kWidth + kGap) + kWidth + c.gap;
    page.Line(left, c.top, left + 1500, 240, 2);
    const PageSections s = FindPageSections(page.boxes, page.words);
    EXPECT_EQ(s.gutters.size(), c.gutters) << c.what;
    if (s.gutters.size() == 3) EXPECT_EQ(s.gutters[2].left, kLeft + 2 * (kWidth + kGap) + kWidth) << c.what;
  }
}

// A table of short cells under the columns (its cells cross the gutter's place) is no part of them;
// a page in one column has no sections and no gutters.
TEST(PageSections, TableUnderColumnsStandsApartAndOneColumnHasNoSections) {
  Page page;
  const auto left = page.Column(kLeft, kGutterLeft, 1000, 10);
  const auto right = page.Column(kGutterRight, kRight, 1000, 10);
  const int firstCell = static_cast<int>(page.boxes.size());
  for (int row = 0; row < 6; ++row)
    for (int x : {kLeft, 3600, 5900, 8200}) page.Line(x, 4200 + row * 300, x + 900, 240, 1 + row % 2);
  const PageSections s = FindPageSections(page.boxes, page.words);
  ASSERT_EQ(s.sectionOfBox.size(), page.boxes.size());
  const std::set<int> table = page.SectionsOf(s, {firstCell, static_cast<int>(page.boxes.size()) - 1});
  ASSERT_EQ(table.size(), 1u);
  EXPECT_GT(*table.begin(), *page.SectionsOf(s, left).begin());
  EXPECT_EQ(page.SectionsOf(s, left), page.SectionsOf(s, right));
  EXPECT_EQ(s.columnParts, 1);

  Page plain;
  plain.Line(kLeft, 400, 5000, 340, 3);
  plain.Column(kLeft, kRight, 1000, 20);
  const PageSections none = FindPageSections(plain.boxes, plain.words);
  EXPECT_TRUE(none.sectionOfBox.empty());
  EXPECT_TRUE(none.gutters.empty());
}

// Lines on the two sides of a gutter are never one line where the columns are set as running text
// is, solid, or hold entries that span them; the rows of a table that stand as two blocks of some
// words each, further apart than their height, may be.
TEST(PageSections, GuttersPartLinesOfRunningTextAndEntriesNotTableRows) {
  const struct {
    const char* what;
    int pitch, height, words;
    bool spanning, parts;
  } cases[] = {
      {"columns of running text", 280, 240, 6, false, true},
      {"a contents in two columns, leaders from each title to its page", 420, 240, 3, true, true},
      {"a table's rows of four words a side, padded", 440, 240, 4, false, false},
  };
  for (const auto& c : cases) {
    Page page;
    for (int k = 0; k < 10; ++k) {
      // Ragged but for the spanning entries, which reach from edge to edge.
      const int cut = c.spanning ? 0 : (k % 3) * 150;
      page.Line(kLeft, 1000 + k * c.pitch, kGutterLeft - cut, c.height, c.words);
      page.Line(kGutterRight, 1000 + k * c.pitch, kRight - cut, c.height, c.words);
    }
    const PageSections s = FindPageSections(page.boxes, page.words);
    ASSERT_EQ(s.gutters.size(), 1u) << c.what;
    EXPECT_EQ(s.gutters[0].partsLines, c.parts) << c.what;
  }
}

// A list set without leaders in the columns of a contents over it (names flush left, figures flush
// right at the column's edge) cuts into twice the columns, each name's white as clear as the gutter:
// its halves stand between the contents' gutter edges and are read as columns. Without a contents
// over it, with its middle white narrower than the contents' gutter, or with its rows standing apart
// by their cells' padding (a table's columns, whose middle white may match the gutter), no gutter
// parts its rows. A group's heading may end the left half, its entries heading the right one.
TEST(PageSections, ListWithoutLeadersInTheContentsColumnsIsReadByColumns) {
  const struct {
    const char* what;
    bool contents;
    int halfEnd, halfStart;  // where the left half ends and the right one begins
    int pitch;               // from one row's top to the next
    bool groups;             // every third row a group's heading, short, without a figure
    bool footHeading;        // a short line under the left half's rows
    bool parted;
  } cases[] = {
      {"a price list under a contents in the same columns", true, kGutterLeft, kGutterRight, 280, false, false, true},
      {"the same list, a group's heading at the left half's foot", true, kGutterLeft, kGutterRight, 280, false, true,
       true},
      {"the same list in groups under headings, one at the left half's foot", true, kGutterLeft, kGutterRight, 280,
       true, true, true},
      {"the same list alone on its page", false, kGutterLeft, kGutterRight, 280, false, false, false},
      {"a table of four columns whose middle white is narrower than the gutter", true, kGutterLeft + 120,
       kGutterRight - 120, 280, false, false, false},
      {"a table of four columns, its rows padded, whose middle white is the gutter", true, kGutterLeft + 10,
       kGutterRight - 10, 360, false, false, false},
  };
  for (const auto& c : cases) {
    Page page;
    int top = 600;
    if (c.contents) {
      page.Line(kLeft, top, 4000, 340, 2);
      for (int k = 0; k < 10; ++k) {
        page.Line(kLeft, 1100 + k * 280, kGutterLeft, 240, 4);
        page.Line(kGutterRight, 1100 + k * 280, kRight, 240, 4);
      }
      top = 4200;
    }
    page.Line(kLeft, top, 5000, 340, 3);
    const int listTop = top + 500;
    for (int k = 0; k < 12; ++k) {
      const int y = listTop + k * c.pitch, name = 600 + (k * 700) % 2600, figure = 300 + (k % 3) * 120;
      page.Line(kLeft, y, kLeft + name, 240, 1 + k % 4);
      page.Line(c.halfStart, y, c.halfStart + name, 240, 1 + k % 3);
      if (c.groups && k % 3 == 0) continue;
      page.Line(c.halfEnd - figure, y, c.halfEnd, 240, 1);
      page.Line(kRight - figure, y, kRight, 240, 1);
    }
    if (c.footHeading) page.Line(kLeft, listTop + 12 * c.pitch, kLeft + 1400, 240, 2);
    const PageSections s = FindPageSections(page.boxes, page.words);
    const auto across = std::count_if(s.gutters.begin(), s.gutters.end(), [&](const ColumnGutter& g) {
      return g.top >= listTop && g.left == c.halfEnd && g.right == c.halfStart && g.partsLines;
    });
    EXPECT_EQ(across, c.parted ? 1 : 0) << c.what;
  }
}

// Entries that span their column (a contents in two columns) meet its right edge within a share of
// their type's height, whatever the size: large type strays further from the edge than small.
TEST(PageSections, EntriesMeetTheColumnsEdgeInTheirOwnTypesMeasure) {
  const struct {
    const char* what;
    int height;  // of the lines; every other entry ends a fifth of it short of the edge
  } cases[] = {
      {"6-point type", 140},
      {"10-point type", 230},
      {"18-point type", 400},
  };
  for (const auto& c : cases) {
    Page page;
    const int pitch = c.height * 23 / 20, top = 1000, stray = c.height / 5;
    for (int k = 0; k < 10; ++k) {
      const int y = top + k * pitch, shortBy = k % 2 == 1 ? stray : 0;
      page.Line(kLeft, y, kGutterLeft - shortBy, c.height, 2);
      page.Line(kGutterRight, y, kRight - shortBy, c.height, 2);
    }
    const PageSections s = FindPageSections(page.boxes, page.words);
    const auto across = std::count_if(s.gutters.begin(), s.gutters.end(), [](const ColumnGutter& g) {
      return g.left == kGutterLeft && g.right == kGutterRight && g.partsLines;
    });
    EXPECT_EQ(across, 1) << c.what;
  }
}

// Entries in two columns by themselves are a list set in columns (a price list, each figure flush
// right at its column's edge); the same beside a column of short cells of their rows are a table's
// label and figure pairs, and no gutter parts its rows.
TEST(PageSections, EntriesBesideFirstCellsOfRowsShowNoGutter) {
  const struct {
    const char* what;
    bool firstCells;  // a column of the rows' first cells at the left
    size_t gutters;
  } cases[] = {
      {"a price list in two columns", false, 1},
      {"a table's label and figure pairs beside its first cells", true, 0},
  };
  for (const auto& c : cases) {
    Page page;
    for (int k = 0; k < 10; ++k) {
      const int top = 1000 + k * 300;
      if (c.firstCells) page.Line(200, top, 700 + (k % 2) * 100, 240, 1 + k % 2);
      page.Line(kLeft, top, kGutterLeft, 240, 3);
      page.Line(kGutterRight, top, kRight, 240, 3);
    }
    const PageSections s = FindPageSections(page.boxes, page.words);
    EXPECT_EQ(s.gutters.size(), c.gutters) << c.what;
  }
}

// Narrow columns set ragged in long words hold three or four words a line, and a line falls well
// short of the edge where the next word does not fit: they are still running text, and gutters
// part them, however the columns' baselines stand to each other. A heading opening the first
// column sets its lines off the others'. A justified paragraph across the page under them, whose
// wide spaces fall over the gutters (a piece of three words beginning out in one), is no part of
// them and leaves the gutters as wide as they are.
TEST(PageSections, NarrowRaggedColumnsOfLongWordsShowTheirGutters) {
  // Words of each line and how far short of the column's edge it ends (twips).
  constexpr int kLines[][2] = {{3, 204}, {3, 1575}, {3, 552}, {4, 254}, {4, 827}, {5, 0},  {4, 889}, {3, 22},  {7, 7},
                               {4, 68},  {1, 2102}, {3, 456}, {4, 293}, {4, 36},  {4, 1019}, {3, 570}, {4, 8}};
  constexpr int kColumns = 3, kWidth = 2900, kGap = 330, kHeight = 209, kTop = 8135;
  constexpr int kGutter1 = kLeft + kWidth, kGutter2 = kLeft + 2 * kWidth + kGap;  // their left edges
  const struct {
    const char* what;
    int headingLines;  // of the heading opening the first column
    bool paragraphUnder;
  } cases[] = {
      {"columns on one baseline grid", 0, false},
      {"the first column under a heading", 1, false},
      {"the first column under a heading of two lines", 2, false},
      {"the first column under a heading, a justified paragraph under the columns", 1, true},
  };
  for (const auto& c : cases) {
    Page page;
    // A paragraph across the page over the columns.
    page.Line(kLeft, 7000, kLeft + kColumns * kWidth + (kColumns - 1) * kGap, kHeight, 14);
    for (int col = 0; col < kColumns; ++col) {
      const int left = kLeft + col * (kWidth + kGap);
      int top = kTop;
      if (col == 0)
        for (int k = 0; k < c.headingLines; ++k, top += 264) page.Line(left, top, left + 1300, 250, 1);
      // Each column begins at another line so that no two stand alike.
      for (int k = 0; k < 17; ++k, top += kHeight + 1) {
        const auto& line = kLines[(k + 5 * col) % 17];
        page.Line(left, top, left + kWidth - line[1], kHeight, line[0]);
      }
    }
    if (c.paragraphUnder) {
      const int top = kTop + 264 * c.headingLines + 17 * (kHeight + 1) + 80;
      page.Line(kLeft, top, kGutter1 - 50, kHeight, 5);
      page.Line(kGutter1 + 110, top, kGutter2 + 240, kHeight, 3);
      page.Line(kGutter2 + kGap + 120, top, kLeft + 3 * kWidth + 2 * kGap, kHeight, 5);
      page.Line(kLeft, top + kHeight + 1, kLeft + 1100, kHeight, 1);
    }
    const PageSections s = FindPageSections(page.boxes, page.words);
    ASSERT_EQ(s.gutters.size(), static_cast<size_t>(kColumns - 1)) << c.what;
    for (int g = 0; g + 1 < kColumns; ++g) {
      EXPECT_EQ(s.gutters[g].left, kLeft + g * (kWidth + kGap) + kWidth) << c.what;
      EXPECT_EQ(s.gutters[g].right, kLeft + (g + 1) * (kWidth + kGap)) << c.what;
      EXPECT_TRUE(s.gutters[g].partsLines) << c.what;
    }
  }
}

// The lines on the two sides of a white strip are one table's rows when they stand level across it,
// as many on each side, apart by their cells' padding and set in cells (a label and its figure, the
// white between them wider than a space). A contents whose leaders run from title to page, a list
// set solid, columns that run on unevenly or stand off level are columns side by side.
TEST(PageSections, LevelPaddedRowsInCellsAcrossAStripAreOneTable) {
  const struct {
    const char* what;
    int pitch, rows, rightRows, rightDrop;
    bool cells, pieces, table;
  } cases[] = {
      {"a table's label and figure pairs, its rows padded", 300, 6, 6, 0, true, false, true},
      {"the same, each label apart from its figure", 300, 6, 6, 0, false, true, true},
      {"a contents in two columns, leaders from each title to its page", 300, 6, 6, 0, false, false, false},
      {"a price list in two columns set solid", 200, 6, 6, 0, true, false, false},
      {"columns run on unevenly, the right one a line shorter", 300, 6, 5, 0, true, false, false},
      {"columns whose lines stand half a line off level", 300, 6, 6, 100, true, false, false},
  };
  for (const auto& c : cases) {
    std::vector<PDFRect> boxes;
    std::vector<bool> inCells;
    std::vector<int> left, right;
    auto side = [&](std::vector<int>& ids, int from, int to, int top) {
      if (c.pieces) {
        ids.push_back(static_cast<int>(boxes.size()));
        boxes.push_back({from, top, from + 1500, top + 190});
        inCells.push_back(false);
        from = to - 600;
      }
      ids.push_back(static_cast<int>(boxes.size()));
      boxes.push_back({from, top, to, top + 190});
      inCells.push_back(c.cells);
    };
    for (int k = 0; k < c.rows; ++k) side(left, kLeft, kGutterLeft, 1000 + k * c.pitch);
    for (int k = 0; k < c.rightRows; ++k) side(right, kGutterRight, kRight, 1000 + c.rightDrop + k * c.pitch);
    EXPECT_EQ(LevelRowsOfOneTable(boxes, inCells, left, right), c.table) << c.what;
  }
}

}  // namespace

// A picture at the foot of the longer column that reaches below the column beside it: the caption
// right under it goes with the columns (read after the picture's column, not after both); a heading
// in larger type there, or a line a paragraph further down, begins what follows the columns.
TEST(PageSections, CaptionUnderPictureEndingTheColumnStaysWithIt) {
  const struct {
    const char* what;
    int gap, height;
    bool withColumns;
  } cases[] = {
      {"a caption right under the picture", 40, 240, true},
      {"a heading in larger type right under it", 40, 400, false},
      {"a line a paragraph further down", 900, 240, false},
  };
  for (const auto& c : cases) {
    Page page;
    const auto left = page.Column(kLeft, kGutterLeft, 1000, 10);
    const auto right = page.Column(kGutterRight, kRight, 1000, 16);
    // The picture begins under the left column's last line, beside the right column, and ends below it.
    const int pictureTop = 1000 + 10 * 280 + 60, pictureBottom = 1000 + 16 * 280 + 400;
    page.boxes.push_back({2000, pictureTop, 5000, pictureBottom});
    page.words.push_back(0);
    const int caption = page.Line(2000, pictureBottom + c.gap, 5000, c.height, 5);
    const PageSections s = FindPageSections(page.boxes, page.words);
    // No sections at all: the page is one part in columns.
    const bool withColumns = s.sectionOfBox.empty() || s.sectionOfBox[caption] == s.sectionOfBox[left.first];
    EXPECT_EQ(withColumns, c.withColumns) << c.what;
    if (!s.sectionOfBox.empty()) EXPECT_EQ(page.SectionsOf(s, left), page.SectionsOf(s, right)) << c.what;
  }
}

// Four rows of a table across the page from `top`, cells of the given height; then whether the
// line stands in the left column's section, both columns being in the same sections.
bool LineStaysWithColumnsOverTable(Page& page, const std::pair<int, int>& left, const std::pair<int, int>& right,
                                   int line, int top, int cellHeight, const char* what) {
  for (int row = 0; row < 4; ++row)
    for (int x : {kLeft, 3600, 6200, 8600}) page.Line(x, top + row * 300, x + 900, cellHeight, 1 + row % 2);
  const PageSections s = FindPageSections(page.boxes, page.words);
  if (!s.sectionOfBox.empty()) EXPECT_EQ(page.SectionsOf(s, left), page.SectionsOf(s, right)) << what;
  return s.sectionOfBox.empty() || s.sectionOfBox[line] == s.sectionOfBox[left.first];
}

// A line at the longer column's pitch under its last line, over a table across the page: a line of the
// column's type (a paragraph's last, a little taller where it mixes fonts) goes on with it; a heading
// a point or two larger is the table's, read after both columns.
TEST(PageSections, HeadingAtTheLongerColumnsPitchStandsWithWhatFollows) {
  const struct {
    const char* what;
    int gap, height;
    bool withColumns;
  } cases[] = {
      {"a paragraph's last line", 280, 240, true},
      {"a last line in a taller font", 280, 252, true},
      {"a heading a fifth larger", 300, 284, false},
  };
  for (const auto& c : cases) {
    Page page;
    const auto left = page.Column(kLeft, kGutterLeft, 1000, 14);
    const auto right = page.Column(kGutterRight, kRight, 1000, 8);
    const int line = page.Line(kLeft, 1000 + 13 * 280 + c.gap, 4500, c.height, 4);
    const int tableTop = 1000 + 14 * 280 + c.gap + 500;
    EXPECT_EQ(LineStaysWithColumnsOverTable(page, left, right, line, tableTop, 240, c.what), c.withColumns) << c.what;
  }
}

// Lines set close, touching down the column, so that no white a point high parts the longer
// column's last line from the line under it, over a table across the page: a heading a fifth
// larger is the table's, read after both columns; a line of the column's type, one made taller by a
// raised mark, or a heading with the column's text going on under it, stays with the column.
TEST(PageSections, HeadingTouchingTheLongerColumnStandsWithWhatFollows) {
  constexpr int kPitch = 218, kHeight = 206;
  const struct {
    const char* what;
    int shift, height, linesUnder;  // the line's top against a next line's of the column
    bool withColumns;
  } cases[] = {
      {"a heading a fifth larger over the table", 6, 255, 0, false},
      {"a paragraph's last line", 6, kHeight, 0, true},
      {"a heading over the column's next paragraph", 6, 255, 3, true},
      {"a last line taller by a raised note mark", -45, kHeight + 45, 0, true},
  };
  for (const auto& c : cases) {
    Page page;
    const auto left = page.Column(kLeft, kGutterLeft, 1000, 30, kPitch, kHeight);
    const auto right = page.Column(kGutterRight, kRight, 1000, 20, kPitch, kHeight);
    int top = 1000 + 30 * kPitch + c.shift;
    const int line = page.Line(kLeft, top, 3700, c.height, 3);
    top += c.height + 12;
    for (int k = 0; k < c.linesUnder; ++k, top += kPitch) page.Line(kLeft, top, kGutterLeft, kHeight, 6);
    EXPECT_EQ(LineStaysWithColumnsOverTable(page, left, right, line, top + 400, 194, c.what), c.withColumns) << c.what;
  }
}

// The longer column's last line a paragraph's space under its line before (an item's bullet and
// first line, its item going on at the top of the next column) with a footnote in smaller type, and
// perhaps a footer, under it: the line is that column's. Over the rows of a table in small type, or
// over text across the page in the columns' type, it begins what follows the columns.
TEST(PageSections, LastLineOverFootnoteStaysWithItsColumn) {
  enum Under { kNote, kNoteAndFooter, kSmallTable, kTextAcross };
  const struct {
    const char* what;
    Under under;
    bool withColumns;
  } cases[] = {
      {"over a footnote", kNote, true},
      {"over a footnote and a footer", kNoteAndFooter, true},
      {"over a table in small type", kSmallTable, false},
      {"over text across the page in the columns' type", kTextAcross, false},
  };
  for (const auto& c : cases) {
    Page page;
    const auto left = page.Column(kLeft, kGutterLeft, 1000, 10);
    const auto right = page.Column(kGutterRight, kRight, 1000, 8);
    const int top = 1000 + 10 * 280 + 100;
    const int bullet = page.Line(kLeft, top, kLeft + 100, 240, 1);
    const int item = page.Line(kLeft + 250, top, kGutterLeft - 300, 240, 7);
    if (c.under == kTextAcross) page.Line(kLeft, top + 600, kRight, 240, 14);
    if (c.under == kNote || c.under == kNoteAndFooter) page.Line(kLeft, top + 600, kRight, 200, 14);
    if (c.under == kNoteAndFooter) page.Line(kLeft, top + 1300, kLeft + 800, 200, 2);
    if (c.under == kSmallTable)
      for (int row = 0; row < 4; ++row)
        for (int x : {kLeft, 4000, 7000}) page.Line(x, top + 600 + row * 260, x + 1200, 200, 2);
    const PageSections s = FindPageSections(page.boxes, page.words);
    ASSERT_EQ(s.sectionOfBox.size(), page.boxes.size()) << c.what;
    EXPECT_EQ(page.SectionsOf(s, left), page.SectionsOf(s, right)) << c.what;
    const int columns = s.sectionOfBox[left.first];
    EXPECT_EQ(s.sectionOfBox[bullet] == columns && s.sectionOfBox[item] == columns, c.withColumns) << c.what;
  }
}

// The longer column goes on past the foot of the shorter with the rest of a table that stands in
// it, its rows in smaller type standing apart by their padding, then a heading and running text:
// all of it is that column's. A footer in small type there, or rows a paragraph further down, stand
// apart from the columns.
TEST(PageSections, TableRowsInSmallTypeGoOnDownTheLongerColumn) {
  const struct {
    const char* what;
    int gap;
    bool rows;  // cells set apart; else one short line of two words
    bool withColumns;
  } cases[] = {
      {"rows of a table at their padding", 380, true, true},
      {"a footer in small type", 380, false, false},
      {"rows a paragraph further down", 900, true, false},
  };
  for (const auto& c : cases) {
    Page page;
    const auto left = page.Column(kLeft, kGutterLeft, 1000, 10);
    const auto right = page.Column(kGutterRight, kRight, 1000, 6);
    const int top = 1000 + 9 * 280 + c.gap;
    const int first = static_cast<int>(page.boxes.size());
    if (c.rows) {
      for (int row = 0; row < 3; ++row)
        for (int x : {kLeft + 50, 3000, 4800}) page.Line(x, top + row * 380, x + 900, 200, 2);
      page.Line(kLeft, top + 3 * 380 + 300, 3500, 300, 3);
      page.Column(kLeft, kGutterLeft, top + 3 * 380 + 700, 5);
    } else {
      page.Line(kLeft, top, kLeft + 800, 200, 2);
    }
    const int last = static_cast<int>(page.boxes.size()) - 1;
    const PageSections s = FindPageSections(page.boxes, page.words);
    EXPECT_EQ(page.WithColumns(s, left, right, {first, last}), c.withColumns) << c.what;
  }
}

// Lines set solid in type a little smaller than their leading stand a point apart (a page set
// again at a slight scale), so the longer column's last line may stand in a band of its own,
// beside a picture under the shorter column's last line: both go on with their columns, and the
// caption right under the picture stays with it. Where the band's line begins a paragraph further
// down, or heads what follows in larger type, it stands apart.
TEST(PageSections, LastLineBesidePictureEndingTheOtherColumnStaysWithTheColumns) {
  constexpr int kPitch = 231, kHeight = 210;
  const struct {
    const char* what;
    int lineGap;  // from the top of the right column's line before to the top of its last line
    int lineHeight;
    bool withColumns;
  } cases[] = {
      {"the last line at the column's pitch", kPitch, kHeight, true},
      {"a line a paragraph further down", kPitch + 500, kHeight, false},
      {"a heading in larger type", kPitch + 60, 340, false},
  };
  for (const auto& c : cases) {
    Page page;
    const auto left = page.Column(kLeft, kGutterLeft, 1000, 10, kPitch, kHeight);
    const auto right = page.Column(kGutterRight, kRight, 1010, 10, kPitch, kHeight);
    const int last = page.Line(kGutterRight, 1010 + 9 * kPitch + c.lineGap, 7000, c.lineHeight, 1);
    // The picture begins under the left column's last line, level with the right column's.
    const int pictureTop = 1000 + 9 * kPitch + kHeight + 80;
    page.boxes.push_back({2000, pictureTop, 5000, pictureTop + 1700});
    page.words.push_back(0);
    const int picture = static_cast<int>(page.boxes.size()) - 1;
    const int caption = page.Line(2000, pictureTop + 1760, 5000, 190, 8);
    const PageSections s = FindPageSections(page.boxes, page.words);
    EXPECT_EQ(page.WithColumns(s, left, right, {last, last}), c.withColumns) << c.what;
    if (c.withColumns) {
      EXPECT_TRUE(page.WithColumns(s, left, right, {picture, caption})) << c.what;
    }
  }
}

// A text ending a line or two into its next column: three lines in the left column, and beside its
// first line a full line of the right column's width, perhaps with one more under it. The gutter
// between them parts their lines. A label or a line in larger type there begins no column.
TEST(PageSections, LineOrTwoBeginningTheNextColumnStandAcrossAGutter) {
  constexpr int kPitch = 250, kHeight = 240;
  const struct {
    const char* what;
    int right, height, words, lines;
    bool gutter;
  } cases[] = {
      {"two lines, the first full", kRight, kHeight, 7, 2, true},
      {"one full line", kRight - 300, kHeight, 6, 1, true},
      {"a label of two words", 7000, kHeight, 2, 2, false},
      {"a line in larger type", kRight, 400, 6, 1, false},
  };
  for (const auto& c : cases) {
    Page page;
    page.Line(kLeft, 1000, kGutterLeft, kHeight, 7);
    page.Line(kLeft, 1000 + kPitch, kGutterLeft - 200, kHeight, 7);
    page.Line(kLeft, 1000 + 2 * kPitch, 2500, kHeight, 2);
    page.Line(kGutterRight, 1000, c.right, c.height, c.words);
    if (c.lines == 2) page.Line(kGutterRight, 1000 + kPitch, 8000, kHeight, 3);
    const PageSections s = FindPageSections(page.boxes, page.words);
    const bool found = std::any_of(s.gutters.begin(), s.gutters.end(), [](const ColumnGutter& g) {
      return g.left == kGutterLeft && g.right == kGutterRight;
    });
    EXPECT_EQ(found, c.gutter) << c.what;
  }
}

// The sections do not hang on the order the boxes come in (the regions' lines are handed over in
// the order the regions stand in, which the stages change), and the memo the stages share finds
// them again for another page rather than handing back the last one's.
TEST(PageSections, FoundAlikeInAnyOrderAndAfreshForEachPage) {
  Page page;
  page.Line(kLeft, 600, 4000, 340, 3);
  page.Column(kLeft, kGutterLeft, 1200, 8, 280, 240, true);
  page.Column(kGutterRight, kRight, 1200, 8, 280, 240, true);
  page.Line(kLeft, 4000, 3000, 340, 2);
  page.Column(kLeft, kGutterLeft, 4600, 8);
  page.Column(kGutterRight, kRight, 4600, 7);
  const PageSections s = FindPageSections(page.boxes, page.words);
  ASSERT_EQ(s.columnParts, 2);

  std::vector<PDFRect> boxes(page.boxes.rbegin(), page.boxes.rend());
  std::vector<int> words(page.words.rbegin(), page.words.rend());
  const PageSections reversed = FindPageSections(boxes, words);
  ASSERT_EQ(reversed.sectionOfBox.size(), s.sectionOfBox.size());
  for (size_t i = 0; i < boxes.size(); ++i)
    EXPECT_EQ(reversed.sectionOfBox[boxes.size() - 1 - i], s.sectionOfBox[i]) << "box " << i;
  EXPECT_EQ(reversed.gutters.size(), s.gutters.size());
  EXPECT_EQ(reversed.columnParts, s.columnParts);

  Page single;
  single.Column(kLeft, kRight, 1200, 12, 280, 240, true);
  PageSectionsMemo memo;
  EXPECT_EQ(memo.Find(page.boxes, page.words).sectionOfBox, s.sectionOfBox);
  EXPECT_TRUE(memo.Find(single.boxes, single.words).gutters.empty());
  EXPECT_EQ(memo.Find(single.boxes, single.words).columnParts, 0);
  // The same page's boxes handed over in another order are another question.
  EXPECT_EQ(memo.Find(boxes, words).sectionOfBox, reversed.sectionOfBox);
  EXPECT_EQ(memo.Find(page.boxes, page.words).gutters.size(), s.gutters.size());
}

// Loosely leaded columns stand a line a band, so the longer column goes on past the shorter's foot
// one band at a time, each measured against the column's lines so far: all of its lines stay with
// the columns, the gutter runs down to its foot, and the table under them stands apart.
TEST(PageSections, LooselyLeadedLongerColumnGoesOnLineByLine) {
  for (const int lines : {14, 20, 27}) {
    Page page;
    const auto left = page.Column(kLeft, kGutterLeft, 1000, lines, 300, 240, true);
    const auto right = page.Column(kGutterRight, kRight, 1000, 12, 300, 240, true);
    const int top = 1000 + lines * 300 + 600;
    const int table = static_cast<int>(page.boxes.size());
    for (int row = 0; row < 4; ++row)
      for (int x : {kLeft, 4400, 7600}) page.Line(x, top + row * 400, x + 1200, 240, 2);
    const PageSections s = FindPageSections(page.boxes, page.words);
    ASSERT_EQ(s.sectionOfBox.size(), page.boxes.size()) << lines;
    EXPECT_EQ(page.SectionsOf(s, left).size(), 1u) << lines;
    EXPECT_EQ(page.SectionsOf(s, left), page.SectionsOf(s, right)) << lines;
    EXPECT_NE(s.sectionOfBox[table], s.sectionOfBox[left.first]) << lines;
    ASSERT_EQ(s.gutters.size(), 1u) << lines;
    EXPECT_EQ(s.gutters[0].bottom, page.boxes[left.second].bottom) << lines;
  }
}

// A line under the shorter column's foot that runs on across the gutter is no line of the longer
// column, wherever it comes down that column: the columns and their gutter end above it. One that
// runs out into the gutter only is the column's, and the gutter narrows by it.
// Type that stands taller than its leading: the lines of the columns touch, and so does a paragraph
// across the page set right under them. The columns keep their gutter down to their feet and the
// paragraph is what follows them, however many lines it runs to; lines that reach into one column
// only are its own.
TEST(PageSections, ParagraphAcrossTouchingTheColumnsFeetFollowsThem) {
  for (const int across : {1, 3}) {
    Page page;
    const auto left = page.Column(kLeft, kGutterLeft, 1000, 8, 256, 270);
    const auto right = page.Column(kGutterRight, kRight, 1000, 7, 256, 270);
    const int top = 1000 + 8 * 256;
    const int first = page.Line(kLeft + 300, top, kRight, 270, 12);
    for (int k = 1; k < across; ++k) page.Line(kLeft, top + k * 256, k + 1 == across ? 7000 : kRight, 270, 12);
    const PageSections s = FindPageSections(page.boxes, page.words);
    ASSERT_EQ(s.gutters.size(), 1u) << across;
    EXPECT_EQ(s.gutters[0].bottom, page.boxes[static_cast<size_t>(left.second)].bottom) << across;
    ASSERT_EQ(s.sectionOfBox.size(), page.boxes.size()) << across;
    EXPECT_EQ(page.SectionsOf(s, left), page.SectionsOf(s, right)) << across;
    EXPECT_NE(s.sectionOfBox[static_cast<size_t>(first)], s.sectionOfBox[static_cast<size_t>(left.first)]) << across;
  }
  // The longer column's last lines touching the shorter column's foot stand in no paragraph across.
  Page page;
  page.Column(kLeft, kGutterLeft, 1000, 10, 256, 270);
  page.Column(kGutterRight, kRight, 1000, 7, 256, 270);
  const PageSections s = FindPageSections(page.boxes, page.words);
  ASSERT_EQ(s.gutters.size(), 1u);
  EXPECT_TRUE(s.sectionOfBox.empty());
}

// A title across the page in large type, its foot touching the columns' headings (a line or two
// apart, the longer heading's second line touching the first column's first line): the title
// stands over the columns, which part at their gutter.
TEST(PageSections, TitleTouchingTheColumnsHeadingsStandsOverThem) {
  for (const int titleLines : {1, 2}) {
    Page page;
    int title = -1;
    for (int k = 0; k < titleLines; ++k) title = page.Line(3000, 600 - k * 500, 9000, 520, 3);
    page.Line(kLeft, 1100, 4000, 340, 2);
    page.Line(kGutterRight, 1100, kRight, 340, 4);
    page.Line(kGutterRight + 300, 1380, 8000, 340, 1);
    const auto left = page.Column(kLeft, kGutterLeft, 1500, 12, 256, 270);
    const auto right = page.Column(kGutterRight, kRight, 1760, 11, 256, 270);
    const PageSections s = FindPageSections(page.boxes, page.words);
    ASSERT_EQ(s.gutters.size(), 1u) << titleLines;
    EXPECT_EQ(s.gutters[0].left, kGutterLeft) << titleLines;
    EXPECT_EQ(s.gutters[0].right, kGutterRight) << titleLines;
    ASSERT_EQ(s.sectionOfBox.size(), page.boxes.size()) << titleLines;
    EXPECT_EQ(page.SectionsOf(s, left), page.SectionsOf(s, right)) << titleLines;
    EXPECT_NE(s.sectionOfBox[static_cast<size_t>(title)], s.sectionOfBox[static_cast<size_t>(left.first)])
        << titleLines;
  }
}

TEST(PageSections, LineAcrossTheGutterEndsTheLongerColumnWhereverItStands) {
  for (const int runsTo : {kRight, kGutterLeft + 200})
    for (const int at : {13, 16, 19}) {
      Page page;
      int last = -1, lastAbove = -1;
      for (int k = 0; k < 22; ++k) {
        const int top = 1000 + k * 300;
        last = k == at ? page.Line(kLeft, top, runsTo, 240, 7) : page.Line(kLeft, top, kGutterLeft, 240, 6, k % 2 == 0);
        if (k < at) lastAbove = last;
      }
      page.Column(kGutterRight, kRight, 1000, 12, 300, 240, true);
      const PageSections s = FindPageSections(page.boxes, page.words);
      ASSERT_EQ(s.gutters.size(), 1u) << at << " " << runsTo;
      const bool across = runsTo == kRight;
      EXPECT_EQ(s.gutters[0].bottom, page.boxes[static_cast<size_t>(across ? lastAbove : last)].bottom) << at;
      EXPECT_EQ(s.gutters[0].left, across ? kGutterLeft : kGutterLeft + 200) << at;
    }
}

namespace {

// The drawing order of boxes in the order given: box i drawn i-th, or as listed.
std::vector<int32_t> DrawnAsListed(size_t count) {
  std::vector<int32_t> drawn(count);
  for (size_t i = 0; i < count; ++i) drawn[i] = static_cast<int32_t>(i);
  return drawn;
}

// Where the geometry leaves two readings, the drawing order settles them; where the page was not drawn
// column by column it changes nothing. A paper's last page: the right column ends short, and under
// its foot a heading in larger type opens a section low in the left column, whose text the right
// column's head goes on with (drawn left column, heading and its lines, right column); a heading
// under both columns drawn after them stays apart; lines at the head of the right column beside a
// picture of lines alone (white to their left) drawn after the left column head that column.
TEST(PageSections, DrawingOrderSettlesWhatTheColumnsLeaveOpen) {
  {
    Page page;
    const auto left = page.Column(kLeft, kGutterLeft, 1200, 20);
    const int heading = page.Line(kLeft, 7400, 4000, 340, 2);
    const auto under = page.Column(kLeft, kGutterLeft, 7900, 6);
    const auto right = page.Column(kGutterRight, kRight, 1200, 14);
    const PageSections plain = FindPageSections(page.boxes, page.words);
    ASSERT_FALSE(plain.sectionOfBox.empty());
    EXPECT_FALSE(page.WithColumns(plain, left, right, {heading, under.second}));
    const PageSections drawn = FindPageSections(page.boxes, page.words, DrawnAsListed(page.boxes.size()));
    EXPECT_TRUE(page.WithColumns(drawn, left, right, {heading, under.second}));
    // Drawn after both columns, the heading and its lines are what follows them.
    std::vector<int32_t> after = DrawnAsListed(page.boxes.size());
    for (int i = heading; i <= under.second; ++i) after[static_cast<size_t>(i)] += 1000;
    EXPECT_FALSE(page.WithColumns(FindPageSections(page.boxes, page.words, after), left, right,
                                  {heading, under.second}));
  }
  {
    Page page;
    const int title = page.Line(3000, 400, 9000, 400, 4);
    const auto left = page.Column(kLeft, kGutterLeft, 3200, 16);
    const auto beside = page.Column(kGutterRight, kRight, 1200, 7, 300);
    const auto right = page.Column(kGutterRight, kRight, 3300, 16);
    EXPECT_FALSE(page.WithColumns(FindPageSections(page.boxes, page.words), left, right, beside));
    const PageSections s = FindPageSections(page.boxes, page.words, DrawnAsListed(page.boxes.size()));
    EXPECT_TRUE(page.WithColumns(s, left, right, beside));
    EXPECT_NE(s.sectionOfBox.at(static_cast<size_t>(title)), s.sectionOfBox.at(static_cast<size_t>(left.first)));
  }
  {
    // A float atop the left column (a picture of lines alone), its caption level with the right
    // column's lines beside it, and under the caption a line in the left column alone where the
    // right column leaves white: drawn left column first, the right column's head goes on with the
    // left column's foot.
    Page page;
    const auto caption = page.Column(kLeft + 300, kGutterLeft - 300, 2600, 3);
    const int alone = page.Line(kLeft, 4100, 3000, 240, 3);
    const auto left = page.Column(kLeft, kGutterLeft, 4400, 12);
    const auto beside = page.Column(kGutterRight, kRight, 1200, 10);
    const auto right = page.Column(kGutterRight, kRight, 4400, 12);
    EXPECT_FALSE(page.WithColumns(FindPageSections(page.boxes, page.words), left, right, beside));
    const PageSections s = FindPageSections(page.boxes, page.words, DrawnAsListed(page.boxes.size()));
    EXPECT_TRUE(page.WithColumns(s, left, right, beside));
    EXPECT_TRUE(page.WithColumns(s, left, right, caption));
    EXPECT_TRUE(page.WithColumns(s, left, right, {alone, alone}));
  }
  {
    // A paper's last page under a figure across both columns: the left column opens with a
    // paragraph's last line and a heading, the right column is six lines long. Each line touching
    // the next is a band of its own, and the left column's first lines show no running text: drawn
    // column by column, the columns still part at their gutter; drawn right column first, the
    // place alone settles nothing.
    Page page;
    page.Line(kLeft, 200, kRight, 240, 12);
    const int last = page.Line(kLeft, 1200, 3000, 240, 2);
    const int heading = page.Line(kLeft, 1820, 4000, 340, 2);
    const auto left = page.Column(kLeft, kGutterLeft, 2640, 20);
    const auto right = page.Column(kGutterRight, kRight, 1200, 6);
    auto partsColumns = [&](const PageSections& s) {
      return std::any_of(s.gutters.begin(), s.gutters.end(), [](const ColumnGutter& g) {
        return g.left == kGutterLeft && g.right == kGutterRight && g.partsLines;
      });
    };
    EXPECT_FALSE(partsColumns(FindPageSections(page.boxes, page.words)));
    const PageSections s = FindPageSections(page.boxes, page.words, DrawnAsListed(page.boxes.size()));
    EXPECT_TRUE(partsColumns(s));
    EXPECT_TRUE(page.WithColumns(s, left, right, {last, heading}));
    std::vector<int32_t> rightFirst = DrawnAsListed(page.boxes.size());
    for (int i = right.first; i <= right.second; ++i) rightFirst[static_cast<size_t>(i)] -= 1000;
    EXPECT_FALSE(partsColumns(FindPageSections(page.boxes, page.words, rightFirst)));
  }
}

}  // namespace

// Lists of names set in columns, one entry a line and ragged, their columns alike and well apart
// (a list in a typewriter face across a wide gutter, glyph names in five columns, names with a
// label beside each): each white between columns is a list's gutter, however wide. A table set as
// flush and as solid stands its cells a padding apart, or has a cell under its rows reaching across
// the white between the rows' cells or a header row chained into one piece over them, or holds
// figures beside names, in their own column or a cell's white apart in each entry: no gutter parts
// its rows.
TEST(PageSections, ListsOfNamesInColumnsShowGuttersAndTablesDoNot) {
  constexpr int kPitch = 239, kHeight = 200;
  // Entries' widths, ragged, repeated down each column: two words each, a command's name beside a
  // symbol one, a figure one.
  const int ragged[] = {1900, 1300, 1650, 1100, 1750, 1450, 1250, 1600};
  const struct {
    const char* what;
    int columns, lines, left, step;  // column lefts at left, left + step, ...
    int scale;                        // entries' widths, in hundredths of ragged's
    int labels;                       // a label of that width before each entry, or none
    int under;                        // a cell under the rows, as wide, from the first column's left
    bool figures;                     // the columns after the first hold figures of one width
    bool fields;                      // every other line a small label over a value (a form)
    int figureAt;                     // a figure in each entry at this far from the column's left, or none
    int over;                         // a header row chained into one piece over the rows, as wide, or none
    int near;                         // one entry of the next-to-last column ends this far from the last, or none
    size_t gutters;
  } cases[] = {
      {"two columns across a wide gutter", 2, 8, 1300, 5400, 100, 0, 0, false, false, 0, 0, 0, 1},
      {"five columns of glyph names", 5, 40, 570, 2190, 75, 0, 0, false, false, 0, 0, 0, 4},
      {"names with a symbol beside each", 2, 12, 2900, 3600, 100, 180, 0, false, false, 0, 0, 0, 1},
      {"a table's cells a padding apart", 2, 10, 1300, 2140, 100, 0, 0, false, false, 0, 0, 0, 0},
      {"a table whose widest cell stands under", 2, 8, 1300, 3600, 100, 0, 3000, false, false, 0, 0, 0, 0},
      {"a table's header row chained into one piece over it", 2, 8, 1300, 3600, 100, 0, 0, false, false, 0, 5000, 0, 0},
      {"names and figures a cell apart in each row", 2, 10, 1300, 4400, 100, 0, 0, false, false, 2400, 0, 0, 0},
      {"names beside figures", 3, 10, 1300, 3600, 100, 0, 0, true, false, 0, 0, 0, 0},
      {"a form's fields, labels over values", 4, 8, 1300, 2600, 60, 0, 0, false, true, 0, 0, 0, 0},
      {"five columns at one step, a long entry near the next", 5, 40, 570, 2190, 75, 0, 0, false, false, 0, 0, 400, 4},
      {"three columns, a long entry a cell's padding from the next", 3, 40, 570, 2190, 75, 0, 0, false, false, 0, 0, 400, 0},
  };
  for (const auto& c : cases) {
    Page page;
    for (int col = 0; col < c.columns; ++col)
      for (int k = 0; k < c.lines; ++k) {
        const int x = c.left + col * c.step, top = 1000 + k * kPitch;
        if (c.labels > 0) page.Line(x, top, x + c.labels, kHeight, 1);
        const int from = x + (c.labels > 0 ? c.labels + 120 : 0);
        int width = c.figures && col > 0 ? 600 : ragged[(k + 3 * col) % 8] * c.scale / 100;
        if (c.near > 0 && col == c.columns - 2 && k == c.lines / 2) width = c.step - c.near - (from - x);
        const int height = c.fields && k % 2 == 0 ? kHeight * 7 / 10 : kHeight;
        page.Line(from, top + kHeight - height, from + width, height, (c.figures && col > 0) || c.labels > 0 ? 1 : 2);
        if (c.figureAt > 0) page.Line(x + c.figureAt, top, x + c.figureAt + 500, kHeight, 1);
      }
    if (c.over > 0) page.Line(c.left, 1000 - kPitch, c.left + c.over, kHeight, 6);
    if (c.under > 0) page.Line(c.left, 1000 + c.lines * kPitch, c.left + c.under, kHeight, 2);
    const PageSections s = FindPageSections(page.boxes, page.words);
    ASSERT_EQ(s.gutters.size(), c.gutters) << c.what;
    for (const ColumnGutter& g : s.gutters) EXPECT_TRUE(g.list && g.partsLines) << c.what;
  }
}
