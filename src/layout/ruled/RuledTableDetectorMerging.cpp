// The rule merges: pieces of one drawn line, close and doubled lines, side-by-side pairs and
// stacked rules become one rule each.
#include <algorithm>
#include <cstdlib>

#include "RuledStatistics.h"
#include "RuledTableDetector.h"

namespace {

// A row of the horizontal merge shorter than this is a fragment, not a rule.
constexpr int32_t kMinRowRuleLength = 20;
// A rule this much shorter than its neighbour (percent) is text decoration beside it.
constexpr int64_t kMinLengthRatio = 30;
constexpr int64_t kMaxLengthFactor = 16;
constexpr int32_t kMaxThicknessDifference = 20;
constexpr int32_t kMinStackedLength = 40;

// The consecutive runs of a list that share one edge value.
template <typename Visit>
void ForEachRun(const RuleList& list, int32_t RuledSegment::*edge, Visit visit) {
  for (size_t begin = 0; begin < list.size();) {
    size_t end = begin + 1;
    while (end < list.size() && list[end].*edge == list[begin].*edge) ++end;
    visit(begin, end);
    begin = end;
  }
}

int64_t Percent(int64_t part, int64_t whole) { return whole > 0 ? part * 100 / whole : INT64_MAX; }

}  // namespace

void RuledTableDetector::MergeHorizontalRules(RuleList& h) {
  const int32_t gap = tolerances_.overlapGap;
  const int32_t tolerance = tolerances_.mergeTolerance;

  // Pieces of one row with small gaps are one rule; tiny leftovers are dropped.
  RuleList r1;
  auto close = [&](RuledSegment& a) {
    if (HorizontalLength(a) <= kMinRowRuleLength) {
      if (!a.sources.empty()) Count(kStatRuledShortPieceDropped);
      discardedSources_.insert(discardedSources_.end(), a.sources.begin(), a.sources.end());
    } else {
      r1.push_back(std::move(a));
    }
  };
  ForEachRun(h, &RuledSegment::top, [&](size_t begin, size_t end) {
    RuledSegment a = h[begin];
    for (size_t i = begin + 1; i < end; ++i) {
      if (int64_t(h[i].left) - a.right >= gap) {
        close(a);
        a = h[i];
      } else {
        JoinRule(a, h[i]);
      }
    }
    close(a);
  });
  if (r1.empty()) {
    h.clear();
    return;
  }

  // A rule just below another and overlapping it is the same line drawn thicker.
  RuleList r2{r1.front()};
  for (size_t k = 1; k < r1.size(); ++k) {
    const RuledSegment& q = r1[k];
    RuledSegment& p = r2.back();
    const int64_t dy = int64_t(q.top) - p.top;
    if (dy == 0) {
      if (q.left <= p.left && q.right >= p.right) {
        JoinRuleMergingIds(p, q);
      } else {
        r2.push_back(q);
      }
    } else if (dy > 0 && dy < tolerance) {
      if (q.left >= p.right || q.right <= p.left || int64_t(q.top) - p.bottom >= gap) {
        r2.push_back(q);
        continue;
      }
      const int64_t lp = HorizontalLength(p);
      const int64_t lq = HorizontalLength(q);
      if (Percent(lp, lq) <= kMinLengthRatio || !SameColour(p, q)) {
        r2.push_back(q);
      } else if (lq > 0 && lp / lq <= kMaxLengthFactor) {
        JoinRule(p, q);
      }
    } else {
      r2.push_back(q);
    }
  }

  // A rule close below an earlier one of its colour and similar length doubles it.
  RuleList r3;
  for (const RuledSegment& i : r2) {
    bool placed = false;
    for (size_t k = r3.size(); k-- > 0 && !placed;) {
      RuledSegment& q = r3[k];
      if (int64_t(i.top) - q.top >= tolerance) break;
      if (int64_t(i.left) >= int64_t(q.left) - tolerance && int64_t(i.left) <= int64_t(q.right) + tolerance &&
          int64_t(i.top) - q.bottom < gap) {
        if (Percent(HorizontalLength(q), HorizontalLength(i)) > kMinLengthRatio && SameColour(i, q)) {
          JoinRuleMergingIds(q, i);
          placed = true;
        }
        break;
      }
    }
    if (!placed) r3.push_back(i);
  }
  h = std::move(r3);
}

