#include "RuleSets.h"


namespace ruledtest {

namespace {

int MergeOf(const GridPlan& plan, int row, int column) {
  for (size_t i = 0; i < plan.merges.size(); ++i) {
    const auto& m = plan.merges[i];
    if (row >= m[0] && row < m[0] + m[2] && column >= m[1] && column < m[1] + m[3]) return int(i);
  }
  return -1;
}

// A line between two cells is drawn unless both lie in one merged cell.
bool Separates(const GridPlan& plan, int r0, int c0, int r1, int c1) {
  int a = MergeOf(plan, r0, c0);
  return a == -1 || a != MergeOf(plan, r1, c1);
}

}  // namespace

void RuleSetBuilder::Grid(const GridPlan& plan) {
  const int rows = int(plan.rowHeights.size());
  const int columns = int(plan.columnWidths.size());
  std::vector<int32_t> xs{plan.left};
  for (int32_t w : plan.columnWidths) xs.push_back(xs.back() + w);
  std::vector<int32_t> ys{plan.top};
  for (int32_t h : plan.rowHeights) ys.push_back(ys.back() + h);
  const int32_t t = plan.thickness;
  const int32_t half = t / 2;
  auto drawH = [&](int32_t y, int32_t x0, int32_t x1) {
    Horizontal(y - half, x0 - half, x1 + half, t, plan.colour);
    if (plan.drawing == Drawing::kDoubled) Horizontal(y - half + 2, x0 - half, x1 + half, t, plan.colour);
  };
  auto drawV = [&](int32_t x, int32_t y0, int32_t y1) {
    Vertical(x - half, y0 - half, y1 + half, t, plan.colour);
    if (plan.drawing == Drawing::kDoubled) Vertical(x - half + 2, y0 - half, y1 + half, t, plan.colour);
  };
  // Line k of one direction lies before cell k across it; it is drawn in runs over the cells
  // it separates (one piece per cell when drawn by cell sides).
  auto drawLines = [&](int lines, int cells, const std::vector<int32_t>& along, auto separates, auto draw) {
    for (int k = 0; k <= lines; ++k) {
      int start = -1;
      for (int c = 0; c <= cells; ++c) {
        bool drawn = c < cells && (k == 0 || k == lines || separates(k, c));
        if (drawn && plan.drawing == Drawing::kPerCellSides) {
          draw(k, along[c], along[c + 1]);
          continue;
        }
        if (drawn && start < 0) start = c;
        if (!drawn && start >= 0) {
          draw(k, along[start], along[c]);
          start = -1;
        }
      }
    }
  };
  drawLines(
      rows, columns, xs, [&](int k, int c) { return Separates(plan, k - 1, c, k, c); },
      [&](int k, int32_t x0, int32_t x1) { drawH(ys[k], x0, x1); });
  drawLines(
      columns, rows, ys, [&](int k, int r) { return Separates(plan, r, k - 1, r, k); },
      [&](int k, int32_t y0, int32_t y1) { drawV(xs[k], y0, y1); });
}

std::string Describe(const ResolvedGrid& grid, bool withRects) {
  std::string out;
  for (const TableGridRow& row : grid.rows) {
    for (size_t k = 0; k < row.cells.size(); ++k) {
      const TableGridCell& c = row.cells[k];
      if (k > 0) out += " ";
      out += std::to_string(c.gridRow) + "," + std::to_string(c.gridColumn) + " " + std::to_string(c.rowSpan) + "x" +
             std::to_string(c.columnSpan);
      if (withRects) {
        out += " (" + std::to_string(c.left) + "," + std::to_string(c.top) + ")-(" + std::to_string(c.right) + "," +
               std::to_string(c.bottom) + ")";
      }
    }
    out += "\n";
  }
  return out;
}

std::string DescribeWithRects(const ResolvedGrid& grid) { return Describe(grid, true); }

}  // namespace ruledtest
