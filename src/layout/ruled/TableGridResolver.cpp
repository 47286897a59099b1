#include "TableGridResolver.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "DocumentContext.h"
#include "RuledStatistics.h"

namespace {

// Positions closer than this to their predecessor are one position.
constexpr int32_t kPositionMerge = 60;

std::vector<int32_t> SortedDistinct(std::vector<int32_t> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// Every coordinate that equals the upper value of a close pair of sorted values becomes the lower
// value of that pair; in each (low, high) pair of coordinates only the first match moves when
// both are the same value. Returns the values that start a position of their own.
class CoordinateSnap {
 public:
  explicit CoordinateSnap(const std::vector<int32_t>& sorted) {
    if (sorted.empty()) return;
    starts_.push_back(sorted[0]);
    for (size_t i = 1; i < sorted.size(); ++i) {
      if (int64_t(sorted[i]) - sorted[i - 1] <= kPositionMerge) {
        replacement_[sorted[i]] = sorted[i - 1];
      } else {
        starts_.push_back(sorted[i]);
      }
    }
  }
  const std::vector<int32_t>& Starts() const { return starts_; }
  bool Empty() const { return replacement_.empty(); }
  void Apply(int32_t& low, int32_t& high) const {
    bool same = low == high;
    if (auto it = replacement_.find(low); it != replacement_.end()) low = it->second;
    if (same) return;
    if (auto it = replacement_.find(high); it != replacement_.end()) high = it->second;
  }

 private:
  std::vector<int32_t> starts_;
  std::unordered_map<int32_t, int32_t> replacement_;
};

template <typename Visit>
void ForEachCell(ResolvedGrid& grid, Visit visit) {
  for (TableGridRow& row : grid.rows) {
    for (TableGridCell& cell : row.cells) visit(cell);
  }
}

// One axis of the grid: the edges of rows, cells and border rules that run across it.
struct Axis {
  int32_t TableGridRow::*rowLow;
  int32_t TableGridRow::*rowHigh;
  int32_t TableGridCell::*cellLow;
  int32_t TableGridCell::*cellHigh;
  int32_t RuledSegment::*ruleLow;
  int32_t RuledSegment::*ruleHigh;
  int32_t TableGridCell::*index;
};

constexpr Axis kColumns{&TableGridRow::left,  &TableGridRow::right, &TableGridCell::left, &TableGridCell::right,
                        &RuledSegment::left, &RuledSegment::right, &TableGridCell::gridColumn};
constexpr Axis kRows{&TableGridRow::top,  &TableGridRow::bottom, &TableGridCell::top, &TableGridCell::bottom,
                     &RuledSegment::top, &RuledSegment::bottom, &TableGridCell::gridRow};

// Moves the coordinates of the grid that lie within 60 of a lower value onto it; returns the
// values that start positions of their own.
std::vector<int32_t> SnapAxis(ResolvedGrid& grid, const std::vector<int32_t>& values, const Axis& axis) {
  CoordinateSnap snap(SortedDistinct(values));
  if (snap.Empty()) return snap.Starts();
  for (TableGridRow& row : grid.rows) {
    snap.Apply(row.*axis.rowLow, row.*axis.rowHigh);
    for (TableGridCell& c : row.cells) {
      snap.Apply(c.*axis.cellLow, c.*axis.cellHigh);
      for (RuledSegment* b : {&c.leftBorder, &c.topBorder, &c.rightBorder, &c.bottomBorder}) {
        snap.Apply(b->*axis.ruleLow, b->*axis.ruleHigh);
      }
    }
  }
  return snap.Starts();
}

// Gives the cells of the listed rows the index of the position they start at, when there is one.
void NumberByPosition(ResolvedGrid& grid, const std::vector<size_t>& rows, const std::vector<int32_t>& positions,
                      const Axis& axis) {
  for (size_t r : rows) {
    for (TableGridCell& c : grid.rows[r].cells) {
      auto it = std::lower_bound(positions.begin(), positions.end(), c.*axis.cellLow);
      if (it != positions.end() && *it == c.*axis.cellLow) c.*axis.index = static_cast<int32_t>(it - positions.begin());
    }
  }
}

// Whether a cell starts at a position and is exactly as wide or high as it.
template <typename Position>
bool FitsPosition(const std::vector<Position>& positions, int32_t start, int32_t size) {
  auto it = std::lower_bound(positions.begin(), positions.end(), start,
                             [](const Position& p, int32_t v) { return p.Start() < v; });
  return it != positions.end() && it->Start() == start && it->Size() == size;
}

}  // namespace

bool TableGridResolver::Resolve(const TableGridResolverInput& input) {
  input_ = input;
  scale_ = input.scale;
  tolerance_ = static_cast<int32_t>(104.56 / scale_ + 0.5);
  columnPositions_.clear();
  rowPositions_.clear();
  notFullRows_.clear();
  listedRows_.clear();
  BuildGrid();
  for (TableGridRow& row : grid_->rows) {
    for (const TableGridCell& cell : row.cells) row.bottom = std::min(row.bottom, cell.bottom);
  }
  if (!RowsAreContiguous()) {
    CountStatistic(input_.document, kStatGridRowsNotContiguous);
    status_ = kNoTable;
    return false;
  }
  SnapRowsToPositions();
  bool valid = ValidateGrid();
  status_ = valid && input_.cells.size() > 1 ? kTable : kNoTable;
  return status_ == kTable;
}

void TableGridResolver::BuildGrid() {
  grid_ = std::make_unique<ResolvedGrid>();
  for (const RuledCell& cell : input_.cells) grid_->PlaceCell(TableGridCell::FromRuledCell(cell), tolerance_);
  for (size_t i = 0; i < grid_->rows.size(); ++i) {
    for (TableGridCell& cell : grid_->rows[i].cells) cell.gridRow = static_cast<int32_t>(i);
  }
  ResolveColumns();
  ResolveRows();
  bool allPlaced = true;
  ForEachCell(*grid_, [&](const TableGridCell& c) { allPlaced = allPlaced && c.gridColumn != -1 && c.gridRow != -1; });
  if (allPlaced) {
    ComputeColumnSpans();
    ComputeRowSpans();
    MeasureWidestRow();
  }
  grid_->ruledCells = input_.cells;
  grid_->rowPositions = rowPositions_;
  grid_->columnPositions = columnPositions_;
}

void TableGridResolver::MeasureWidestRow() {
  int32_t widest = -1;
  for (const TableGridRow& row : grid_->rows) {
    if (row.right - row.left > widest) {
      widest = row.right - row.left;
      grid_->widestRowWidth = widest;
      grid_->right = row.right;
    }
  }
}

void TableGridResolver::ResolveColumns() {
  std::vector<int32_t> lefts;
  for (const RuledCell& c : input_.cells) lefts.push_back(c.left);
  const std::vector<int32_t> positions = SnapAxis(*grid_, lefts, kColumns);

  const TableGridRow* lastFull = nullptr;
  for (size_t i = 0; i < grid_->rows.size(); ++i) {
    TableGridRow& row = grid_->rows[i];
    if (row.cells.size() == positions.size()) {
      for (size_t k = 0; k < row.cells.size(); ++k) row.cells[k].gridColumn = static_cast<int32_t>(k);
      lastFull = &row;
    } else {
      notFullRows_.push_back(i);
    }
  }

  // Without a full row, a column is as wide as the narrowest cell starting exactly at it.
  std::unordered_map<int32_t, int32_t> narrowestAt;
  if (lastFull == nullptr) {
    for (const RuledCell& c : input_.cells) {
      auto [it, added] = narrowestAt.try_emplace(c.left, c.right - c.left);
      if (!added) it->second = std::min(it->second, c.right - c.left);
    }
  }
  for (size_t i = 0; i < positions.size(); ++i) {
    GridColumnPosition p{positions[i], -1};
    if (lastFull != nullptr) {
      p.width = lastFull->cells[i].right - lastFull->cells[i].left;
    } else if (auto it = narrowestAt.find(p.x); it != narrowestAt.end()) {
      p.width = it->second;
    }
    columnPositions_.push_back(p);
  }

  // Overlapping columns are cut back to leave the narrowest gap seen between columns; with no
  // gap anywhere they are cut back to touch.
  int64_t gap = 0;
  bool haveGap = false;
  for (size_t i = 1; i < columnPositions_.size(); ++i) {
    int64_t d = int64_t(columnPositions_[i].x) - (int64_t(columnPositions_[i - 1].x) + columnPositions_[i - 1].width);
    if (d > 0 && (!haveGap || d < gap)) {
      gap = d;
      haveGap = true;
    }
  }
  for (size_t i = 1; i < columnPositions_.size(); ++i) {
    GridColumnPosition& prev = columnPositions_[i - 1];
    if (int64_t(columnPositions_[i].x) < int64_t(prev.x) + prev.width) {
      prev.width = static_cast<int32_t>(int64_t(columnPositions_[i].x) - prev.x - gap);
    }
  }

  ForEachCell(*grid_, [&](TableGridCell& c) {
    if (FitsPosition(columnPositions_, c.left, c.right - c.left)) c.fitsColumn = 1;
  });
  NumberByPosition(*grid_, notFullRows_, positions, kColumns);
}

void TableGridResolver::ResolveRows() {
  std::vector<int32_t> tops;
  for (const RuledCell& c : input_.cells) tops.push_back(c.top);
  const std::vector<int32_t> positions = SnapAxis(*grid_, tops, kRows);

  for (size_t i = 0; i < grid_->rows.size(); ++i) {
    if (grid_->rows[i].cells.size() != positions.size()) listedRows_.push_back(i);
  }
  for (size_t i = 0; i < positions.size(); ++i) {
    int32_t next = i + 1 < positions.size() ? positions[i + 1] : grid_->bottom;
    rowPositions_.push_back({positions[i], next - positions[i]});
  }

  // A cell fits its row only when no later row ends where it ends.
  std::unordered_map<int32_t, size_t> lastRowEndingAt;
  for (size_t i = 0; i < grid_->rows.size(); ++i) {
    for (const TableGridCell& c : grid_->rows[i].cells) lastRowEndingAt[c.bottom] = i;
  }
  for (size_t i = 0; i < grid_->rows.size(); ++i) {
    for (TableGridCell& c : grid_->rows[i].cells) {
      if (lastRowEndingAt[c.bottom] <= i && FitsPosition(rowPositions_, c.top, c.bottom - c.top)) c.fitsRow = 1;
    }
  }
  NumberByPosition(*grid_, listedRows_, positions, kRows);
}

bool TableGridResolver::RowsAreContiguous() {
  const std::vector<TableGridRow>& rows = grid_->rows;
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    bool hasSingleRowCell = std::any_of(rows[i].cells.begin(), rows[i].cells.end(),
                                        [](const TableGridCell& c) { return c.rowSpan == 1; });
    if (hasSingleRowCell && rows[i].bottom != rows[i + 1].top) return false;
  }
  return true;
}

