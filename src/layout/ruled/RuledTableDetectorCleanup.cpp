// Rule clean-up: edges snapped into line, coloured companions and bars next to rules removed,
// tiny rules dropped, a plain box around content taken away.
#include <algorithm>
#include <cstdlib>

#include "RuledStatistics.h"
#include "RuledTableDetector.h"

namespace {

// Edges closer than this to their neighbour are one line.
constexpr int64_t kSnapDistance = 49;
// A rule of another colour this close beside a black rule is its shadow or underline.
constexpr int64_t kCompanionDistance = 30;
constexpr int64_t kCompanionOverlap = 10;
// Coloured rules thicker than this are shading bands when the page's rules are not black.
constexpr int32_t kMaxColouredThickness = 98;
// A bar is this many times thicker than the mean rule of the other direction.
constexpr int32_t kBarFactor = 5;
constexpr int32_t kBarDistance = 30;
constexpr int64_t kMaxTinyArea = 675;
constexpr int32_t kFrameTolerance = 10;
constexpr int32_t kSpanningLength = 100;

using Edge = int32_t RuledSegment::*;

// Snaps runs of rules whose lead edges lie in one line to the run's mean edge, keeping each
// rule's thickness. Returns whether any rule moved.
bool SnapRuns(RuleList& list, Edge lead, Edge trail) {
  bool moved = false;
  auto close = [&](size_t begin, size_t end) {
    if (end - begin < 2) return;
    int64_t sum = 0;
    for (size_t i = begin; i < end; ++i) sum += list[i].*lead;
    const int64_t mean = sum / int64_t(end - begin);
    for (size_t i = begin; i < end; ++i) {
      const int64_t old = list[i].*lead;
      if (std::llabs(old - mean) > kSnapDistance || old == mean) continue;
      list[i].*lead = static_cast<int32_t>(mean);
      list[i].*trail = static_cast<int32_t>(list[i].*trail + (mean - old));
      moved = true;
    }
  };
  size_t start = 0;
  for (size_t i = 1; i < list.size(); ++i) {
    if (std::llabs(int64_t(list[i].*lead) - list[i - 1].*lead) > kSnapDistance) {
      close(start, i);
      start = i;
    }
  }
  close(start, list.size());
  return moved;
}

// Is some black rule lying next to s across the rule direction (lead and trail are the edges
// across it)? Where the rules lie along the direction does not matter.
class BlackNeighbours {
 public:
  BlackNeighbours(const RuleList& list, Edge lead, Edge trail) : lead_(lead), trail_(trail) {
    std::vector<std::pair<int32_t, int32_t>> byLead;
    for (const RuledSegment& d : list) {
      if (IsBlack(d)) byLead.push_back({d.*lead, d.*trail});
    }
    std::sort(byLead.begin(), byLead.end());
    for (const auto& [l, t] : byLead) {
      leads_.push_back(l);
      trails_.push_back(t);
    }
    suffixMinTrail_.assign(byLead.size() + 1, INT32_MAX);
    for (size_t i = byLead.size(); i-- > 0;) suffixMinTrail_[i] = std::min(suffixMinTrail_[i + 1], byLead[i].second);
    std::sort(trails_.begin(), trails_.end());
  }

  bool Touches(const RuledSegment& s) const {
    const int64_t lead = s.*lead_;
    const int64_t trail = s.*trail_;
    // A black rule inside s's band: it starts at or after s and ends before s's end plus a little.
    size_t first = std::lower_bound(leads_.begin(), leads_.end(), lead, Less) - leads_.begin();
    if (int64_t(suffixMinTrail_[first]) <= trail + kCompanionOverlap) return true;
    // A black rule starting where s ends, or ending where s starts.
    return AnyNear(leads_, trail) || AnyNear(trails_, lead);
  }

 private:
  static bool Less(int32_t v, int64_t x) { return int64_t(v) < x; }
  static bool AnyNear(const std::vector<int32_t>& sorted, int64_t at) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), at - kCompanionDistance + 1, Less);
    return it != sorted.end() && int64_t(*it) < at + kCompanionDistance;
  }

  Edge lead_;
  Edge trail_;
  std::vector<int32_t> leads_;   // sorted, paired with suffixMinTrail_
  std::vector<int32_t> trails_;  // sorted on their own
  std::vector<int32_t> suffixMinTrail_;
};

// Marks rule e when it is a bar: thicker than limit and close to a neighbour in the list.
template <typename GapBefore>
std::vector<bool> MarkBars(const RuleList& list, RuleDirection direction, int64_t limit, GapBefore gap) {
  std::vector<bool> marked(list.size(), false);
  for (size_t e = 0; e < list.size(); ++e) {
    if (Thickness(list[e], direction) <= limit) continue;
    bool close = e > 0 && gap(list[e - 1], list[e]) < kBarDistance;
    if (!close && e + 1 < list.size()) close = gap(list[e], list[e + 1]) < kBarDistance;
    marked[e] = close;
  }
  return marked;
}

// Removes the marked rules; true when there was any.
bool RemoveMarked(RuleList& list, const std::vector<bool>& marked) {
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (marked[i]) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  bool removed = kept != list.size();
  list.resize(kept);
  return removed;
}

}  // namespace

