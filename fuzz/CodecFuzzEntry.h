#pragma once
// What the fuzz targets of the codecs do with one input; the tests replay the seed corpora
// through it.
#include <cstddef>
#include <cstdint>

#include "RasterImage.h"

// Pictures above these sizes are only sized up, or only decoded: their pixel work makes a run
// slow without reaching code that small pictures do not reach (the limits on large pictures
// have tests of their own).
constexpr uint64_t kFuzzLargestDecoded = uint64_t(1) << 14;
constexpr uint64_t kFuzzLargestReencoded = uint64_t(1) << 12;

inline int FuzzCodecDecode(uint32_t type, const uint8_t* data, size_t size) {
  if (size > (1u << 24)) return 0;
  RasterImage probe;
  uint64_t area = 0;
  if (probe.CheckFormat(data, uint32_t(size), type)) {
    area = uint64_t(probe.GetWidth()) * probe.GetHeight();
    if (area > kFuzzLargestDecoded) return 0;
  }
  RasterImage image;
  // Multi-frame formats: the second frame, every frame kept, exercises the composing paths.
  // Each frame costs a picture of the whole screen, so only small screens take this path.
  bool multiFrame = type == RASTER_FORMAT_GIF || type == RASTER_FORMAT_TIF || type == RASTER_FORMAT_ICO;
  if (multiFrame && area <= kFuzzLargestReencoded) {
    RasterImage second;
    second.SetFrame(1);
    second.SetRetrieveAllFrames(true);
    second.Decode(data, uint32_t(size), type);
  }
  if (!image.Decode(data, uint32_t(size), type)) return 0;
  if (uint64_t(image.GetWidth()) * image.GetHeight() > kFuzzLargestReencoded) return 0;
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
