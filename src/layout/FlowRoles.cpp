// What each region of a page is to the running text a word processor sets one region after the
// other: a title over it, read first, or text under its columns, set after them. Decided once here,
// from where the regions stand once the page's blocks hang on the running text.
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "BlockReadingOrder.h"
#include "ChainHeads.h"
#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "SentenceMarks.h"
#include "UnicodeSpace.h"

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

// A region's top line, or its bottom line.
PDFTextRun* EdgeLine(const PDFObjectDomain& region, bool last) {
  PDFTextRun* edge = nullptr;
  for (int i = 0; i < region.GetChildCount(); ++i) {
    PDFTextRun* head = AsLiveChainHead(region.GetChild(i));
    if (head == nullptr || head->IsOversized()) continue;
    if (edge == nullptr || (last ? QuadBox(head->Quad()).top > QuadBox(edge->Quad()).top
                                 : QuadBox(head->Quad()).top < QuadBox(edge->Quad()).top))
      edge = head;
  }
  return edge;
}

// How wide a line's text stands.
int64_t LineWidth(PDFTextRun* head) {
  int64_t left = INT64_MAX, right = INT64_MIN;
  for (PDFTextRun* run = head; run != nullptr; run = run->NextRun()) {
    const PDFRect box = QuadBox(run->Quad());
    left = std::min<int64_t>(left, box.left);
    right = std::max<int64_t>(right, box.right);
  }
  return head == nullptr ? 0 : right - left;
}

// The first character of a region's top line, or the last of its bottom line (0 for none).
char16_t EdgeCharacter(const PDFObjectDomain& region, bool last) {
  PDFTextRun* edge = EdgeLine(region, last);
  char16_t found = 0;
  for (PDFTextRun* run = edge; run != nullptr; run = run->NextRun())
    for (char16_t c : run->text) {
      if (is_unicode_space(c)) continue;
      if (!last) return c;
      found = c;
    }
  return found;
}

// The column a region under the columns ends: it stands right under that column's foot, within its
// measure, past the foot of a column beside it, and its last sentence goes on at that column's top
// from a line that filled its measure (a heading left at the foot of the longer column over the first
// line of its section). Null for none.
PDFObjectDomain* ColumnItEnds(const std::vector<PDFObjectDomain*>& regions, size_t r) {
  const PDFRect foot = regions[r]->GetTextExtent();
  PDFObjectDomain* column = nullptr;
  PDFRect above{};
  for (size_t k = 0; k < r; ++k) {
    if (regions[k]->GetFlowRole() == FlowRole::kTitle || regions[k]->CountTextCharacters() == 0) continue;
    const PDFRect box = regions[k]->GetTextExtent();
    if (box.right <= foot.left || box.left >= foot.right) continue;
    if (int64_t{box.bottom} > int64_t{foot.top} + kSlack) return nullptr;
    if (column == nullptr || box.bottom > above.bottom) {
      column = regions[k];
      above = box;
    }
  }
  if (column == nullptr || int64_t{foot.left} + kSlack < above.left || int64_t{foot.right} > int64_t{above.right} + kSlack)
    return nullptr;
  // The region keeps to the column's measure as a whole, not only by its words.
  const PDFRect own = regions[r]->GetRect(), measure = column->GetRect();
  if (int64_t{own.left} + kSlack < measure.left || int64_t{own.right} > int64_t{measure.right} + kSlack) return nullptr;
  // A sentence goes on in the next column from a line that filled its measure.
  const char16_t end = EdgeCharacter(*regions[r], true);
  if (end == 0 || EndsSentence(end) || ClosesAfterStop(end)) return nullptr;
  PDFTextRun* last = EdgeLine(*regions[r], true);
  if (3 * LineWidth(last) < 2 * (int64_t{above.right} - above.left)) return nullptr;
  // In the column's own type: a heading ends no sentence but goes on with none.
  const int64_t size = QuadBox(last->Quad()).bottom - QuadBox(last->Quad()).top;
  PDFTextRun* columnFoot = EdgeLine(*column, true);
  const int64_t columnSize = columnFoot == nullptr ? 0 : QuadBox(columnFoot->Quad()).bottom - QuadBox(columnFoot->Quad()).top;
  if (8 * std::abs(size - columnSize) > columnSize) return nullptr;
  // Past the foot of every column beside: nothing stands level with it.
  for (size_t k = 0; k < regions.size(); ++k) {
    const PDFRect other = regions[k]->GetTextExtent();
    if (k != r && regions[k]->CountTextCharacters() > 0 && OverlapDown(other, foot, kSlack) &&
        (other.left >= foot.right || other.right <= foot.left))
      return nullptr;
  }
  for (size_t k = 0; k < r; ++k) {
    const PDFRect beside = regions[k]->GetTextExtent();
    if (regions[k] == column || beside.left < above.right || beside.top >= foot.top ||
        int64_t{beside.bottom} <= int64_t{above.top} + kSlack)
      continue;
    // The nearest column to the right, beside the one ended, that begins above the region.
    bool nearest = true;
    for (size_t j = 0; j < r && nearest; ++j) {
      const PDFRect other = regions[j]->GetTextExtent();
      nearest = regions[j] == regions[k] || other.left >= beside.left || other.left < above.right ||
                other.top >= foot.top || int64_t{other.bottom} <= int64_t{above.top} + kSlack;
    }
    if (!nearest) continue;
    return GoesOnWithSentence(EdgeCharacter(*regions[k], false)) ? column : nullptr;
  }
  return nullptr;
}

}  // namespace

