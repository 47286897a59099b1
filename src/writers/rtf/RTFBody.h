#pragma once
// The document body, kept in memory while it is written: RTF wants the font and colour tables
// before the body, and they are complete only at the end. Chunks of 16 KB, so a large body never
// has to be moved as it grows.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class ByteStream;

class RTFBody {
 public:
  // False when memory ran out; the write is then dropped as a whole.
  bool Append(std::string_view bytes);
  // Writes every chunk in order; false on a write error.
  bool WriteTo(ByteStream& stream) const;
  void Clear() { chunks_.clear(); }
  uint64_t Size() const;

 private:
  static constexpr uint32_t kChunkSize = 16384;
  struct Chunk {
    uint32_t used = 0;
    char data[kChunkSize];
  };
  std::vector<std::unique_ptr<Chunk>> chunks_;
};
