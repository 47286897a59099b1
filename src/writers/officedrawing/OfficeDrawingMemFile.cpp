#include "OfficeDrawingMemFile.h"

#include <algorithm>
#include <cstring>
#include <new>

bool OfficeDrawingMemFile::Reserve(size_t n) {
  try {
    while (pages_.size() * kPageSize < n) pages_.push_back(std::make_unique<uint8_t[]>(kPageSize));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int64_t OfficeDrawingMemFile::Write(const void* data, size_t n) {
  if (!Reserve(position_ + n)) {
    failed_ = true;
    return -1;
  }
  const uint8_t* in = static_cast<const uint8_t*>(data);
  while (n > 0) {
    size_t offset = position_ % kPageSize;
    size_t chunk = std::min(n, kPageSize - offset);
    std::memcpy(pages_[position_ / kPageSize].get() + offset, in, chunk);
    in += chunk;
    n -= chunk;
    position_ += chunk;
  }
  size_ = std::max(size_, position_);
  return int64_t(position_);
}

size_t OfficeDrawingMemFile::Read(void* out, size_t n) {
  if (position_ >= size_) return 0;
  n = std::min(n, size_ - position_);
  uint8_t* o = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < n) {
    size_t offset = position_ % kPageSize;
    size_t chunk = std::min(n - done, kPageSize - offset);
    std::memcpy(o + done, pages_[position_ / kPageSize].get() + offset, chunk);
    done += chunk;
    position_ += chunk;
  }
  return n;
}

int64_t OfficeDrawingMemFile::Seek(int64_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = int64_t(position_); break;
    case 2: base = int64_t(size_); break;
    default: return -1;
  }
  if (base + offset < 0) return -1;
  position_ = size_t(base + offset);
  return int64_t(position_);
}

void OfficeDrawingMemFile::Clear() {
  pages_.clear();
  position_ = size_ = 0;
  failed_ = false;
}

std::unique_ptr<uint8_t[]> OfficeDrawingMemFile::Detach() {
  if (size_ == 0) return nullptr;
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size_]);
  if (!out) return nullptr;
  position_ = 0;
  Read(out.get(), size_);
  Clear();
  return out;
}
