#include "BoxCuts.h"

#include <algorithm>
#include <utility>

namespace {

// std::stable_sort's order, found by merging: the run already in order at the front is left as it
// is and only what follows it is sorted.
template <typename Less>
void StableOrder(BoxGroup& group, Less less) {
  const auto ordered = std::is_sorted_until(group.begin(), group.end(), less);
  if (ordered == group.end()) return;
  // A few boxes after the run in order (a band added to a part) are each put after the last box
  // not behind them, which needs no buffer.
  constexpr long kFewAdded = 16;
  if (group.end() - ordered <= kFewAdded) {
    for (auto next = ordered; next != group.end(); ++next)
      std::rotate(std::upper_bound(group.begin(), next, *next, less), next, next + 1);
    return;
  }
  std::stable_sort(ordered, group.end(), less);
  std::inplace_merge(group.begin(), ordered, group.end(), less);
}

}  // namespace

OrderedCut CutInOrder(const std::vector<PDFRect>& boxes, BoxGroup group, bool across, int32_t apart) {
  OrderedCut cut{std::move(group), {}};
  BoxGroup& sorted = cut.sorted;
  auto start = [&](int i) { return across ? boxes[i].left : boxes[i].top; };
  auto end = [&](int i) { return across ? boxes[i].right : boxes[i].bottom; };
  StableOrder(sorted, [&](int a, int b) { return start(a) < start(b); });
  int32_t reach = end(sorted.front());
  for (size_t k = 1; k < sorted.size(); ++k) {
    const int i = sorted[k];
    if (int64_t{start(i)} >= int64_t{reach} + apart) {
      cut.begins.push_back(k);
      reach = end(i);
    } else {
      reach = std::max(reach, end(i));
    }
  }
  return cut;
}

std::vector<BoxGroup> CutBoxesAlong(const std::vector<PDFRect>& boxes, const BoxGroup& group, bool across,
                                    int32_t apart) {
  return PartsOf(CutInOrder(boxes, group, across, apart));
}

std::vector<BoxGroup> PartsOf(OrderedCut cut) {
  std::vector<BoxGroup> parts;
  if (cut.begins.empty()) {
    parts.push_back(std::move(cut.sorted));
    return parts;
  }
  parts.reserve(cut.begins.size() + 1);
  cut.begins.push_back(cut.sorted.size());
  size_t first = 0;
  for (size_t next : cut.begins) {
    parts.emplace_back(cut.sorted.begin() + static_cast<long>(first), cut.sorted.begin() + static_cast<long>(next));
    first = next;
  }
  return parts;
}

void OrderByLeft(const std::vector<PDFRect>& boxes, BoxGroup& group) {
  StableOrder(group, [&](int a, int b) { return boxes[a].left < boxes[b].left; });
}
