// Objects, content lists, elements, clips and paths.
#include "content/internal/ContentInterpreter.h"
#include "internal/PDEInternal.h"

#include "pd/internal/PDDocInternal.h"

#include <cstring>

PDEType PDEObjectGetType(PDEObject obj) {
  if (obj == nullptr) ASRaise(kASErrBadParm, "null content element");
  return obj->type;
}

void PDEAcquire(PDEObject obj) {
  if (obj == nullptr) ASRaise(kASErrBadParm, "null content element");
  obj->refs.fetch_add(1, std::memory_order_relaxed);
}

void PDERelease(PDEObject obj) {
  if (obj == nullptr) return;
  if (obj->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete obj;
}

PDEElementRec& PDEElementOf(PDEObject obj) {
  if (obj == nullptr) ASRaise(kASErrBadParm, "null content element");
  switch (obj->type) {
    case kPDEText:
    case kPDEPath:
    case kPDEImage:
    case kPDEForm:
    case kPDEContainer:
    case kPDEShading: return static_cast<PDEElementRec&>(*obj);
    default: ASRaise(kASErrBadParm, "not a content element");
  }
}

PDEContent PDPageAcquirePDEContent(PDPage page, int32_t) {
  return PDFLGuard([&] {
    QPDFObjectHandle pageObject = PageObject(page);
    if (!page->elements) {
      auto source = std::make_shared<ContentSource>(PageContentSource(page->data, pageObject, page->number));
      PDEObjectRec* content = BuildContent(source).Release();
      page->elements = std::shared_ptr<void>(content, [](void* p) { PDERelease(static_cast<PDEObjectRec*>(p)); });
    }
    ++page->elementUses;
    return static_cast<PDEContent>(page->elements.get());
  });
}

void PDPageReleasePDEContent(PDPage page, int32_t) {
  PDFLGuard([&] {
    PageObject(page);
    if (page->elementUses > 0 && --page->elementUses == 0) page->elements.reset();
  });
}

int32_t PDEContentGetNumElems(PDEContent content) {
  return PDFLGuard([&] { return static_cast<int32_t>(PDECast<PDEContentRec>(content, kPDEContent).elements.size()); });
}

PDEElement PDEContentGetElem(PDEContent content, int32_t index) {
  return PDFLGuard([&] {
    auto& c = PDECast<PDEContentRec>(content, kPDEContent);
    if (index < 0 || static_cast<size_t>(index) >= c.elements.size()) ASRaise(kASErrBadParm, "element index");
    return c.elements[index].get();
  });
}

PDEContent PDEContentCreate() {
  return PDFLGuard([] { return static_cast<PDEContent>(new PDEContentRec()); });
}

void PDEContentAddElem(PDEContent content, int32_t afterIndex, PDEElement elem) {
  PDFLGuard([&] {
    auto& c = PDECast<PDEContentRec>(content, kPDEContent);
    PDEElementOf(elem);
    if (afterIndex < -1 || afterIndex >= static_cast<int32_t>(c.elements.size()))
      afterIndex = static_cast<int32_t>(c.elements.size()) - 1;
    c.elements.insert(c.elements.begin() + (afterIndex + 1), PDERef<PDEObjectRec>::Share(elem));
  });
}

void PDEContentRemoveElem(PDEContent content, int32_t index) {
  PDFLGuard([&] {
    auto& c = PDECast<PDEContentRec>(content, kPDEContent);
    if (index < 0 || static_cast<size_t>(index) >= c.elements.size()) ASRaise(kASErrBadParm, "element index");
    c.elements.erase(c.elements.begin() + index);
  });
}

PDEContent PDEContentCreateFromCosObj(CosObj stream, CosObj resources) {
  return PDFLGuard([&] {
    QPDFObjectHandle h = CosHandle(stream);
    if (!h.isInitialized() || !h.isStream() || h.getOwningQPDF() == nullptr) ASRaise(kASErrBadParm, "not a stream");
    auto source = std::make_shared<ContentSource>();
    source->doc = DocOfQpdf(h.getOwningQPDF());
    if (!source->doc) ASRaise(kASErrBadParm, "stream of a closed document");
    source->data = ReadContentStream(*source, h);
    source->resources = resources;
    source->initial = DefaultGraphicsState();
    source->ancestors.push_back(h.getObjGen());
    return static_cast<PDEContent>(BuildContent(source).Release());
  });
}

void PDEElementGetMatrix(PDEElement elem, ASFixedMatrix* matrix) {
  PDFLGuard([&] {
    if (matrix == nullptr) ASRaise(kASErrBadParm, "null matrix");
    *matrix = PDEElementOf(elem).matrix;
  });
}

bool PDEElementHasGState(PDEElement elem, PDEGraphicState* state, uint32_t stateSize) {
  return PDFLGuard([&] {
    PDEElementRec& e = PDEElementOf(elem);
    if (e.type == kPDEText || e.type == kPDEContainer || !e.gstate) return false;
    if (state != nullptr) std::memcpy(state, &e.gstate->record, std::min<size_t>(stateSize, sizeof(PDEGraphicState)));
    return true;
  });
}

PDEClip PDEElementGetClip(PDEElement elem) {
  return PDFLGuard([&] { return static_cast<PDEClip>(PDEElementOf(elem).clip.get()); });
}

int32_t PDEClipGetNumElems(PDEClip clip) {
  return PDFLGuard([&] { return static_cast<int32_t>(PDECast<PDEClipRec>(clip, kPDEClip).elements.size()); });
}

PDEElement PDEClipGetElem(PDEClip clip, int32_t index) {
  return PDFLGuard([&] {
    auto& c = PDECast<PDEClipRec>(clip, kPDEClip);
    if (index < 0 || static_cast<size_t>(index) >= c.elements.size()) ASRaise(kASErrBadParm, "clip element index");
    return c.elements[index].get();
  });
}

int32_t PDEPathGetPaintOp(PDEPath path) {
  return PDFLGuard([&] { return PDECast<PDEPathRec>(path, kPDEPath).paintOp; });
}

uint32_t PDEPathGetData(PDEPath path, int32_t* buffer, uint32_t size) {
  return PDFLGuard([&] {
    const auto& p = PDECast<PDEPathRec>(path, kPDEPath);
    const size_t bytes = p.words.size() * sizeof(int32_t);
    if (buffer != nullptr) std::memcpy(buffer, p.words.data(), std::min<size_t>(bytes, size));
    return static_cast<uint32_t>(std::min<size_t>(bytes, UINT32_MAX));
  });
}
