#pragma once
// What the fuzz targets of the codecs do with one input; the tests replay the seed corpora
// through it.
#include <cstddef>
#include <cstdint>

#include "RasterImage.h"

inline int FuzzCodecDecode(uint32_t type, const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  // The size alone first: pictures of millions of pixels only make the run slow.
  RasterImage probe;
  if (probe.CheckFormat(data, uint32_t(size), type) &&
      uint64_t(probe.GetWidth()) * probe.GetHeight() > (1u << 22))
    return 0;
  RasterImage image;
  // Multi-frame formats: the second frame, every frame kept, exercises the composing paths.
  if (type == RASTER_FORMAT_GIF || type == RASTER_FORMAT_TIF || type == RASTER_FORMAT_ICO) {
    RasterImage second;
    second.SetFrame(1);
    second.SetRetrieveAllFrames(true);
    second.Decode(data, uint32_t(size), type);
  }
  if (!image.Decode(data, uint32_t(size), type)) return 0;
  if (uint64_t(image.GetWidth()) * image.GetHeight() > (1u << 20)) return 0;
  // Small pictures go once more through the encoder and back.
  uint8_t* encoded = nullptr;
  int32_t encodedSize = 0;
  if (image.Encode(encoded, encodedSize, type)) {
    RasterImage again(encoded, uint32_t(encodedSize), type);
    RasterImage::FreeMemory(encoded);
    if (!again.IsValid() || again.GetWidth() != image.GetWidth() ||
        again.GetHeight() != image.GetHeight())
      __builtin_trap();
  }
  return 0;
}
