#pragma once
// An image's samples with every filter decoded: the general filters through qpdf, the image filters
// (DCT, CCITT fax, JBIG2, JPEG 2000) through the decode group.
#include "PDEInternal.h"

struct ImageSamples {
  int32_t width = 0, height = 0, components = 0, bitsPerComponent = 0;
  std::string data;          // rows byte-aligned, top row first
  int declaredComponents = 0;  // JPEG 2000: the colour space its data declare (1, 3, 4), 0 none
};

// Decodes the image (once; the element keeps the result). Raises for damaged data, filters that
// cannot be decoded and sizes beyond the limits.
const ImageSamples& SamplesOf(PDEImageRec& image);
// The bytes DCTDecode reads (the stored data with the filters before it decoded) and the filter's
// /ColorTransform (-1 absent); false, with nothing decoded, when DCTDecode is not the image's filter.
bool JpegStreamOf(PDEImageRec& image, std::string* bytes, int32_t* colorTransform);
// The image's dictionary: the stream's, or the inline image's.
CosObj ImageDictOf(const PDEImageRec& image);
