#pragma once
// An image element's samples unpacked to one byte per sample (two at 16 bits per component), rows
// reversed so that the last image row comes first, as a device-independent bitmap keeps them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PDEImage.h"

class DocumentContext;

struct ImageSamples {
  std::vector<uint8_t> bytes;
  int32_t components = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerComponent = 0;
};

// Pictures of more pixels, or more unpacked bytes, than these are refused before unpacking.
inline constexpr int64_t kMaxImagePixels = int64_t{40} << 20;
inline constexpr int64_t kMaxImageSampleBytes = int64_t{256} << 20;

// False (counted) for unsupported depths, sizes beyond the limits, data the library cannot give.
// Library errors are caught here.
bool getimagesamples(PDEImage image, ImageSamples* out, DocumentContext* context);

// Unpacking of one depth: row r of the source (each row starting at a byte boundary) becomes row
// height - 1 - r of out. False when packed holds fewer bytes than the rows need.
bool unpack1bit(const uint8_t* packed, size_t packedSize, int32_t width, int32_t height, int32_t components,
                uint8_t* out);
bool unpack2bit(const uint8_t* packed, size_t packedSize, int32_t width, int32_t height, int32_t components,
                uint8_t* out);
bool unpack4bit(const uint8_t* packed, size_t packedSize, int32_t width, int32_t height, int32_t components,
                uint8_t* out);
bool unpack8bit(const uint8_t* packed, size_t packedSize, int32_t width, int32_t height, int32_t components,
                uint8_t* out);
bool unpack16bit(const uint8_t* packed, size_t packedSize, int32_t width, int32_t height, int32_t components,
                 uint8_t* out);
