#include "RasterTiffSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tiff.h>
#include <vector>

#include "RasterDataBounds.h"

namespace {

// One sample as a 16-bit level (0 black to 65535 full): wider and floating-point samples are
// rounded to the nearest level first, as ImageMagick holds them.
uint32_t ReadLevel(const uint8_t* row, size_t rowBytes, size_t index, const TiffSamples& layout) {
  size_t size = layout.bits / 8;
  if ((index + 1) * size > rowBytes) return 0;
  const uint8_t* p = row + index * size;
  if (layout.floating) {
    double v;
    if (layout.bits == 32) {
      float f;
      std::memcpy(&f, p, 4);
      v = f;
    } else {
      std::memcpy(&v, p, 8);
    }
    if (!(v > 0)) return 0;  // negative and not-a-number
    return v >= 1 ? 65535 : uint32_t(std::floor(v * 65535 + 0.5));
  }
  if (layout.bits == 16) {
    uint16_t u;
    std::memcpy(&u, p, 2);
    return u;
  }
  if (layout.bits == 32) {
    uint32_t u;
    std::memcpy(&u, p, 4);
    return uint32_t((uint64_t(u) + 32768) / 65537);
  }
  return p[0] * 257u;
}

}  // namespace

uint8_t TiffLevelToByte(uint32_t level) { return uint8_t((std::min<uint32_t>(level, 65535) + 128) / 257); }

void TiffNarrowRow(const uint8_t* row, size_t rowBytes, uint32_t width, const TiffSamples& layout,
                   uint8_t* out) {
  uint32_t n = layout.count;
  bool unmultiply = layout.associatedAlpha && n >= 2;
  std::vector<uint32_t> pixel(n);
  for (uint32_t x = 0; x < width; ++x) {
    for (uint32_t s = 0; s < n; ++s) pixel[s] = ReadLevel(row, rowBytes, size_t(x) * n + s, layout);
    if (unmultiply) {
      // The divided colour is held at 16 bits, rounded, before it is narrowed.
      uint32_t alpha = pixel[n - 1];
      for (uint32_t s = 0; s + 1 < n; ++s)
        pixel[s] = alpha ? uint32_t(std::min(65535.0, std::floor(pixel[s] * 65535.0 / alpha + 0.5))) : 0;
    }
    for (uint32_t s = 0; s < n; ++s) out[size_t(x) * n + s] = TiffLevelToByte(pixel[s]);
  }
}

uint64_t TiffMaxDecodedBytes(uint16_t compression, uint64_t encoded, uint64_t line) {
  switch (compression) {
    case COMPRESSION_NONE:
      return encoded;
    case COMPRESSION_PACKBITS:  // 128 repeated bytes from two
      return encoded * 64;
    case COMPRESSION_LZW:
      return RasterLzwMaxOutput(encoded, 9);
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return encoded * kRasterDeflateMaxRatio;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:  // a row that repeats the one above takes one bit
      return encoded * 8 * line;
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG:  // an 8 x 8 block takes at least a bit of each of up to 4 samples
      return encoded * 8 * 64 * 4;
    default:
      return UINT64_MAX;
  }
}
