#pragma once
// Counters of the export driver and of laying pages onto writers. They steer nothing.
#include "PDFStatistics.h"
#include "PictureStatistics.h"

enum ExportStatistic : int32_t {
  kStatsExportSelectedPages = kStatsExportBase,
  kStatsExportPagesRead,
  kStatsExportPagesUnread,
  kStatsExportSubDomains,
  kStatsExportSingleColumnSubDomains,
  kStatsExportTablesOnPages,
  kStatsExportVerdictFalse,
  kStatsExportRefusedParagraphs,
  kStatsExportOversizedChains,
  kStatsExportTables,
  kStatsExportTablesMultiColumn,
  kStatsExportTablesMultiRow,
  kStatsExportTablesWithoutBounds,
  kStatsExportTablesWithoutOrigin,
  kStatsExportInvisibleTextRuns,
  kStatsExportBulletsInside,          // a bullet character after the first place of a line
  kStatsExportNumberChains,           // lines of digits, signs and separators only
  kStatsExportCurrencyChains,
  kStatsExportCurrencyChainsInCells,
  kStatsExportSymbolChainAlone,       // a bullet or symbol-font line of one character
  kStatsExportSymbolChainSpaced,      // ... followed by white space
  kStatsExportSymbolChainOther,
  kStatsExportChainsWithoutDescriptor,
  kStatsExportCharsOutsideRanges,
  kStatsExportCharRangesBase,         // one counter per range of ExportCharacterRanges()
  kStatsExportEnd = kStatsExportCharRangesBase + 40,
};
static_assert(static_cast<int>(kStatsExportEnd) <= static_cast<int>(kStatsPicturesBase),
              "export counters must stay below the picture counters");
