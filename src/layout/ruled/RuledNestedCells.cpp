// Cells lying inside other cells are tables nested in a cell: they are taken apart from the outer
// cells and grouped, one group per nested table.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "RuledTableDetector.h"

namespace {

// Positions of a growing list of values, answering "the first position whose value exceeds t"
// in logarithmic time (a maximum tree over the positions).
class FirstExceeding {
 public:
  explicit FirstExceeding(size_t capacity) {
    while (size_ < capacity) size_ *= 2;
    tree_.assign(2 * size_, INT64_MIN);
  }
  void Set(size_t position, int64_t value) {
    size_t i = position + size_;
    tree_[i] = value;
    for (i /= 2; i >= 1; i /= 2) tree_[i] = std::max(tree_[2 * i], tree_[2 * i + 1]);
  }
  // The first position holding a value above t, or npos.
  size_t Find(int64_t t) const {
    if (tree_[1] <= t) return kNone;
    size_t i = 1;
    while (i < size_) i = tree_[2 * i] > t ? 2 * i : 2 * i + 1;
    return i - size_;
  }
  static constexpr size_t kNone = SIZE_MAX;

 private:
  size_t size_ = 1;
  std::vector<int64_t> tree_;
};

struct Band {
  int64_t low;
  int64_t high;
  std::vector<size_t> members;
};

// Opens a band for the first item and puts each further item (sorted by low) in the first band
// it starts inside (band.low <= low < band.high), widening it; otherwise opens a band.
// Items come sorted by low, so every band's low is already at or below the item's.
template <typename LowOf, typename HighOf>
std::vector<Band> FormBands(size_t count, LowOf lowOf, HighOf highOf, bool highInclusive) {
  std::vector<Band> bands;
  FirstExceeding open(count);
  for (size_t i = 0; i < count; ++i) {
    const int64_t low = lowOf(i);
    // Inclusive bands take an item starting exactly at their high edge as well.
    size_t b = open.Find(highInclusive ? low - 1 : low);
    if (b == FirstExceeding::kNone) {
      bands.push_back({low, highOf(i), {i}});
      b = bands.size() - 1;
    } else {
      bands[b].low = std::min(bands[b].low, low);
      bands[b].high = std::max(bands[b].high, highOf(i));
      bands[b].members.push_back(i);
    }
    open.Set(b, bands[b].high);
  }
  return bands;
}

// Cells grouped into bands along one axis, then the bands into groups of touching bands; each
// group yields its bands' cells, band by band.
std::vector<std::vector<RuledCell>> GroupCells(std::vector<RuledCell> cells, int32_t RuledCell::*low,
                                               int32_t RuledCell::*high, int32_t RuledCell::*across) {
  std::stable_sort(cells.begin(), cells.end(), [&](const RuledCell& a, const RuledCell& b) {
    return a.*low != b.*low ? a.*low < b.*low : a.*across < b.*across;
  });
  std::vector<Band> bands = FormBands(
      cells.size(), [&](size_t i) { return int64_t(cells[i].*low); }, [&](size_t i) { return int64_t(cells[i].*high); },
      false);
  std::vector<std::vector<RuledCell>> out;
  if (bands.empty()) return out;
  std::vector<Band> groups;
  if (bands.size() == 1) {
    groups.push_back({bands[0].low, bands[0].high, {0}});
  } else {
    groups = FormBands(
        bands.size(), [&](size_t i) { return bands[i].low; }, [&](size_t i) { return bands[i].high; }, true);
  }
  for (const Band& g : groups) {
    std::vector<RuledCell> group;
    for (size_t b : g.members) {
      for (size_t c : bands[b].members) group.push_back(cells[c]);
    }
    out.push_back(std::move(group));
  }
  return out;
}

// Finds for every cell whether another cell contains it. Any cell containing c contains c's
// top-left corner, so the cells are filed in the buckets of a coarse grid they overlap and each
// cell looks only at the bucket of its corner.
class ContainmentIndex {
 public:
  explicit ContainmentIndex(const std::vector<RuledCell>& cells) : cells_(cells) {
    if (cells.empty()) return;
    int64_t left = cells[0].left, top = cells[0].top, right = cells[0].right, bottom = cells[0].bottom;
    for (const RuledCell& c : cells) {
      left = std::min<int64_t>(left, c.left);
      top = std::min<int64_t>(top, c.top);
      right = std::max<int64_t>(right, c.right);
      bottom = std::max<int64_t>(bottom, c.bottom);
    }
    const int64_t side = std::max<int64_t>(1, int64_t(std::sqrt(double(cells.size()))));
    originX_ = left;
    originY_ = top;
    cellW_ = std::max<int64_t>(1, (right - left) / side + 1);
    cellH_ = std::max<int64_t>(1, (bottom - top) / side + 1);
    columns_ = (right - left) / cellW_ + 1;
    rows_ = (bottom - top) / cellH_ + 1;
    buckets_.resize(size_t(columns_ * rows_));
    // Cells overlapping each other many times over would fill the buckets quadratically.
    int64_t budget = kFilingsPerCell * int64_t(cells.size()) + kMinFilings;
    for (size_t i = 0; i < cells.size(); ++i) {
      const RuledCell& c = cells[i];
      const int64_t filings = (BucketY(c.bottom) - BucketY(c.top) + 1) * (BucketX(c.right) - BucketX(c.left) + 1);
      if ((budget -= filings) < 0) {
        overflowed_ = true;
        return;
      }
      for (int64_t by = BucketY(c.top); by <= BucketY(c.bottom); ++by) {
        for (int64_t bx = BucketX(c.left); bx <= BucketX(c.right); ++bx) buckets_[size_t(by * columns_ + bx)].push_back(i);
      }
    }
  }

