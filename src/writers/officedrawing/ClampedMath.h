#pragma once
// Sums of positions that come from records: computed wide and held in the 32-bit range, so
// extreme values cannot overflow.
#include <algorithm>
#include <cstdint>

inline int32_t Clamped32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
