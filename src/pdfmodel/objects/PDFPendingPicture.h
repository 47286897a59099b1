#pragma once
// A picture's pixels as the reader made them, kept on the record until someone needs its bytes:
// a writer that reduces the picture anyway starts from these rather than from encoded bytes, so
// the picture is encoded once, at the size the writer needs.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "RasterImage.h"

// The memory a picture's pixels and alpha plane take.
size_t PendingPixelBytes(const RasterImage& pixels);

struct PDFPendingPicture {
  RasterImage pixels;
  // The record's bytes from pixels (empty on failure), as the reader would have encoded them.
  std::function<std::vector<uint8_t>(RasterImage&)> encode;
  // Tells apart pictures held at one address at different times.
  uint64_t serial = 0;

  size_t HeldBytes() const { return PendingPixelBytes(pixels); }
};
