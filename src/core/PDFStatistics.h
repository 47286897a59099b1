#pragma once
// The document's statistics block: event counters of page reading and export, each at a fixed
// place that every counting part of the program shares.
#include <cstdint>

inline constexpr int kStatisticsCount = 1016;

using PDFStatisticsBlock = int32_t[kStatisticsCount];
