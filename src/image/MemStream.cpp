#include "MemStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// Positions and sizes are signed 32-bit values in the stream interface.
constexpr uint64_t kMaxStreamSize = INT32_MAX;
}  // namespace

MemStream::MemStream(uint8_t* buffer, uint32_t size)
    : buffer_(buffer),
      size_(size),
      freeOnClose_(buffer == nullptr),
      position_(0),
      edge_(int32_t(std::min<uint64_t>(size, kMaxStreamSize))) {}

MemStream::~MemStream() { Close(); }

bool MemStream::Open() {
  if (buffer_) return false;
  position_ = 0;
  size_ = 0;
  edge_ = 0;
  buffer_ = static_cast<uint8_t*>(std::malloc(1));
  freeOnClose_ = true;
  return buffer_ != nullptr;
}

uint8_t* MemStream::GetBuffer(bool detach) {
  if (detach) freeOnClose_ = false;
  return buffer_;
}

bool MemStream::Close() {
  if (buffer_ && freeOnClose_) {
    std::free(buffer_);
    buffer_ = nullptr;
    size_ = 0;
  }
  return true;
}

bool MemStream::Alloc(uint32_t needed) {
  if (needed <= uint32_t(edge_)) return buffer_ != nullptr;
  uint64_t capacity = (uint64_t(needed) & ~uint64_t(0xFFFF)) + 65536;
  if (capacity > kMaxStreamSize) return false;
  // Grown by half again at least: a large stream written piece by piece is moved a few times, not
  // once for every 64 KB.
  capacity = std::min(std::max(capacity, uint64_t(edge_) + uint64_t(edge_) / 2), kMaxStreamSize);
  uint8_t* grown = static_cast<uint8_t*>(std::realloc(buffer_, size_t(capacity)));
  if (!grown) {
    if (freeOnClose_) std::free(buffer_);
    buffer_ = nullptr;
    size_ = 0;
    return false;
  }
  buffer_ = grown;
  freeOnClose_ = true;
  edge_ = int32_t(capacity);
  return true;
}

bool MemStream::Reserve(size_t n) {
  uint64_t end = uint64_t(position_) + n;
  if (end > kMaxStreamSize) return false;
  if (end > uint64_t(edge_) && !Alloc(uint32_t(end))) return false;
  // Bytes between the old end and a position beyond it must not carry old heap contents.
  if (uint32_t(position_) > size_) std::memset(buffer_ + size_, 0, position_ - size_);
  return true;
}

size_t MemStream::Read(void* buffer, size_t size, size_t count) {
  if (!buffer || !buffer_ || size == 0 || count == 0) return 0;
  if (uint32_t(position_) >= size_) return 0;
  uint64_t wanted = uint64_t(size) * count;
  if (count != 0 && wanted / count != size) wanted = UINT64_MAX;
  size_t n = size_t(std::min<uint64_t>(wanted, size_ - uint32_t(position_)));
  std::memcpy(buffer, buffer_ + position_, n);
  position_ += int32_t(n);
  return n / size;
}

size_t MemStream::Write(const void* buffer, size_t size, size_t count) {
  if (!buffer_ || !buffer || size == 0 || count == 0) return 0;
  if (count > kMaxStreamSize / size) return 0;
  size_t n = size * count;
  if (!Reserve(n)) return 0;
  std::memcpy(buffer_ + position_, buffer, n);
  position_ += int32_t(n);
  if (uint32_t(position_) > size_) size_ = uint32_t(position_);
  return count;
}

bool MemStream::Seek(int32_t offset, int32_t origin) {
  if (!buffer_) return false;
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: base = size_; break;
    default: return false;
  }
  int64_t target = base + offset;
  position_ = int32_t(std::clamp<int64_t>(target, 0, int64_t(kMaxStreamSize)));
  return true;
}

int32_t MemStream::Tell() { return buffer_ ? position_ : -1; }

int32_t MemStream::Size() { return buffer_ ? int32_t(size_) : -1; }

bool MemStream::Flush() { return buffer_ != nullptr; }

bool MemStream::Eof() { return !buffer_ || uint32_t(position_) >= size_; }

int32_t MemStream::Error() {
  if (!buffer_) return -1;
  return uint32_t(position_) > size_ ? 1 : 0;
}

bool MemStream::PutC(uint8_t c) {
  if (!buffer_) return false;
  if (!Reserve(1)) return false;
  buffer_[position_++] = c;
  if (uint32_t(position_) > size_) size_ = uint32_t(position_);
  return true;
}

int32_t MemStream::GetC() {
  if (Eof()) return -1;
  return buffer_[position_++];
}

char* MemStream::GetS(char* buffer, int32_t n) {
  if (!buffer || n <= 0) return nullptr;
  int32_t stored = 0;
  while (stored < n - 1) {
    int32_t c = GetC();
    if (c == -1) return nullptr;
    buffer[stored++] = char(c);
    if (c == '\n') break;
  }
  buffer[stored] = 0;
  return buffer;
}

int32_t MemStream::Scanf(const char*, void*) { return 0; }
