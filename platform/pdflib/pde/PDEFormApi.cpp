// Forms (content read on first use, nesting bounded), containers, shadings, patterns; copies.
#include "content/internal/ContentInterpreter.h"
#include "internal/PDEInternal.h"

namespace {

// Forms drawn inside forms deeper than this are damage (or a loop through several streams).
constexpr size_t kMaxFormDepth = 32;

PDEFormRec& FormOf(PDEForm form) { return PDECast<PDEFormRec>(form, kPDEForm); }

ASFixedMatrix FormMatrixOf(const CosObj& stream) {
  ASFixedMatrix m;
  const CosObj array = CosDictGetKeyString(stream, "Matrix");
  if (CosObjGetType(array) != CosArray || CosArrayLength(array) != 6) return m;
  ASFixed v[6];
  for (int i = 0; i < 6; ++i) v[i] = CosFixedValue(CosArrayGet(array, i));
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

PDERef<PDEObjectRec> ReadFormContent(PDEFormRec& form) {
  std::shared_ptr<ContentSource> source;
  try {
    source = FormContentSource(form);
  } catch (const PDFLException& e) {
    if (e.code() != kASErrLimit) throw;
    // Drawn inside itself or nested beyond reason: read as empty, and counted on the document.
    const int32_t page = form.origin.source ? form.origin.source->page : -1;
    const std::string name = CosObjGetType(form.name) == CosName ? ASAtomGetString(CosNameValue(form.name)) : "";
    const bool loop = std::string_view(e.what()).find("inside itself") != std::string_view::npos;
    if (form.doc)
      form.doc->AddWarning(OnPage(page) + "the form " + (name.empty() ? "without a name" : name) +
                           (loop ? ", drawn inside itself," : ", nested too deep,") + " is skipped");
    return PDERef<PDEObjectRec>::Adopt(new PDEContentRec());
  }
  return BuildContent(source);
}

PDERef<PDEObjectRec> CloneContent(const PDEContentRec& content);

// A copy of an element that can be changed without touching the original.
PDERef<PDEObjectRec> CloneElement(PDEObjectRec& obj) {
  switch (obj.type) {
    case kPDEText: {
      auto* copy = new PDETextRec();
      const auto& src = static_cast<PDETextRec&>(obj);
      copy->doc = src.doc;
      copy->matrix = src.matrix;
      copy->state = src.state;
      copy->gstate = src.gstate;
      copy->clip = src.clip;
      copy->origin = src.origin;
      copy->runs = src.runs;
      copy->glyphs = src.glyphs;
      copy->glyphRun = src.glyphRun;
      return PDERef<PDEObjectRec>::Adopt(copy);
    }
    case kPDEForm: return PDERef<PDEObjectRec>::Adopt(PDEFormCreateClone(&obj));
    case kPDEContainer: {
      const auto& src = static_cast<PDEContainerRec&>(obj);
      auto* copy = new PDEContainerRec();
      PDERef<PDEObjectRec> ref = PDERef<PDEObjectRec>::Adopt(copy);
      copy->doc = src.doc;
      copy->matrix = src.matrix;
      copy->origin = src.origin;
      copy->tag = src.tag;
      copy->dict = src.dict;
      if (src.content) copy->content = CloneContent(static_cast<const PDEContentRec&>(*src.content));
      return ref;
    }
    default:
      // Paths, images and shadings are never changed in place: sharing them is copying them.
      return PDERef<PDEObjectRec>::Share(&obj);
  }
}

PDERef<PDEObjectRec> CloneContent(const PDEContentRec& content) {
  auto* copy = new PDEContentRec();
  PDERef<PDEObjectRec> ref = PDERef<PDEObjectRec>::Adopt(copy);
  for (const PDERef<PDEObjectRec>& e : content.elements) copy->elements.push_back(CloneElement(*e.get()));
  return ref;
}

}  // namespace

std::shared_ptr<ContentSource> FormContentSource(const PDEFormRec& form) {
  QPDFObjectHandle stream = CosHandle(form.stream);
  if (!stream.isInitialized() || !stream.isStream()) ASRaise(kASErrBadParm, "form without a stream");
  const QPDFObjGen id = stream.getObjGen();
  if (std::find(form.ancestors.begin(), form.ancestors.end(), id) != form.ancestors.end())
    ASRaise(kASErrLimit, "form drawn inside itself skipped");
  if (form.ancestors.size() >= kMaxFormDepth) ASRaise(kASErrLimit, "forms nested too deep skipped");
  auto source = std::make_shared<ContentSource>();
  source->doc = form.doc ? form.doc : DocOfQpdf(stream.getOwningQPDF());
  if (!source->doc) ASRaise(kASErrBadParm, "form of a closed document");
  source->page = form.origin.source ? form.origin.source->page : -1;
  source->what = source->page >= 0 ? "a form drawn on it" : "a form";
  source->data = ReadContentStream(*source, stream);
  const CosObj resources = CosDictGetKeyString(form.stream, "Resources");
  if (CosObjGetType(resources) == CosDict) source->resources = resources;
  source->fallbackResources = form.fallbackResources;
  // The form starts in the state of the operator that drew it, in its own space, without a clip.
  source->initial = form.state ? *form.state : DefaultGraphicsState();
  source->initial.ctm = Affine();
  source->initial.clip = nullptr;
  source->ancestors = form.ancestors;
  source->ancestors.push_back(id);
  return source;
}

PDEContent PDEFormGetContent(PDEForm form) {
  return PDFLGuard([&] {
    PDEFormRec& f = FormOf(form);
    if (!f.contentRead) {
      f.content = ReadFormContent(f);
      f.contentRead = true;
    }
    PDEAcquire(f.content.get());
    return static_cast<PDEContent>(f.content.get());
  });
}

CosObj PDEFormGetCosObj(PDEForm form) {
  return PDFLGuard([&] { return FormOf(form).stream; });
}

void PDEFormGetMatrix(PDEForm form, ASFixedMatrix* matrix) {
  PDFLGuard([&] {
    if (matrix == nullptr) ASRaise(kASErrBadParm, "null matrix");
    const PDEFormRec& f = FormOf(form);
    *matrix = FormMatrixOf(f.stream);
  });
}

PDEForm PDEFormCreateFromCosObj(CosObj stream, CosObj resources, const ASFixedMatrix* matrix) {
  return PDFLGuard([&] {
    QPDFObjectHandle h = CosHandle(stream);
    if (!h.isInitialized() || !h.isStream()) ASRaise(kASErrBadParm, "not a stream");
    auto* rec = new PDEFormRec();
    PDERef<PDEObjectRec> ref = PDERef<PDEObjectRec>::Adopt(rec);
    rec->doc = DocOfQpdf(h.getOwningQPDF());
    rec->stream = stream;
    if (CosObjGetType(resources) == CosDict) rec->fallbackResources.push_back(resources);
    if (matrix != nullptr) {
      rec->matrix = *matrix;
      rec->storedMatrix = *matrix;
      rec->hasStoredMatrix = true;
    }
    return static_cast<PDEForm>(ref.Release());
  });
}

PDEForm PDEFormCreateClone(PDEForm form) {
  return PDFLGuard([&] {
    PDEFormRec& f = FormOf(form);
    auto* copy = new PDEFormRec();
    PDERef<PDEObjectRec> ref = PDERef<PDEObjectRec>::Adopt(copy);
    copy->doc = f.doc;
    copy->matrix = f.matrix;
    copy->state = f.state;
    copy->gstate = f.gstate;
    copy->clip = f.clip;
    copy->origin = f.origin;
    copy->stream = f.stream;
    copy->name = f.name;
    copy->fallbackResources = f.fallbackResources;
    copy->storedMatrix = f.storedMatrix;
    copy->hasStoredMatrix = f.hasStoredMatrix;
    copy->ancestors = f.ancestors;
    // The original's content, when read, is copied deeply (nested forms too); unread, the copy reads
    // its own from the stream.
    if (f.contentRead) {
      copy->content = CloneContent(static_cast<const PDEContentRec&>(*f.content));
      copy->contentRead = true;
    }
    return static_cast<PDEForm>(ref.Release());
  });
}

PDEElement PDEElementCopy(PDEElement elem, uint32_t) {
  return PDFLGuard([&] {
    PDEElementOf(elem);
    return static_cast<PDEElement>(CloneElement(*elem).Release());
  });
}

ASAtom PDEContainerGetMCTag(PDEContainer container) {
  return PDFLGuard([&] { return PDECast<PDEContainerRec>(container, kPDEContainer).tag; });
}

CosObj PDEContainerGetDict(PDEContainer container) {
  return PDFLGuard([&] { return PDECast<PDEContainerRec>(container, kPDEContainer).dict; });
}

PDEContent PDEContainerGetContent(PDEContainer container) {
  return PDFLGuard([&] {
    auto& c = PDECast<PDEContainerRec>(container, kPDEContainer);
    if (!c.content) c.content = PDERef<PDEObjectRec>::Adopt(new PDEContentRec());
    return static_cast<PDEContent>(c.content.get());
  });
}

PDEContainer PDEContainerCreate(ASAtom tag, const CosObj* dict, bool) {
  return PDFLGuard([&] {
    auto* rec = new PDEContainerRec();
    rec->tag = tag;
    if (dict != nullptr) rec->dict = *dict;
    rec->content = PDERef<PDEObjectRec>::Adopt(new PDEContentRec());
    return static_cast<PDEContainer>(rec);
  });
}

void PDEContainerSetContent(PDEContainer container, PDEContent content) {
  PDFLGuard([&] {
    auto& c = PDECast<PDEContainerRec>(container, kPDEContainer);
    PDECast<PDEContentRec>(content, kPDEContent);
    c.content = PDERef<PDEObjectRec>::Share(content);
  });
}

PDEContent PDEGroupGetContent(PDEGroup group) {
  return PDFLGuard([&]() -> PDEContent { ASRaise(kASErrBadParm, group ? "groups are not made" : "null group"); });
}

CosObj PDEPatternGetCosObj(PDEPattern pattern) {
  return PDFLGuard([&] { return PDECast<PDEPatternRec>(pattern, kPDEPattern).obj; });
}

PDEShading PDEShadingCreateFromCosObj(CosObj shading, const ASFixedMatrix* matrix) {
  return PDFLGuard([&] {
    const CosType type = CosObjGetType(shading);
    if (type != CosDict && type != CosStream) ASRaise(kCosErrBadType, "shading is not a dictionary");
    auto* rec = new PDEShadingRec();
    rec->shading = shading;
    if (matrix != nullptr) rec->matrix = *matrix;
    return static_cast<PDEShading>(rec);
  });
}

CosObj PDEShadingGetCosObj(PDEShading shading) {
  return PDFLGuard([&] { return PDECast<PDEShadingRec>(shading, kPDEShading).shading; });
}
