// The page is cut into regions along gaps that no rule crosses; every region with enough rules is
// a candidate, and a candidate whose rules are spaced like table rows and columns is built.
#include <algorithm>
#include <new>
#include <optional>
#include <set>

#include "RuledStatistics.h"
#include "RuledTableDetector.h"

namespace {

constexpr int32_t kMinRowCutStep = 8;
constexpr int32_t kMinColumnCutStep = 15;
constexpr int32_t kTrimDistance = 10;
// Steps between rules up to this size are double lines, not rows or columns.
constexpr int32_t kMinCountedGap = 40;
constexpr double kMinRowGap = 170;
constexpr double kMinColumnGap = 162;

bool StrictlyInside(const RuledSegment& r, const RuledRect& rect) {
  return rect.left < r.left && r.right < rect.right && rect.top < r.top && r.bottom < rect.bottom;
}

// The union of closed intervals, answering whether a point lies in any of them.
class IntervalCover {
 public:
  void Add(int32_t low, int32_t high) { spans_.push_back({low, high}); }
  void Finish() {
    std::sort(spans_.begin(), spans_.end());
    std::vector<std::pair<int32_t, int32_t>> merged;
    for (const auto& s : spans_) {
      if (!merged.empty() && s.first <= merged.back().second) {
        merged.back().second = std::max(merged.back().second, s.second);
      } else {
        merged.push_back(s);
      }
    }
    spans_ = std::move(merged);
  }
  bool Covers(int64_t at) const {
    auto it = std::upper_bound(spans_.begin(), spans_.end(), at,
                               [](int64_t v, const std::pair<int32_t, int32_t>& s) { return v < s.first; });
    return it != spans_.begin() && at <= std::prev(it)->second;
  }
  // Where to cut between two rules at low and high: the middle when nothing covers it, else the
  // middle of the widest stretch between them that nothing covers, if wider than minStretch. A
  // rule beside a table may end inside the gap under it: the table is still apart from what follows.
  std::optional<int32_t> CutBetween(int64_t low, int64_t high, int64_t minStretch) const {
    const int64_t middle = (low + high) / 2;
    if (!Covers(middle)) return static_cast<int32_t>(middle);
    int64_t bestLow = 0, bestHigh = 0;
    int64_t from = low;
    auto consider = [&](int64_t to) {
      if (to - from > bestHigh - bestLow) bestLow = from, bestHigh = to;
    };
    for (const auto& [first, last] : spans_) {
      if (last <= low) continue;
      if (first >= high) break;
      consider(std::min<int64_t>(first, high));
      from = std::max<int64_t>(from, last);
    }
    consider(high);
    if (bestHigh - bestLow <= minStretch) return std::nullopt;
    return static_cast<int32_t>((bestLow + bestHigh) / 2);
  }

 private:
  std::vector<std::pair<int32_t, int32_t>> spans_;
};

// Drops cuts equal on all four edges to an earlier one.
void RemoveDuplicateCuts(RuleList& cuts) {
  std::set<std::array<int32_t, 4>> seen;
  std::erase_if(cuts, [&](const RuledSegment& c) { return !seen.insert({c.top, c.left, c.right, c.bottom}).second; });
}

RuledSegment CutLine(int32_t top, int32_t left, int32_t right, int32_t bottom) {
  RuledSegment c;
  c.top = top;
  c.left = left;
  c.right = right;
  c.bottom = bottom;
  return c;
}

template <typename Keep>
size_t EraseCounting(RuleList& list, Keep keep) {
  return std::erase_if(list, [&](const RuledSegment& r) { return !keep(r); });
}

}  // namespace

int32_t RuledTableDetector::CollectHorizontalRulesIn(const RuledRect& rect, RuleList& out) const {
  out.clear();
  for (const RuledSegment& r : horizontal_) {
    if (StrictlyInside(r, rect)) out.push_back(r);
  }
  return static_cast<int32_t>(out.size());
}

int32_t RuledTableDetector::CollectVerticalRulesIn(const RuledRect& rect, RuleList& out) const {
  out.clear();
  for (const RuledSegment& r : vertical_) {
    if (StrictlyInside(r, rect)) out.push_back(r);
  }
  return static_cast<int32_t>(out.size());
}

void RuledTableDetector::FindRowCuts(const RuledRect& rect) {
  rowCuts_.clear();
  RuleList hs;
  if (CollectHorizontalRulesIn(rect, hs) == 0) return;
  if (std::none_of(vertical_.begin(), vertical_.end(), [&](const RuledSegment& v) { return StrictlyInside(v, rect); })) {
    return;
  }
  // Any column rule within the region's width blocks a cut, even one reaching beyond the region.
  IntervalCover blocked;
  for (const RuledSegment& v : vertical_) {
    if (v.left >= rect.left && v.right <= rect.right && v.left >= 0 && v.right > 0) blocked.Add(v.top, v.bottom);
  }
  blocked.Finish();
  for (size_t k = 0; k + 1 < hs.size(); ++k) {
    const RuledSegment& cur = hs[k];
    const RuledSegment& next = hs[k + 1];
    if (int64_t(next.top) - cur.top <= kMinRowCutStep) continue;
    const std::optional<int32_t> at = blocked.CutBetween(cur.bottom, next.top, kMinCountedGap);
    if (!at) continue;
    const int32_t y = *at;
    if (rect.top < y && y < rect.bottom && y != cur.top && next.top != cur.top) {
      rowCuts_.push_back(CutLine(y, rect.left, rect.right, y));
    }
  }
  RemoveDuplicateCuts(rowCuts_);
}