// Rows past the last row position keep the edges their cells gave them.
void TableGridResolver::SnapRowsToPositions() {
  for (size_t i = 0; i < grid_->rows.size() && i < rowPositions_.size(); ++i) {
    grid_->rows[i].top = rowPositions_[i].y;
    grid_->rows[i].bottom = rowPositions_[i].y + rowPositions_[i].height;
  }
}

void TableGridResolver::AppendBottomRow() {
  if (!grid_) grid_ = std::make_unique<ResolvedGrid>();
  const int32_t y = grid_->bottom;
  TableGridRow row;
  for (size_t i = 0; i < columnPositions_.size(); ++i) {
    const GridColumnPosition& p = columnPositions_[i];
    RuledCell rc;
    rc.top = rc.bottom = y;
    rc.left = p.x;
    rc.right = p.x + p.width;
    rc.leftBorder = MakeSyntheticRule(y, p.x, p.x + 1, y, 255);
    rc.rightBorder = MakeSyntheticRule(y, p.x + p.width, p.x + p.width + 1, y, 255);
    rc.topBorder = MakeSyntheticRule(y, p.x, p.x + p.width, y + 1, 255);
    rc.bottomBorder = rc.topBorder;
    TableGridCell cell = TableGridCell::FromRuledCell(rc);
    cell.gridRow = static_cast<int32_t>(grid_->rows.size());
    cell.gridColumn = static_cast<int32_t>(i);
    row.InsertCell(cell);
  }
  if (!row.IsEmpty()) grid_->AppendRow(row);
}

void RotatePoint(int32_t centreX, int32_t centreY, double degrees, int32_t& x, int32_t& y) {
  double radians = degrees * 0.0174532925;
  double dx = double(x) - centreX;
  double dy = double(y) - centreY;
  double c = std::cos(radians);
  double s = std::sin(radians);
  x = static_cast<int32_t>(std::lround(centreX + dx * c - dy * s));
  y = static_cast<int32_t>(std::lround(centreY + dx * s + dy * c));
}
