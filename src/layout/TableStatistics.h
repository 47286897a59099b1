#pragma once
// Counters of table building and detection in the document's statistics. They are diagnostic:
// nothing reads them back.
#include "PDFStatistics.h"

enum TableStatistic : int {
  kStatShadedTableRows = kStatsTablesBase,
  // Word-processor tables: where the piece pattern broke off, and what became of the candidate.
  kStatWordTableBadStart,
  kStatWordTableBadEdge,
  kStatWordTableBadVerticals,
  kStatWordTableCornerCountMismatch,
  kStatWordTableTooManyCells,
  kStatWordTableUnfinished,
  kStatWordTableGridRefused,
  kStatWordTableInstalled,
  kStatWordTableRefused,
  // Tables offered for installation.
  kStatTableNoBounds,
  kStatTableTooLittleText,
  kStatTableHoldsFrameOrTable,
  kStatTableNotUniform,
  kStatTableOversizedRuns,
  kStatTableCloneFailed,
  // The ruled detector as the domain runs it.
  kStatRuledTooFewRules,
  kStatRuledTooManyRules,
  kStatRuledFarTooManyRules,
  kStatRuledTime2000,
  kStatRuledTime1500,
  kStatRuledTime1200,
  kStatRuledTime1000,
  kStatRuledTime500,
  kStatRuledTime200,
  kStatRuledTime100,
  kStatRuledTimeShort,
  kStatRuledNotResolved,
  kStatRuledRejected,
  kStatRuledOtherKind,
  kStatRuledBorderWide,    // a table border of at least 120 twips
  kStatRuledBorderMedium,  // a table border of at least 40 twips
  kStatRuledInstalled,
  kStatRuledInstalled2Cells,
  kStatRuledInstalled3Cells,
  kStatRuledInstalled4Cells,
  kStatRuledInstalled5Cells,
  kStatRuledInstalledColoured,  // its borders have more than one colour
  kStatRuledRefused,
  kStatRuledOutOfMemoryAtPage,
  // Junction tables and the rule-grid walks.
  kStatJunctionCellOpen,  // a traced cell lacks a border
  kStatRuleWalkCapped,    // a walk along neighbour links met a cycle
  kStatTablesEnd
};

static_assert(int(kStatTablesEnd) <= int(kStatsRuledBase), "table counters must stay below the ruled detector's");
