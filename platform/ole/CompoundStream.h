#pragma once
// One stream of a compound file being written: bytes kept in memory, written, read back and
// patched at any position until the container is committed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ole {

class CompoundStream {
 public:
  enum SeekOrigin { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

  explicit CompoundStream(std::u16string name) : name_(std::move(name)) {}

  const std::u16string& Name() const { return name_; }
  // Writes at the current position (a gap after the end reads as zeros) and moves past the
  // bytes. False when the stream would outgrow the container's limit or memory runs out; the
  // stream then keeps the failure (see Failed) and its bytes stay as they were.
  bool Write(const void* data, size_t n);
  // Reads up to n bytes from the current position; returns how many were read.
  size_t Read(void* out, size_t n);
  // Moves the position; returns it, or -1 (position unchanged) for a bad origin or a
  // position before the start or past the size limit.
  int64_t Seek(int64_t offset, int origin);
  uint64_t Tell() const { return position_; }
  uint64_t Size() const { return bytes_.size(); }
  bool SetSize(uint64_t size);
  bool Failed() const { return failed_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::u16string name_;
  std::vector<uint8_t> bytes_;
  uint64_t position_ = 0;
  bool failed_ = false;
};

}  // namespace ole
