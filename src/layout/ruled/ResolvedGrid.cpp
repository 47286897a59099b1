#include "ResolvedGrid.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Grows a rectangle kept as four values, -1 meaning empty.
void GrowRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom,
              int32_t l, int32_t t, int32_t r, int32_t b) {
  if (left == -1 && top == -1 && right == -1 && bottom == -1) {
    left = l;
    top = t;
    right = r;
    bottom = b;
    return;
  }
  left = std::min(left, l);
  top = std::min(top, t);
  right = std::max(right, r);
  bottom = std::max(bottom, b);
}

}  // namespace

TableGridCell TableGridCell::FromRuledCell(const RuledCell& cell) {
  TableGridCell c;
  c.left = cell.left;
  c.top = cell.top;
  c.right = cell.right;
  c.bottom = cell.bottom;
  c.source = cell;
  c.leftBorder = cell.leftBorder;
  c.topBorder = cell.topBorder;
  c.rightBorder = cell.rightBorder;
  c.bottomBorder = cell.bottomBorder;
  return c;
}

void TableGridRow::InsertCell(const TableGridCell& cell) {
  auto at = std::upper_bound(cells.begin(), cells.end(), cell.left,
                             [](int32_t left, const TableGridCell& c) { return left < c.left; });
  cells.insert(at, cell);
  GrowRect(left, top, right, bottom, cell.left, cell.top, cell.right, cell.bottom);
}

size_t ResolvedGrid::PlaceCell(const TableGridCell& cell, int32_t tolerance) {
  size_t index = rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (std::abs(int64_t(rows[i].top) - cell.top) < tolerance) {
      index = i;
      break;
    }
  }
  if (index == rows.size()) {
    index = 0;
    while (index < rows.size() && rows[index].top <= cell.top) ++index;
    rows.insert(rows.begin() + index, TableGridRow{});
  }
  rows[index].InsertCell(cell);
  GrowRect(left, top, right, bottom, rows[index].left, rows[index].top, rows[index].right,
           rows[index].bottom);
  return index;
}

void ResolvedGrid::AppendRow(const TableGridRow& row) {
  rows.push_back(row);
  GrowRect(left, top, right, bottom, row.left, row.top, row.right, row.bottom);
}

size_t ResolvedGrid::CellCount() const {
  size_t n = 0;
  for (const TableGridRow& row : rows) n += row.cells.size();
  return n;
}
