#pragma once
// A raw deflate compressor (RFC 1951, no zlib or gzip wrapper). The input is pulled through a read
// callback and the output pushed through a write callback in pieces of up to 16 KB. One compressor
// keeps its window, hash chains and tally buffers for every stream it compresses.
#include <cstdint>
#include <functional>
#include <memory>

// Returns the bytes read into buffer (at most size); 0 or -1 at the end of the input.
using DeflateRead = std::function<int64_t(uint8_t* buffer, int64_t size)>;
// Takes length bytes; false stops the compression with an error.
using DeflateWrite = std::function<bool(const uint8_t* buffer, int64_t length)>;

enum class DeflateError {
  None,
  BadLevel,        // only levels 1 to 8 are accepted
  WriteFailed,     // the write callback refused bytes
  Internal,        // an internal consistency check failed
};

struct DeflateResult {
  int64_t compressedSize = 0;
  DeflateError error = DeflateError::None;
  // General-purpose flag bits a zip entry carries for this level: 0x0004 for levels 1 and 2 (fast),
  // 0x0002 for level 8 and above (maximum).
  uint16_t zipFlags = 0;
};

class DeflateCompressor {
 public:
  DeflateCompressor();
  ~DeflateCompressor();
  DeflateCompressor(const DeflateCompressor&) = delete;
  DeflateCompressor& operator=(const DeflateCompressor&) = delete;

  DeflateResult Compress(int level, const DeflateRead& read, const DeflateWrite& write);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
