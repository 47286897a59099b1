#pragma once
// Rule sets for the ruled-table tests: single rules and whole ruled grids drawn the ways
// producers draw them (one stroke per line, one piece per cell side, doubled lines, merged cells),
// and a compact text form of resolved grids for expectations.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ResolvedGrid.h"
#include "RuledCell.h"
#include "RuledSegment.h"

namespace ruledtest {

struct Colour {
  int32_t r = 0, g = 0, b = 0;
};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kGrey{128, 128, 128};
inline constexpr Colour kRed{200, 30, 30};

inline RuledSegment Rule(int32_t top, int32_t left, int32_t right, int32_t bottom, Colour c = kBlack,
                         std::vector<int32_t> ids = {}) {
  RuledSegment r;
  r.top = top;
  r.left = left;
  r.right = right;
  r.bottom = bottom;
  r.R = c.r;
  r.G = c.g;
  r.B = c.b;
  r.sources = std::move(ids);
  return r;
}

// A cell with 10-twip borders centred on its sides.
inline RuledCell MakeCell(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  RuledCell c;
  c.left = left;
  c.top = top;
  c.right = right;
  c.bottom = bottom;
  c.leftBorder = Rule(top, left - 5, left + 5, bottom);
  c.rightBorder = Rule(top, right - 5, right + 5, bottom);
  c.topBorder = Rule(top - 5, left, right, top + 5);
  c.bottomBorder = Rule(bottom - 5, left, right, bottom + 5);
  return c;
}

// How the lines of a generated grid are drawn.
enum class Drawing {
  kWholeLines,    // one rule per line
  kPerCellSides,  // one piece per cell side, touching end to end
  kDoubled,       // every line drawn twice, the second a little lower or righter
};

struct GridPlan {
  int32_t left = 1000;
  int32_t top = 1000;
  std::vector<int32_t> columnWidths;
  std::vector<int32_t> rowHeights;
  int32_t thickness = 10;
  Drawing drawing = Drawing::kWholeLines;
  Colour colour = kBlack;
  // Merged cells as {row, column, rows, columns}: the lines inside them are not drawn.
  std::vector<std::array<int, 4>> merges;
};

// Collects rules and numbers them 0, 1, 2 ... as the caller's rule pieces are numbered.
class RuleSetBuilder {
 public:
  int32_t Add(RuledSegment r) {
    r.sources = {next_};
    rules_.push_back(std::move(r));
    return next_++;
  }
  int32_t Horizontal(int32_t y, int32_t x0, int32_t x1, int32_t thick = 10, Colour c = kBlack) {
    return Add(Rule(y, x0, x1, y + thick, c));
  }
  int32_t Vertical(int32_t x, int32_t y0, int32_t y1, int32_t thick = 10, Colour c = kBlack) {
    return Add(Rule(y0, x, x + thick, y1, c));
  }
  void Grid(const GridPlan& plan);
  const RuleList& Rules() const { return rules_; }
  RuleList& Rules() { return rules_; }

 private:
  RuleList rules_;
  int32_t next_ = 0;
};

// A grid as text: one line per row, "gridRow,gridColumn rowSpan x columnSpan" per cell.
std::string Describe(const ResolvedGrid& grid, bool withRects = false);
// The same with each cell's rectangle: "(left,top)-(right,bottom)".
std::string DescribeWithRects(const ResolvedGrid& grid);

}  // namespace ruledtest
