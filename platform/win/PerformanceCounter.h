#pragma once
// The high-resolution counter that elapsed times are measured with: a monotonic clock in
// nanoseconds, so its frequency is fixed.
#include <chrono>
#include <cstdint>

namespace win {

inline constexpr int64_t kPerformanceFrequency = 1'000'000'000;

inline int64_t QueryPerformanceCounter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace win
