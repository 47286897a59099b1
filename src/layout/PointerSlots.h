#pragma once
// The distinct objects of a list, each numbered in the order first met, found by address in a
// table of open slots at least twice their count: a probe or two each, where a sorted copy of the
// list costs a sort first and a binary search every time.
#include <cstddef>
#include <cstdint>
#include <vector>

class PDFObject;

class PointerSlots {
 public:
  // Null entries are passed over; throws std::bad_alloc when memory runs out.
  explicit PointerSlots(const std::vector<PDFObject*>& objects) {
    size_t size = 16;
    while (size < objects.size() * 2) size *= 2;
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift_;
    mask_ = size - 1;
    keys_.assign(size, nullptr);
    numbers_.resize(size);
    for (PDFObject* o : objects) {
      if (o == nullptr) continue;
      size_t at = Home(o);
      while (keys_[at] != nullptr && keys_[at] != o) at = (at + 1) & mask_;
      if (keys_[at] == o) continue;
      keys_[at] = o;
      numbers_[at] = count_++;
    }
  }

  // How many distinct objects were listed.
  size_t Count() const { return count_; }

  // The number of o, -1 when it was not listed (null never is).
  std::ptrdiff_t Find(const PDFObject* o) const {
    if (o == nullptr) return -1;
    for (size_t at = Home(o);; at = (at + 1) & mask_) {
      if (keys_[at] == o) return static_cast<std::ptrdiff_t>(numbers_[at]);
      if (keys_[at] == nullptr) return -1;
    }
  }

 private:
  size_t Home(const PDFObject* o) const {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(o) * UINT64_C(0x9E3779B97F4A7C15)) >> shift_);
  }

  std::vector<const PDFObject*> keys_;
  std::vector<size_t> numbers_;
  size_t count_ = 0;
  size_t mask_ = 0;
  unsigned shift_ = 64;
};
