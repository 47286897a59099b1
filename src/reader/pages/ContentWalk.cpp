// The content walk: every element of the page content into page objects, forms, containers and
// groups entered with the combined matrix, the group opacities, the opaque context and the clip.
#include <memory>

#include "ContentCopy.h"
#include "DocumentContext.h"
#include "ImageReading.h"
#include "PDFColorFamily.h"
#include "PDFFunctionEval.h"
#include "PDFGraphicState.h"
#include "PDFShape.h"
#include "PageReader.h"
#include "PathReading.h"
#include "ReaderClipSeam.h"
#include "ReaderStatistics.h"

namespace {

// Containers (marked content) nest at most this deep; deeper content is left out.
constexpr int kMaxContentDepth = 64;

// The form's "Matrix" when it is six numbers; identity otherwise (a present but unreadable one is
// counted).
ASFixedMatrix MatrixEntry(const CosObj& dict, int unreadableStatistic, DocumentContext* context) {
  ASFixedMatrix m;
  const CosObj entry = CosDictGetKeyString(dict, "Matrix");
  if (CosObjGetType(entry) == CosNull) return m;
  ASFixed v[6];
  if (!dictgetfixedarray(dict, "Matrix", v, 6)) {
    CountStatistic(context, unreadableStatistic);
    return ASFixedMatrix();
  }
  return ASFixedMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

// Raises the counter for as long as the guard lives. The destructor lowers it on early returns and
// when an error is thrown through the walk, so one failed form cannot leave the depth raised for
// the rest of the page.
class DepthGuard {
 public:
  explicit DepthGuard(int* depth) : depth_(depth) { ++*depth_; }
  ~DepthGuard() { --*depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int* depth_;
};

}  // namespace

void PageReader::CountGraphicState(const PDFGraphicState& gs) {
  CountStatistic(context_, gs.GetDashCount() > 0 ? kStatDashed : kStatDashSolid);
  switch (gs.GetBlendMode()) {
    case PDFBLEND_COMPATIBLE:
    case PDFBLEND_NORMAL: CountStatistic(context_, kStatBlendNormal); break;
    case PDFBLEND_MULTIPLY: CountStatistic(context_, kStatBlendMultiply); break;
    case PDFBLEND_DARKEN: CountStatistic(context_, kStatBlendDarken); break;
    default: CountStatistic(context_, kStatBlendOther); break;
  }
  // Fill and stroke are counted separately, so an element using one family for both counts twice.
  // The statistics are consecutive: family 3 lands on kStatColourFamily1 + 2.
  for (int32_t family : {gs.GetFillFamily(), gs.GetStrokeFamily()})
    if (family >= 1 && family <= 11) CountStatistic(context_, kStatColourFamily1 + family - 1);
}

// Walks the elements in order and calls itself for nested content, containers and groups, handing
// down the combined matrix and the clip in force. The blend mode goes to ReadPath alone, and the
// nested calls made here start again at PDFBLEND_NORMAL.
void PageReader::ReadContent(PDEContent content, const ASFixedMatrix* matrix, ASFixed fillAlpha, ASFixed strokeAlpha,
                             PDFClipContainer* clip, bool opaqueContext, int blendMode) {
  if (content == nullptr) return;
  // The counter is shared with forms, because ReadForm comes back through here. 64 levels are
  // entered; content below them is counted and skipped, which also bounds the recursion.
  if (contentDepth_ >= kMaxContentDepth) {
    CountStatistic(context_, kStatFormTooDeep);
    return;
  }
  DepthGuard depth(&contentDepth_);
  const bool textOutput = context_ != nullptr && context_->Options().outputType == PDFOUT_TEXT;
  // Remembers the last clip read, so a run of elements with the same clip handle reads it once.
  // This holds only within one call, where the matrix and enclosing clip stay fixed. A failed clip
  // is remembered too, with the enclosing clip as its result, and is not tried again for the next
  // element.
  PDEClip lastClip = nullptr;
  PDFClipContainer* lastContainer = nullptr;
  const int32_t count = PDEContentGetNumElems(content);
  for (int32_t i = 0; i < count; ++i) {
    const PDEElement element = PDEContentGetElem(content, i);
    const PDEType type = PDEObjectGetType(element);
    PDFGraphicState gs;
    PDEGraphicState state;
    if (PDEElementHasGState(element, &state, sizeof state)) {
      gs.SetFromPDE(&state, transforms_);
      CountGraphicState(gs);
    }
    ASFixedMatrix me;
    GetElementMatrix(element, matrix, &me);

    PDFClipContainer* elementClip = clip;
    // Text output needs no clips. A container passes on the clip in force, and its elements look
    // up their own when the nested call reaches them.
    if (!textOutput && type != kPDEContainer) {
      PDEClip own = nullptr;
      PDFLTry([&] { own = PDEElementGetClip(element); });
      if (own != nullptr && own == lastClip) {
        elementClip = lastContainer;
      } else if (own != nullptr) {
        bool hasText = false;
        // Takes the enclosing matrix and not me, because ReadClip works out a matrix for each clip
        // element itself.
        PDFClipContainer* read = ReadClip(element, matrix, clip, &hasText);
        // A clip that cannot be read leaves the enclosing one in force.
        elementClip = read != nullptr ? read : clip;
        lastClip = own;
        lastContainer = elementClip;
      }
    }

    switch (type) {
      case kPDEContent:
        ReadContent(element, &me, fillAlpha, strokeAlpha, elementClip, opaqueContext, PDFBLEND_NORMAL);
        break;
      case kPDEText:
        ReadText(&rootDomain_, element, &me, fillAlpha, strokeAlpha, elementClip, opaqueContext, false);
        break;
      case kPDEPath: {
        bool drawn = false;
        // The pattern gets the first try, and the path is read the ordinary way when it was not
        // drawn. Both matrices are passed: the path is placed by the element's, the pattern by
        // that of the enclosing content.
        ReadShadingPattern(element, matrix, &me, &gs, fillAlpha, strokeAlpha, elementClip, opaqueContext, &drawn);
        if (!drawn) ReadPath(element, &me, &gs, fillAlpha, strokeAlpha, false, elementClip, opaqueContext, blendMode);
        break;
      }
      case kPDEImage: ReadImage(element, &me, &gs, fillAlpha, strokeAlpha, elementClip, opaqueContext); break;
      case kPDEForm: ReadForm(element, &me, &gs, fillAlpha, strokeAlpha, elementClip, opaqueContext); break;
      case kPDEContainer:
        ReadContent(PDEContainerGetContent(element), &me, fillAlpha, strokeAlpha, elementClip, opaqueContext,
                    PDFBLEND_NORMAL);
        break;
      case kPDEShading: ReadShading(element, &me, &gs, fillAlpha, strokeAlpha, elementClip, opaqueContext); break;
      case kPDEGroup:
        ReadContent(PDEGroupGetContent(element), &me, fillAlpha, strokeAlpha, elementClip, opaqueContext,
                    PDFBLEND_NORMAL);
        break;
      default: break;
    }
  }
}

// Paints a shading pattern fill as a shading clipped to the path. Each early return leaves *drawn
// false, which sends the path back to ReadPath.
void PageReader::ReadShadingPattern(PDEPath path, const ASFixedMatrix* matrix, const ASFixedMatrix* elementMatrix,
                                    const PDFGraphicState* gs, ASFixed fillAlpha, ASFixed strokeAlpha,
                                    PDFClipContainer* clip, bool opaqueContext, bool* drawn) {
  *drawn = false;
  if (gs->GetFillFamily() != PDFCOLOR_PATTERN || gs->FillColorRecord().colorObject == nullptr) return;
  // A path that is not filled has no area for the pattern to cover.
  if ((PDEPathGetPaintOp(path) & (kPDEFill | kPDEEOFill)) == 0) return;
  // The colour record holds an untyped pointer, so the object's type is checked on the next line
  // before its dictionary is read.
  const auto pattern = static_cast<PDEPattern>(const_cast<void*>(gs->FillColorRecord().colorObject));
  if (PDEObjectGetType(pattern) != kPDEPattern) return;
  const CosObj dict = PDEPatternGetCosObj(pattern);
  const CosObj patternType = CosDictGetKeyString(dict, "PatternType");
  const CosObj shadingEntry = CosDictGetKeyString(dict, "Shading");
  // Type 2 is a shading pattern; others, such as tiling patterns of type 1, are left to ReadPath.
  if (CosObjGetType(dict) != CosDict || CosObjGetType(patternType) != CosInteger ||
      CosIntegerValue(patternType) != 2 || CosObjGetType(shadingEntry) != CosDict)
    return;
  ASFixedMatrix p;
  ASFixed v[6];
  if (dictgetfixedarray(dict, "Matrix", v, 6)) {
    p = ASFixedMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
  } else {
    CountStatistic(context_, kStatPatternMatrixUnreadable);
  }
  PDEShading shading = nullptr;
  PDFLTry([&] { shading = PDEShadingCreateFromCosObj(shadingEntry, &p); });
  if (shading == nullptr) return;
  // The shading was created here, so it is released on every return below. The release is wrapped
  // in PDFLTry because an error leaving a destructor would end the program.
  std::unique_ptr<PDEObjectRec, void (*)(PDEObject)> release(shading, [](PDEObject o) { PDFLTry([&] { PDERelease(o); }); });
  // Turns the path into a clip inside the current one; if that fails, nothing has been drawn yet
  // and ReadPath can still take over.
  PDFClipContainer* container = ClipToPath(path, elementMatrix, clip);
  if (container == nullptr) return;
  // Done after the shading is created with the pattern's own matrix, so that p now also includes
  // the enclosing content's matrix for placing it.
  ASFixedMatrixConcat(&p, matrix, &p);
  CountStatistic(context_, kStatShadingPatternFills);
  ReadShading(shading, &p, gs, fillAlpha, strokeAlpha, container, opaqueContext);
  *drawn = true;
}

void PageReader::ReadForm(PDEForm form, const ASFixedMatrix* matrix, const PDFGraphicState* gs, ASFixed fillAlpha,
                          ASFixed strokeAlpha, PDFClipContainer* clip, bool opaqueContext) {
  // The form's own constant opacities multiply into the inherited ones, as they would for a filled
  // and stroked object; a form drawn with transparency is no opaque context for its content.
  PDFShape probe;
  // Both paint bits are set so that the probe works out a fill and a stroke opacity, whichever the
  // content turns out to use. The probe itself is never added to the page.
  probe.SetPaintOp(PDFPAINT_FILL | PDFPAINT_STROKE);
  probe.SetGraphicState(gs, fillAlpha, strokeAlpha);
  probe.SetOpaqueContext(opaqueContext);
  const ASFixed contentFill = probe.GetFillOpacity();
  const ASFixed contentStroke = probe.GetStrokeOpacity();
  const bool contentOpaque = opaqueContext && probe.IsOpaque();
  const int blendMode = gs != nullptr ? gs->GetBlendMode() : PDFBLEND_NORMAL;

  CosObj dict;
  // Comes before EnterForm, so a failure here can return without a matching LeaveForm.
  if (PDFLTry([&] { dict = PDEFormGetCosObj(form); }) != kASErrNone) {
    CountStatistic(context_, kStatFormContentFailed);
    return;
  }
  // A refused form is skipped, and LeaveForm is not called for it.
  if (!EnterForm(dict)) return;
  std::string detail;
  // Catches errors from the form's content so that LeaveForm runs after success and failure alike,
  // and the walk can go on with the next element.
  const ASErrorCode error = PDFLTry(
      [&] {
        PDEContent content = PDEFormGetContent(form);
        // Keeps the content until ReadContent has finished with it. A null content is harmless, as
        // unique_ptr does not call its deleter then.
        std::unique_ptr<PDEObjectRec, void (*)(PDEObject)> held(content, [](PDEObject o) { PDFLTry([&] { PDERelease(o); }); });
        const ASFixedMatrix f = MatrixEntry(dict, kStatFormMatrixUnreadable, context_);
        ASFixedMatrix contentMatrix;
        // The box and the content are both placed by this product of the element's matrix and the
        // form's own.
        ASFixedMatrixConcat(&contentMatrix, matrix, &f);
        if (content == nullptr) return;
        PDFClipContainer* contentClip = clip;
        ASFixed box[4];
        // Narrows the clip to the form's box. When the box cannot be read or the clip cannot be
        // built, the content is drawn under the enclosing clip.
        if (dictgetfixedarray(dict, "BBox", box, 4)) {
          PDFClipContainer* boxed = ClipToRect(box[0], box[1], box[2], box[3], &contentMatrix, clip);
          if (boxed != nullptr) contentClip = boxed;
        }
        ReadContent(content, &contentMatrix, contentFill, contentStroke, contentClip, contentOpaque, blendMode);
      },
      &detail);
  LeaveForm();
  // Running out of memory is not treated as a bad form: it is thrown on, but only after LeaveForm
  // has restored the state.
  if (error == kASErrNoMemory) throw std::bad_alloc();
  if (error != kASErrNone) CountStatistic(context_, kStatFormContentFailed);
}

// Returns true when at least the path was built and handed on, false when it was left out. With
// force set, the path is read even if the options turn paths off.
bool PageReader::ReadPath(PDEPath path, const ASFixedMatrix* matrix, const PDFGraphicState* gs, ASFixed fillAlpha,
                          ASFixed strokeAlpha, bool force, PDFClipContainer* clip, bool opaqueContext, int blendMode) {
  if (!force && context_ != nullptr && !context_->Options().readPaths) return false;
  std::unique_ptr<PDFShape> shape(BuildShapeFromPath(path, matrix, gs, fillAlpha, strokeAlpha, force, blendMode));
  if (!shape) return false;
  if ((shape->GetPaintOp() & PDFPAINT_EVENODD_FILL) != 0) {
    PDFPoint corners[4];
    if (shape->GetRectangle(corners, false)) {
      shape->SetPaintOp((shape->GetPaintOp() & PDFPAINT_STROKE) | PDFPAINT_FILL);
      CountStatistic(context_, kStatEvenOddRectangleToNonzero);
    } else {
      CountStatistic(context_, kStatEvenOddFill);
    }
  }
  AttachClip(shape.get(), clip);
  shape->SetOpaqueContext(opaqueContext);
  if (context_ != nullptr) {
    // Recorded before any split, so the maxima describe the path as it was read.
    context_->CountMax(kStatMaxSubpaths, shape->GetSubpathCount());
    context_->CountMax(kStatMaxPathPoints, shape->GetPointCount());
  }
  // Only a pure stroke is cut up, since cutting a filled path would change the area it encloses.
  // The root receives the pieces, and the long shape is freed on return.
  if (shape->GetPointCount() > kMaxStrokePoints && !shape->IsFilled() && shape->IsStroked()) {
    CountStatistic(context_, kStatStrokeSplit);
    for (std::unique_ptr<PDFShape>& piece : SplitLongStroke(shape.get())) {
      // Each piece is a shape of its own and needs the clip attached again.
      AttachClip(piece.get(), clip);
      AppendToRoot(piece.release());
    }
    return true;
  }
  AppendToRoot(shape.release());
  return true;
}

void PageReader::ReadImage(PDEImage image, const ASFixedMatrix* matrix, const PDFGraphicState* gs, ASFixed fillAlpha,
                           ASFixed strokeAlpha, PDFClipContainer* clip, bool opaqueContext) {
  // The option is consulted only when there is a context; without one, images are read.
  if (context_ != nullptr && !context_->Options().readImages) return;
  // The clip and opaque context go in as arguments, whereas ReadPath sets them on the finished
  // shape. The images_ member is passed to each call, so it is shared by the images this reader
  // builds.
  AppendToRoot(BuildImage(image, matrix, gs, fillAlpha, strokeAlpha, clip, opaqueContext, &images_, transforms_));
}
