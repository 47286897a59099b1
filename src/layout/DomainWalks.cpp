// The generic walks of a domain: text-run lists in the eight sort orders, counts over the
// children, recursive removals and chain tails.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "ChainWalk.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "PresortedSort.h"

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

// The live runs of one orientation (key 4: any) among children, heads of chains only when asked.
std::vector<PDFTextRun*> CollectRuns(const std::vector<PDFObject*>& children, int key, bool skipOversized,
                                     bool headsOnly) {
  std::vector<PDFTextRun*> runs;
  try {
    runs.reserve(children.size());
    for (PDFObject* o : children) {
      // The link is looked at before the kind: most runs of a region grown by merges are inside long
      // lines, and a region's heads are asked for several times after every merge.
      if (headsOnly && (o == nullptr || o->GetPrev() != nullptr)) continue;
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

// The first kKeyChars characters of a text, each one more than its code (0 past the end), then a
// bit set when the text goes on past them: the keys of two texts compare as the texts do where
// they differ (a text that ends first is before), and equal keys without that bit are equal texts.
constexpr size_t kKeyChars = 3;
uint64_t TextHeadKey(const std::u16string& text) {
  uint64_t key = 0;
  for (size_t k = 0; k < kKeyChars; ++k) key = key << 17 | (k < text.size() ? uint64_t{text[k]} + 1 : 0);
  return key << 1 | (text.size() > kKeyChars ? 1 : 0);
}

// Sorts keys {head, rest} by head, then by text where heads with TextHeadKey's last bit are equal,
// then by rest, when rest ascends already (runs listed in drawing order): each head's keys then
// stay as listed, and are counted into place, the few distinct heads sorted alone. False (keys as
// they were) otherwise.
template <typename Key, typename TextLess>
bool SortByTextAsDrawn(std::vector<Key>& keys, TextLess textLess) {
  for (size_t i = 1; i < keys.size(); ++i)
    if (keys[i].rest < keys[i - 1].rest) return false;
  std::vector<uint64_t> heads(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) heads[i] = keys[i].head;
  std::sort(heads.begin(), heads.end());
  heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
  std::vector<size_t> next(heads.size() + 1, 0);
  std::vector<uint32_t> bucket(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    bucket[i] = static_cast<uint32_t>(std::lower_bound(heads.begin(), heads.end(), keys[i].head) - heads.begin());
    ++next[bucket[i] + 1];
  }
  for (size_t b = 1; b < next.size(); ++b) next[b] += next[b - 1];
  std::vector<Key> placed(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) placed[next[bucket[i]]++] = keys[i];
  // next[b] is now where head b's keys end.
  for (size_t b = 0; b < heads.size(); ++b)
    if ((heads[b] & 1) != 0)
      std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(b == 0 ? 0 : next[b - 1]),
                       placed.begin() + static_cast<std::ptrdiff_t>(next[b]), textLess);
  keys.swap(placed);
  return true;
}

}  // namespace

std::vector<PDFTextRun*> PDFObjectDomain::CollectTextRuns(int key, bool skipOversized) const {
  return CollectRuns(children_, key, skipOversized, false);
}

std::vector<PDFTextRun*> PDFObjectDomain::GetSortedTextRuns(int order) const { return SortedRuns(order, false); }

std::vector<PDFTextRun*> PDFObjectDomain::GetSortedChainHeads(int order) const { return SortedRuns(order, true); }

std::vector<PDFTextRun*> PDFObjectDomain::SortedRuns(int order, bool headsOnly) const {
  if (order < 0 || order > 7) return {};
  const RunKeys& k = kOrders[order];
  std::vector<PDFTextRun*> runs = CollectRuns(children_, k.key, k.skipOversized, headsOnly);
  if (order == 6) {
    // By text, then in drawing order, then as listed. The first characters, packed, settle most
    // pairs without comparing the strings; the rest of the key is the order number and the place.
    struct ByText {
      uint64_t head;
      uint64_t rest;
    };
    std::vector<ByText> keyed;
    keyed.reserve(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      const uint64_t drawn = static_cast<uint64_t>(int64_t{runs[i]->GetOrderNumber()} - INT32_MIN);
      keyed.push_back({TextHeadKey(runs[i]->text), drawn << 32 | i});
    }
    auto runOf = [&runs](const ByText& k) { return runs[static_cast<uint32_t>(k.rest)]; };
    auto before = [&](const ByText& a, const ByText& b) {
      if (a.head != b.head) return a.head < b.head;
      if ((a.head & 1) != 0) {
        const int c = runOf(a)->text.compare(runOf(b)->text);
        if (c != 0) return c < 0;
      }
      return a.rest < b.rest;
    };
    if (!SortIfPresorted(keyed, before) && !SortByTextAsDrawn(keyed, [&](const ByText& a, const ByText& b) {
          return runOf(a)->text < runOf(b)->text;
        }))
      std::sort(keyed.begin(), keyed.end(), before);
    std::vector<PDFTextRun*> sorted(runs.size());
    for (size_t i = 0; i < keyed.size(); ++i) sorted[i] = runOf(keyed[i]);
    return sorted;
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
  if (!SortIfPresorted(keyed, before)) std::sort(keyed.begin(), keyed.end(), before);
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
