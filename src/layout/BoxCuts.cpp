#include "BoxCuts.h"

#include <algorithm>

std::vector<BoxGroup> CutBoxesAlong(const std::vector<PDFRect>& boxes, const BoxGroup& group, bool across,
                                    int32_t apart) {
  BoxGroup sorted = group;
  auto start = [&](int i) { return across ? boxes[i].left : boxes[i].top; };
  auto end = [&](int i) { return across ? boxes[i].right : boxes[i].bottom; };
  std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return start(a) < start(b); });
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