void RuledTableDetector::MergeVerticalRules(RuleList& v) {
  const int32_t gap = tolerances_.overlapGap;
  const int32_t tolerance = tolerances_.mergeTolerance;

  // Pieces of one column of one colour and thickness are one rule; others in it are dropped.
  RuleList r1;
  auto close = [&](RuledSegment& a) {
    if (VerticalLength(a) > kMinRowRuleLength) r1.push_back(std::move(a));
  };
  ForEachRun(v, &RuledSegment::left, [&](size_t begin, size_t end) {
    RuledSegment a = v[begin];
    for (size_t i = begin + 1; i < end; ++i) {
      const RuledSegment& s = v[i];
      if (int64_t(s.top) - a.bottom >= gap) {
        close(a);
        a = s;
      } else if (SameColour(s, a) &&
                 std::abs(int64_t(VerticalThickness(s)) - VerticalThickness(a)) <= kMaxThicknessDifference) {
        JoinRuleMergingIds(a, s);
      }
    }
    close(a);
  });
  if (r1.empty()) {
    v.clear();
    return;
  }

  // Neighbouring columns of the same extent are one rule drawn in two strokes.
  RuleList r2{r1.front()};
  for (size_t k = 1; k < r1.size(); ++k) {
    const RuledSegment& s = r1[k];
    RuledSegment& p = r2.back();
    const int64_t dx = int64_t(s.left) - p.left;
    if (dx > 0 && dx < tolerance) {
      if (std::abs(int64_t(p.top) - s.top) < tolerance && std::abs(int64_t(p.right) - s.right) < tolerance &&
          std::abs(int64_t(p.bottom) - s.bottom) < tolerance && int64_t(s.left) - p.right < gap) {
        JoinRuleMergingIds(p, s);
      } else {
        r2.push_back(s);
      }
    } else if (dx == 0) {
      if (p.top >= s.top && s.bottom >= p.bottom) {
        JoinRuleMergingIds(p, s);
      } else if (int64_t(s.right) - p.right > 10 || s.top < p.top || int64_t(s.top) - p.bottom > 45) {
        r2.push_back(s);
      } else {
        JoinRuleMergingIds(p, s);
      }
    } else {
      r2.push_back(s);
    }
  }

  // A rule right beside an earlier one that it overlaps is its double: joined when it ends at
  // the same right edge in the same colour, dropped otherwise.
  RuleList r3;
  for (const RuledSegment& i : r2) {
    bool settled = false;
    for (size_t k = r3.size(); k-- > 0;) {
      Count(kStatRuledVerticalMergeScanStep);
      RuledSegment& q = r3[k];
      if (int64_t(i.left) - q.left >= tolerance) break;
      if (int64_t(i.top) >= int64_t(q.top) - tolerance && int64_t(i.top) <= int64_t(q.bottom) + tolerance &&
          int64_t(i.left) - q.right < gap) {
        if (SameColour(i, q) && i.right == q.right) JoinRuleMergingIds(q, i);
        settled = true;
        break;
      }
    }
    if (!settled) r3.push_back(i);
  }
  v = std::move(r3);
}

void RuledTableDetector::MergeParallelPairs(RuleList& h, RuleList& v) {
  // Joining the first mergeable neighbour pair and starting again from the front is the same as
  // one pass over a stack: a join can only make the pair before it mergeable.
  auto mergePairs = [](RuleList& list, bool (*merge)(RuledSegment& a, const RuledSegment& b)) {
    RuleList out;
    out.reserve(list.size());
    for (RuledSegment& r : list) {
      out.push_back(std::move(r));
      while (out.size() >= 2 && merge(out[out.size() - 2], out.back())) out.pop_back();
    }
    list = std::move(out);
  };
  mergePairs(v, [](RuledSegment& a, const RuledSegment& b) {
    if (a.top != b.top || a.bottom != b.bottom) return false;
    if (a.left == b.left) {
      a.right = std::max(a.right, b.right);
    } else if (a.right == b.right) {
      a.left = std::min(a.left, b.left);
    } else if (a.left == b.right || b.left == a.right) {
      a.left = std::min(a.left, b.left);
      a.right = std::max(a.right, b.right);
    } else {
      return false;
    }
    AppendSources(a, b);
    return true;
  });
  mergePairs(h, [](RuledSegment& a, const RuledSegment& b) {
    if (a.left != b.left || a.right != b.right) return false;
    if (a.top == b.top) {
      a.bottom = std::max(a.bottom, b.bottom);
    } else if (a.bottom == b.bottom) {
      a.top = std::min(a.top, b.top);
    } else if (a.top == b.bottom || b.top == a.bottom) {
      a.top = std::min(a.top, b.top);
      a.bottom = std::max(a.bottom, b.bottom);
    } else {
      return false;
    }
    AppendSources(a, b);
    return true;
  });
}

void RuledTableDetector::MergeStackedRules(RuleList& h, RuleList& v) {
  RuleList nh;
  for (const RuledSegment& q : h) {
    if (HorizontalLength(q) <= kMinStackedLength) continue;
    if (nh.empty()) {
      nh.push_back(q);
      continue;
    }
    RuledSegment& p = nh.back();
    const bool apart = std::max(p.left, q.left) >= std::min(p.right, q.right) ||
                       int64_t(q.top) - p.bottom > tolerances_.overlapGap ||
                       Percent(HorizontalLength(p), HorizontalLength(q)) <= kMinLengthRatio;
    if (apart) {
      nh.push_back(q);
    } else if (SameColour(p, q)) {
      // The upper rule keeps its top: the lower one only thickens it downwards.
      p.left = std::min(p.left, q.left);
      p.right = std::max(p.right, q.right);
      p.bottom = std::max(p.bottom, q.bottom);
      AppendSources(p, q);
    }
  }
  h = std::move(nh);

  RuleList nv;
  for (const RuledSegment& p : v) {
    if (VerticalLength(p) <= kMinStackedLength) continue;
    if (!nv.empty()) {
      RuledSegment& g = nv.back();
      if (std::max(g.top, p.top) < std::min(g.bottom, p.bottom) && int64_t(p.left) - g.left < 45) {
        g.top = std::min(g.top, p.top);
        g.right = std::max(g.right, p.right);
        g.bottom = std::max(g.bottom, p.bottom);
        AppendSources(g, p);
        continue;
      }
    }
    nv.push_back(p);
  }
  v = std::move(nv);
}
