#include "PDFObject.h"

#include "PDFShape.h"
#include "PDFTextRun.h"

#include <cstdlib>

namespace {

// Integer division toward zero of the page cell arithmetic, on 64 bits so that no coordinate
// overflows it.
int64_t Cell(int32_t v, int64_t size) { return static_cast<int64_t>(v) / size; }

}  // namespace

bool PDFObject::IsInside(const PDFPoint quad[4]) { return false; }

bool PDFObject::IsEqual(PDFObject* other) {
  if (other == nullptr || GetType() != other->GetType()) return false;
  const ASFixedMatrix& m = matrix_;
  const ASFixedMatrix& o = other->matrix_;
  return fillColor_ == other->fillColor_ && strokeColor_ == other->strokeColor_ && lineWidth_ == other->lineWidth_ &&
         fillOpacity_ == other->fillOpacity_ && strokeOpacity_ == other->strokeOpacity_ && m.a == o.a && m.b == o.b &&
         m.c == o.c && m.d == o.d && m.h == o.h && m.v == o.v && graphicState_ == other->graphicState_;
}

bool PDFObject::IsOpaque() { return IsFilled() && opaqueContext_ && plain_; }

bool PDFObject::IsStroked() { return false; }

bool PDFObject::IsFilled() { return false; }

PDFObject::~PDFObject() {
  MarkDeleted();
  SetClip(nullptr);
}

void PDFObject::SetGraphicState(const PDFGraphicState* gs, ASFixed fillAlpha, ASFixed strokeAlpha) {
  plain_ = true;
  fillOpacity_ = strokeOpacity_ = fixedOne;
  if (gs != nullptr) {
    graphicState_ = *gs;
    if (gs->GetFillOpacity() != fixedOne || gs->GetFillOverprint() != 0) plain_ = false;
    fillOpacity_ = gs->GetFillOpacity();
    strokeOpacity_ = gs->GetStrokeOpacity();
    const int32_t blend = gs->GetBlendMode();
    if (blend != PDFBLEND_COMPATIBLE && blend != PDFBLEND_NORMAL) {
      plain_ = false;
      if (blend == PDFBLEND_MULTIPLY) {
        if (IsFilled()) fillOpacity_ /= 2;
        if (IsStroked()) strokeOpacity_ /= 2;
      }
    }
  } else {
    graphicState_.Reset();
  }
  fillOpacity_ = ASFixedMul(fillOpacity_, fillAlpha);
  strokeOpacity_ = ASFixedMul(strokeOpacity_, strokeAlpha);
  if (fillOpacity_ != fixedOne) plain_ = false;
}

void PDFObject::UpdateLineWidth() {
  lineWidth_ = 0;
  if (!IsStroked()) return;
  const ASFixedPoint end{graphicState_.GetLineWidth(), 0};
  const ASFixedPoint origin{0, 0};
  ASFixedPoint a;
  ASFixedPoint b;
  ASFixedMatrixTransform(&a, &matrix_, &end);
  ASFixedMatrixTransform(&b, &matrix_, &origin);
  lineWidth_ = FixedToEMU(GetPointDistance(a.h, a.v, b.h, b.v));
}

void PDFObject::UpdateBounds() { GetQuadRect(quad_, &bounds_); }

bool PDFObject::DeleteIfOffPage(int pageWidth, int pageHeight) {
  if (GetType() == PDFOBJ_SHAPE) {
    static_cast<PDFShape*>(this)->RemoveOffPageSubpaths(pageWidth, pageHeight);
    if (deleted_) return true;
  } else if (GetType() == PDFOBJ_TEXTRUN) {
    // Text larger than the page is no ordinary text.
    auto* run = static_cast<PDFTextRun*>(this);
    if (run->fontSizeTwips > pageWidth || run->fontSizeTwips > pageHeight) run->oversized = 1;
  }
  UpdateBounds();
  const int64_t w = (static_cast<int64_t>(pageWidth) + 8) / 8;
  const int64_t h = (static_cast<int64_t>(pageHeight) + 8) / 8;
  // A page smaller than a twip has no cells at all: everything on it is off the page.
  if (w <= 0 || h <= 0 || Cell(bounds_.left, w) >= 8 || Cell(bounds_.top, h) >= 8 || Cell(bounds_.right, w) < 0 ||
      Cell(bounds_.bottom, h) < 0) {
    MarkDeleted();
  }
  return deleted_;
}

void PDFObject::MarkDeleted() {
  if (!deleted_) Unlink();
  deleted_ = true;
}

PDFObject* PDFObject::LinkNext(PDFObject* other) {
  next_ = other;
  if (other != nullptr) other->previous_ = this;
  return other;
}

void PDFObject::Unlink() {
  UnlinkPrev();
  UnlinkNext();
}

void PDFObject::UnlinkPrev() {
  if (previous_ != nullptr) previous_->next_ = nullptr;
  previous_ = nullptr;
}

PDFObject* PDFObject::UnlinkNext() {
  PDFObject* former = next_;
  if (former != nullptr) former->previous_ = nullptr;
  next_ = nullptr;
  return former;
}

bool PDFObject::IsSameQuad(const PDFObject* other) const {
  for (int i = 0; i < 4; ++i) {
    if (std::llabs(static_cast<int64_t>(quad_[i].x) - other->quad_[i].x) > 7 ||
        std::llabs(static_cast<int64_t>(quad_[i].y) - other->quad_[i].y) > 7)
      return false;
  }
  return true;
}

void PDFObject::SetClip(PDFObject* clip) {
  if (clip != nullptr) clip->AddClipShare();
  PDFObject* old = clip_;
  clip_ = clip;
  if (old != nullptr) old->ReleaseClipShare();
}

void PDFObject::ReleaseClipShare() {
  if (clipShares_-- <= 1) MarkDeleted();
}

void PDFObject::CopyTo(PDFObject* target) const {
  target->matrix_ = matrix_;
  for (int i = 0; i < 4; ++i) target->quad_[i] = quad_[i];
  target->bounds_ = bounds_;
  target->pageBox_ = pageBox_;
  target->fillColor_ = fillColor_;
  target->strokeColor_ = strokeColor_;
  target->lineWidth_ = lineWidth_;
  target->generated_ = generated_;
  target->plain_ = plain_;
  target->deleted_ = deleted_;
  target->opaqueContext_ = opaqueContext_;
  target->graphicState_ = graphicState_;
  target->fillOpacity_ = fillOpacity_;
  target->strokeOpacity_ = strokeOpacity_;
  target->orderNumber_ = orderNumber_;
  target->linkTarget_ = linkTarget_;
  target->front_ = front_;
  target->raised_ = raised_;
  target->SetClip(clip_);
  target->Unlink();
  target->parent_ = nullptr;
}
