#include "RasterTiffSamples.h"

#include <cmath>
#include <cstring>
#include <tiff.h>
#include <vector>

#include "RasterDataBounds.h"

namespace {

// One sample, 0.0 to 1.0.
double ReadNormalised(const uint8_t* row, size_t rowBytes, size_t index, const TiffSamples& layout) {
  size_t size = layout.bits / 8;
  if ((index + 1) * size > rowBytes) return 0;
  const uint8_t* p = row + index * size;
  double v;
  if (layout.floating && layout.bits == 32) {
    float f;
    std::memcpy(&f, p, 4);
    v = f;
  } else if (layout.floating) {
    std::memcpy(&v, p, 8);
  } else if (layout.bits == 16) {
    uint16_t u;
    std::memcpy(&u, p, 2);
    v = u / 65535.0;
  } else if (layout.bits == 32) {
    uint32_t u;
    std::memcpy(&u, p, 4);
    v = u / 4294967295.0;
  } else {
    v = p[0] / 255.0;
  }
  if (!(v > 0)) return 0;  // negative and not-a-number
  return v > 1 ? 1 : v;
}

// The level v falls in; the small allowance keeps exact levels (v x 65535 = 257 n) from
// dropping one through the division's rounding error.
uint8_t ToByte(double v) { return uint8_t(v * 255 + 1e-7); }

}  // namespace

void TiffNarrowRow(const uint8_t* row, size_t rowBytes, uint32_t width, const TiffSamples& layout,
                   uint8_t* out) {
  uint32_t n = layout.count;
  bool unmultiply = layout.associatedAlpha && n >= 2;
  std::vector<double> pixel(n);
  for (uint32_t x = 0; x < width; ++x) {
    for (uint32_t s = 0; s < n; ++s) pixel[s] = ReadNormalised(row, rowBytes, size_t(x) * n + s, layout);
    if (unmultiply) {
      double alpha = pixel[n - 1];
      for (uint32_t s = 0; s + 1 < n; ++s) {
        pixel[s] = alpha > 0 ? std::min(1.0, pixel[s] / alpha) : 0;
        // ImageMagick keeps the divided colour at 16 bits, rounded, before narrowing it.
        if (!layout.floating) pixel[s] = std::floor(pixel[s] * 65535 + 0.5) / 65535;
      }
    }
    for (uint32_t s = 0; s < n; ++s)
      out[size_t(x) * n + s] = layout.alpha && n >= 2 && s == n - 1 ? uint8_t(255 - ToByte(1 - pixel[s])) : ToByte(pixel[s]);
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
