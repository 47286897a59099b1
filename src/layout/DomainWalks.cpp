// The generic walks of a domain: text-run lists in the eight sort orders, counts over the
// children, recursive removals and chain tails.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "ChainWalk.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

namespace {

PDFTextRun* AsLiveRun(PDFObject* o) {
  return IsLiveOfType(o, PDFOBJ_TEXTRUN) ? static_cast<PDFTextRun*>(o) : nullptr;
}

// Along the page and down the page, from the run's origin.
struct RunKeys {
  int order;
  bool skipOversized;
  int key;  // orientation, 4 for all
};

// The page reader makes every turned run oversized (it is written as a text shape), so the orders of
// turned text keep oversized runs: left out, a line whose letters were placed one by one would
// never be joined and would come out a letter a line.
constexpr RunKeys kOrders[8] = {{0, true, 0}, {1, true, 0}, {2, false, 1}, {3, false, 1},
                                {4, false, 2}, {5, false, 2}, {6, false, 4}, {7, true, 4}};

// The sort key of a run in the position orders (0 to 5) and the drawing order (7); ties go by
// order number, later drawn first in the position orders. Comparing keys is much cheaper than
// comparing runs, and a page has thousands of them.
using RunKey = std::array<int64_t, 3>;

RunKey KeyInOrder(int order, const PDFTextRun* r) {
  const int64_t x = r->origin.x, y = r->origin.y, n = r->GetOrderNumber();
  switch (order) {
    case 0:
    case 3: return {y, x, -n};
    case 1:
    case 2: return {x, y, -n};
    case 4: return {x, -y, -n};
    case 5: return {-y, x, -n};
    default: return {n, 0, 0};
  }
}

}  // namespace

std::vector<PDFTextRun*> PDFObjectDomain::CollectTextRuns(int key, bool skipOversized) const {
  std::vector<PDFTextRun*> runs;
  try {
    for (PDFObject* o : children_) {
      PDFTextRun* r = AsLiveRun(o);
      if (r == nullptr || (key != 4 && r->orientation != key)) continue;
      if (skipOversized && r->IsOversized()) continue;
      runs.push_back(r);
    }
  } catch (const std::exception&) {
    runs.clear();
  }
  return runs;
}

std::vector<PDFTextRun*> PDFObjectDomain::GetSortedTextRuns(int order) const { return SortedRuns(order, false); }

std::vector<PDFTextRun*> PDFObjectDomain::GetSortedChainHeads(int order) const { return SortedRuns(order, true); }

std::vector<PDFTextRun*> PDFObjectDomain::SortedRuns(int order, bool headsOnly) const {
  if (order < 0 || order > 7) return {};
  const RunKeys& k = kOrders[order];
  std::vector<PDFTextRun*> runs = CollectTextRuns(k.key, k.skipOversized);
  if (headsOnly) std::erase_if(runs, [](const PDFTextRun* r) { return r->GetPrev() != nullptr; });
  if (order == 6) {
    // By text, then in drawing order.
    std::stable_sort(runs.begin(), runs.end(), [](const PDFTextRun* a, const PDFTextRun* b) {
      const int c = a->text.compare(b->text);
      return c != 0 ? c < 0 : a->GetOrderNumber() < b->GetOrderNumber();
    });
    return runs;
  }
  // The position in the list ends every key, so a plain sort keeps equal runs in list order.
  struct Keyed {
    RunKey key;
    size_t position;
    PDFTextRun* run;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) keyed.push_back({KeyInOrder(order, runs[i]), i, runs[i]});
  auto before = [](const Keyed& a, const Keyed& b) {
    if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
    if (a.key[1] != b.key[1]) return a.key[1] < b.key[1];
    if (a.key[2] != b.key[2]) return a.key[2] < b.key[2];
    return a.position < b.position;
  };
  // Runs often stand in this order already; the position makes every key unique, so there is
  // nothing to sort then.
  if (std::is_sorted(keyed.begin(), keyed.end(), before)) return runs;
  std::sort(keyed.begin(), keyed.end(), before);
  for (size_t i = 0; i < runs.size(); ++i) runs[i] = keyed[i].run;
  return runs;
}

