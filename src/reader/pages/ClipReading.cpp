/*
 * Builds a clip container from clones of the outer clip's children plus new shapes or text, then
 * exchanges it for an equal one from the clip domain if there is one. ReadClip, ClipToRect and
 * ClipToPath follow the same path: NewContainerWithOuter, an Add method, then InternClipContainer.
 * Until interning, a unique_ptr owns the container, so an early return discards it; afterwards the
 * clip domain owns what is returned and callers must not delete it. A clip is kept whole or not at
 * all, because a partly read one would show the wrong area.
 */
#include "ClipReading.h"

#include <algorithm>
#include <memory>
#include <new>

#include "ASError.h"
#include "ContentCopy.h"
#include "PDEForm.h"
#include "PDEGraphicState.h"
#include "PDFClipContainer.h"
#include "PDFGraphicState.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PathReading.h"
#include "ReaderClipStatistics.h"

namespace {

// Clip containers nested inside each other deeper than this are not read.
constexpr int kMaxClipNesting = 32;

constexpr int32_t kClipHighlightColour = 0x0000C0;
constexpr ASFixed kQuarterOpacity = 0x4000;

}  // namespace

PDFClipContainer* ClipReader::NewContainerWithOuter(PDFClipContainer* outer, int extra) {
  auto* container = new (std::nothrow) PDFClipContainer(context_);
  if (container == nullptr) {
    CountStatistic(context_, kStatClipNotAllocated);
    return nullptr;
  }
  if (outer == nullptr) return container;
  // Makes room for the clones and for what the caller will add: 3 outer children and 2 new
  // elements reserve 5.
  container->Reserve(outer->GetCount() + extra);
  for (int i = 0; i < outer->GetCount(); ++i) {
    PDFObject* child = outer->GetObject(i);
    if (child == nullptr) continue;
    PDFObject* clone = child->Clone();
    // AddObject takes ownership only when it succeeds, so a refused clone is still ours to delete.
    if (clone != nullptr && !container->AddObject(clone)) delete clone;
  }
  return container;
}

PDFClipContainer* ClipReader::ReadClip(PDEElement element, const ASFixedMatrix* matrix, PDFClipContainer* outer,
                                       bool* hasText) {
  PDEClip clip = nullptr;
  // An error raised here leaves clip null, and the element is treated as having no clip of its
  // own.
  PDFLTry([&] { clip = PDEElementGetClip(element); });
  if (clip == nullptr) return nullptr;
  const int32_t count = PDEClipGetNumElems(clip);
  if (count <= 0) return nullptr;
  std::unique_ptr<PDFClipContainer> container(NewContainerWithOuter(outer, count));
  if (!container) return nullptr;

  // Starts at the number of clones and grows by one per element. An outer clip of 2 and three
  // paths must end at 5. Groups and unknown elements raise it without adding a child, so the check
  // after the loop refuses the clip.
  int expected = container->GetCount();
  for (int32_t i = 0; i < count; ++i) {
    const PDEElement e = PDEClipGetElem(clip, i);
    ASFixedMatrix me;
    GetElementMatrix(e, matrix, &me);
    ++expected;
    switch (PDEObjectGetType(e)) {
      case kPDEText:
        *hasText = true;
        CountStatistic(context_, kStatClipText);
        if (!AddTextToClip(container.get(), e, &me)) {
          CountStatistic(context_, kStatClipTextFailed);
          return nullptr;
        }
        break;
      case kPDEPath:
        if (!AddPathToClip(container.get(), e, &me)) {
          CountStatistic(context_, kStatClipPathFailed);
          return nullptr;
        }
        break;
      case kPDEContainer:
        // A nested container is not a child itself; AddClipElements counts its contents instead.
        // From 2, expected goes to 3, back to 2, and two paths inside make it 4.
        --expected;
        CountStatistic(context_, kStatClipNestedContainer);
        if (!AddClipElements(container.get(), e, &me, hasText, &expected)) {
          CountStatistic(context_, kStatClipNestedFailed);
          return nullptr;
        }
        break;
      case kPDEGroup: CountStatistic(context_, kStatClipGroup); break;
      default: CountStatistic(context_, kStatClipOtherElement); break;
    }
  }
  if (container->GetCount() != expected) {
    CountStatistic(context_, kStatClipCountMismatch);
    return nullptr;
  }
  // Gives up ownership for good: InternClipContainer either deletes the container or hands it to
  // the clip domain.
  return InternClipContainer(container.release());
}

