// The resolver's final test: do the cells tile the column and row positions exactly?
#include <algorithm>
#include <vector>

#include "TableGridResolver.h"

namespace {

// Positions narrower than this are not columns or rows of a table.
constexpr int32_t kMinPositionSize = 120;

}  // namespace

bool TableGridResolver::ValidateGrid() {
  std::erase_if(columnPositions_, [](const GridColumnPosition& p) { return p.width < kMinPositionSize; });
  std::erase_if(rowPositions_, [](const GridRowPosition& p) { return p.height < kMinPositionSize; });
  const int64_t columns = static_cast<int64_t>(columnPositions_.size());
  const int64_t rows = static_cast<int64_t>(rowPositions_.size());
  if (columns < 2 && rows < 2) return false;

  // Every row position must be covered by spans adding up to the column count.
  std::vector<int64_t> coverage(size_t(rows) + 1, 0);
  for (const TableGridRow& row : grid_->rows) {
    for (const TableGridCell& c : row.cells) {
      if (c.gridRow >= rows) break;
      int64_t first = std::max<int64_t>(c.gridRow, 0);
      int64_t last = std::min<int64_t>(int64_t(c.gridRow) + c.rowSpan - 1, rows - 1);
      if (first > last) continue;
      coverage[first] += c.columnSpan;
      coverage[last + 1] -= c.columnSpan;
    }
  }
  int64_t running = 0;
  for (int64_t r = 0; r < rows; ++r) {
    running += coverage[r];
    if (running != columns) return false;
  }

  const std::vector<TableGridRow>& gridRows = grid_->rows;
  if (gridRows.size() >= 2) {
    bool sameEdges = gridRows[1].left == gridRows[0].left && gridRows[1].right == gridRows[0].right;
    if (!sameEdges && gridRows[1].left < gridRows[0].left) return false;
  }

  // A cell without a position or with an empty span cannot be laid out, whatever the sums say.
  for (const TableGridRow& row : gridRows) {
    for (const TableGridCell& c : row.cells) {
      if (c.gridColumn < 0 || c.gridRow < 0 || c.columnSpan < 1 || c.rowSpan < 1) return false;
      if (int64_t(c.gridColumn) + c.columnSpan > columns || int64_t(c.gridRow) + c.rowSpan > rows) return false;
    }
  }
  return true;
}
