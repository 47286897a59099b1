#pragma once
// The MD4 message digest (RFC 1320): the identity of a picture in the drawing's picture store.
#include <cstddef>
#include <cstdint>

class MD4 {
 public:
  // The 16-byte digest of data, its four state words little-endian. False for null or empty
  // input.
  static bool Digest(const uint8_t* data, size_t length, uint8_t out[16]);
};