int PDFObjectDomain::CountSubDomains(int* singleColumns) {
  int count = 0, single = 0;
  for (PDFObject* o : children_) {
    if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    ++count;
    if (static_cast<PDFObjectDomain*>(o)->IsSingleColumn()) ++single;
  }
  if (singleColumns != nullptr) *singleColumns = single;
  return count;
}

int PDFObjectDomain::CountFramedSubDomains() const {
  return static_cast<int>(std::count_if(children_.begin(), children_.end(), [](PDFObject* o) {
    return IsLiveOfType(o, PDFOBJ_DOMAIN) && static_cast<PDFObjectDomain*>(o)->HasFrame();
  }));
}

int PDFObjectDomain::CountTables() const {
  return static_cast<int>(
      std::count_if(children_.begin(), children_.end(), [](PDFObject* o) { return IsLiveOfType(o, PDFOBJ_TABLE); }));
}

int PDFObjectDomain::CountOversizedRuns() const {
  return static_cast<int>(std::count_if(children_.begin(), children_.end(), [](PDFObject* o) {
    PDFTextRun* r = AsLiveRun(o);
    return r != nullptr && r->IsOversized();
  }));
}

int PDFObjectDomain::CountImages() const {
  return static_cast<int>(
      std::count_if(children_.begin(), children_.end(), [](PDFObject* o) { return IsLiveOfType(o, PDFOBJ_IMAGE); }));
}

int PDFObjectDomain::CountShapes() const {
  return static_cast<int>(
      std::count_if(children_.begin(), children_.end(), [](PDFObject* o) { return IsLiveOfType(o, PDFOBJ_SHAPE); }));
}

int PDFObjectDomain::CountUnanchoredImages() const {
  return static_cast<int>(std::count_if(children_.begin(), children_.end(), [](PDFObject* o) {
    return IsLiveOfType(o, PDFOBJ_IMAGE) && !o->IsAnchored();
  }));
}

int PDFObjectDomain::CountUnanchoredShapes() const {
  return static_cast<int>(std::count_if(children_.begin(), children_.end(), [](PDFObject* o) {
    return IsLiveOfType(o, PDFOBJ_SHAPE) && !o->IsAnchored();
  }));
}

int PDFObjectDomain::CountTextCharacters() const {
  int count = 0;
  for (PDFObject* o : children_) {
    PDFTextRun* head = AsLiveRun(o);
    if (head == nullptr || !head->IsChainHead() || head->IsOversized()) continue;
    int steps = 0;
    for (const PDFTextRun* r = head; r != nullptr && steps < kMaxChainSteps; r = r->NextRun(), ++steps)
      count += r->CharacterCount();
  }
  return count;
}

bool PDFObjectDomain::HasLineDescs() const {
  for (PDFObject* o : children_) {
    PDFTextRun* r = AsLiveRun(o);
    if (r != nullptr && r->IsChainHead() && r->GetLineDesc() == nullptr) return false;
  }
  return true;
}

int PDFObjectDomain::CountProtectedRuns() const {
  int count = 0;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    if (IsDomainObject(o)) count += static_cast<PDFObjectDomain*>(o)->CountProtectedRuns();
    else if (PDFTextRun* r = AsLiveRun(o); r != nullptr && r->isProtected) ++count;
  }
  return count;
}

void PDFObjectDomain::RemoveTextRuns() {
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    if (IsDomainObject(o)) static_cast<PDFObjectDomain*>(o)->RemoveTextRuns();
    else if (o->GetType() == PDFOBJ_TEXTRUN) o->MarkDeleted();
  }
  Compact();
}

void PDFObjectDomain::RemoveNonTextObjects() {
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_DOMAIN) static_cast<PDFObjectDomain*>(o)->RemoveNonTextObjects();
    else if (o->GetType() != PDFOBJ_TEXTRUN) o->MarkDeleted();
  }
  Compact();
}

PDFObject* PDFObjectDomain::GetChainTail(PDFObject* object) { return ChainTailOf(object); }

int PDFObjectDomain::GetLastLineFontSize() const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    PDFTextRun* r = AsLiveRun(*it);
    if (r == nullptr || !r->IsChainHead() || r->orientation != 0) continue;
    int baseline = 0, size = 0;
    if (r->GetChainMaxFontSize(&baseline, &size)) return size;
  }
  return 200;
}
