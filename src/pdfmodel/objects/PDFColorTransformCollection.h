#pragma once
// The document's colour transforms towards sRGB: made once for each kind of space, calibration or
// profile and rendering intent, found again after that, and released with the collection.
#include <cstdint>
#include <memory>
#include <vector>

#include "ACColor.h"
#include "CosObj.h"

// What tells transforms of one kind apart: the calibration of CalGray, CalRGB and Lab spaces, the
// profile stream of ICC spaces, nothing for DeviceCMYK.
struct PDFColorTransformKey {
  ACCalGrayRec gray;
  ACCalRGBRec rgb;
  ACCalLabRec lab;
  CosObj profile;
};

struct PDFColorTransform {
  int32_t kind;    // 3 DeviceCMYK, 4 CalGray, 5 CalRGB, 6 Lab, 7 ICCBased
  int32_t intent;
  PDFColorTransformKey key;
  CosID profileId = 0;
  ACTransform transform = nullptr;
};

class PDFColorTransformCollection {
 public:
  PDFColorTransformCollection() = default;
  PDFColorTransformCollection(const PDFColorTransformCollection&) = delete;
  PDFColorTransformCollection& operator=(const PDFColorTransformCollection&) = delete;
  ~PDFColorTransformCollection();

  // The transform for the kind, key (null for DeviceCMYK) and intent; null when the colour engine
  // cannot make one.
  ACTransform FindOrCreate(int kind, const PDFColorTransformKey* key, int intent);
  int GetCount() const { return static_cast<int>(elements_.size()); }

  // A transform from profile to sRGB; both profiles are released whatever happens.
  static ACTransform MakeTransformToSRGB(ACProfile profile, int intent);
  static ACTransform MakeLabTransform(const ACCalLabRec& record, int intent);

 private:
  std::vector<std::unique_ptr<PDFColorTransform>> elements_;
};
