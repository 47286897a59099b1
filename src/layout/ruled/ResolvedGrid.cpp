#include "ResolvedGrid.h"

#include <algorithm>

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
  // Rows stay ordered by top: a cell joins the first row within tolerance, so a row's top can
  // only move towards the next row's by less than the tolerance, never past it. The first row
  // within tolerance is therefore the first whose top lies above cell.top - tolerance.
  const int64_t low = int64_t(cell.top) - tolerance;
  auto it = std::upper_bound(rows.begin(), rows.end(), low,
                             [](int64_t v, const TableGridRow& row) { return v < int64_t(row.top); });
  size_t index;
  if (it != rows.end() && int64_t(it->top) < int64_t(cell.top) + tolerance) {
    index = size_t(it - rows.begin());
  } else {
    auto at = std::upper_bound(rows.begin(), rows.end(), cell.top,
                               [](int32_t top, const TableGridRow& row) { return top < row.top; });
    index = size_t(at - rows.begin());
    rows.insert(at, TableGridRow{});
  }
  rows[index].InsertCell(cell);
  GrowRect(left, top, right, bottom, rows[index].left, rows[index].top, rows[index].right, rows[index].bottom);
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
