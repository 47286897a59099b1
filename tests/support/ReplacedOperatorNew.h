#pragma once
// Every form of the global operator new and delete (plain, array, no-throw, aligned, sized), for a
// test program that counts its allocations or makes them fail. A form left out would come from the
// runtime's allocator while the replaced delete frees it, so all of them are given together.
//
// Include this in exactly one source file of the program, after declaring
//   void BeforeEachAllocation();  // counts; throws std::bad_alloc to make this allocation fail
#include <cstddef>
#include <cstdlib>
#include <new>

void BeforeEachAllocation();

namespace replaced_new {

inline void* Take(std::size_t size, std::size_t alignment) {
  BeforeEachAllocation();
  if (size == 0) size = 1;
  void* p = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else {
    // aligned_alloc wants a size that is a multiple of the alignment.
    p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  }
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

inline void* TakeOrNull(std::size_t size, std::size_t alignment) noexcept {
  try {
    return Take(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace replaced_new

void* operator new(std::size_t size) { return replaced_new::Take(size, replaced_new::kPlain); }
void* operator new[](std::size_t size) { return replaced_new::Take(size, replaced_new::kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return replaced_new::TakeOrNull(size, replaced_new::kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return replaced_new::TakeOrNull(size, replaced_new::kPlain);
}
void* operator new(std::size_t size, std::align_val_t a) { return replaced_new::Take(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return replaced_new::Take(size, std::size_t(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return replaced_new::TakeOrNull(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return replaced_new::TakeOrNull(size, std::size_t(a));
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
