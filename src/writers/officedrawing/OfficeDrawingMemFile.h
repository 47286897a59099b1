#pragma once
// A growable in-memory byte stream in 64 KB pages, so written bytes never move.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class OfficeDrawingMemFile {
 public:
  static constexpr size_t kPageSize = 65536;

  // Writes at the position and returns the new position; -1 when memory runs out (nothing is
  // written then, and the failure is remembered).
  int64_t Write(const void* data, size_t n);
  // Copies at most Size - position bytes; returns the bytes read.
  size_t Read(void* out, size_t n);
  // origin 0 start, 1 current, 2 end; returns the new position, -1 (nothing changed) for another
  // origin or a position before the start.
  int64_t Seek(int64_t offset, int origin);
  int64_t Tell() const { return int64_t(position_); }
  size_t Size() const { return size_; }
  // Pages until pages x 64 KB >= n; false when a page cannot be had.
  bool Reserve(size_t n);
  void Clear();
  // The whole content in one new buffer (the stream is cleared), null when empty.
  std::unique_ptr<uint8_t[]> Detach();
  bool Failed() const { return failed_; }

 private:
  std::vector<std::unique_ptr<uint8_t[]>> pages_;
  size_t position_ = 0;
  size_t size_ = 0;
  bool failed_ = false;
};
