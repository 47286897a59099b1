#pragma once
// Times as the Office formats store them: 100-nanosecond intervals since 1601-01-01 UTC.
#include <cstdint>
#include <ctime>

namespace ole {

inline constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ull;

inline uint64_t FileTimeFromUnix(std::time_t seconds) {
  if (seconds < 0) return 0;
  return kFileTimeUnixEpoch + uint64_t(seconds) * 10000000ull;
}

inline uint64_t CurrentFileTime() { return FileTimeFromUnix(std::time(nullptr)); }

}  // namespace ole
