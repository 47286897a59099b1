// The orders of a domain's children: by kind and position for reading, by drawing order, and by
// chains (each chain's objects right after its head).
#include <algorithm>
#include <array>
#include <climits>
#include <unordered_set>

#include "ChainWalk.h"
#include "DocumentContext.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFTable.h"
#include "PDFTextRun.h"

namespace {

// Every child gets one key, compared as a whole: the order is then a strict weak order whatever
// mix of objects the domain holds, and the slot index breaks ties.
using SortKey = std::array<int64_t, 8>;

// A line's position: its descriptor's top and left when it has one, else its baseline and origin.
// Comparing one value per run keeps the order transitive when only some lines have descriptors.
void TextRunPosition(PDFTextRun* r, int64_t* down, int64_t* across) {
  if (const FLOWING_LINE_DESC* d = r->GetLineDesc()) {
    *down = d->top;
    *across = d->left;
  } else {
    *down = r->origin.y;
    *across = r->origin.x;
  }
}

SortKey ReadingKey(PDFObject* o, int index) {
  SortKey k{};
  k[0] = o->IsRaised() ? 1 : 0;
  const PDF_OBJECT_TYPE type = o->GetType();
  if (type == PDFOBJ_TEXTRUN && !static_cast<PDFTextRun*>(o)->IsOversized()) {
    auto* r = static_cast<PDFTextRun*>(o);
    k[1] = 2;
    k[3] = r->orientation;
    TextRunPosition(r, &k[4], &k[5]);
  } else if (IsDomainObject(o)) {
    k[1] = 1;
    k[2] = static_cast<PDFObjectDomain*>(o)->IsFlowing() ? 0 : 1;
  }
  k[6] = o->GetOrderNumber();
  k[7] = index;
  return k;
}

SortKey SheetKey(PDFObject* o, int index) {
  SortKey k{};
  switch (o->GetType()) {
    case PDFOBJ_TABLE: {
      int x = 0, y = 0;
      if (!static_cast<PDFTable*>(o)->GetGridOrigin(&x, &y)) x = y = INT_MAX;
      k[0] = 0;
      k[1] = y;
      k[2] = x;
      break;
    }
    case PDFOBJ_DOMAIN:
      k[0] = 2;
      k[1] = static_cast<PDFObjectDomain*>(o)->IsFlowing() ? 0 : 1;
      break;
    case PDFOBJ_TEXTRUN: {
      auto* r = static_cast<PDFTextRun*>(o);
      k[0] = 3;
      k[3] = r->orientation;
      TextRunPosition(r, &k[4], &k[5]);
      break;
    }
    default:
      k[0] = 1;
      break;
  }
  k[6] = o->GetOrderNumber();
  k[7] = index;
  return k;
}

}  // namespace

void PDFObjectDomain::SortChildren() {
  for (PDFObject* o : children_)
    if (o != nullptr && !o->IsDeleted() && IsDomainObject(o)) static_cast<PDFObjectDomain*>(o)->SortChildren();
  Compact();
  const bool sheet = GetOutputType() == PDFOUT_XLS;
  std::vector<std::pair<SortKey, PDFObject*>> keyed;
  try {
    keyed.reserve(children_.size());
    for (size_t i = 0; i < children_.size(); ++i) {
      PDFObject* o = children_[i];
      keyed.emplace_back(sheet ? SheetKey(o, static_cast<int>(i)) : ReadingKey(o, static_cast<int>(i)), o);
    }
  } catch (const std::exception&) {
    return;
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) children_[i] = keyed[i].second;
  OrderChildrenByChains();
}

void PDFObjectDomain::SortByOrderNumber() {
  Compact();
  std::stable_sort(children_.begin(), children_.end(),
                   [](PDFObject* a, PDFObject* b) { return a->GetOrderNumber() < b->GetOrderNumber(); });
  OrderChildrenByChains();
}

// Each chain's objects follow its head. Links are followed only through this domain's own
// children and each child is placed once: a child whose previous object lies elsewhere starts a
// chain of its own, and children that no walk reaches (a damaged, circular chain) keep their
// order at the end. Either case is counted.
void PDFObjectDomain::OrderChildrenByChains() {
  Compact();
  std::vector<PDFObject*> ordered;
  std::unordered_set<PDFObject*> members;
  std::unordered_set<PDFObject*> placed;
  try {
    ordered.reserve(children_.size());
    members.reserve(children_.size());
    placed.reserve(children_.size());
    members.insert(children_.begin(), children_.end());
    bool strayed = false;
    for (PDFObject* head : children_) {
      PDFObject* prev = head->GetPrev();
      if (prev != nullptr) {
        if (members.count(prev) != 0) continue;
        strayed = true;
      }
      for (PDFObject* o = head; o != nullptr; o = o->GetNext()) {
        if (members.count(o) == 0) {
          strayed = true;
          break;
        }
        if (!placed.insert(o).second) break;
        ordered.push_back(o);
      }
    }
    for (PDFObject* o : children_)
      if (placed.count(o) == 0) {
        ordered.push_back(o);
        strayed = true;
      }
    if (strayed) CountStatistic(document_, kStatChainsReordered);
  } catch (const std::exception&) {
    return;
  }
  children_.swap(ordered);
}
