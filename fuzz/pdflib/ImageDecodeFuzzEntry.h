#pragma once
// What the image-decoding fuzz target does with one input; the tests replay its corpus.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ASError.h"
#include "ImageFilters.h"

// First byte: the filter (0 DCT, 1 CCITT, 2 JBIG2, 3 JPX) and, for CCITT, K's sign and the byte
// alignment; for CCITT two more bytes give the columns. The rest is the encoded data.
inline int FuzzImageDecode(const uint8_t* data, size_t size) {
  if (size < 3 || size > (1u << 20)) return 0;
  uint8_t selector = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  DecodedSamples out;
  PDFLTry([&] {
    switch (selector % 4) {
      case 0:
        out = DecodeDCT(rest, (selector >> 2) % 3 - 1);
        break;
      case 1: {
        CCITTParams p;
        p.k = (selector & 4) ? -1 : (selector & 8) ? 1 : 0;
        p.encodedByteAlign = selector & 16;
        p.blackIs1 = selector & 32;
        p.columns = 1 + (uint8_t(rest[0]) << 8 | uint8_t(rest[1])) % 4096;
        out = DecodeCCITT(rest.substr(2), p, 512);
        break;
      }
      case 2:
        out = DecodeJBIG2(rest, "");
        break;
      case 3:
        out = DecodeJPX(rest, selector & 4);
        break;
    }
  });
  uint64_t expected = ImageRowBytes(uint64_t(out.width), uint64_t(out.components), uint64_t(out.bitsPerComponent)) *
                      uint64_t(out.height);
  if (!out.data.empty() && out.data.size() != expected) __builtin_trap();
  return 0;
}
