// Rules drawn under or through a line of text in the text's own colour become underline or
// strike-through of the runs they span, and disappear from the drawing.
#include <algorithm>

#include "ChainWalk.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "RulePointTests.h"

namespace {

constexpr int kTolerance = 20;

PDFRect Grown(const PDFRect& r, int by) {
  return PDFRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

bool BoxContains(const PDFRect& r, PDFPoint p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

class UnderlineMatcher {
 public:
  UnderlineMatcher(tHVLineList& rules, DocumentContext* document) : document_(document) {
    for (tHVLine* h = rules.first; h != nullptr; h = h->next) byTop_.push_back(h);
    std::stable_sort(byTop_.begin(), byTop_.end(), [](const tHVLine* a, const tHVLine* b) { return a->y < b->y; });
  }

  void MatchChain(PDFTextRun* head) {
    std::vector<PDFTextRun*> runs;
    PDFRect box = EmptyExtent();
    int steps = 0;
    for (PDFTextRun* r = head; r != nullptr && steps < kMaxChainSteps; r = r->NextRun(), ++steps) {
      runs.push_back(r);
      ExtendRect(box, QuadBox(r->Quad()));
    }
    auto from = std::lower_bound(byTop_.begin(), byTop_.end(), int64_t{box.top} - kTolerance,
                                 [](const tHVLine* h, int64_t y) { return h->y < y; });
    for (auto it = from; it != byTop_.end() && (*it)->y <= int64_t{box.bottom} + kTolerance; ++it)
      if (!(*it)->deleted) MatchRule(**it, runs, box);
  }

 private:
  void MatchRule(tHVLine& H, const std::vector<PDFTextRun*>& runs, const PDFRect& chainBox) {
    const int32_t mid = static_cast<int32_t>(int64_t{H.y} + H.height / 2);
    const PDFPoint ends[2] = {{H.x, mid}, {static_cast<int32_t>(int64_t{H.x} + H.width), mid}};
    const PDFRect reach = Grown(chainBox, kTolerance);
    if (!BoxContains(reach, ends[0]) || !BoxContains(reach, ends[1])) return;
    size_t first = 0, last = runs.size() - 1;
    for (size_t k = 0; k < runs.size(); ++k)
      if (BoxContains(Grown(QuadBox(runs[k]->Quad()), kTolerance), ends[0])) first = k;
    for (size_t k = 0; k < runs.size(); ++k)
      if (BoxContains(Grown(QuadBox(runs[k]->Quad()), kTolerance), ends[1])) {
        last = k;
        break;
      }
    if (first > last) return;
    const int32_t baseline = runs[first]->origin.y;
    PDFRect spanned = EmptyExtent();
    for (size_t k = first; k <= last; ++k) {
      if (runs[k]->origin.y != baseline) return;
      ExtendRect(spanned, QuadBox(runs[k]->Quad()));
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
  DocumentContext* document_;
};

}  // namespace

void PDFObjectDomain::ConvertRulesToUnderlines(bool mergeRules) {
  tHVLineList rules;
  BuildHVLines(rules, true, true, false);
  if (mergeRules) MergeCollinearHVLines(rules.first);
  if (rules.first == nullptr) return;
  UnderlineMatcher matcher(rules, document_);
  for (PDFTextRun* run : GetSortedChainHeads(0))
    if (run->IsChainHead()) matcher.MatchChain(run);
  RemoveDeletedHVLines(rules);
  FreeHVLines(rules);
  if (root_ != nullptr) root_->RemoveEmptyPaths();
}
