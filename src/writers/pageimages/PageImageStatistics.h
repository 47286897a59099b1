#pragma once
// Counters of pages saved as pictures, after the picture counters. They steer nothing.
#include "PictureStatistics.h"

enum PageImageStatistic : int32_t {
  kStatsPageImagesBase = kStatsPicturesEnd,
  kStatsPageImageRetagged = kStatsPageImagesBase,  // tagged at a higher resolution to measure 22 inches at most
  kStatsPageImagesEnd,
};
static_assert(static_cast<int>(kStatsPageImagesEnd) <= static_cast<int>(kStatsEnd),
              "page-image counters must stay inside the export area");
