#pragma once
// Counters of the ruled-table detector and the table grid resolver in the document's statistics.
// They are diagnostic: nothing reads them back.
#include "PDFStatistics.h"

enum RuledStatistic : int {
  kStatRuledWhiteRules = kStatsRuledBase,  // the white-rule filter found white rules
  kStatRuledShortPieceDropped,             // the horizontal merge dropped a short piece with ids
  kStatRuledVerticalMergeScanStep,         // one step back in the vertical merge's parallel pass
  kStatRuledHorizontalBarsRemoved,
  kStatRuledVerticalBarsRemoved,
  kStatRuledTinyRulesRemoved,
  kStatRuledRulesAboveColumnsTrimmed,
  kStatRuledColumnsAboveRulesTrimmed,
  kStatRuledEmptyThicknessMean,
  kStatRuledFrameRulesAdded,
  kStatRuledCrossingsTooClose,  // crossing rows or columns too close to a corner for a cell
  kStatGridRowsNotContiguous,   // the grid resolver found a gap between rows
  kStatRuledRulesRefused,       // input rules with inverted or out-of-range edges
  kStatRuledOutOfMemory,        // a table (or the whole detection) failed for lack of memory
  kStatRuledCellScanCapped,     // the cell scan of a candidate gave up at its work limit
  kStatRuledEnd
};

static_assert(int(kStatRuledEnd) <= int(kStatsExportBase), "ruled-table counters must stay in the tables area");
