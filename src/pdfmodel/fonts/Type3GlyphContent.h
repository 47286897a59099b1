#pragma once
// What a Type 3 glyph procedure draws, read from its content elements: the ink box of its paths and
// images, the kind of its content, and the picture of a glyph drawn as one image mask.
#include <cstdint>
#include <vector>

#include "ASFixed.h"
#include "PDEObject.h"

// Ink box in the procedure's glyph space, y up.
struct Type3InkBox {
  double left = 0, bottom = 0, right = 0, top = 0;
  bool IsEmpty() const { return !(left < right && bottom < top); }
};

// The box of what the content's paths (stroked or filled) and images cover under `matrix`; false
// when the content holds anything else (text, forms, shadings, containers) or cannot be read.
bool ReadType3GlyphObjects(PDEContent content, const ASFixedMatrix& matrix, Type3InkBox* box);

enum Type3ContentKind : int {
  kType3ContentOther = 0,   // some element is neither a path nor an image
  kType3ContentEmpty = 1,
  kType3ContentImages = 2,  // images only
  kType3ContentPaths = 3,   // paths (and maybe images)
};
int classify_glyph_content(PDEContent content);

// A 1-bit picture, rows from the top of (width + 7) / 8 bytes, most significant bit first, 1 = ink.
struct Type3GlyphBitmap {
  std::vector<uint8_t> bits;
  int32_t width = 0;
  int32_t height = 0;
  ASFixedMatrix matrix;  // where the image's unit square lies in glyph space
};

// The picture of a content that is exactly one image mask; false otherwise.
bool get_single_glyph_image(PDEContent content, Type3GlyphBitmap* bitmap);
// The bits of an image mask without soft mask, turned so that 1 means ink; false for other images
// or when its samples cannot be read.
bool get_glyph_image_mask(PDEImage image, Type3GlyphBitmap* bitmap);
