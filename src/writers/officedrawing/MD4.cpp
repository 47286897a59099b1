#include "MD4.h"

#include <cstring>

namespace {

uint32_t Rotate(uint32_t x, int s) { return x << s | x >> (32 - s); }
uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); }
uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }

void ProcessBlock(uint32_t state[4], const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 |
           uint32_t(block[4 * i + 2]) << 16 | uint32_t(block[4 * i + 3]) << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  static const int kRound1Shift[4] = {3, 7, 11, 19};
  for (int i = 0; i < 16; ++i) {
    uint32_t t = Rotate(a + F(b, c, d) + x[i], kRound1Shift[i % 4]);
    a = d, d = c, c = b, b = t;
  }
  static const int kRound2Shift[4] = {3, 5, 9, 13};
  for (int i = 0; i < 16; ++i) {
    int k = (i % 4) * 4 + i / 4;
    uint32_t t = Rotate(a + G(b, c, d) + x[k] + 0x5A827999u, kRound2Shift[i % 4]);
    a = d, d = c, c = b, b = t;
  }
  static const int kRound3Shift[4] = {3, 9, 11, 15};
  static const int kRound3Order[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  for (int i = 0; i < 16; ++i) {
    uint32_t t = Rotate(a + H(b, c, d) + x[kRound3Order[i]] + 0x6ED9EBA1u, kRound3Shift[i % 4]);
    a = d, d = c, c = b, b = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

bool MD4::Digest(const uint8_t* data, size_t length, uint8_t out[16]) {
  if (data == nullptr || length == 0) return false;
  uint32_t state[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  size_t whole = length / 64 * 64;
  for (size_t i = 0; i < whole; i += 64) ProcessBlock(state, data + i);
  // The tail, a one bit, zeros and the bit length in one or two last blocks.
  uint8_t tail[128] = {};
  size_t rest = length - whole;
  std::memcpy(tail, data + whole, rest);
  tail[rest] = 0x80;
  size_t tailLength = rest < 56 ? 64 : 128;
  uint64_t bits = uint64_t(length) * 8;
  for (int i = 0; i < 8; ++i) tail[tailLength - 8 + i] = uint8_t(bits >> (8 * i));
  for (size_t i = 0; i < tailLength; i += 64) ProcessBlock(state, tail + i);
  for (int i = 0; i < 16; ++i) out[i] = uint8_t(state[i / 4] >> (8 * (i % 4)));
  return true;
}
