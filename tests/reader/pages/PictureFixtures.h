#pragma once
// Page images made in memory for the tests of the picture stages: pixels drawn by a function,
// placed on a letter page by a PDF matrix and moved into page twips.
#include <functional>

#include "ASFixed.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "PackedBitmap.h"

namespace reader {

// colour(x, y) gives 0x00BBGGRR for the pixel x columns from the left, y rows from the top.
inline PDFImage* MakeImage(PDFImageList& images, int width, int height, const ASFixedMatrix& m,
                           const std::function<int32_t(int, int)>& colour) {
  int stride = 0;
  BITMAPINFOHEADER* dib = newdib(width, height, 24, &stride);
  uint8_t* bits = DibPixels(dib);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const int32_t c = colour(col, height - 1 - row);  // bitmap rows are stored bottom first
      uint8_t* p = bits + size_t(row) * stride + size_t(col) * 3;
      p[0] = uint8_t(c >> 16);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c);
    }
  }
  PDF_IMAGE_DATA* data = create_image_data(-1, dib, width, height, 24, -1, nullptr, 0, 0, true, 72, &images);
  auto* image = new PDFImage;
  image->SetImageData(data);
  image->SetImageMatrix(m);
  const ASFixedMatrix flip{fixedOne, 0, 0, -fixedOne, 0, 792 << 16};
  image->Transform(&flip, 1.0);
  image->UpdateBounds();
  return image;
}

// Left half red, right half blue.
inline PDFImage* TwoColourImage(PDFImageList& images, int width, int height, const ASFixedMatrix& m) {
  return MakeImage(images, width, height, m, [width](int x, int) { return x < width / 2 ? 0x0000FF : 0xFF0000; });
}

}  // namespace reader
