#pragma once
// A JPEG image the page shows just as its bytes say (grey or RGB, no mask, no decode array, no
// colour transform other readers would not make) is kept as those bytes: nothing is decoded, and
// writers that take JPEG write them as they are.
#include <cstdint>

#include "ASFixed.h"
#include "PDEImage.h"
#include "PDFImageData.h"

class PDFImageList;

// The record over the image's own JPEG bytes, or null when the image is not such a JPEG (nothing
// is decoded then either). family is the image's colour family.
PDF_IMAGE_DATA* KeepJpegAsItIs(PDEImage image, const PDEImageAttrs& attrs, int family, ASFixed fillAlpha,
                               bool hasSoftMask, int32_t sourceId, PDFImageList* list);

// Whether the image is JPEG data of four components written by Adobe's encoders (inverted ink,
// marked by their APP14 segment), which our decoder gives as ink already.
bool IsAdobeInvertedJpeg(PDEImage image);
