#pragma once
// Sample arithmetic of the TIFF decoder that needs nothing of libtiff's handle: wide and
// floating-point samples narrowed to bytes, and how many decoded bytes a compression scheme can
// make of the bytes a file holds.
#include <cstddef>
#include <cstdint>

struct TiffSamples {
  uint16_t bits;         // 8, 16, 32 or 64
  uint16_t count;        // samples per pixel
  bool floating;         // IEEE floating point (32 or 64 bits), 0.0 black to 1.0 full
  bool associatedAlpha;  // the last sample is an alpha the others are multiplied by
};

// A 16-bit level (0 to 65535) to the nearest of the 256 byte levels, as ImageMagick narrows it.
uint8_t TiffLevelToByte(uint32_t level);

// Every sample of one row (host byte order, as libtiff hands it out) to a byte: to the nearest
// 16-bit level first (wider and floating-point samples), then to the nearest byte level, alpha as
// the colours; colours multiplied by an associated alpha are divided by it again. Samples past
// rowBytes read as 0.
void TiffNarrowRow(const uint8_t* row, size_t rowBytes, uint32_t width, const TiffSamples& layout,
                   uint8_t* out);

// The most decoded bytes `encoded` bytes of a strip or tile can give under the compression
// scheme, rows being `line` bytes; UINT64_MAX for schemes without a known bound.
uint64_t TiffMaxDecodedBytes(uint16_t compression, uint64_t encoded, uint64_t line);
