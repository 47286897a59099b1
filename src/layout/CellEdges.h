#pragma once
// Where the cells of lines begin and end, and which lines are set in cells like most of theirs: the
// rows of a table set without rules between its columns.
#include <cstdint>
#include <utility>
#include <vector>

#include "PDFTextRun.h"

// The cells of a group of lines, line by line.
struct LineCells {
  int lines = 0;
  std::vector<std::pair<int32_t, int>> edges;  // (x, line) at each side of a cell gap
  struct Gap {
    int32_t from, to;
    int line;
  };
  std::vector<Gap> gaps;                           // the cell gaps
  std::vector<std::pair<int32_t, int32_t>> ink;    // where the lines' words stand, across
  std::vector<std::pair<int32_t, int32_t>> spans;  // each line's first word's left, last word's right
};

// Adds a line: its words and the gaps between them wider than two of its spaces (a table's rows are
// set in cells with padding between them; the words of running text are a space apart, or stretched
// evenly: a line whose spaces are all as wide has no cells). A bullet or list number before its text
// starts no cell. Whether the line has cells. `evenRow`: the caller knows the line for a table's row
// by other clues, and its gaps part cells however evenly they are stretched.
bool AddCellLine(PDFTextRun* head, LineCells& cells, bool evenRow = false);

// The widest white between two words of a line as set (0 for a single word).
int32_t WidestWordGap(const PDFTextRun* head);

// Whether the line has a gap wider than two of its spaces: AddCellLine may find cells in it.
bool HasCellGap(const PDFTextRun* head);

// The white between the words of a line, gap by gap: whether they are a justified line's spaces
// set wide, two at least, each wider than two of its spaces, all stretched alike (within half a
// point). Gaps narrower than half a space (a word set in pieces) are none.
class WordGapSpread {
 public:
  void Add(int64_t gap, int64_t space);
  bool Stretched() const;

 private:
  int64_t narrowest_ = INT64_MAX, widest_ = 0;
  int wide_ = 0;
  bool plain_ = false;
};

// The lines set in cells like most of theirs, flagged: those with a cell edge within a point of
// where two in three of the lines (three at least) have one (cells aligned by their left or right
// edge), and those whose cell gap holds a strip that no line's words cross and that the cell gaps of
// two in three of the lines hold, as do those of every line that runs across it (a gutter between
// columns, whatever the alignment of their cells and however many are empty; the word spaces of
// justified lines stretched wide may line up for a few lines, but other lines cross them with a
// plain space). Empty when there are none.
std::vector<char> LinesSetInCells(const LineCells& cells);
