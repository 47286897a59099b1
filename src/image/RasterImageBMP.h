#pragma once
// Windows bitmap files: 1, 4, 8, 16, 24 and 32 bits, RLE8 and RLE4, bit fields, the core and
// OS/2 headers, bare DIBs without a file header.
#include "RasterImage.h"

class RasterImageBMP : public RasterImage {
 public:
  RasterImageBMP() : RasterImage(RASTER_FORMAT_BMP) {}

  bool Encode(ByteStream* file);
  bool Decode(ByteStream* file);
  bool DibReadBitmapInfo(ByteStream* file, BITMAPINFOHEADER* header);

 private:
  bool DecodePixels(ByteStream* file, const BITMAPINFOHEADER& bi, int64_t pixelStart);
  bool ReadPalette(ByteStream* file, const BITMAPINFOHEADER& bi);
  bool ReadExactly(ByteStream* file, void* buffer, size_t n);
  // Red, green, blue and alpha masks (alpha 0 when the header has none).
  bool ReadMasks(ByteStream* file, const BITMAPINFOHEADER& bi, uint32_t masks[4]);
  void OpaqueWhenAlphaAllZero();
  void DecodeRle(ByteStream* file, bool nibbles);
};
