#pragma once
// The page object of a picture: an image element, an inline image, a rendered shading or page. It
// points at a shared, already encoded picture and keeps the image's unit square mapped into PDF
// page space.
#include "PDFImageData.h"
#include "PDFObject.h"

class PDFImage : public PDFObject {
 public:
  PDFImage();
  ~PDFImage() override;

  // A copy sharing the picture (one more reference); null without a picture.
  PDFObject* Clone() override;
  // All four corners, as stored in PDF page space, inside quad.
  bool IsInside(const PDFPoint quad[4]) override;
  // A picture drawn through a mask or colour key is never opaque.
  bool IsOpaque() override;
  void Transform(const ASFixedMatrix* m, double zoom) override;
  PDF_OBJECT_TYPE GetType() override { return PDFOBJ_IMAGE; }

  void ResetCorners();
  // Stores m as the object's matrix and maps the unit square through it.
  void SetImageMatrix(const ASFixedMatrix& m);
  const ASFixedPoint* GetCorners() const { return corners_; }

  PDF_IMAGE_DATA* GetImageData() const { return imageData_; }
  // Takes a reference on data; the reference on the old data is not given back here (the stages
  // that replace a picture release it themselves).
  void SetImageData(PDF_IMAGE_DATA* data);
  bool GetInterpolate() const { return interpolate_; }
  void SetInterpolate(bool v) { interpolate_ = v; }

 private:
  bool interpolate_ = false;
  PDF_IMAGE_DATA* imageData_ = nullptr;
  ASFixedPoint corners_[4];
};