std::vector<int32_t> RuledTableDetector::CollectThicknesses(const RuleList& list, RuleDirection direction) const {
  std::vector<int32_t> t;
  t.reserve(list.size());
  for (const RuledSegment& r : list) t.push_back(Thickness(r, direction));
  return t;
}

int32_t RuledTableDetector::Mean(const std::vector<int32_t>& thicknesses) {
  if (thicknesses.empty()) {
    Count(kStatRuledEmptyThicknessMean);
    return 0;
  }
  int64_t sum = 0;
  for (int32_t t : thicknesses) sum += t;
  return static_cast<int32_t>(sum / int64_t(thicknesses.size()));
}

void RuledTableDetector::SnapVerticalRules(RuleList& v) {
  if (SnapRuns(v, &RuledSegment::left, &RuledSegment::right)) SortByLeftTop(v);
}

void RuledTableDetector::SnapHorizontalRules(RuleList& h) {
  if (SnapRuns(h, &RuledSegment::top, &RuledSegment::bottom)) SortByTopLeft(h);
}

void RuledTableDetector::RemoveOffColourRules(RuleList& list, RuleDirection direction) {
  std::vector<RuledColourGroup> census = GroupByColour(list);
  if (census.size() < 2) return;
  const RuledColourGroup& dominant = census.front();
  if (dominant.R == 0 && dominant.G == 0 && dominant.B == 0) {
    const bool horizontal = direction == RuleDirection::kHorizontal;
    BlackNeighbours black(list, horizontal ? &RuledSegment::top : &RuledSegment::left,
                          horizontal ? &RuledSegment::bottom : &RuledSegment::right);
    std::erase_if(list, [&](const RuledSegment& s) { return !IsBlack(s) && black.Touches(s); });
  } else {
    std::erase_if(list, [&](const RuledSegment& s) {
      return !IsBlack(s) && Thickness(s, direction) > kMaxColouredThickness;
    });
  }
}

void RuledTableDetector::RemoveHorizontalBars(RuleList& h, const std::vector<int32_t>& verticalThicknesses) {
  if (h.size() < 2) return;
  const int64_t limit = int64_t(kBarFactor) * Mean(verticalThicknesses);
  auto gap = [](const RuledSegment& a, const RuledSegment& b) { return int64_t(b.top) - a.bottom; };
  if (RemoveMarked(h, MarkBars(h, RuleDirection::kHorizontal, limit, gap))) Count(kStatRuledHorizontalBarsRemoved);
}

void RuledTableDetector::RemoveVerticalBars(RuleList& v, const std::vector<int32_t>& horizontalThicknesses) {
  if (v.size() < 2) return;
  const int64_t limit = int64_t(kBarFactor) * Mean(horizontalThicknesses);
  auto gap = [](const RuledSegment& a, const RuledSegment& b) { return int64_t(b.left) - a.right; };
  if (RemoveMarked(v, MarkBars(v, RuleDirection::kVertical, limit, gap))) Count(kStatRuledVerticalBarsRemoved);
}

void RuledTableDetector::RemoveTinyRules(RuleList& list) {
  std::vector<bool> tiny(list.size(), false);
  for (size_t i = 0; i < list.size(); ++i) {
    const RuledSegment& r = list[i];
    tiny[i] = !(RuleArea(r) > kMaxTinyArea || r.right - r.left < 2);
    if (tiny[i]) discardedSources_.insert(discardedSources_.end(), r.sources.begin(), r.sources.end());
  }
  if (RemoveMarked(list, tiny)) Count(kStatRuledTinyRulesRemoved);
}

void RuledTableDetector::StripOuterFrame(RuleList& h, RuleList& v) {
  if (h.size() <= 2 || v.size() <= 2) return;
  const RuledSegment& h0 = h.front();
  const RuledSegment& hn = h.back();
  const RuledSegment& v0 = v.front();
  const RuledSegment& vn = v.back();
  const int64_t gaps[] = {
      int64_t(v0.top) - h0.top,       int64_t(vn.top) - h0.top,       int64_t(h0.left) - v0.left,
      int64_t(hn.left) - v0.left,     int64_t(h0.right) - vn.right,   int64_t(hn.right) - vn.right,
      int64_t(v0.bottom) - hn.bottom, int64_t(vn.bottom) - hn.bottom, int64_t(v0.top) - vn.top,
      int64_t(v0.bottom) - vn.bottom, int64_t(h0.left) - hn.left,     int64_t(h0.right) - hn.right,
  };
  for (int64_t g : gaps) {
    if (std::llabs(g) > kFrameTolerance) return;
  }
  // An inner rule as long as the frame makes the frame a table border.
  auto spans = [](const RuleList& list, RuleDirection d) {
    const int64_t frame = Length(list.front(), d);
    for (size_t i = 1; i + 1 < list.size(); ++i) {
      if (std::llabs(int64_t(Length(list[i], d)) - frame) <= kSpanningLength) return true;
    }
    return false;
  };
  if (spans(h, RuleDirection::kHorizontal) || spans(v, RuleDirection::kVertical)) return;
  h.erase(h.end() - 1);
  h.erase(h.begin());
  v.erase(v.end() - 1);
  v.erase(v.begin());
}