  bool Overflowed() const { return overflowed_; }

  bool IsInsideAnother(size_t index) const {
    const RuledCell& c = cells_[index];
    for (size_t k : buckets_[size_t(BucketY(c.top) * columns_ + BucketX(c.left))]) {
      const RuledCell& o = cells_[k];
      if (k != index && o.left <= c.left && o.top <= c.top && o.right >= c.right && o.bottom >= c.bottom) return true;
    }
    return false;
  }

 private:
  int64_t BucketX(int64_t x) const { return std::clamp<int64_t>((x - originX_) / cellW_, 0, columns_ - 1); }
  int64_t BucketY(int64_t y) const { return std::clamp<int64_t>((y - originY_) / cellH_, 0, rows_ - 1); }

  static constexpr int64_t kFilingsPerCell = 64;
  static constexpr int64_t kMinFilings = 1'000'000;

  const std::vector<RuledCell>& cells_;
  bool overflowed_ = false;
  int64_t originX_ = 0, originY_ = 0, cellW_ = 1, cellH_ = 1, columns_ = 1, rows_ = 1;
  std::vector<std::vector<size_t>> buckets_;
};

}  // namespace

bool RuledTableDetector::SeparateNestedCells() {
  std::vector<size_t> order(cells_.size());
  std::iota(order.begin(), order.end(), 0);
  auto area = [&](size_t i) { return int64_t(cells_[i].bottom - cells_[i].top) * int64_t(cells_[i].right - cells_[i].left); };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return area(a) < area(b); });
  const ContainmentIndex index(cells_);
  if (index.Overflowed()) return false;
  std::vector<RuledCell> outer;
  std::vector<RuledCell> nested;
  for (size_t i : order) (index.IsInsideAnother(i) ? nested : outer).push_back(cells_[i]);
  cells_ = std::move(outer);
  if (!nested.empty()) nestedCells_ = std::move(nested);
  return true;
}

std::vector<std::vector<RuledCell>> RuledTableDetector::GroupNestedCells(std::vector<RuledCell> cells) {
  return GroupCells(std::move(cells), &RuledCell::top, &RuledCell::bottom, &RuledCell::left);
}

std::vector<std::vector<RuledCell>> RuledTableDetector::GroupCellsByColumns(std::vector<RuledCell> cells) {
  return GroupCells(std::move(cells), &RuledCell::left, &RuledCell::right, &RuledCell::top);
}
