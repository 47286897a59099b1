// The graphic state of a content element, as the PDF library reports it (and as its older
// graphic enumeration does).
#include <algorithm>
#include <iterator>

#include "PDEGraphicState.h"
#include "PDFColorCollector.h"
#include "PDFGraphicState.h"

namespace {

// The RGB value and family of one colour; -1 and 0 when it cannot be converted.
void ConvertColour(PDFColorCollector& evaluator, const PDEColorSpecRec& spec, ASAtom intent, int32_t* rgb,
                   int32_t* family) {
  *rgb = -1;
  *family = 0;
  int32_t converted = -1;
  if (spec.space != nullptr && evaluator.ConvertColorSpec(&spec, &converted, intent)) {
    *rgb = converted;
    *family = evaluator.GetFamily();
  }
}

// A device colour into RGB; false (nothing stored) when the space is not a device space.
bool ConvertDeviceColour(PDFColorCollector& evaluator, const PDColorValueRec& colour, int32_t* rgb, int32_t* family) {
  if (!evaluator.SetDeviceSpaceByName(colour.space)) return false;
  int32_t converted = -1;
  bool ok = false;
  PDFLTry([&] { ok = evaluator.ToRGB(colour.value, &converted); });
  *rgb = ok ? converted : -1;
  *family = ok ? evaluator.GetFamily() : 0;
  return true;
}

}  // namespace

void PDFGraphicState::SetFromPDE(const PDEGraphicState* gs, PDFColorTransformCollection* transforms) {
  if (gs == nullptr) return;
  PDFColorCollector evaluator(transforms);
  fillColorRecord_.word0 = static_cast<int32_t>(gs->wasSetFlags);
  fillColorRecord_.colorSpace = gs->fillColorSpec.space;
  std::copy(std::begin(gs->fillColorSpec.value.color), std::end(gs->fillColorSpec.value.color),
            fillColorRecord_.values);
  fillColorRecord_.colorObject = gs->fillColorSpec.value.colorObj;
  ConvertColour(evaluator, gs->fillColorSpec, gs->renderIntent, &fillRGB_, &fillFamily_);
  ConvertColour(evaluator, gs->strokeColorSpec, gs->renderIntent, &strokeRGB_, &strokeFamily_);
  SetDash(gs->dash.dashPhase, gs->dash.dashLen, gs->dash.dashes);
  lineWidth_ = gs->lineWidth;
  miterLimit_ = gs->miterLimit;
  flatness_ = gs->flatness;
  lineCap_ = gs->lineCap;
  lineJoin_ = gs->lineJoin;
  blendMode_ = PDFBLEND_COMPATIBLE;
  fillOverprint_ = 0;
  fillOpacity_ = strokeOpacity_ = fixedOne;
  if (gs->extGState != nullptr) {
    // Each value read stays when a later one fails.
    PDFLTry([&] {
      fillOpacity_ = PDEExtGStateGetOpacityFill(gs->extGState);
      strokeOpacity_ = PDEExtGStateGetOpacityStroke(gs->extGState);
      fillOverprint_ = PDEExtGStateGetOPFill(gs->extGState) ? 1 : 0;
      blendMode_ = BlendModeFromName(ASAtomGetString(PDEExtGStateGetBlendMode(gs->extGState)));
    });
  }
  unset_ = false;
}

void PDFGraphicState::SetFromPDGraphicState(const PDGraphicState* pgs, PDFColorTransformCollection* transforms) {
  if (pgs == nullptr) return;
  PDFColorCollector evaluator(transforms);
  fillFamily_ = strokeFamily_ = 0;
  fillColorRecord_.word0 = 0;
  SetDash(pgs->dashPhase, std::min(pgs->dashCount, kPDMaxDashes), pgs->dashes);
  flatness_ = pgs->flatness;
  lineCap_ = pgs->lineCap;
  lineJoin_ = pgs->lineJoin;
  lineWidth_ = pgs->lineWidth;
  miterLimit_ = pgs->miterLimit;
  ConvertDeviceColour(evaluator, pgs->fillColor, &fillRGB_, &fillFamily_);
  ConvertDeviceColour(evaluator, pgs->strokeColor, &strokeRGB_, &strokeFamily_);
  blendMode_ = PDFBLEND_COMPATIBLE;
  fillOverprint_ = 0;
  fillOpacity_ = strokeOpacity_ = fixedOne;
  unset_ = false;
}
