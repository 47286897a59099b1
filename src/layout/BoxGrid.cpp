#include "BoxGrid.h"

#include <algorithm>

namespace {

// A box over more cells than this is cheaper to hand to every query.
constexpr int64_t kMaxCellsPerBox = 64;

}  // namespace

int64_t BoxGrid::CellOf(int32_t v) const {
  // Floor division, so that negative coordinates get cells of their own.
  const int64_t q = v / cellSize_;
  return (v % cellSize_ != 0 && v < 0) ? q - 1 : q;
}

int BoxGrid::Add(const PDFRect& box) {
  const int id = count_++;
  stamp_.push_back(0);
  const int64_t x0 = CellOf(std::min(box.left, box.right)), x1 = CellOf(std::max(box.left, box.right));
  const int64_t y0 = CellOf(std::min(box.top, box.bottom)), y1 = CellOf(std::max(box.top, box.bottom));
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerBox) {
    large_.push_back(id);
    return id;
  }
  for (int64_t cy = y0; cy <= y1; ++cy)
    for (int64_t cx = x0; cx <= x1; ++cx) cells_[Key(cx, cy)].push_back(id);
  return id;
}

void BoxGrid::Query(const PDFRect& box, std::vector<int>& out) const {
  out.clear();
  if (++query_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    query_ = 1;
  }
  auto take = [&](int id) {
    if (stamp_[static_cast<size_t>(id)] == query_) return;
    stamp_[static_cast<size_t>(id)] = query_;
    out.push_back(id);
  };
  for (int id : large_) take(id);
  const int64_t x0 = CellOf(std::min(box.left, box.right)), x1 = CellOf(std::max(box.left, box.right));
  const int64_t y0 = CellOf(std::min(box.top, box.bottom)), y1 = CellOf(std::max(box.top, box.bottom));
  // A query box over very many cells looks at every entry instead.
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > int64_t{4} * static_cast<int64_t>(cells_.size()) + kMaxCellsPerBox) {
    for (const auto& [key, ids] : cells_)
      for (int id : ids) take(id);
  } else {
    for (int64_t cy = y0; cy <= y1; ++cy)
      for (int64_t cx = x0; cx <= x1; ++cx) {
        auto it = cells_.find(Key(cx, cy));
        if (it == cells_.end()) continue;
        for (int id : it->second) take(id);
      }
  }
  std::sort(out.begin(), out.end());
}
