// A grid with one cell between every pair of neighbouring border lines, carrying the resolved
// grid's spans on the cells where spanning cells start: writers that cannot merge cells freely
// lay a table out from this one.
#include <algorithm>
#include <map>
#include <set>

#include "RuledTableDetector.h"

namespace {

// Rows of the regular grid take cells whose tops lie this close to theirs.
constexpr int32_t kRowTolerance = 105;

// Keeps the first line of every key value, in list order.
void KeepFirstPerValue(RuleList& lines, int32_t RuledSegment::*key) {
  std::set<int32_t> seen;
  std::erase_if(lines, [&](const RuledSegment& r) { return !seen.insert(r.*key).second; });
}

}  // namespace

std::unique_ptr<ResolvedGrid> RuledTableDetector::BuildRegularGrid(const ResolvedGrid& g) {
  RuleList rowLines;
  RuleList columnLines;
  for (size_t r = 0; r < g.rows.size(); ++r) {
    const std::vector<TableGridCell>& cells = g.rows[r].cells;
    for (size_t k = 0; k < cells.size(); ++k) {
      rowLines.push_back(cells[k].topBorder);
      columnLines.push_back(cells[k].leftBorder);
      if (k + 1 == cells.size()) columnLines.push_back(cells[k].rightBorder);
      if (r + 1 == g.rows.size()) rowLines.push_back(cells[k].bottomBorder);
    }
  }
  KeepFirstPerValue(rowLines, &RuledSegment::top);
  KeepFirstPerValue(columnLines, &RuledSegment::left);
  SortByTopLeft(rowLines);
  SortByLeftTop(columnLines);
  SnapVerticalRules(columnLines);
  for (RuledSegment& line : rowLines) {
    line.left = std::min(line.left, g.left);
    line.right = std::max(line.right, g.right);
  }
  for (RuledSegment& line : columnLines) {
    line.top = std::min(line.top, g.top);
    line.bottom = std::max(line.bottom, g.bottom);
  }

  auto grid = std::make_unique<ResolvedGrid>();
  for (size_t r = 0; r + 1 < rowLines.size(); ++r) {
    const RuledSegment& r0 = rowLines[r];
    const RuledSegment& r1 = rowLines[r + 1];
    for (size_t c = 0; c + 1 < columnLines.size(); ++c) {
      const RuledSegment& c0 = columnLines[c];
      const RuledSegment& c1 = columnLines[c + 1];
      RuledCell cell;
      cell.top = r0.top;
      cell.left = c0.left;
      cell.right = c1.left;
      cell.bottom = r1.top;
      cell.leftBorder = c0;
      cell.rightBorder = c1;
      cell.topBorder = r0;
      cell.bottomBorder = r1;
      for (RuledSegment* side : {&cell.leftBorder, &cell.rightBorder}) {
        side->top = cell.top;
        side->bottom = cell.bottom;
      }
      for (RuledSegment* side : {&cell.topBorder, &cell.bottomBorder}) {
        side->left = cell.left;
        side->right = cell.right;
      }
      grid->PlaceCell(TableGridCell::FromRuledCell(cell), kRowTolerance);
      grid->ruledCells.push_back(std::move(cell));
    }
  }

  // Where a spanning cell starts its span is kept; the positions it covers keep spans of 1.
  std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> origins;  // position -> (rows, columns)
  std::set<std::pair<int32_t, int32_t>> covered;
  const int64_t rowCount = int64_t(grid->rows.size());
  for (const TableGridRow& row : g.rows) {
    for (const TableGridCell& u : row.cells) {
      if (u.columnSpan <= 1 && u.rowSpan <= 1) continue;
      origins.try_emplace({u.gridRow, u.gridColumn}, u.rowSpan, u.columnSpan);
      for (int64_t rr = std::max<int64_t>(u.gridRow, 0); rr < std::min<int64_t>(int64_t(u.gridRow) + u.rowSpan, rowCount); ++rr) {
        const int64_t columns = int64_t(grid->rows[rr].cells.size());
        for (int64_t cc = std::max<int64_t>(u.gridColumn, 0);
             cc < std::min<int64_t>(int64_t(u.gridColumn) + u.columnSpan, columns); ++cc) {
          if (rr != u.gridRow || cc != u.gridColumn) covered.insert({int32_t(rr), int32_t(cc)});
        }
      }
    }
  }
  grid->widestRowWidth = grid->right - grid->left;
  for (size_t j = 0; j < grid->rows.size(); ++j) {
    std::vector<TableGridCell>& cells = grid->rows[j].cells;
    for (size_t k = 0; k < cells.size(); ++k) {
      TableGridCell& cell = cells[k];
      cell.gridColumn = static_cast<int32_t>(k);
      cell.gridRow = static_cast<int32_t>(j);
      const std::pair<int32_t, int32_t> at{cell.gridRow, cell.gridColumn};
      auto origin = origins.find(at);
      if (origin == origins.end() || covered.count(at) != 0) continue;
      cell.rowSpan = std::max(1, origin->second.first);
      cell.columnSpan = std::max(1, origin->second.second);
    }
  }
  return grid;
}
