#pragma once
// Counters of picture preparation, at the end of the export area (the export driver counts
// below them).
#include "PDFStatistics.h"

enum PictureStatistic : int32_t {
  kStatsPicturesBase = kStatsExportBase + 100,
  kStatsPictureOddAngle = kStatsPicturesBase,  // a picture turned by other than a right angle
  kStatsPictureResampled,
  kStatsPictureReencoded,       // encoded again from JPEG, PNG or GIF bytes
  kStatsPictureEncodeFailed,
  kStatsPictureNotWritable,     // neither JPEG nor PNG could be had: the picture is left out
  kStatsPicturesEnd,
};
static_assert(static_cast<int>(kStatsPicturesEnd) <= static_cast<int>(kStatsEnd),
              "picture counters must stay inside the export area");
