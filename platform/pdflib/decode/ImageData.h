#pragma once
// The samples of an image: every filter of its data decoded (the general ones, then DCT, CCITT fax,
// JBIG2 or JPEG 2000), as rows of whole bytes, top row first. Image XObjects and inline images alike
// (an inline image's dictionary may use the abbreviated names).
#include <cstdint>
#include <string_view>

#include "CosObj.h"
#include "ImageFilters.h"

struct ImageSamples : DecodedSamples {
  // The data ended before the image did: the rest of the rows are zero.
  bool truncated = false;
};

// width x height x components at the dictionary's bits per component, unless the data's own format
// says otherwise (JPEG and JPEG 2000 give their components at 8 bits; JBIG2 and CCITT one bit). The
// result holds exactly rows x row bytes of that geometry. components: those of the image's colour
// space (any value for image masks, and for JPEG 2000 data without a colour space, 0). Raises for a
// dictionary without a usable size, data over the layer's limits, and data no filter can read.
ImageSamples DecodeImageData(CosObj dict, std::string_view encoded, int32_t components);
// An image XObject: its stored data read with the layer's size limit, then as above.
ImageSamples DecodeImageStream(CosObj stream, int32_t components);