void RuledTableDetector::FindColumnCuts(const RuledRect& rect) {
  columnCuts_.clear();
  RuleList vs;
  for (const RuledSegment& v : vertical_) {
    if (rect.top < v.top && v.bottom < rect.bottom) vs.push_back(v);
  }
  if (vs.empty()) return;
  RuleList hs;
  if (CollectHorizontalRulesIn(rect, hs) == 0) return;
  IntervalCover blocked;
  for (const RuledSegment& h : hs) {
    if (h.top >= rect.top && h.bottom <= rect.bottom) blocked.Add(h.left, h.right);
  }
  blocked.Finish();
  for (size_t k = 0; k + 1 < vs.size(); ++k) {
    const RuledSegment& cur = vs[k];
    const RuledSegment& next = vs[k + 1];
    const std::optional<int32_t> at = blocked.CutBetween(cur.right, next.left, kMinCountedGap);
    if (!at) continue;
    const int32_t x = *at;
    if (rect.left < x && x < rect.right && x != cur.left && next.left != cur.left &&
        int64_t(next.left) - cur.left > kMinColumnCutStep) {
      columnCuts_.push_back(CutLine(rect.top, x, x, rect.bottom));
    }
  }
  RemoveDuplicateCuts(columnCuts_);
}

std::vector<RuledRect> RuledTableDetector::SplitRegion(const RuledRect& rect, const RuleList& cuts) {
  std::vector<RuledRect> pieces;
  auto keep = [&](const RuledRect& piece) {
    if (piece.left < piece.right && piece.top < piece.bottom) {
      pieces.push_back(piece);
      regionPieces_.push_back(piece);
    }
  };
  for (size_t i = 0; i < cuts.size(); ++i) {
    RuledRect piece;
    piece.top = i == 0 ? rect.top : cuts[i - 1].top;
    piece.left = i == 0 ? rect.left : cuts[i - 1].left;
    piece.right = cuts[i].right;
    piece.bottom = cuts[i].bottom;
    keep(piece);
  }
  if (!cuts.empty()) keep(RuledRect{cuts.back().top, cuts.back().left, rect.right, rect.bottom});
  return pieces;
}

bool RuledTableDetector::FindCuts(const RuledRect& region, bool rowsFirst, std::vector<RuledRect>& pieces) {
  const RuleList* cuts = nullptr;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if ((attempt == 0) == rowsFirst) {
      FindRowCuts(region);
      cuts = &rowCuts_;
    } else {
      FindColumnCuts(region);
      cuts = &columnCuts_;
    }
    if (!cuts->empty()) break;
  }
  if (cuts->empty()) return false;
  pieces = SplitRegion(region, *cuts);
  return true;
}

void RuledTableDetector::FindRegions(const std::vector<RuledRect>& regions, bool rowsFirst) {
  // Two levels of cuts: the page into bands or strips, each of those once more.
  std::vector<std::vector<RuledRect>> levelZero;
  for (const RuledRect& region : regions) {
    std::vector<RuledRect> pieces;
    if (FindCuts(region, rowsFirst, pieces)) levelZero.push_back(std::move(pieces));
  }
  const std::vector<RuledRect> levelOneRegions = levelZero.empty() ? regions : levelZero.front();
  regionPieces_.clear();
  std::vector<RuledRect> leaves;
  for (const RuledRect& region : levelOneRegions) {
    std::vector<RuledRect> pieces;
    if (FindCuts(region, rowsFirst, pieces)) {
      leaves.insert(leaves.end(), pieces.begin(), pieces.end());
    } else {
      leaves.push_back(region);
    }
  }
  regionPieces_ = leaves;

  for (const RuledRect& leaf : leaves) {
    if (int64_t(leaf.right) - leaf.left <= 1) continue;
    RuledTableCandidate candidate;
    candidate.rect = leaf;
    CollectHorizontalRulesIn(leaf, candidate.horizontal);
    CollectVerticalRulesIn(leaf, candidate.vertical);
    if (candidate.horizontal.size() >= 2 && candidate.vertical.size() >= 2) {
      candidates_.push_back(std::move(candidate));
      continue;
    }
    for (const RuleList* list : {&candidate.horizontal, &candidate.vertical}) {
      for (const RuledSegment& r : *list) discardedSources_.insert(discardedSources_.end(), r.sources.begin(), r.sources.end());
    }
  }
}

