#pragma once
// What the BMP fuzz target does with one input; the tests replay the seed corpus through it.
#include <cstddef>
#include <cstdint>

#include "MemStream.h"
#include "RasterImage.h"

inline int FuzzBmpDecode(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  // The size alone first: pictures of millions of pixels only make the run slow (their limits
  // have tests of their own).
  RasterImage probe;
  if (probe.CheckFormat(data, uint32_t(size), RASTER_FORMAT_BMP) &&
      uint64_t(probe.GetWidth()) * probe.GetHeight() > (1u << 22))
    return 0;
  RasterImage image;
  if (!image.Decode(data, uint32_t(size), RASTER_FORMAT_BMP)) return 0;
  // Small pictures go once more through the encoder and back.
  if (uint64_t(image.GetWidth()) * image.GetHeight() > (1u << 20)) return 0;
  uint8_t* encoded = nullptr;
  int32_t encodedSize = 0;
  if (image.Encode(encoded, encodedSize, RASTER_FORMAT_BMP)) {
    RasterImage again(encoded, uint32_t(encodedSize), RASTER_FORMAT_BMP);
    RasterImage::FreeMemory(encoded);
    if (!again.IsValid() || again.GetWidth() != image.GetWidth() ||
        again.GetHeight() != image.GetHeight())
      __builtin_trap();
  }
  return 0;
}
