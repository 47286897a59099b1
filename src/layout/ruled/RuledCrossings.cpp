#include "RuledCrossings.h"

#include <algorithm>

RuledCrossings::RuledCrossings(const RuleList& h, const RuleList& v, const RuledToleranceTable& t, int64_t reach)
    : rowsOfColumn_(v.size()) {
  for (const RuledSegment& r : h) rowY_.push_back(static_cast<int32_t>((int64_t(r.top) + r.bottom) / 2));
  for (const RuledSegment& r : v) columnX_.push_back(static_cast<int32_t>((int64_t(r.left) + r.right) / 2));
  const int64_t band = 2 * int64_t(t.crossingBand) + 4;
  rowStart_.push_back(0);
  for (size_t i = 0; i < h.size(); ++i) {
    const RuledSegment& hr = h[i];
    const bool longRow = int64_t(hr.right) - hr.left > t.minCrossingRowLength;
    for (size_t j = 0; longRow && j < v.size(); ++j) {
      const RuledSegment& vr = v[j];
      const bool cross = int64_t(vr.right) >= int64_t(hr.left) - t.crossingReach &&
                         int64_t(vr.top) <= int64_t(hr.bottom) + band && int64_t(vr.right) <= int64_t(hr.right) + reach &&
                         int64_t(vr.bottom) >= int64_t(hr.top) - 21 &&
                         int64_t(vr.bottom) - vr.top > t.minCrossingColumnLength;
      if (!cross) continue;
      columns_.push_back(static_cast<int32_t>(j));
      rowsOfColumn_[j].push_back(static_cast<int32_t>(i));
    }
    rowStart_.push_back(columns_.size());
  }
}

RuledCrossing RuledCrossings::Make(int32_t hIndex, int32_t vIndex) const {
  return RuledCrossing{columnX_[vIndex], rowY_[hIndex], hIndex, vIndex};
}

RuledCrossing RuledCrossings::At(size_t index) const {
  const size_t row = std::upper_bound(rowStart_.begin(), rowStart_.end(), index) - rowStart_.begin() - 1;
  return Make(static_cast<int32_t>(row), columns_[index]);
}

bool RuledCrossings::Has(int32_t hIndex, int32_t vIndex) const {
  if (hIndex < 0 || size_t(hIndex) + 1 >= rowStart_.size()) return false;
  auto first = columns_.begin() + rowStart_[hIndex];
  auto last = columns_.begin() + rowStart_[hIndex + 1];
  return std::binary_search(first, last, vIndex);
}

std::optional<RuledCrossing> RuledCrossings::FindOppositeCorner(const RuledCrossing& q, int64_t minSize,
                                                                int64_t& budget, bool& tooClose) const {
  // A corner's x belongs to its column and its y to its row, so columns and rows too close to q
  // are passed over whole.
  std::vector<int32_t> columns;
  for (size_t k = rowStart_[q.hIndex]; k < rowStart_[q.hIndex + 1]; ++k) {
    const int32_t j = columns_[k];
    if (j <= q.vIndex) continue;
    if (int64_t(columnX_[j]) - q.x > minSize) {
      columns.push_back(j);
    } else {
      tooClose = true;
    }
  }
  budget -= int64_t(columns.size()) + 1;
  if (columns.empty()) return std::nullopt;
  const std::vector<int32_t>& rows = rowsOfColumn_[q.vIndex];
  for (auto it = std::upper_bound(rows.begin(), rows.end(), q.hIndex); it != rows.end(); ++it) {
    const int32_t i = *it;
    if (int64_t(rowY_[i]) - q.y <= minSize) {
      tooClose = true;
      continue;
    }
    auto first = columns_.begin() + rowStart_[i];
    auto last = columns_.begin() + rowStart_[i + 1];
    // Walk the shorter of the two sorted lists, looking each entry up in the other.
    if (size_t(last - first) < columns.size()) {
      budget -= last - first;
      for (auto c = first; c != last; ++c) {
        if (*c > q.vIndex && std::binary_search(columns.begin(), columns.end(), *c)) return Make(i, *c);
      }
    } else {
      budget -= int64_t(columns.size());
      for (int32_t j : columns) {
        if (std::binary_search(first, last, j)) return Make(i, j);
      }
    }
    if (budget < 0) return std::nullopt;
  }
  return std::nullopt;
}
