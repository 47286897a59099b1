#pragma once
// Counters of the stages of text boxes, lines, paragraphs and flowing text. Diagnostic only.
#include "LayoutStatistics.h"

enum TextLayoutStatistic : int {
  // Flowing domain and special runs.
  kStatFlowingMerged = kStatsLayoutTextBase,  // sub-domains merged into the flowing one
  kStatUnderscoreLines,
  kStatImagePageEmpty,
  kStatImagePageGrey,
  kStatImagePage,
  kStatImagesRaised,
  // Text boxes and fills.
  kStatTextBoxShadowFrame,
  kStatTextBoxCandidates,
  kStatTextBoxFills,
  kStatTextBoxShadows,
  kStatTextBoxTooSmall,
  kStatFramedPictures,
  kStatTextBoxRejectedGraphics,
  kStatTextBoxRejectedTable,
  kStatTextBoxRejectedNoText,
  kStatTextBoxRejectedColumns,
  kStatTextBoxes,
  kStatTextBoxNoMemory,
  kStatFillStacked,
  kStatFillInner,
  kStatFillThreePieces,
  kStatFillFourPieces,
  kStatDomainFills,
  // Line descriptors and fitting.
  kStatLineClamped,
  kStatLineNeighbourTop,
  kStatLineNeighbourBottom,
  kStatLineLowHeight,
  kStatLineNegativeSpacing,
  kStatFillerLines,
  kStatLineDescNoMemory,
  kStatNegativeMargin,
  kStatRightSlack,
  kStatNoRightSlack,
  kStatLeaderLines,
  kStatRTLLines,
  // Paragraphs.
  kStatParagraphFlowCheckPassed,
  kStatParagraphFlowCheckFailed,
  kStatParagraphReclassified,
  // Flowing text.
  kStatAnchorFillers,
  kStatAnchoredShapes,
  kStatAnchoredImages,
  kStatAnchoredDomains,
  kStatUnanchored,
  kStatAnchorMoved,
  kStatAnchorMovedToScratch,
  kStatFlowingColumnBeside,  // a column of running text beside the flowing one flows too
  kStatLayoutTextEnd
};

static_assert(int(kStatLayoutTextEnd) <= kStatsTablesBase, "layout counters must stay inside their range");
