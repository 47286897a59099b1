// Rules drawn under or through a line of text in the text's own colour become underline or
// strike-through of the runs they span, and disappear from the drawing.
#include <algorithm>
#include <span>
#include <utility>

#include "ChainWalk.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "RuleGeometry.h"
#include "RulePointTests.h"
#include "SharedRulePieces.h"

namespace {

constexpr int kTolerance = 20;
// A joined rule's height may grow past its pieces', which are at most this tall, and a joined rule
// reaches a piece 3 twips off.
constexpr int kJoinedReach = 150 + 10;

PDFRect Grown(const PDFRect& r, int by) {
  return PDFRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

bool BoxContains(const PDFRect& r, PDFPoint p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// A chain's runs, their boxes and the chain's box.
struct MeasuredChain {
  std::span<PDFTextRun* const> runs;
  std::span<const PDFRect> boxes;
  PDFRect box = EmptyExtent();
  bool leftToRight = true;  // no box's left or right edge left of the one before
};

// Every chain's runs and boxes, one chain after the other in two lists: a page of thousands of
// chains is measured with a handful of allocations.
class MeasuredChains {
 public:
  explicit MeasuredChains(const std::vector<PDFTextRun*>& heads = {}) {
    for (PDFTextRun* head : heads) {
      if (!head->IsChainHead()) continue;
      Extent& c = chains_.emplace_back(Extent{runs_.size()});
      int steps = 0;
      for (PDFTextRun* r = head; r != nullptr && steps < kMaxChainSteps; r = r->NextRun(), ++steps) {
        runs_.push_back(r);
        boxes_.push_back(QuadBox(r->Quad()));
        ExtendRect(c.box, boxes_.back());
        const size_t n = boxes_.size();
        if (n - c.from > 1 && (boxes_[n - 1].left < boxes_[n - 2].left || boxes_[n - 1].right < boxes_[n - 2].right))
          c.leftToRight = false;
      }
    }
  }
  size_t size() const { return chains_.size(); }
  MeasuredChain operator[](size_t k) const {
    const Extent& c = chains_[k];
    const size_t to = k + 1 < chains_.size() ? chains_[k + 1].from : runs_.size();
    return MeasuredChain{std::span(runs_).subspan(c.from, to - c.from), std::span(boxes_).subspan(c.from, to - c.from),
                         c.box, c.leftToRight};
  }

 private:
  struct Extent {
    size_t from;
    PDFRect box = EmptyExtent();
    bool leftToRight = true;
  };
  std::vector<PDFTextRun*> runs_;
  std::vector<PDFRect> boxes_;
  std::vector<Extent> chains_;
};

class UnderlineMatcher {
 public:
  UnderlineMatcher(tHVLineList& rules, DocumentContext* document) : document_(document) {
    for (tHVLine* h = rules.first; h != nullptr; h = h->next) byTop_.push_back(h);
    std::stable_sort(byTop_.begin(), byTop_.end(), [](const tHVLine* a, const tHVLine* b) { return a->y < b->y; });
  }

  void MatchChain(const MeasuredChain& chain) {
    chain_ = &chain;
    const PDFRect& box = chain.box;
    auto from = std::lower_bound(byTop_.begin(), byTop_.end(), int64_t{box.top} - kTolerance,
                                 [](const tHVLine* h, int64_t y) { return h->y < y; });
    for (auto it = from; it != byTop_.end() && (*it)->y <= int64_t{box.bottom} + kTolerance; ++it)
      if (!(*it)->deleted) MatchRule(**it, box);
  }

 private:
  // The runs [from, to) whose grown boxes may hold a point at x: on a chain whose boxes run left
  // to right (both edges never going back) a range found by halving, else every run.
  std::pair<size_t, size_t> Span(int64_t x) const {
    const std::span<const PDFRect> boxes = chain_->boxes;
    if (!chain_->leftToRight) return {0, boxes.size()};
    const auto from = std::partition_point(boxes.begin(), boxes.end(),
                                           [x](const PDFRect& b) { return int64_t{b.right} + kTolerance < x; });
    const auto to = std::partition_point(from, boxes.end(), [x](const PDFRect& b) { return int64_t{b.left} - kTolerance <= x; });
    return {static_cast<size_t>(from - boxes.begin()), static_cast<size_t>(to - boxes.begin())};
  }

  void MatchRule(tHVLine& H, const PDFRect& chainBox) {
    const std::span<PDFTextRun* const> runs = chain_->runs;
    const std::span<const PDFRect> boxes = chain_->boxes;
    const int32_t mid = static_cast<int32_t>(int64_t{H.y} + H.height / 2);
    const PDFPoint ends[2] = {{H.x, mid}, {static_cast<int32_t>(int64_t{H.x} + H.width), mid}};
    const PDFRect reach = Grown(chainBox, kTolerance);
    if (!BoxContains(reach, ends[0]) || !BoxContains(reach, ends[1])) return;
    size_t first = 0, last = runs.size() - 1;
    // The last run whose box holds the left end, the first whose box holds the right end.
    auto holds = [&](size_t k, PDFPoint p) { return BoxContains(Grown(boxes[k], kTolerance), p); };
    const auto [from0, to0] = Span(ends[0].x);
    for (size_t k = to0; k > from0; --k)
      if (holds(k - 1, ends[0])) {
        first = k - 1;
        break;
      }
    const auto [from1, to1] = Span(ends[1].x);
    for (size_t k = from1; k < to1; ++k)
      if (holds(k, ends[1])) {
        last = k;
        break;
      }
    if (first > last) return;
    const int32_t baseline = runs[first]->origin.y;
    PDFRect spanned = EmptyExtent();
    for (size_t k = first; k <= last; ++k) {
      if (runs[k]->origin.y != baseline) return;
      ExtendRect(spanned, boxes[k]);
    }
    const int64_t lineTop = int64_t{baseline} - kTolerance;
    const PDFRect band{spanned.left, static_cast<int32_t>(lineTop + 3 * (spanned.top - lineTop) / 5), spanned.right,
                       spanned.bottom};
    if (!IsRuleAcross(band, ends, 2, kTolerance)) return;
    for (size_t k = first; k <= last; ++k)
      if (runs[k]->textColor != H.colour) return;
    const PDFRect lower{spanned.left, static_cast<int32_t>(lineTop), spanned.right, spanned.bottom};
    const bool underline = ArePointsNearRect(lower, ends, 2, kTolerance);
    bool already = false;
    for (size_t k = first; k <= last; ++k) already |= (underline ? runs[k]->underline : runs[k]->strikeThrough) != 0;
    if (already) {
      CountStatistic(document_, underline ? kStatUnderlineAlreadySet : kStatStrikeAlreadySet);
    } else {
      for (size_t k = first; k <= last; ++k) (underline ? runs[k]->underline : runs[k]->strikeThrough) = 1;
      CountStatistic(document_, underline ? kStatUnderlines : kStatStrikeThroughs);
    }
    H.deleted = true;
  }

  std::vector<tHVLine*> byTop_;
  const MeasuredChain* chain_ = nullptr;
  DocumentContext* document_;
};

// Where the rules that can meet the chains lie: every rule a chain takes lies in its box grown by
// the tolerance. Collinear rules are joined before they are matched, and a joined rule is only
// taken when it lies in such a box, so the area reaches 4 twips further across (a rule joins one
// within 3) and, down the page, as far as a joined rule whose middle stands in a box can reach,
// with a rule's height (at most 150 twips) more both ways: every joined rule that can be taken is
// then joined from rules in the area alone.
PDFRect ReachOfChains(const MeasuredChains& chains, bool joined) {
  PDFRect area = EmptyExtent();
  for (size_t k = 0; k < chains.size(); ++k) {
    const PDFRect box = chains[k].box;
    if (box.left > box.right) continue;
    const int64_t top = int64_t{box.top} - kTolerance, bottom = int64_t{box.bottom} + kTolerance;
    int64_t reach[4] = {int64_t{box.left} - kTolerance, top, int64_t{box.right} + kTolerance, bottom};
    if (joined) {
      reach[0] -= 4;
      reach[2] += 4;
      reach[1] -= kJoinedReach;
      reach[3] = 2 * bottom - top + kJoinedReach;
    }
    ExtendRect(area, PDFRect{ClampToInt32(reach[0]), ClampToInt32(reach[1]), ClampToInt32(reach[2]),
                             ClampToInt32(reach[3])});
  }
  return area;
}

}  // namespace

void PDFObjectDomain::ConvertRulesToUnderlines(bool mergeRules) {
  tHVLineList rules;
  SharedRulePieces* shared = root_ != nullptr && root_ != this ? root_->SharedRules() : nullptr;
  MeasuredChains chains;
  bool sweep = true;
  if (shared == nullptr) {
    BuildHVLines(rules, true, true, false);
    if (rules.first == nullptr) return;
  } else {
    // The page's rules come from the root, built once; this domain's own shapes add theirs.
    tHVLineList own;
    BuildHVLines(own, true, true, true);
    if (own.first == nullptr && shared->Empty()) return;
    chains = MeasuredChains(GetSortedChainHeads(0));
    shared->CopyInto(ReachOfChains(chains, mergeRules), rules);
    while (own.first != nullptr) {
      tHVLine* p = own.first;
      own.first = p->next;
      if (own.first == nullptr) own.last = nullptr;
      AppendHVLine(rules, p);
    }
    sweep = shared->FirstUse();
  }
  if (mergeRules) MergeCollinearHVLines(rules.first);
  if (rules.first != nullptr) {
    UnderlineMatcher matcher(rules, document_);
    if (shared == nullptr) chains = MeasuredChains(GetSortedChainHeads(0));
    for (size_t k = 0; k < chains.size(); ++k) {
      const MeasuredChain chain = chains[k];
      matcher.MatchChain(chain);
    }
  }
  for (tHVLine* p = rules.first; p != nullptr && !sweep; p = p->next) sweep = p->deleted && p->SourceCount() > 0;
  RemoveDeletedHVLines(rules);
  FreeHVLines(rules);
  if (sweep && root_ != nullptr) root_->RemoveEmptyPaths();
}
