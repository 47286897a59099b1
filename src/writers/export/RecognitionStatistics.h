#pragma once
// Counters of text recognition: the driver's attempts, the module's verdict and what it reports
// of its run, and recognised characters left without a font. They steer nothing.
#include "ExportStatistics.h"

inline constexpr int kRecognitionResultClasses = 10;
inline constexpr int kRecognitionReportedValues = 12;

enum RecognitionStatistic : int32_t {
  kStatsRecognitionBase = kStatsExportEnd,
  kStatRecognitionAttempts = kStatsRecognitionBase,  // a scan handed to recognition after converting
  kStatRecognitionFailures,                           // the module reported failure
  kStatRecognitionFailedFirst,                        // ... and set its first failure byte
  kStatRecognitionFailedSecond,                       // ... its second
  kStatRecognitionResultClass,                        // one per result class 0..9 the module gave
  kStatRecognitionResultOther = kStatRecognitionResultClass + kRecognitionResultClasses,
  kStatRecognitionReported,                           // the module's own figures, as it gave them
  kStatRecognitionCharactersWithoutFont = kStatRecognitionReported + kRecognitionReportedValues,
  kStatsRecognitionEnd,
};
static_assert(static_cast<int>(kStatsRecognitionEnd) <= static_cast<int>(kStatsPicturesBase),
              "recognition counters must stay below the picture counters");
