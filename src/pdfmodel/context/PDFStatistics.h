#pragma once
// The document's statistics block: event counters of page reading and export, each at a fixed
// place that every counting part of the program shares. Each area owns one range of places and
// lists its counters in an enumeration of its own that starts at the area's base, so areas never
// take each other's places.
#include <cstdint>

inline constexpr int kStatisticsCount = 1016;

using PDFStatisticsBlock = int32_t[kStatisticsCount];

enum PDFStatisticsArea : int32_t {
  kStatsReaderBase = 0,      // page reader: content walk, text, images, annotations, rendering, shadings
  kStatsModelBase = 300,     // page objects: shapes, clipper, images, colour spaces and functions
  kStatsFontBase = 400,      // fonts, Unicode mapping, font programs, installed fonts, glyph templates
  kStatsLayoutBase = 500,    // layout stages
  kStatsTablesBase = 750,    // tables, rule lines and the ruled-table detector
  kStatsRuledBase = 850,     //   its upper part: the ruled-table detector and the grid resolver
  kStatsExportBase = 900,    // export driver and writers
  kStatsEnd = kStatisticsCount,
};

// Adds one to a counter; a null block (no document) or a place outside the block counts nothing.
inline void CountStatistic(int32_t* block, int index) {
  if (block != nullptr && index >= 0 && index < kStatisticsCount) ++block[index];
}

// Keeps the largest value seen in a counter.
inline void CountStatisticMax(int32_t* block, int index, int32_t value) {
  if (block != nullptr && index >= 0 && index < kStatisticsCount && block[index] < value) block[index] = value;
}
