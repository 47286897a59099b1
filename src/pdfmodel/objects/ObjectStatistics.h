#pragma once
// The page objects' counters in the document's statistics block.
#include "PDFStatistics.h"

enum PDFObjectStatistic : int32_t {
  kStatShapeWithoutSubpaths = kStatsModelBase,  // a shape turned into a polygon had no subpath
  kStatMapRuleConflicts,                         // rules not marked in the region map: they hit content
  kStatMapGapClampedLow,                         // region gap clamped up to 2 cells
  kStatMapGapClampedHigh,                        // region gap clamped down to 12 cells
  kStatMapGapNotDefault,                         // region gap other than 6 cells
  kStatObjectsEnd,
};
static_assert(static_cast<int>(kStatObjectsEnd) <= static_cast<int>(kStatsFontBase), "page object counters must stay inside their range");
