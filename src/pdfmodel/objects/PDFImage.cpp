#include "PDFImage.h"

#include <new>

PDFImage::PDFImage() {
  SetFillColor(-1);
  SetStrokeColor(-1);
  ResetCorners();
}

PDFImage::~PDFImage() { MarkDeleted(); }

PDFObject* PDFImage::Clone() {
  if (imageData_ == nullptr) return nullptr;
  PDFImage* copy = new (std::nothrow) PDFImage;
  if (copy == nullptr) return nullptr;
  CopyTo(copy);
  copy->SetImageData(imageData_);
  for (int i = 0; i < 4; ++i) copy->corners_[i] = corners_[i];
  copy->interpolate_ = interpolate_;
  return copy;
}

bool PDFImage::IsInside(const PDFPoint quad[4]) {
  if (quad == nullptr) return false;
  for (const ASFixedPoint& c : corners_) {
    if (!IsPointInQuad(quad, PDFPoint{c.h, c.v}, 0)) return false;
  }
  return true;
}

bool PDFImage::IsOpaque() {
  if (imageData_ != nullptr && imageData_->masked) return false;
  return IsOpaqueContext() && IsPlain();
}

void PDFImage::Transform(const ASFixedMatrix* m, double zoom) {
  for (int i = 0; i < 4; ++i) {
    ASFixedPoint p = corners_[i];
    if (m != nullptr) ASFixedMatrixTransform(&p, m, &corners_[i]);
    Quad()[i] = FixedPointToTwips(p.h, p.v, zoom);
  }
}

void PDFImage::ResetCorners() {
  corners_[0] = {0, 0};
  corners_[1] = {fixedOne, 0};
  corners_[2] = {fixedOne, fixedOne};
  corners_[3] = {0, fixedOne};
}

void PDFImage::SetImageMatrix(const ASFixedMatrix& m) {
  ResetCorners();
  SetMatrix(m);
  for (ASFixedPoint& c : corners_) {
    const ASFixedPoint unit = c;
    ASFixedMatrixTransform(&c, &m, &unit);
  }
}

void PDFImage::SetImageData(PDF_IMAGE_DATA* data) {
  imageData_ = data;
  imagedataaddref(data);
}
