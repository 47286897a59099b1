/*
 * Indexes the boxes of a domain's children in a grid and turns grid hits back into slot numbers.
 * Box n of grid_ belongs to slots_[n], so both must grow together.
 */
#include "ChildBoxIndex.h"

#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

PDFRect MoveBox(PDFObject* o) {
  if (o->GetType() == PDFOBJ_TEXTRUN) {
    auto* r = static_cast<PDFTextRun*>(o);
    return WidenedRect(QuadBox(r->hasRotatedQuad ? r->rotatedQuad : r->Quad()));
  }
  return WidenedRect(QuadBox(o->Quad()));
}

ChildBoxIndex::ChildBoxIndex(const PDFObjectDomain& domain) {
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr) continue;
    const PDFRect box = MoveBox(o);
    // A box that meets nothing is never moved.
    if (!IsValidRect(box)) continue;
    grid_.Add(box);
    slots_.push_back(i);
  }
}

void ChildBoxIndex::Query(const PDFRect& rect, std::vector<int>& slots) const {
  slots.clear();
  if (!IsValidRect(rect)) return;
  // entries_ is scratch space shared by calls, so concurrent queries on one index would clash.
  grid_.Query(WidenedRect(rect), entries_);
  for (int e : entries_) slots.push_back(slots_[static_cast<size_t>(e)]);
}
