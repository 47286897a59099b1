#include "RuleSets.h"


namespace ruledtest {

namespace {

int MergeOf(const GridSpec& spec, int row, int column) {
  for (size_t i = 0; i < spec.merges.size(); ++i) {
    const auto& m = spec.merges[i];
    if (row >= m[0] && row < m[0] + m[2] && column >= m[1] && column < m[1] + m[3]) return int(i);
  }
  return -1;
}

// A line between two cells is drawn unless both lie in one merged cell.
bool Separates(const GridSpec& spec, int r0, int c0, int r1, int c1) {
  int a = MergeOf(spec, r0, c0);
  return a == -1 || a != MergeOf(spec, r1, c1);
}

}  // namespace

void RuleSetBuilder::Grid(const GridSpec& spec) {
  const int rows = int(spec.rowHeights.size());
  const int columns = int(spec.columnWidths.size());
  std::vector<int32_t> xs{spec.left};
  for (int32_t w : spec.columnWidths) xs.push_back(xs.back() + w);
  std::vector<int32_t> ys{spec.top};
  for (int32_t h : spec.rowHeights) ys.push_back(ys.back() + h);
  const int32_t t = spec.thickness;
  const int32_t half = t / 2;
  auto drawH = [&](int32_t y, int32_t x0, int32_t x1) {
    Horizontal(y - half, x0 - half, x1 + half, t, spec.colour);
    if (spec.drawing == Drawing::kDoubled) Horizontal(y - half + 2, x0 - half, x1 + half, t, spec.colour);
  };
  auto drawV = [&](int32_t x, int32_t y0, int32_t y1) {
    Vertical(x - half, y0 - half, y1 + half, t, spec.colour);
    if (spec.drawing == Drawing::kDoubled) Vertical(x - half + 2, y0 - half, y1 + half, t, spec.colour);
  };
  // Horizontal line k lies above row k; its pieces run over the columns it separates.
  for (int k = 0; k <= rows; ++k) {
    int start = -1;
    for (int c = 0; c <= columns; ++c) {
      bool drawn = c < columns && (k == 0 || k == rows || Separates(spec, k - 1, c, k, c));
      if (drawn && spec.drawing == Drawing::kPerCellSides) {
        drawH(ys[k], xs[c], xs[c + 1]);
        continue;
      }
      if (drawn && start < 0) start = c;
      if (!drawn && start >= 0) {
        drawH(ys[k], xs[start], xs[c]);
        start = -1;
      }
    }
  }
  for (int k = 0; k <= columns; ++k) {
    int start = -1;
    for (int r = 0; r <= rows; ++r) {
      bool drawn = r < rows && (k == 0 || k == columns || Separates(spec, r, k - 1, r, k));
      if (drawn && spec.drawing == Drawing::kPerCellSides) {
        drawV(xs[k], ys[r], ys[r + 1]);
        continue;
      }
      if (drawn && start < 0) start = r;
      if (!drawn && start >= 0) {
        drawV(xs[k], ys[start], ys[r]);
        start = -1;
      }
    }
  }
}

std::string Describe(const ResolvedGrid& grid) {
  std::string out;
  for (const TableGridRow& row : grid.rows) {
    for (size_t k = 0; k < row.cells.size(); ++k) {
      const TableGridCell& c = row.cells[k];
      if (k > 0) out += " ";
      out += std::to_string(c.gridRow) + "," + std::to_string(c.gridColumn) + " " + std::to_string(c.rowSpan) + "x" +
             std::to_string(c.columnSpan);
    }
    out += "\n";
  }
  return out;
}

std::string DescribeWithRects(const ResolvedGrid& grid) {
  std::string out;
  for (const TableGridRow& row : grid.rows) {
    for (size_t k = 0; k < row.cells.size(); ++k) {
      const TableGridCell& c = row.cells[k];
      if (k > 0) out += " ";
      out += std::to_string(c.gridRow) + "," + std::to_string(c.gridColumn) + " " + std::to_string(c.rowSpan) + "x" +
             std::to_string(c.columnSpan) + " (" + std::to_string(c.left) + "," + std::to_string(c.top) + ")-(" +
             std::to_string(c.right) + "," + std::to_string(c.bottom) + ")";
    }
    out += "\n";
  }
  return out;
}

}  // namespace ruledtest
