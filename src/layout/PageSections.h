#pragma once
// Sections set in columns one above the other, and the gutters between columns of running text, as
// a page's lines show them.
#include <cstdint>
#include <vector>

#include "PageGeometry.h"

// The white strip between two columns of running text side by side, down the part of the page they
// stand in: no line is read across it.
struct ColumnGutter {
  int32_t left, right;  // across the page
  int32_t top, bottom;  // the part's extent down the page
  // Whether lines on its two sides are never one line: on both sides running text set solid or
  // entries that span their column (the rows of a table may stand as two columns of text).
  bool partsLines;
  // Whether the columns are a list's set in columns (names, symbols, an index's entries): read
  // column by column however wide the white between them, as no table's rows are.
  bool list = false;
};

struct PageSections {
  // Where two parts in columns of running text or more stand one above the other (sections under
  // their headings, which do not reach across the page), the section of each box, numbered down the
  // page: parts in columns each a section of their own (with the lines of the longer column past
  // the foot of the shorter), what stands between them another. Empty on any other page.
  std::vector<int> sectionOfBox;
  // The gutters of every part set in columns of running text.
  std::vector<ColumnGutter> gutters;
  // How many parts stand in columns of running text, one above the other.
  int columnParts = 0;
};

// boxes are the page's lines and its other blocks (pictures, tables, boxes); words the words of each
// (0 for a block that is no line); drawn, when given, the place of each in the page's drawing order
// (the first drawn of a line's runs), which settles what the boxes' places leave open. A line may
// come in pieces (the words of a justified line set one by one). Lines and blocks that all overlap
// across the page (CommonStrip) stand in no sections.
PageSections FindPageSections(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                              const std::vector<int32_t>& drawn = {});

// FindPageSections of the lines last asked about, kept: the stages that ask in turn often show it the
// same lines, and on a long page of loosely leaded lines it costs more than the stages themselves.
class PageSectionsMemo {
 public:
  const PageSections& Find(const std::vector<PDFRect>& boxes, const std::vector<int>& words,
                           const std::vector<int32_t>& drawn = {});

 private:
  bool filled_ = false;
  std::vector<PDFRect> boxes_;
  std::vector<int> words_;
  std::vector<int32_t> drawn_;
  PageSections found_;
};

// Whether the lines on the two sides of a white strip are the rows of one table: three or more on
// each side, as many, each level with one across the white, standing further apart than lines set
// solid do (by cells' padding), two rows in three set in cells on both sides (white wider than a
// space inside them, or pieces apart). left and right index boxes; inCells flags a box so set.
// The columns of a list or of running text run on unevenly, set solid, or line by line unbroken.
bool LevelRowsOfOneTable(const std::vector<PDFRect>& boxes, const std::vector<bool>& inCells,
                         const std::vector<int>& left, const std::vector<int>& right);
