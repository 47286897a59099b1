// What each region of a page is to the running text a word processor sets one region after the
// other: a title over it, read first, or text under its columns, set after them. Decided once here,
// from where the regions stand once the page's blocks hang on the running text.
#include <algorithm>
#include <climits>
#include <vector>

#include "BlockReadingOrder.h"
#include "PDFObjectDomain.h"

namespace {

constexpr int32_t kSlack = 60;

// A region of the page written where it stands in the page's order (one hung on a line is written
// with that line).
PDFObjectDomain* UnanchoredRegion(PDFObject* o) {
  if (!IsLiveOfType(o, PDFOBJ_DOMAIN) || o->IsAnchored()) return nullptr;
  return static_cast<PDFObjectDomain*>(o);
}

// A table written where it stands in the page's order.
PDFObject* UnanchoredTable(PDFObject* o) { return IsLiveOfType(o, PDFOBJ_TABLE) && !o->IsAnchored() ? o : nullptr; }

// Puts the blocks the predicate picks (regions, and with tables, tables too) among the children, in
// their own slots, in the order a reader meets them.
template <typename Pick>
void ReadInOrder(std::vector<PDFObject*>& children, bool tables, Pick pick) {
  std::vector<size_t> slots;
  std::vector<PDFRect> boxes;
  for (size_t i = 0; i < children.size(); ++i) {
    PDFRect box{};
    if (PDFObjectDomain* d = UnanchoredRegion(children[i]); d != nullptr && pick(*d))
      box = d->GetTextExtent();
    else if (!tables || UnanchoredTable(children[i]) == nullptr || !GetBlockBox(children[i], &box))
      continue;
    slots.push_back(i);
    boxes.push_back(box);
  }
  // A region reaching above and below a table (its heading and the text after it, left as one) has
  // no place before or after it: then the tables keep their slots.
  std::vector<bool> isTable(slots.size());
  for (size_t k = 0; k < slots.size(); ++k) isTable[k] = UnanchoredTable(children[slots[k]]) != nullptr;
  bool straddled = false;
  for (size_t t = 0; t < slots.size(); ++t)
    for (size_t k = 0; k < slots.size() && isTable[t]; ++k)
      straddled = straddled || (!isTable[k] && boxes[k].top < boxes[t].top && boxes[k].bottom > boxes[t].bottom);
  if (straddled) {
    size_t kept = 0;
    for (size_t k = 0; k < slots.size(); ++k)
      if (!isTable[k]) {
        slots[kept] = slots[k];
        boxes[kept] = boxes[k];
        ++kept;
      }
    slots.resize(kept);
    boxes.resize(kept);
  }
  if (slots.size() < 2) return;
  const std::vector<int> ranks = BlockReadingRanks(boxes);
  std::vector<PDFObject*> ordered(slots.size());
  for (size_t k = 0; k < slots.size(); ++k) ordered[size_t(ranks[k])] = children[slots[k]];
  for (size_t k = 0; k < slots.size(); ++k) children[slots[k]] = ordered[k];
}

}  // namespace

void PDFObjectDomain::MarkFlowRoles() {
  std::vector<PDFObjectDomain*> regions;
  for (PDFObject* o : children_)
    if (PDFObjectDomain* d = UnanchoredRegion(o)) {
      d->SetFlowRole(FlowRole::kNone);
      regions.push_back(d);
    }
  int64_t flowTop = INT64_MAX;
  for (PDFObjectDomain* d : regions)
    if (d->IsFlowing()) flowTop = std::min<int64_t>(flowTop, d->GetTextExtent().top);
  if (flowTop == INT64_MAX) return;
  for (PDFObjectDomain* d : regions)
    if (!d->IsFlowing() && d->CountTextCharacters() > 0 && d->GetTextExtent().bottom <= flowTop + kSlack)
      d->SetFlowRole(FlowRole::kTitle);
  // The titles are read first; then each region in the page's order. One standing under all the
  // text read before it, running text and columns, goes on with the running text. The merges may
  // have left a region in an earlier slot than one it is read after (a section's right column, the
  // table under text between columns): the titles, and the regions that are neither titles nor
  // running text with the tables, are each put in the order they are read.
  auto title = [](const PDFObjectDomain& d) { return d.GetFlowRole() == FlowRole::kTitle; };
  ReadInOrder(children_, false, title);
  ReadInOrder(children_, true, [&](const PDFObjectDomain& d) { return !title(d) && !d.IsFlowing(); });
  regions.clear();
  for (PDFObject* o : children_)
    if (PDFObjectDomain* d = UnanchoredRegion(o)) regions.push_back(d);
  std::stable_partition(regions.begin(), regions.end(), [&](const PDFObjectDomain* d) { return title(*d); });
  int64_t foot = INT64_MIN;
  for (PDFObjectDomain* d : regions) {
    const PDFRect text = d->GetTextExtent();
    if (d->GetFlowRole() == FlowRole::kNone && !d->IsFlowing() && foot != INT64_MIN && text.top + kSlack >= foot &&
        d->CountTextCharacters() > 0 && !d->HasFrame() && !d->IsDropCap() && d->IsSingleColumn())
      d->SetFlowRole(FlowRole::kUnderColumns);
    if (d->GetFlowRole() != FlowRole::kNone || d->IsFlowing()) foot = std::max<int64_t>(foot, text.bottom);
  }
}