void PDFObjectDomain::MarkFlowRoles() {
  std::vector<PDFObjectDomain*> regions;
  for (PDFObject* o : children_)
    if (PDFObjectDomain* d = UnanchoredRegion(o)) {
      d->SetFlowRole(FlowRole::kNone);
      regions.push_back(d);
    }
  // Nothing here moves a run: each region's text is measured once.
  std::vector<std::pair<const PDFObjectDomain*, PDFRect>> extents;
  auto textExtent = [&](PDFObjectDomain* d) {
    for (const auto& [region, box] : extents)
      if (region == d) return box;
    return extents.emplace_back(d, d->GetTextExtent()).second;
  };
  int64_t flowTop = INT64_MAX;
  for (PDFObjectDomain* d : regions)
    if (d->IsFlowing()) flowTop = std::min<int64_t>(flowTop, textExtent(d).top);
  if (flowTop == INT64_MAX) return;
  for (PDFObjectDomain* d : regions)
    if (!d->IsFlowing() && d->CountTextCharacters() > 0 && textExtent(d).bottom <= flowTop + kSlack)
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
    const PDFRect text = textExtent(d);
    if (d->GetFlowRole() == FlowRole::kNone && !d->IsFlowing() && foot != INT64_MIN && text.top + kSlack >= foot &&
        d->CountTextCharacters() > 0 && !d->HasFrame() && !d->IsDropCap() && d->IsSingleColumn())
      d->SetFlowRole(FlowRole::kUnderColumns);
    if (d->GetFlowRole() != FlowRole::kNone || d->IsFlowing()) foot = std::max<int64_t>(foot, text.bottom);
  }
  // A region ending a column is written right after it, before the column beside.
  for (size_t r = 0; r < regions.size(); ++r) {
    if (regions[r]->GetFlowRole() != FlowRole::kUnderColumns) continue;
    PDFObjectDomain* column = ColumnItEnds(regions, r);
    if (column == nullptr) continue;
    regions[r]->SetFlowRole(FlowRole::kColumnFoot);
    const auto at = std::find(children_.begin(), children_.end(), regions[r]);
    const auto after = std::find(children_.begin(), children_.end(), column);
    if (after < at) std::rotate(after + 1, at, at + 1);
  }
}
