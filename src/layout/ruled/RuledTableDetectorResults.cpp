// Every cell group goes through the grid resolver and becomes one result record, with the ids of
// the pieces that became its borders, that reach beyond it, or that were thrown away.
#include <algorithm>
#include <unordered_set>

#include "RuledTableDetector.h"
#include "TableGridResolver.h"

namespace {

// Thrown-away pieces smaller than this belong to the table they lie in.
constexpr int64_t kMinDiscardedArea = 1000;
constexpr int64_t kOverhang = 150;

template <typename Visit>
void ForEachGridCell(const ResolvedGrid& grid, Visit visit) {
  for (const TableGridRow& row : grid.rows) {
    for (const TableGridCell& cell : row.cells) visit(cell);
  }
}

// The first position per id in a list of (id, position) pairs.
std::vector<std::pair<int32_t, int32_t>> FirstPositions(std::vector<std::pair<int32_t, int32_t>> pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              pairs.end());
  return pairs;
}

int32_t Lookup(const std::vector<std::pair<int32_t, int32_t>>& index, int32_t id) {
  auto it = std::lower_bound(index.begin(), index.end(), id, [](const auto& p, int32_t v) { return p.first < v; });
  return it != index.end() && it->first == id ? it->second : -1;
}

}  // namespace

void RuledTableDetector::BuildSourceIndex() {
  if (sourceIndexBuilt_) return;
  std::vector<std::pair<int32_t, int32_t>> holding;
  std::vector<std::pair<int32_t, int32_t>> starting;
  for (size_t i = 0; i < input_.size(); ++i) {
    const std::vector<int32_t>& ids = input_[i].sources;
    if (!ids.empty()) starting.push_back({ids.front(), static_cast<int32_t>(i)});
    for (int32_t id : ids) holding.push_back({id, static_cast<int32_t>(i)});
  }
  firstRuleHolding_ = FirstPositions(std::move(holding));
  firstRuleStartingWith_ = FirstPositions(std::move(starting));
  sourceIndexBuilt_ = true;
}

int32_t RuledTableDetector::FindRuleBySource(int32_t id) {
  BuildSourceIndex();
  return Lookup(firstRuleStartingWith_, id);
}

void RuledTableDetector::RecordRejected(const RuledTableCandidate& candidate) {
  RuledTableDesc record;
  record.kind = kRuledTableRejected;
  record.rect = candidate.rect;
  record.horizontal = candidate.horizontal;
  record.vertical = candidate.vertical;
  results_.push_back(std::move(record));
}

void RuledTableDetector::RecordCellGroup(const RuledTableCandidate& candidate) {
  ResolveGrid();
  CollectBorderSources();
  RuledTableDesc record;
  record.grid = currentGrid_;
  record.kind = status_;
  record.borderSources = borderSources_;
  record.discardedSources = discardedSources_;
  record.rect = candidate.rect;
  record.horizontal = candidate.horizontal;
  record.vertical = candidate.vertical;
  record.overhangingSources = overhangingSources_;
  record.hasRegularGrid = HasSpans(*currentGrid_) ? 1 : 0;
  if (record.hasRegularGrid) {
    grids_.reserve(grids_.size() + 1);
    grids_.push_back(BuildRegularGrid(*currentGrid_));
    record.regularGrid = grids_.back().get();
  }
  SortDiscardedSources(record);
  // The record and the table list change together or not at all.
  tables_.reserve(tables_.size() + 1);
  results_.push_back(std::move(record));
  if (status_ == kRuledTableBuilt) tables_.push_back(currentGrid_);
  borderSources_.clear();
  discardedSources_.clear();
  overhangingSources_.clear();
}

void RuledTableDetector::ResolveGrid() {
  TableGridResolverInput input;
  input.cells = cells_;
  input.reserved = reserved_;
  input.halfWidth = halfWidth_;
  input.halfHeight = halfHeight_;
  input.minHorizontalThickness = minHorizontalThickness_;
  input.minVerticalThickness = minVerticalThickness_;
  input.scale = tolerances_.scale;
  input.document = document_;
  TableGridResolver resolver;
  resolver.Resolve(input);
  status_ = resolver.GetStatus();
  grids_.reserve(grids_.size() + 1);
  grids_.push_back(resolver.TakeGrid());
  currentGrid_ = grids_.back().get();
  if (status_ == kRuledTableBuilt) {
    const RuleList rules = CollectTableRules(*currentGrid_);
    CollectOverhangingSources(*currentGrid_, rules);
  }
}

