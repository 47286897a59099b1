#include "RuledSegment.h"

#include <algorithm>

namespace {

void Unite(RuledSegment& a, const RuledSegment& b) {
  a.top = std::min(a.top, b.top);
  a.left = std::min(a.left, b.left);
  a.right = std::max(a.right, b.right);
  a.bottom = std::max(a.bottom, b.bottom);
}

}  // namespace

void AppendSources(RuledSegment& a, const RuledSegment& b) {
  a.sources.insert(a.sources.end(), b.sources.begin(), b.sources.end());
}

void JoinRule(RuledSegment& a, const RuledSegment& b) {
  Unite(a, b);
  AppendSources(a, b);
}

void JoinRuleMergingIds(RuledSegment& a, const RuledSegment& b) {
  Unite(a, b);
  for (int32_t id : b.sources) {
    if (std::find(a.sources.begin(), a.sources.end(), id) == a.sources.end()) a.sources.push_back(id);
  }
}

void SortByTopLeft(RuleList& list) {
  std::stable_sort(list.begin(), list.end(), [](const RuledSegment& a, const RuledSegment& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
}

void SortByLeftTop(RuleList& list) {
  std::stable_sort(list.begin(), list.end(), [](const RuledSegment& a, const RuledSegment& b) {
    return a.left != b.left ? a.left < b.left : a.top < b.top;
  });
}

RuledSegment MakeSyntheticRule(int32_t top, int32_t left, int32_t right, int32_t bottom, int32_t grey) {
  RuledSegment r;
  r.top = top;
  r.left = left;
  r.right = right;
  r.bottom = bottom;
  r.R = r.G = r.B = grey;
  return r;
}
