// Column and row spans of the resolved grid: how far each cell reaches across the positions.
#include <algorithm>
#include <vector>

#include "TableGridResolver.h"

namespace {

struct CellAt {
  size_t row;
  size_t index;
};

// The cells of the grid grouped by one of their grid indices (column or row), in row order.
std::vector<std::vector<CellAt>> GroupCells(const ResolvedGrid& grid, size_t groups,
                                            int32_t TableGridCell::*field) {
  std::vector<std::vector<CellAt>> out(groups);
  for (size_t r = 0; r < grid.rows.size(); ++r) {
    for (size_t k = 0; k < grid.rows[r].cells.size(); ++k) {
      int32_t g = grid.rows[r].cells[k].*field;
      if (g >= 0 && size_t(g) < groups) out[g].push_back({r, k});
    }
  }
  return out;
}

bool OverlapsVertically(const TableGridCell& a, const TableGridCell& b) {
  return a.top < b.bottom && a.bottom > b.top;
}

bool OverlapsHorizontally(const TableGridCell& a, const TableGridCell& b) {
  return a.left < b.right && a.right > b.left;
}

}  // namespace

int32_t TableGridResolver::SpanToRightEdge(const TableGridCell& cell) const {
  const int32_t count = static_cast<int32_t>(columnPositions_.size());
  if (cell.gridColumn < 0 || cell.gridColumn >= count) return 1;
  for (int32_t k = cell.gridColumn; k < count; ++k) {
    if (int64_t(columnPositions_[k].x) + columnPositions_[k].width == cell.right) return k - cell.gridColumn + 1;
  }
  return count - cell.gridColumn + 1;
}

int32_t TableGridResolver::SpanToBottomEdge(const TableGridCell& cell) const {
  const int32_t count = static_cast<int32_t>(rowPositions_.size());
  if (cell.gridRow < 0 || cell.gridRow >= count) return 1;
  for (int32_t k = cell.gridRow; k < count; ++k) {
    if (int64_t(rowPositions_[k].y) + rowPositions_[k].height + 1 >= cell.bottom) return k - cell.gridRow + 1;
  }
  return count - cell.gridRow + 1;
}

void TableGridResolver::ComputeColumnSpans() {
  ResolvedGrid& grid = *grid_;
  const int32_t positions = static_cast<int32_t>(columnPositions_.size());
  std::vector<std::vector<CellAt>> byColumn = GroupCells(grid, columnPositions_.size(), &TableGridCell::gridColumn);

  for (size_t r : notFullRows_) {
    std::vector<TableGridCell>& cells = grid.rows[r].cells;
    if (cells.empty()) continue;
    if (cells.size() == 1) {
      if (!cells[0].fitsColumn) cells[0].columnSpan = SpanToRightEdge(cells[0]);
      continue;
    }
    for (size_t k = 0; k + 1 < cells.size(); ++k) {
      TableGridCell& p = cells[k];
      const TableGridCell& n = cells[k + 1];
      int32_t d = n.gridColumn - p.gridColumn;
      if (d <= 1) continue;
      int32_t span = d;
      // A column between them holding a cell that lies wholly in the gap ends the span there.
      for (int32_t i = p.gridColumn + 1; i < n.gridColumn && span == d; ++i) {
        for (const CellAt& at : byColumn[i]) {
          const TableGridCell& c = grid.rows[at.row].cells[at.index];
          if (c.left >= p.right && c.right <= n.left) {
            span = i - p.gridColumn;
            break;
          }
        }
      }
      p.columnSpan = span;
    }
    TableGridCell& last = cells.back();
    if (last.fitsColumn || last.gridColumn < 0 || last.gridColumn >= positions) continue;
    auto firstAfter = std::find_if(columnPositions_.begin(), columnPositions_.end(),
                                   [&](const GridColumnPosition& p) { return p.x >= last.right; });
    if (firstAfter != columnPositions_.end()) {
      last.columnSpan = static_cast<int32_t>(firstAfter - columnPositions_.begin()) - last.gridColumn;
      continue;
    }
    // No column starts past it: it reaches to the last column, less one for every cell that
    // stands to its right beside it.
    int32_t span = positions - last.gridColumn;
    int32_t edge = last.right;
    for (size_t row = 0; row < grid.rows.size() && row < rowPositions_.size(); ++row) {
      for (const TableGridCell& c : grid.rows[row].cells) {
        if (c.left >= edge && OverlapsVertically(c, last)) {
          --span;
          edge = c.right;
        }
      }
    }
    last.columnSpan = span;
  }
}

void TableGridResolver::ComputeRowSpans() {
  ResolvedGrid& grid = *grid_;
  std::vector<std::vector<CellAt>> byColumn = GroupCells(grid, columnPositions_.size(), &TableGridCell::gridColumn);
  size_t rowGroups = 0;
  for (const TableGridRow& row : grid.rows) {
    for (const TableGridCell& c : row.cells) rowGroups = std::max(rowGroups, size_t(std::max(c.gridRow, 0)) + 1);
  }
  std::vector<std::vector<CellAt>> byRow = GroupCells(grid, rowGroups, &TableGridCell::gridRow);
  auto cellAt = [&](const CellAt& at) -> TableGridCell& { return grid.rows[at.row].cells[at.index]; };

  for (const std::vector<CellAt>& column : byColumn) {
    if (column.empty()) continue;
    if (column.size() == 1) {
      TableGridCell& only = cellAt(column[0]);
      if (!only.fitsRow) only.rowSpan = SpanToBottomEdge(only);
      continue;
    }
    int32_t d = 0;
    for (size_t k = 0; k + 1 < column.size(); ++k) {
      TableGridCell& p = cellAt(column[k]);
      const TableGridCell& n = cellAt(column[k + 1]);
      d = n.gridRow - p.gridRow;
      // A cell that fits its row position exactly spans nothing, whatever gap follows it.
      if (d <= 1 || p.fitsRow) continue;
      // A row between them holding a cell that lies wholly in the gap ends the span there.
      bool found = false;
      for (int32_t j = p.gridRow + 1; j < n.gridRow && !found; ++j) {
        if (j < 0 || size_t(j) >= byRow.size()) continue;
        for (const CellAt& at : byRow[j]) {
          const TableGridCell& c = cellAt(at);
          if (c.top >= p.bottom && c.bottom <= n.top) {
            d = j - p.gridRow;
            found = true;
            break;
          }
        }
      }
      if (d > 1) p.rowSpan = d;
    }

    const CellAt lastAt = column.back();
    TableGridCell& last = cellAt(lastAt);
    if (last.fitsRow) continue;
    bool covered = false;
    for (size_t r = lastAt.row + 1; r < grid.rows.size(); ++r) {
      for (const TableGridCell& c : grid.rows[r].cells) {
        if (c.left > last.left || c.right < last.right) continue;
        int32_t g = c.gridRow - last.gridRow;
        if (g > d) continue;
        covered = true;
        if (g > 1) last.rowSpan = g;
        d = g;
      }
    }
    int64_t rowsToEnd = int64_t(grid.rows.size()) - last.gridRow;
    if (covered || rowsToEnd <= 1) continue;
    // Nothing below covers it: it reaches to the last row, less one for every cell that stands
    // below it.
    int64_t span = rowsToEnd;
    int32_t edge = last.bottom;
    for (const TableGridRow& row : grid.rows) {
      for (const TableGridCell& c : row.cells) {
        if (c.top >= edge && OverlapsHorizontally(c, last)) {
          --span;
          edge = c.bottom;
        }
      }
    }
    last.rowSpan = static_cast<int32_t>(span);
  }
}
