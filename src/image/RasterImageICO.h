#pragma once
// Windows icon and cursor files: one image read at a time, single- and multi-image icons
// written; bitmaps carry their transparency in an AND mask, large images are PNG streams.
#include <functional>

#include "RasterImage.h"

class RasterImageICO : public RasterImage {
 public:
  RasterImageICO() : RasterImage(RASTER_FORMAT_ICO), nextImageOffset_(0) {}

  bool Decode(ByteStream* file);
  bool Encode(ByteStream* file, bool append = false, int32_t pageCount = 0);
  bool Encode(ByteStream* file, RasterImage** pages, int32_t count);

 private:
  struct Entry {
    uint8_t width, height, colorCount, reserved;
    uint16_t planes, bitCount;
    uint32_t bytesInRes, imageOffset;
  };
  using MaskTest = std::function<bool(uint32_t x, uint32_t y)>;
  bool Fail(const char* message);
  bool DecodePng(ByteStream* file, bool headerOnly);
  bool DecodeBitmap(ByteStream* file, const Entry& entry);
  // Turns the AND mask into an alpha plane, a transparent colour or a transparent index.
  void ApplyMask(const uint8_t* mask, uint32_t maskRow, uint32_t bitCount);
  bool TakeMaskedValueAsTransparent(const MaskTest& masked);
  void GiveMaskedPixelsAFreeIndex(const MaskTest& masked);

  uint32_t nextImageOffset_;
};
