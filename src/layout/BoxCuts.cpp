#include "BoxCuts.h"

#include <algorithm>

namespace {

// std::stable_sort's order, found by merging: the run already in order at the front is left as it
// is and only what follows it is sorted.
template <typename Less>
void StableOrder(BoxGroup& group, Less less) {
  const auto ordered = std::is_sorted_until(group.begin(), group.end(), less);
  if (ordered == group.end()) return;
  std::stable_sort(ordered, group.end(), less);
  std::inplace_merge(group.begin(), ordered, group.end(), less);
}

}  // namespace

std::vector<BoxGroup> CutBoxesAlong(const std::vector<PDFRect>& boxes, const BoxGroup& group, bool across,
                                    int32_t apart) {
  BoxGroup sorted = group;
  auto start = [&](int i) { return across ? boxes[i].left : boxes[i].top; };
  auto end = [&](int i) { return across ? boxes[i].right : boxes[i].bottom; };
  StableOrder(sorted, [&](int a, int b) { return start(a) < start(b); });
  std::vector<BoxGroup> parts(1);
  int32_t reach = end(sorted.front());
  for (int i : sorted) {
    if (!parts.back().empty() && int64_t{start(i)} >= int64_t{reach} + apart) parts.emplace_back();
    parts.back().push_back(i);
    reach = parts.back().size() == 1 ? end(i) : std::max(reach, end(i));
  }
  return parts;
}

size_t ColumnsOfBoxes(const std::vector<PDFRect>& boxes, const BoxGroup& group) {
  return group.size() > 1 ? CutBoxesAlong(boxes, group, true, -kBoxSlack).size() : 1;
}

void OrderByLeft(const std::vector<PDFRect>& boxes, BoxGroup& group) {
  StableOrder(group, [&](int a, int b) { return boxes[a].left < boxes[b].left; });
}
