#pragma once
// Image elements (XObjects and inline images) with their samples decoded.
#include "PDEColorSpace.h"
#include "PDEObject.h"

#include <cstdint>
#include <string>

enum : uint32_t {
  kPDEImageExternal = 0x1,        // an image XObject (not inline)
  kPDEImageIsMask = 0x2,          // a stencil mask
  kPDEImageIsIndexed = 0x4,
  kPDEImageHaveDecode = 0x8,
  kPDEImageInterpolate = 0x10,
  kPDEImageEncodedMask = 0x20,    // masked by an image (/Mask stream)
  kPDEImageColorKeyMask = 0x40,   // masked by colour ranges (/Mask array)
};

struct PDEImageAttrs {
  uint32_t flags = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerComponent = 0;
  ASFixed decode[8] = {};  // the first entries of /Decode
  ASAtom intent = 0;
};

// The image XObject stream, or an inline image's dictionary (direct, abbreviations expanded).
CosObj PDEImageGetCosObj(PDEImage image);
void PDEImageGetAttrs(PDEImage image, PDEImageAttrs* attrs, uint32_t attrsSize);
// Null for stencil masks.
PDEColorSpace PDEImageGetColorSpace(PDEImage image);
bool PDEImageHasSMask(PDEImage image);
// A new reference to the soft mask as an image (release it).
PDEImage PDEImageGetSMask(PDEImage image);
// An image element over an image stream (release it).
PDEImage PDEImageCreateFromCosObj(CosObj stream, const ASFixedMatrix* matrix);

// The samples with every filter decoded: rows of ceil(width x components x bits / 8) bytes, top row
// first. Images whose data is short, damaged or beyond the size limits raise.
uint32_t PDEImageGetDataLen(PDEImage image);
void PDEImageGetData(PDEImage image, uint32_t flags, uint8_t* buffer);
// The JPEG stream of an image whose last filter is DCTDecode (its stored data with the filters before
// that decoded), and the filter's /ColorTransform (-1 when absent). False for any other image.
bool PDEImageGetJPEGStream(PDEImage image, std::string* bytes, int32_t* colorTransform);