bool ClipReader::AddClipElements(PDFClipContainer* container, PDEContainer elements, const ASFixedMatrix* matrix,
                                 bool* hasText, int* expected, int depth) {
  // Depth starts at 0, so levels 0 to 31 are read. One level more fails the whole clip, since the
  // false is passed up through the callers to ReadClip.
  if (depth >= kMaxClipNesting) {
    CountStatistic(context_, kStatClipTooDeep);
    return false;
  }
  const PDEContent content = PDEContainerGetContent(elements);
  // A container without content counts as empty and succeeds, adding nothing.
  const int32_t count = content != nullptr ? PDEContentGetNumElems(content) : 0;
  for (int32_t i = 0; i < count; ++i) {
    const PDEElement e = PDEContentGetElem(content, i);
    ++*expected;
    // Stays false for an unsupported element, so reading stops at once; in ReadClip such an
    // element shows up later, through the count.
    bool added = false;
    switch (PDEObjectGetType(e)) {
      case kPDEText:
        *hasText = true;
        CountStatistic(context_, kStatClipText);
        added = AddTextToClip(container, e, matrix);
        break;
      case kPDEPath: added = AddPathToClip(container, e, matrix); break;
      case kPDEContainer:
        --*expected;
        CountStatistic(context_, kStatClipNestedContainer);
        added = AddClipElements(container, e, matrix, hasText, expected, depth + 1);
        break;
      default: CountStatistic(context_, kStatClipNestedUnsupported); break;
    }
    if (!added) {
      CountStatistic(context_, kStatClipNestedFailed);
      return false;
    }
  }
  return true;
}

bool ClipReader::AddPathToClip(PDFClipContainer* container, PDEPath path, const ASFixedMatrix* matrix) {
  if (container == nullptr || path == nullptr || matrix == nullptr) return false;
  PDFGraphicState state;
  PDEGraphicState pde;
  if (PDEElementHasGState(path, &pde, sizeof pde)) state.SetFromPDE(&pde, transforms_);
  PDFShape* shape = BuildShapeFromPath(path, matrix, &state, fixedOne, fixedOne, true, 1);
  if (shape == nullptr) return false;
  // Both fill rules cover the same area for a plain rectangle, so it is changed to the nonzero
  // rule with its stroke bit kept. KeyOf mixes in the paint operator, so this also removes a
  // difference that would keep equal-looking clips apart.
  if ((shape->GetPaintOp() & PDFPAINT_EVENODD_FILL) != 0) {
    PDFPoint corners[4];
    if (shape->GetRectangle(corners, false)) {
      shape->SetPaintOp((shape->GetPaintOp() & PDFPAINT_STROKE) | PDFPAINT_FILL);
      CountStatistic(context_, kStatClipEvenOddRectangle);
    } else {
      CountStatistic(context_, kStatClipEvenOdd);
    }
  }
  // The shape is a bare pointer here: the container owns it after success, and a refusal leaves it
  // to be deleted.
  if (!container->AddObject(shape)) {
    delete shape;
    return false;
  }
  return true;
}

bool ClipReader::AddRectToClip(PDFClipContainer* container, ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2,
                               const ASFixedMatrix* matrix) {
  if (container == nullptr || matrix == nullptr) return false;
  std::unique_ptr<PDFShape> shape(new (std::nothrow) PDFShape);
  if (!shape) return false;
  shape->SetPaintOp(PDFPAINT_FILL);
  PDFGraphicState state;
  shape->SetGraphicState(&state, kQuarterOpacity, fixedOne);
  shape->SetMatrix(*matrix);
  shape->UpdateLineWidth();
  shape->SetPathCRC(0);
  shape->SetFillColor(kClipHighlightColour);
  PDFPathSegment rect;
  rect.kind = PDFSEG_RECT;
  rect.pointCount = 4;
  rect.hasPDFPoints = true;
  // The corners run around the rectangle: 0, 0, 10, 20 gives (0,0), (10,0), (10,20), (0,20). They
  // are not transformed, as the matrix is set on the shape separately.
  rect.pdfPoints[0] = {x1, y1};
  rect.pdfPoints[1] = {x2, y1};
  rect.pdfPoints[2] = {x2, y2};
  rect.pdfPoints[3] = {x1, y2};
  if (!shape->AddSegment(rect, false) || !container->AddObject(shape.get())) return false;
  // The container owns the shape now; without the release it would be deleted twice.
  shape.release();
  return true;
}

