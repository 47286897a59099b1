// An accepted candidate's rules are tidied once more, its frame completed, and a cell is made
// for every crossing that has crossings to its right, below and diagonally opposite.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "RuledCrossings.h"
#include "RuledStatistics.h"
#include "RuledTableDetector.h"

namespace {

constexpr int32_t kSameColumnDistance = 15;
constexpr int32_t kShortRowRule = 29;
constexpr int32_t kRowMergeDistance = 40;
constexpr double kMinColumnAspect = 2.7;
constexpr int32_t kFrameGap = 150;
constexpr int32_t kFrameEndMismatch = 100;
constexpr int32_t kEdgeDistance = 10;
constexpr int64_t kMinReach = 140;
// A cell's opposite corner must lie more than this right of and below its own.
constexpr int64_t kMinCellSize = 128;
// Beyond these a candidate is not a table this program can lay out: it fails instead of taking
// the page's memory and time.
constexpr size_t kMaxCellsPerTable = 65536;
constexpr int64_t kMinCellScanBudget = 4'000'000;
constexpr int64_t kCellScanBudgetPerCrossing = 64;

// The side rules of a cell, each clipped to the cell.
RuledSegment ClipVertical(RuledSegment rule, int32_t top, int32_t bottom) {
  rule.top = top;
  rule.bottom = bottom;
  return rule;
}

RuledSegment ClipHorizontal(RuledSegment rule, int32_t left, int32_t right) {
  rule.left = left;
  rule.right = right;
  return rule;
}

bool Contains(const RuledSegment& outer, const RuledSegment& inner) {
  return outer.top <= inner.top && outer.left <= inner.left && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

}  // namespace

RuledRect RuledTableDetector::GetRulesBounds(const RuleList& list) {
  if (list.empty()) return RuledRect{-1, -1, -1, -1};
  RuledRect b{list[0].top, list[0].left, list[0].right, list[0].bottom};
  for (const RuledSegment& r : list) {
    b.top = std::min(b.top, r.top);
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

void RuledTableDetector::BuildTables(RuledTableCandidate& candidate) {
  RuleList& h = candidate.horizontal;
  RuleList& v = candidate.vertical;
  MergeOverlappingRules(h, v);
  RemoveOffColourRules(h, RuleDirection::kHorizontal);
  RemoveOffColourRules(v, RuleDirection::kVertical);
  const std::vector<RuledColourGroup> census = GroupByColour(v);
  DropThickRules(h, v);
  MergeTwoColourColumns(census, v);
  MergeDoubleRules(h);
  BuildCells(h, v);
  if (!SeparateNestedCells()) {
    Count(kStatRuledCellScanCapped);
    cells_.clear();
    return;
  }
  std::stable_sort(cells_.begin(), cells_.end(), [](const RuledCell& a, const RuledCell& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });

  // The outer table first, then the tables nested in its cells.
  std::vector<std::vector<RuledCell>> groups;
  groups.push_back(std::move(cells_));
  if (!nestedCells_.empty()) {
    std::vector<std::vector<RuledCell>> nested = GroupNestedCells(nestedCells_);
    if (nested.size() < 2) {
      groups.push_back(std::move(nestedCells_));
    } else {
      for (std::vector<RuledCell>& g : nested) groups.push_back(std::move(g));
    }
    nestedCells_.clear();
  }
  for (std::vector<RuledCell>& group : groups) {
    if (group.size() <= 1) continue;
    cells_ = std::move(group);
    try {
      RecordCellGroup(candidate);
    } catch (const std::bad_alloc&) {
      Count(kStatRuledOutOfMemory);
      borderSources_.clear();
      overhangingSources_.clear();
    }
  }
  cells_.clear();
}

void RuledTableDetector::MergeOverlappingRules(RuleList& h, RuleList& v) {
  SortByTopLeft(v);
  SortByLeftTop(v);
  if (!v.empty()) {
    RuleList out{v.front()};
    for (size_t k = 1; k < v.size(); ++k) {
      const RuledSegment& p = v[k];
      RuledSegment& q = out.back();
      bool append;
      if (int64_t(p.left) - q.left > kSameColumnDistance) {
        append = true;
      } else if (q.top == p.top && q.right == p.right) {
        append = false;
      } else if (q.top < p.top && p.bottom < q.bottom) {
        append = false;
      } else if (std::abs(int64_t(q.left) - p.left) > 4 || std::abs(int64_t(q.right) - p.right) > 4 ||
                 std::abs(int64_t(p.bottom) - q.top) > 4) {
        append = p.left < q.left || q.right < p.right || int64_t(p.top) - q.bottom > 16;
      } else {
        append = false;
      }
      if (append) {
        out.push_back(p);
      } else {
        JoinRule(q, p);
      }
    }
    v = std::move(out);
  }
  if (!h.empty()) {
    RuleList out{h.front()};
    for (size_t k = 1; k < h.size(); ++k) {
      const RuledSegment& p = h[k];
      RuledSegment& q = out.back();
      if (int64_t(p.top) - q.top <= kRowMergeDistance && (q.left == p.left || Contains(p, q))) {
        JoinRule(q, p);
      } else if (HorizontalLength(p) > kShortRowRule) {
        out.push_back(p);
      }
    }
    h = std::move(out);
  }
}

void RuledTableDetector::MergeTwoColourColumns(const std::vector<RuledColourGroup>& census, RuleList& v) {
  if (census.size() == 2) {
    RuleList merged = census[0].rules;
    const int64_t mean = Mean(CollectThicknesses(census[0].rules, RuleDirection::kVertical));
    // A single thick piece of the second colour is a coloured band beside the column, not a rule.
    for (const RuledSegment& r : census[1].rules) {
      if (VerticalThickness(r) > 12 * mean && r.sources.size() == 1) continue;
      merged.push_back(r);
    }
    std::erase_if(merged, [](const RuledSegment& r) {
      const int64_t width = VerticalThickness(r);
      const int64_t height = VerticalLength(r);
      if (width <= 0) return height <= 0;
      return double(height) / double(width) < kMinColumnAspect;
    });
    v = std::move(merged);
  }
  SortByTopLeft(v);
  SortByLeftTop(v);
}

void RuledTableDetector::MergeDoubleRules(RuleList& h) {
  if (h.empty()) return;
  RuleList out{h.front()};
  for (size_t k = 1; k < h.size(); ++k) {
    const RuledSegment& s = h[k];
    RuledSegment& p = out.back();
    const bool continuesLeft = std::abs(int64_t(s.top) - p.top) <= kRowMergeDistance &&
                               std::abs(int64_t(HorizontalThickness(s)) - HorizontalThickness(p)) <= 2 &&
                               s.right == p.left;
    const bool doubles = std::abs(int64_t(s.top) - p.bottom) < 30 && std::abs(int64_t(s.left) - p.left) < 30 &&
                         std::abs(int64_t(s.right) - p.right) < 30;
    if (continuesLeft || doubles) {
      JoinRule(p, s);
    } else {
      out.push_back(s);
    }
  }
  h = std::move(out);
}

void RuledTableDetector::AddMissingFrameRules(RuleList& h, RuleList& v, int32_t mh, int32_t mv) {
  RuledRect hb = GetRulesBounds(h);
  RuledRect vb = GetRulesBounds(v);
  bool added = false;
  auto add = [&](RuleList& list, bool first, RuledSegment rule) {
    list.insert(first ? list.begin() : list.end(), std::move(rule));
    hb = GetRulesBounds(h);
    vb = GetRulesBounds(v);
    added = true;
  };
  if (int64_t(hb.top) - vb.top > kFrameGap) add(h, true, MakeSyntheticRule(vb.top, hb.left, hb.right, vb.top + mh, 255));
  if (int64_t(vb.left) - hb.left > kFrameGap) add(v, true, MakeSyntheticRule(hb.top, hb.left, hb.left + mv, vb.bottom, 255));
  if (int64_t(hb.right) - vb.right > kFrameGap) {
    add(v, false, MakeSyntheticRule(hb.top, hb.right - mv, hb.right, vb.bottom, 255));
  }
  if (int64_t(vb.bottom) - hb.bottom > kFrameGap) {
    add(h, false, MakeSyntheticRule(vb.bottom - mh, hb.left, hb.right, vb.bottom, 255));
  }
  if (added) Count(kStatRuledFrameRulesAdded);
}

void RuledTableDetector::AlignFrameRuleEnds(RuleList& h, RuleList& v) {
  if (h.empty() || v.empty()) return;
  const RuledRect hb = GetRulesBounds(h);
  const RuledRect vb = GetRulesBounds(v);
  RuledSegment& h0 = h.front();
  RuledSegment& hn = h.back();
  RuledSegment& v0 = v.front();
  RuledSegment& vn = v.back();
  if (int64_t(hb.top) - vb.top < kFrameGap) {
    if (std::abs(int64_t(h0.left) - hn.left) > kFrameEndMismatch) h0.left = hn.left = std::min(h0.left, hn.left);
    if (std::abs(int64_t(h0.right) - hn.right) > kFrameEndMismatch) h0.right = hn.right = std::max(h0.right, hn.right);
  }
  if (int64_t(hb.right) - vb.right < kFrameGap) {
    if (std::abs(int64_t(v0.top) - vn.top) > kFrameEndMismatch) v0.top = vn.top = std::min(v0.top, vn.top);
    if (std::abs(int64_t(v0.bottom) - vn.bottom) > kFrameEndMismatch) v0.bottom = vn.bottom = std::max(v0.bottom, vn.bottom);
  }
  for (RuledSegment* edge : {&v0, &vn}) {
    if (std::abs(int64_t(edge->top) - vb.top) > kFrameGap) edge->top = vb.top;
  }
}

void RuledTableDetector::ReplaceEdgeColumns(RuleList& h, RuleList& v) {
  (void)h;
  if (v.empty()) return;
  const RuledRect vb = GetRulesBounds(v);
  RuleList middle;
  int leftEdges = 0;
  int rightEdges = 0;
  for (const RuledSegment& r : v) {
    if (std::abs(int64_t(r.left) - vb.left) <= kEdgeDistance) {
      ++leftEdges;
    } else if (std::abs(int64_t(r.right) - vb.right) <= kEdgeDistance) {
      ++rightEdges;
    } else {
      middle.push_back(r);
    }
  }
  if (leftEdges <= 1 && rightEdges <= 1) return;
  // A broken outer edge becomes one black rule over the table's height.
  RuledSegment left = leftEdges < 2 ? v.front() : MakeSyntheticRule(vb.top, vb.left, vb.left + kEdgeDistance, vb.bottom, 0);
  RuledSegment right = rightEdges < 2 ? v.back() : MakeSyntheticRule(vb.top, vb.right - kEdgeDistance, vb.right, vb.bottom, 0);
  RuleList rebuilt;
  rebuilt.reserve(middle.size() + 2);
  rebuilt.push_back(std::move(left));
  for (RuledSegment& r : middle) rebuilt.push_back(std::move(r));
  rebuilt.push_back(std::move(right));
  v = std::move(rebuilt);
}

void RuledTableDetector::BuildCells(RuleList& h, RuleList& v) {
  const int32_t mh = Mean(CollectThicknesses(h, RuleDirection::kHorizontal));
  int32_t mv = Mean(CollectThicknesses(v, RuleDirection::kVertical));
  if (h.size() > 2 && v.size() > 2) {
    AddMissingFrameRules(h, v, mh, mv);
    mv = Mean(CollectThicknesses(v, RuleDirection::kVertical));
    AlignFrameRuleEnds(h, v);
  }
  ReplaceEdgeColumns(h, v);
  cells_.clear();

  const RuledCrossings crossings(h, v, tolerances_, std::max<int64_t>(2 * int64_t(mv), kMinReach));
  int64_t budget = std::max<int64_t>(kMinCellScanBudget, kCellScanBudgetPerCrossing * int64_t(crossings.Count()));
  for (size_t k = 0; k < crossings.Count(); ++k) {
    const RuledCrossing q = crossings.At(k);
    bool tooClose = false;
    std::optional<RuledCrossing> o = crossings.FindOppositeCorner(q, kMinCellSize, budget, tooClose);
    if (tooClose) Count(kStatRuledCrossingsTooClose);
    if (budget < 0 || cells_.size() >= kMaxCellsPerTable) {
      Count(kStatRuledCellScanCapped);
      cells_.clear();
      return;
    }
    if (!o) continue;
    RuledCell cell;
    cell.top = q.y;
    cell.left = q.x;
    cell.right = o->x;
    cell.bottom = o->y;
    cell.leftBorder = ClipVertical(v[q.vIndex], cell.top, cell.bottom);
    cell.topBorder = ClipHorizontal(h[q.hIndex], cell.left, cell.right);
    cell.rightBorder = ClipVertical(v[o->vIndex], cell.top, cell.bottom);
    cell.bottomBorder = ClipHorizontal(h[o->hIndex], cell.left, cell.right);
    cells_.push_back(std::move(cell));
  }
}