RuleList RuledTableDetector::CollectTableRules(ResolvedGrid& grid) {
  BuildSourceIndex();
  std::vector<int32_t> ids;
  std::unordered_set<int32_t> seen;
  ForEachGridCell(grid, [&](const TableGridCell& cell) {
    for (const RuledSegment* border : {&cell.topBorder, &cell.leftBorder, &cell.rightBorder, &cell.bottomBorder}) {
      for (int32_t id : border->sources) {
        if (seen.insert(id).second) ids.push_back(id);
      }
    }
  });
  RuleList rules;
  for (int32_t id : ids) {
    int32_t at = Lookup(firstRuleHolding_, id);
    if (at >= 0) rules.push_back(input_[at]);
  }
  grid.borderColourCount = static_cast<int32_t>(GroupByColour(rules).size());
  return rules;
}

void RuledTableDetector::CollectOverhangingSources(const ResolvedGrid& grid, const RuleList& rules) {
  bool any = false;
  int64_t top = 0, left = 0, right = 0, bottom = 0;
  ForEachGridCell(grid, [&](const TableGridCell& c) {
    if (!any) {
      top = c.topBorder.top;
      left = c.leftBorder.left;
      right = c.rightBorder.right;
      bottom = c.bottomBorder.bottom;
      any = true;
    }
    top = std::min<int64_t>(top, c.topBorder.top);
    left = std::min<int64_t>(left, c.leftBorder.left);
    right = std::max<int64_t>(right, c.rightBorder.right);
    bottom = std::max<int64_t>(bottom, c.bottomBorder.bottom);
  });
  if (!any) return;
  for (const RuledSegment& r : rules) {
    const bool within = r.top >= top - kOverhang && r.left >= left - kOverhang && r.right <= right + kOverhang &&
                        r.bottom <= bottom + kOverhang;
    if (!within) overhangingSources_.insert(overhangingSources_.end(), r.sources.begin(), r.sources.end());
  }
}

void RuledTableDetector::CollectBorderSources() {
  if (status_ == kRuledTableBuilt && currentGrid_ != nullptr) {
    ForEachGridCell(*currentGrid_, [&](const TableGridCell& cell) {
      for (const RuledSegment* border : {&cell.rightBorder, &cell.leftBorder, &cell.bottomBorder, &cell.topBorder}) {
        borderSources_.insert(borderSources_.end(), border->sources.begin(), border->sources.end());
      }
    });
  }
  std::sort(borderSources_.begin(), borderSources_.end());
  borderSources_.erase(std::unique(borderSources_.begin(), borderSources_.end()), borderSources_.end());
}

void RuledTableDetector::SortDiscardedSources(RuledTableDesc& record) {
  std::vector<int32_t> kept;
  for (int32_t id : record.discardedSources) {
    const int32_t at = FindRuleBySource(id);
    if (at < 0) continue;
    if (RuleArea(input_[at]) >= kMinDiscardedArea) {
      kept.push_back(id);
    } else {
      record.borderSources.push_back(id);
    }
  }
  record.discardedSources = std::move(kept);
}

bool RuledTableDetector::HasSpans(const ResolvedGrid& grid) {
  bool spans = false;
  ForEachGridCell(grid, [&](const TableGridCell& c) { spans = spans || c.rowSpan > 1 || c.columnSpan > 1; });
  return spans;
}

int32_t RuledTableDetector::GetCellSpan(const ResolvedGrid& grid, int32_t row, int32_t column, int which) {
  for (const TableGridRow& r : grid.rows) {
    for (const TableGridCell& c : r.cells) {
      if (c.gridRow == row && c.gridColumn == column) return which == 1 ? c.rowSpan : c.columnSpan;
    }
  }
  return 0;
}

bool RuledTableDetector::ContainsPosition(const std::vector<std::pair<int32_t, int32_t>>& positions, int32_t row,
                                          int32_t column) {
  return std::find(positions.begin(), positions.end(), std::make_pair(row, column)) != positions.end();
}