bool ClipReader::AddTextToClip(PDFClipContainer* container, PDEText text, const ASFixedMatrix* matrix) {
  // An empty readText_ must be caught here, because calling an empty std::function throws.
  if (container == nullptr || text == nullptr || matrix == nullptr || !readText_) return false;
  std::unique_ptr<PDFObjectDomain> domain(new (std::nothrow) PDFObjectDomain);
  if (!domain) return false;
  domain->SetDocument(context_);
  readText_(domain.get(), text, matrix);
  // Text that yields no children is a failure, not an empty clip child, so the caller drops the
  // whole clip.
  if (domain->GetChildCount() == 0 || !container->AddObject(domain.get())) return false;
  domain.release();
  return true;
}

PDFClipContainer* ClipReader::ClipToRect(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, const ASFixedMatrix* matrix,
                                         PDFClipContainer* outer) {
  std::unique_ptr<PDFClipContainer> container(NewContainerWithOuter(outer, 1));
  if (!container) return nullptr;
  if (!AddRectToClip(container.get(), x1, y1, x2, y2, matrix)) {
    CountStatistic(context_, kStatClipRectOrPathNotAdded);
    return nullptr;
  }
  return InternClipContainer(container.release());
}

PDFClipContainer* ClipReader::ClipToPath(PDEPath path, const ASFixedMatrix* matrix, PDFClipContainer* outer) {
  if (path == nullptr || matrix == nullptr) return nullptr;
  std::unique_ptr<PDFClipContainer> container(NewContainerWithOuter(outer, 1));
  if (!container) return nullptr;
  const int before = container->GetCount();
  if (!AddPathToClip(container.get(), path, matrix)) {
    CountStatistic(context_, kStatClipRectOrPathNotAdded);
    return nullptr;
  }
  // Beyond the clones, exactly one child must have been added.
  if (container->GetCount() != before + 1) {
    CountStatistic(context_, kStatClipCountMismatch);
    return nullptr;
  }
  return InternClipContainer(container.release());
}

// Takes ownership of c on every path, so the caller must go on with the returned pointer and not
// with c.
PDFClipContainer* ClipReader::InternClipContainer(PDFClipContainer* c) {
  if (c == nullptr) return nullptr;
  if (c->GetCount() == 0) {
    delete c;
    return nullptr;
  }
  // Runs before the lookup, so containers that turn out to be duplicates are counted too, while
  // empty ones are not.
  if (countClip_) countClip_();
  if (PDFClipContainer* equal = index_->FindEqual(clipDomain_, c)) {
    delete c;
    return equal;
  }
  if (!clipDomain_->AddChild(c)) {
    delete c;
    return nullptr;
  }
  // Must come straight after the successful AddChild, since Added expects c to be the last child.
  index_->Added(clipDomain_, c);
  return c;
}

void ReduceClipContainers(PDFObjectDomain* clipDomain, const PDFRect& page, DocumentContext* context) {
  // Sorts the edges so the page rectangle may be given either way up: top 800 and bottom 0 give y1
  // = 0 and y2 = 800.
  const int32_t x1 = std::min(page.left, page.right);
  const int32_t x2 = std::max(page.left, page.right);
  const int32_t y1 = std::min(page.top, page.bottom);
  const int32_t y2 = std::max(page.top, page.bottom);
  for (int i = 0; i < clipDomain->GetChildCount(); ++i) {
    PDFObject* child = clipDomain->GetChild(i);
    if (child == nullptr || child->GetType() != PDFOBJ_CLIPCONTAINER) continue;
    auto* container = static_cast<PDFClipContainer*>(child);
    // The argument order is smaller x, larger y, larger x, smaller y. The container is changed in
    // place, so objects sharing it all see the reduced clip.
    container->Reduce(x1, y2, x2, y1, true);
    if (container->GetCount() > 1) CountStatistic(context, kStatClipSeveralPathsLeft);
  }
}
