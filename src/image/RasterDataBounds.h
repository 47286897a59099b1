#pragma once
// How much picture a number of encoded bytes can hold at most. Decoders compare a header's
// promise with the bytes the stream still has before they set memory aside, so that a short
// damaged file cannot make them allocate and fill a huge picture.
#include <cstdint>

#include "ByteStream.h"

// Bytes from the position to the end of the stream; -1 when the stream cannot tell.
inline int64_t RasterBytesLeft(ByteStream* file) {
  int32_t size = file->Size(), position = file->Tell();
  if (size < 0 || position < 0) return -1;
  return position >= size ? 0 : int64_t(size) - position;
}

// True when `needed` bytes can still follow the position (or the stream cannot tell).
inline bool RasterStreamHolds(ByteStream* file, uint64_t needed) {
  int64_t left = RasterBytesLeft(file);
  return left < 0 || uint64_t(left) >= needed;
}

// Deflate turns one byte into at most 1032 (a run of 258 per two bits, plus block overhead).
constexpr uint64_t kRasterDeflateMaxRatio = 1032;

// The most output values an LZW stream of `bytes` bytes can give when its codes are at least
// `codeBits` wide and its strings at most `longest` values long: each code adds one table entry,
// so string lengths grow by at most one per code.
inline uint64_t RasterLzwMaxOutput(uint64_t bytes, uint32_t codeBits, uint64_t longest = 4096) {
  uint64_t codes = bytes * 8 / (codeBits ? codeBits : 1);
  if (codes <= longest) return codes * (codes + 1) / 2;
  return longest * (longest + 1) / 2 + (codes - longest) * longest;
}
