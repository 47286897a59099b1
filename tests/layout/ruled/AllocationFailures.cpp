#include "AllocationFailures.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> countdown{-1};
std::atomic<long> counted{0};
std::atomic<bool> persistent{false};
std::atomic<bool> failed{false};

void* Allocate(std::size_t size) {
  counted.fetch_add(1, std::memory_order_relaxed);
  long left = countdown.load(std::memory_order_relaxed);
  if (left >= 0) {
    if (left == 0) {
      failed = true;
      if (!persistent) countdown = -1;
      throw std::bad_alloc();
    }
    countdown = left - 1;
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace allocation {

void FailAfter(long after, bool keepFailing) {
  persistent = keepFailing;
  failed = false;
  counted = 0;
  countdown = after;
}

void Stop() {
  countdown = -1;
  counted = 0;
}

long Counted() { return counted; }
bool Failed() { return failed; }

}  // namespace allocation

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The no-throw forms too: every form must come from the same allocator as the deletes above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
