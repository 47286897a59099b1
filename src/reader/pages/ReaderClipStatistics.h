#pragma once
// The counters of clip reading, object clipping, page rendering, shadings and page-picture work,
// in the upper part of the page reader's statistics range.
#include "DocumentContext.h"
#include "ReaderStatistics.h"

enum PDFReaderClipStatistic : int32_t {
  // Clip reading.
  kStatClipText = kStatsReaderClipsBase,
  kStatClipNestedContainer,
  kStatClipGroup,
  kStatClipOtherElement,
  kStatClipNotAllocated,
  kStatClipTextFailed,
  kStatClipPathFailed,
  kStatClipNestedFailed,
  kStatClipCountMismatch,
  kStatClipNestedUnsupported,
  kStatClipTooDeep,  // nested clip containers beyond the depth limit
  kStatClipRectOrPathNotAdded,
  kStatClipEvenOddRectangle,
  kStatClipEvenOdd,
  kStatClipCancellingRectangles,
  kStatClipSeveralPathsLeft,

  // Object clipping.
  kStatClipEmptyContainer,
  kStatClipEmptyRegion,
  kStatClipTextRuns,
  kStatClipRunsDeleted,
  kStatClipRunsPartlyOutside,
  kStatClipImages,
  kStatClipImagesNoOverlap,
  kStatClipImagesByText,
  kStatClipImagesClippedAway,
  kStatClipImagesCropped,
  kStatClipImagesOtherOutcome,
  kStatClipImagesToShapes,
  kStatClipImagesInside,
  kStatClipShapeInsideRect,
  kStatClipPathInsideShape,
  kStatClipShapesFilledStroked,
  kStatClipShapesFilled,
  kStatClipShapesStroked,
  kStatClipShapesNeither,
  kStatClipFillPolygonFailed,
  kStatClipStrokePolygonFailed,
  kStatClipResultIsClipPath,
  kStatClipResultFilledStroked,
  kStatClipResultFilled,
  kStatClipResultStroked,
  kStatClipMaxContours,  // of clipped shapes and clip paths
  kStatClipMaxVertices,
  kStatCropAttempts,
  kStatCropDone,
  kStatCropKeptBelowHalf,
  kStatCropKeptBelow90,
  kStatCropFactorBoth,
  kStatCropFactorX,
  kStatCropFactorY,
  kStatCropFactorSearchEnded,  // no factor up to the limit met the tolerance

  // Rendering.
  kStatRasterisedPages,
  kStatRenderEmptyBox,
  kStatRenderSizeFailed,
  kStatRenderNoSize,
  kStatRenderTooManyPixels,
  kStatRenderFailed,

  // Shadings.
  kStatShadings,
  kStatShadingAxial,
  kStatShadingRadial,
  kStatShadingUnsupportedType,  // function-based and mesh shadings
  kStatShadingClipNoPath,
  kStatShadingClipEmpty,
  kStatShadingClipNotOneShape,  // several paths, or a text clip
  kStatShadingNoClip,
  kStatShadingBadObject,
  kStatShadingColourSpaceFailed,  // missing or not made
  kStatShadingTypeNotInteger,
  kStatShadingNoCoords,
  kStatShadingOtherDomain,
  kStatShadingVertical,
  kStatShadingHorizontal,
  kStatShadingOblique,
  kStatShadingExtended,
  kStatShadingTooManyBands,
  kStatShadingUniform,

  // Page pictures.
  kStatEnlargeLimited,
  kStatEnlargeWithin,
  kStatEnlargeBeyond,
  kStatImageFlips,
  kStatImageTurns,  // quarter turns left and right and half turns
  kStatStripScaleRefused,  // of rows and of columns
  kStatStripMergedEncoded,
  kStatStripRowJoins,
  kStatStripColumnJoins,
  kStatStripTooLarge,  // a merged picture would grow beyond the size limit

  kStatReaderClipsEnd
};

static_assert(int(kStatReaderClipsEnd) <= int(kStatsModelBase), "clip counters must stay inside the reader's range");
