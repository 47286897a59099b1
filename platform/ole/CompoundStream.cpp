#include "CompoundStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CompoundFileFormat.h"

namespace ole {

bool CompoundStream::Write(const void* data, size_t n) {
  if (n == 0) return true;
  if (position_ > kMaxStreamSize || n > kMaxStreamSize - position_) {
    failed_ = true;
    return false;
  }
  uint64_t end = position_ + n;
  try {
    if (end > bytes_.size()) {
      if (end > bytes_.capacity()) bytes_.reserve(std::max<uint64_t>(end, bytes_.capacity() * 2));
      bytes_.resize(end);
    }
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return false;
  }
  std::memcpy(bytes_.data() + position_, data, n);
  position_ = end;
  return true;
}

size_t CompoundStream::Read(void* out, size_t n) {
  if (position_ >= bytes_.size()) return 0;
  size_t available = size_t(bytes_.size() - position_);
  if (n > available) n = available;
  std::memcpy(out, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

int64_t CompoundStream::Seek(int64_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case kFromStart: base = 0; break;
    case kFromCurrent: base = int64_t(position_); break;
    case kFromEnd: base = int64_t(bytes_.size()); break;
    default: return -1;
  }
  int64_t target = base + offset;
  if (target < 0 || uint64_t(target) > kMaxStreamSize) return -1;
  position_ = uint64_t(target);
  return target;
}

bool CompoundStream::SetSize(uint64_t size) {
  if (size > kMaxStreamSize) {
    failed_ = true;
    return false;
  }
  try {
    bytes_.resize(size);
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return false;
  }
  return true;
}

}  // namespace ole
