#pragma once
// Counters of the layout stages in the document's statistics. They are diagnostic: nothing reads
// them back. The stages of text boxes, lines, paragraphs and flowing text count from
// kStatsLayoutTextBase on.
#include "PDFStatistics.h"

inline constexpr int kStatsLayoutTextBase = kStatsLayoutBase + 120;

enum LayoutStatistic : int {
  // Domain tree and pipeline.
  kStatChainsReordered = kStatsLayoutBase,  // ordering by chains met a chain that left the domain
  kStatWholePageColumn,                     // the whole page became one flowing column
  kStatOneColumnBands,                      // bands across a page in columns became one column each
  kStatSectionSplitDomains,                 // regions holding lines of two sections in columns, cut
  kStatProtectedRuns,
  kStatSingleImagePage,
  kStatGreySingleImagePage,
  kStatEmptyPage,
  kStatLoopCapped,  // a repeat-until-stable loop or a chain walk reached its cap
  // Text-run clean-up.
  kStatDuplicateRunsDeleted,
  kStatOverprintMadeFilled,
  kStatOverprintMerged,
  kStatSyntheticBold,
  kStatShadowRun,
  kStatWhitespaceLooseOverlap,  // deleted by the 75 percent rule below the 80/90 percent marks
  kStatAccentsComposed,
  kStatHiddenObjectsDeleted,
  kStatInvisibleDarkenRects,
  kStatInvisibleRectsDeleted,
  kStatOffPageDeleted,
  kStatOffPageKeptSmall,
  kStatOffPageDeletedSmall,
  kStatStackedPiecesRemoved,  // the pieces of a tall brace or bar built from glyphs
  // Run chains and lines.
  kStatUnderlineAlreadySet,
  kStatStrikeAlreadySet,
  kStatUnderlines,
  kStatStrikeThroughs,
  kStatScriptStacked,     // a smaller run under the previous one's box is not a script
  kStatSuperscriptJoined,
  kStatSubscriptJoined,
  kStatScriptAfterBlank,  // a script candidate after a chain of white space only
  kStatScriptSameSize,
  kStatScriptAlreadyScript,
  kStatDropCapsJoined,  // a capital dropped over lines joined to the first of them
  kStatLinkAcrossDomainsCut,
  kStatShapeLinkReplaced,
  // Regions and columns.
  kStatChainDomains,
  kStatDropCaps,
  kStatColumnSplitDomains,
  kStatMergedNotSingleColumn,
  kStatFloatJoins,  // the text above and below (or beside) a floated block joined again
  // Rule lines.
  kStatStripsMergedDown,
  kStatStripsMergedUp,
  kStatThinRectToHorizontalLine,
  kStatThinRectToVerticalLine,
  kStatLayoutCoreEnd
};

static_assert(int(kStatLayoutCoreEnd) <= kStatsLayoutTextBase, "layout counters must stay below the text stages' own");
