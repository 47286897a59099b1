// A domain's box from what it holds.
#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "PDFTable.h"
#include "PDFTextRun.h"

// A framed domain keeps its quad. Otherwise the quad is rebuilt from the children's extents, and
// for XLS output with extend set a second, extended pass grows the same rectangle.
bool PDFObjectDomain::FitQuadToChildren(bool extend) {
  if (hasFrame_) return true;
  PDFRect r = EmptyExtent();
  AccumulateContentBounds(true, r, false);
  if (extend && GetOutputType() == PDFOUT_XLS) {
    AccumulateContentBounds(true, r, true);
    // Adds a twentieth to the height, downwards only: top 1000 and bottom 1200 give 1210. The
    // product is taken in 64 bits so that it cannot overflow.
    if (r.bottom >= r.top) r.bottom = static_cast<int32_t>(r.top + (int64_t{r.bottom} - r.top) * 105 / 100);
  }
  // With no content of any width the old quad stays, and the page test below still runs on it.
  if (r.left < r.right) {
    PDFPoint* q = Quad();
    q[0] = {r.left, r.top};
    q[1] = {r.right, r.top};
    q[2] = {r.right, r.bottom};
    q[3] = {r.left, r.bottom};
  }
  return DeleteIfOffPage(pageWidth_, pageHeight_);
}

// Only ever grows rect, so the caller starts it empty and may run several passes over it. A nested
// domain adds its contents, not its own quad.
void PDFObjectDomain::AccumulateContentBounds(bool textExtents, PDFRect& rect, bool extended) {
  if (IsDeleted()) return;
  const bool descriptors = textExtents && HasLineDescs();
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    switch (o->GetType()) {
      case PDFOBJ_DOMAIN:
        static_cast<PDFObjectDomain*>(o)->AccumulateContentBounds(textExtents, rect, extended);
        break;
      case PDFOBJ_TABLE: {
        PDFRect cells;
        if (static_cast<PDFTable*>(o)->GetCellsBounds(&cells.left, &cells.top, &cells.right, &cells.bottom))
          ExtendRect(rect, cells);
        break;
      }
      case PDFOBJ_TEXTRUN: {
        auto* r = static_cast<PDFTextRun*>(o);
        if (!textExtents) {
          ExtendRect(rect, QuadBox(r->hasRotatedQuad ? r->rotatedQuad : r->Quad()));
        } else if (descriptors && extended) {
          // The head measures the whole chain; later runs leave the switch and add nothing.
          if (!r->IsChainHead()) break;
          PDFRect chain;
          r->GetChainBounds(&chain.left, &chain.top, &chain.right, &chain.bottom, false);
          int extra = 0, negative = 0;
          const int measured = r->MeasureChainText(&extra, &negative, document_, nullptr);
          // A negative measurement leaves the chain's own right edge; 2000 measured from left 500
          // gives 2600.
          if (measured >= 0) chain.right = static_cast<int32_t>(chain.left + int64_t{measured} * 105 / 100);
          ExtendRect(rect, chain);
        } else if (descriptors) {
          if (!r->IsChainHead()) break;
          const FLOWING_LINE_DESC* d = r->GetLineDesc();
          ExtendRect(rect, PDFRect{d->left, d->top, d->right, d->bottom});
        } else {
          ExtendRect(rect, QuadBox(r->Quad()));
          if (r->hasTextBox) ExtendRect(rect, QuadBox(r->textBox));
        }
        break;
      }
      default:
        // Objects of other types count only in the extended pass.
        if (extended) ExtendRect(rect, QuadBox(o->Quad()));
        break;
    }
  }
}