void RuledTableDetector::FindRegionsColumnsFirst(const std::vector<RuledRect>& regions) { FindRegions(regions, false); }

void RuledTableDetector::FindRegionsRowsFirst(const std::vector<RuledRect>& regions) { FindRegions(regions, true); }

double RuledTableDetector::AverageGap(const RuleList& list, RuleDirection direction) {
  int64_t sum = 0;
  int64_t count = 0;
  for (size_t k = 0; k + 1 < list.size(); ++k) {
    const int64_t step = direction == RuleDirection::kHorizontal ? int64_t(list[k + 1].top) - list[k].top
                                                                 : int64_t(list[k + 1].left) - list[k].left;
    if (step > kMinCountedGap) {
      sum += step;
      ++count;
    }
  }
  return count == 0 ? 0.0 : double(sum) / double(count);
}

void RuledTableDetector::TrimRulesAboveColumns(RuleList& h, const RuleList& v) {
  // A row rule above every column is a heading rule, not part of the table.
  int64_t firstColumnTop = INT64_MAX;
  for (const RuledSegment& r : v) firstColumnTop = std::min<int64_t>(firstColumnTop, r.top);
  if (EraseCounting(h, [&](const RuledSegment& r) { return int64_t(r.bottom) + kTrimDistance >= firstColumnTop; }) > 0) {
    Count(kStatRuledRulesAboveColumnsTrimmed);
  }
}

void RuledTableDetector::TrimColumnsAboveRules(const RuleList& h, RuleList& v) {
  int64_t firstRowTop = INT64_MAX;
  for (const RuledSegment& r : h) firstRowTop = std::min<int64_t>(firstRowTop, r.top);
  if (EraseCounting(v, [&](const RuledSegment& r) { return firstRowTop - kTrimDistance < int64_t(r.bottom); }) > 0) {
    Count(kStatRuledColumnsAboveRulesTrimmed);
  }
}

void RuledTableDetector::DropShortRowRules(RuleList& h, const RuleList& v) {
  const double columnGap = AverageGap(v, RuleDirection::kVertical);
  std::erase_if(h, [&](const RuledSegment& r) { return !(HorizontalLength(r) > 0.5 * columnGap); });
  SortByTopLeft(h);
}

void RuledTableDetector::JoinCollinearRules(RuleList& h, RuleList& v) {
  const int64_t mh = Mean(CollectThicknesses(h, RuleDirection::kHorizontal));
  const int64_t mv = Mean(CollectThicknesses(v, RuleDirection::kVertical));
  auto rebuild = [](RuleList& list, auto joins) {
    RuleList out;
    out.reserve(list.size());
    for (const RuledSegment& p : list) {
      if (!out.empty() && joins(out.back(), p)) {
        RuledSegment& q = out.back();
        JoinRule(q, p);
        q.R = std::min(q.R, p.R);
        q.G = std::min(q.G, p.G);
        q.B = std::min(q.B, p.B);
      } else {
        out.push_back(p);
      }
    }
    list = std::move(out);
  };
  rebuild(h, [&](const RuledSegment& q, const RuledSegment& p) {
    return p.top == q.top && int64_t(p.left) - q.right < 2 * mv && q.left < p.left;
  });
  rebuild(v, [&](const RuledSegment& q, const RuledSegment& p) {
    return p.left == q.left && int64_t(p.top) - q.bottom < 2 * mh;
  });
}

void RuledTableDetector::EvaluateCandidates() {
  for (RuledTableCandidate& candidate : candidates_) {
    try {
      EvaluateCandidate(candidate);
    } catch (const std::bad_alloc&) {
      // This table fails; the others are still looked at.
      Count(kStatRuledOutOfMemory);
      std::vector<RuledCell>().swap(cells_);
      std::vector<RuledCell>().swap(nestedCells_);
      borderSources_.clear();
      overhangingSources_.clear();
    }
  }
}

void RuledTableDetector::EvaluateCandidate(RuledTableCandidate& candidate) {
  TrimRulesAboveColumns(candidate.horizontal, candidate.vertical);
  TrimColumnsAboveRules(candidate.horizontal, candidate.vertical);
  DropShortRowRules(candidate.horizontal, candidate.vertical);
  if (candidate.horizontal.empty() || candidate.vertical.empty()) {
    RecordRejected(candidate);
    return;
  }
  JoinCollinearRules(candidate.horizontal, candidate.vertical);
  JoinCollinearRules(candidate.horizontal, candidate.vertical);
  const double rowGap = AverageGap(candidate.horizontal, RuleDirection::kHorizontal);
  const double columnGap = AverageGap(candidate.vertical, RuleDirection::kVertical);
  if (rowGap >= kMinRowGap && columnGap >= kMinColumnGap) {
    BuildTables(candidate);
  } else {
    RecordRejected(candidate);
  }
}
