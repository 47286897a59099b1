#pragma once
// Small picture files built byte by byte, for layouts that the writers at hand do not produce
// (icons with AND masks, PNG chunks of any content, bit-field bitmaps). Rows are given top row
// first.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

inline void PutLE16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
inline void PutLE32(std::vector<uint8_t>& o, uint32_t v) {
  PutLE16(o, v & 0xFFFF);
  PutLE16(o, v >> 16);
}
inline void PutBE32(std::vector<uint8_t>& o, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) o.push_back(uint8_t(v >> shift));
}

// ---- PNG ----

// One chunk; `claimedLength` puts another length in front of the data than it has.
inline std::vector<uint8_t> PngChunk(const std::string& type, const std::vector<uint8_t>& data,
                                     int64_t claimedLength = -1) {
  std::vector<uint8_t> out;
  PutBE32(out, claimedLength < 0 ? uint32_t(data.size()) : uint32_t(claimedLength));
  std::vector<uint8_t> body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBE32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
  return out;
}

inline std::vector<uint8_t> PngHeaderChunk(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType) {
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, width);
  PutBE32(ihdr, height);
  ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
  return PngChunk("IHDR", ihdr);
}

// A PNG of the given header, the extra chunks, and the rows (filter byte 0 added) compressed
// into one IDAT; no IDAT at all when `rows` is empty.
inline std::vector<uint8_t> HandMadePng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType,
                                        const std::vector<std::vector<uint8_t>>& chunks,
                                        const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr = PngHeaderChunk(width, height, depth, colorType);
  out.insert(out.end(), ihdr.begin(), ihdr.end());
  for (const auto& c : chunks) out.insert(out.end(), c.begin(), c.end());
  if (!rows.empty()) {
    std::vector<uint8_t> raw;
    for (const auto& r : rows) {
      raw.push_back(0);
      raw.insert(raw.end(), r.begin(), r.end());
    }
    std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    std::vector<uint8_t> idat = PngChunk("IDAT", packed);
    out.insert(out.end(), idat.begin(), idat.end());
  }
  std::vector<uint8_t> iend = PngChunk("IEND", {});
  out.insert(out.end(), iend.begin(), iend.end());
  return out;
}

// ---- Icons ----

struct Rgb {
  uint8_t r, g, b;
};

// A one-image icon of a palette bitmap (1, 4 or 8 bits: `pixels` are indexes) or a 24-bit
// bitmap (`pixels` are 0xRRGGBB), with its AND mask (1 = transparent).
inline std::vector<uint8_t> HandMadeIcon(uint32_t w, uint32_t h, uint32_t bpp, const std::vector<Rgb>& palette,
                                         const std::vector<std::vector<uint32_t>>& pixels,
                                         const std::vector<std::vector<int>>& mask) {
  uint32_t row = ((w * bpp + 31) / 32) * 4, maskRow = ((w + 31) / 32) * 4;
  std::vector<uint8_t> xorBits, andBits;
  for (uint32_t i = 0; i < h; ++i) {
    uint32_t y = h - 1 - i;  // bottom row first
    std::vector<uint8_t> line(row, 0), maskLine(maskRow, 0);
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t v = pixels[y][x];
      if (bpp == 1) line[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
      if (bpp == 4) line[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4));
      if (bpp == 8) line[x] = uint8_t(v);
      if (bpp == 24) {
        line[3 * x] = uint8_t(v);
        line[3 * x + 1] = uint8_t(v >> 8);
        line[3 * x + 2] = uint8_t(v >> 16);
      }
      if (mask[y][x]) maskLine[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    xorBits.insert(xorBits.end(), line.begin(), line.end());
    andBits.insert(andBits.end(), maskLine.begin(), maskLine.end());
  }
  std::vector<uint8_t> body;
  PutLE32(body, 40);
  PutLE32(body, w);
  PutLE32(body, 2 * h);
  PutLE16(body, 1);
  PutLE16(body, bpp);
  PutLE32(body, 0);
  PutLE32(body, uint32_t(xorBits.size()));
  PutLE32(body, 0);
  PutLE32(body, 0);
  PutLE32(body, uint32_t(palette.size()));
  PutLE32(body, 0);
  for (const Rgb& c : palette) body.insert(body.end(), {c.b, c.g, c.r, 0});
  body.insert(body.end(), xorBits.begin(), xorBits.end());
  body.insert(body.end(), andBits.begin(), andBits.end());
  std::vector<uint8_t> out;
  PutLE16(out, 0);
  PutLE16(out, 1);
  PutLE16(out, 1);
  out.insert(out.end(), {uint8_t(w), uint8_t(h), uint8_t(palette.size()), 0});
  PutLE16(out, 1);
  PutLE16(out, bpp);
  PutLE32(out, uint32_t(body.size()));
  PutLE32(out, 22);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// ---- Bit-field bitmaps ----

// A 16- or 32-bit bitmap with a header of `headerSize` bytes (40 with the masks after it, or
// 108 / 124 with the masks inside), the red, green, blue and alpha masks, and the pixel values.
inline std::vector<uint8_t> HandMadeBitfieldBmp(uint32_t w, uint32_t h, uint32_t bpp, uint32_t headerSize,
                                                const uint32_t masks[4], const std::vector<std::vector<uint32_t>>& pixels) {
  uint32_t row = ((w * bpp + 31) / 32) * 4;
  std::vector<uint8_t> bits;
  for (uint32_t i = 0; i < h; ++i) {
    std::vector<uint8_t> line;
    for (uint32_t x = 0; x < w; ++x) bpp == 16 ? PutLE16(line, pixels[h - 1 - i][x]) : PutLE32(line, pixels[h - 1 - i][x]);
    line.resize(row, 0);
    bits.insert(bits.end(), line.begin(), line.end());
  }
  std::vector<uint8_t> info;
  PutLE32(info, headerSize);
  PutLE32(info, w);
  PutLE32(info, h);
  PutLE16(info, 1);
  PutLE16(info, bpp);
  PutLE32(info, 3);  // bit fields
  PutLE32(info, uint32_t(bits.size()));
  PutLE32(info, 2835);
  PutLE32(info, 2835);
  PutLE32(info, 0);
  PutLE32(info, 0);
  for (int i = 0; i < (headerSize == 40 ? 3 : 4); ++i) PutLE32(info, masks[i]);
  if (headerSize > 40) info.resize(headerSize, 0);
  if (headerSize > 56) {
    info[56] = 'B';  // colour space "sRGB" (stored backwards)
    info[57] = 'G';
    info[58] = 'R';
    info[59] = 's';
  }
  std::vector<uint8_t> out = {'B', 'M'};
  PutLE32(out, uint32_t(14 + info.size() + bits.size()));
  PutLE32(out, 0);
  PutLE32(out, uint32_t(14 + info.size()));
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

}  // namespace imagetest
