#pragma once
// The page reader's counters in the document's statistics block. The content side (walk, text,
// images, image list, annotations, driver) takes the lower part of the reader's range; clips,
// rendering, shadings and page pictures take the part from kStatsReaderClipsBase.
#include "PDFStatistics.h"

inline constexpr int kStatsReaderClipsBase = kStatsReaderBase + 205;

enum PDFReaderStatistic : int32_t {
  // Driver.
  kStatPageRefused = kStatsReaderBase,  // no document, or the index out of range
  kStatPageAcquireFailed,
  kStatPageBoxFailed,
  kStatContentAcquireFailed,
  kStatContentWalkFailed,
  kStatAnnotationsFailed,
  kStatPageReleaseFailed,
  kStatPageScaled,  // larger than 23820 twips, read with a zoom
  kStatPageOutOfMemory,
  kStatShapesBeforeLayout,
  kStatSegmentsBeforeLayout,
  kStatImagesBeforeLayout,
  kStatShapesAfterLayout,
  kStatSegmentsAfterLayout,
  kStatImagesAfterLayout,
  kStatProtectedRuns,
  kStatPageSecondPass,  // read again turned by a quarter

  // Content walk.
  kStatDashLength0,  // + length, 0 to 10
  kStatDashLengthLonger = kStatDashLength0 + 11,
  kStatBlendMode0,  // + code, 0 to 17
  kStatFillFamily1 = kStatBlendMode0 + 18,  // + family - 1, families 1 to 11
  kStatStrokeFamily1 = kStatFillFamily1 + 11,
  kStatFormContentFailed = kStatStrokeFamily1 + 11,
  kStatFormMatrixUnreadable,
  kStatFormTooDeep,  // a form drawn inside itself, or nested beyond the depth limit
  kStatPatternMatrixUnreadable,
  kStatShadingPatternFills,
  kStatEvenOddRectangleToNonzero,
  kStatEvenOddFill,
  kStatMaxSubpaths,  // largest subpath count of a path
  kStatMaxPathPoints,  // largest point count of a path
  kStatSkewedMatrix,
  kStatStrokeSplit,  // long stroked paths cut into pieces

  // Images.
  kStatImageInterpolateEntry,
  kStatImageInterpolateTrue,
  kStatImageFamily1,  // + family - 1, families 1 to 11
  kStatImageOneBitIndexed = kStatImageFamily1 + 11,
  kStatStencilWithoutFill,
  kStatUnpack1One,  // per depth 1, 2, 4, 8: one component, then several
  kStatUnpack1Several,
  kStatUnpack2One,
  kStatUnpack2Several,
  kStatUnpack4One,
  kStatUnpack4Several,
  kStatUnpack8One,
  kStatUnpack8Several,
  kStatUnpackUnsupportedDepth,
  kStatImageDataError,
  kStatImageTooLarge,  // refused before its samples were unpacked
  kStatMaskSizeDiffers,
  kStatImageConstantOpacity,
  kStatImageTransparent,  // drawn in the colour it treats as transparent: nothing to show
  kStatImageAsShape,      // one colour: drawn as a filled rectangle
  kStatImageColourSpaceUnknown,

  // Image list.
  kStatAlphaSizeDiffers,
  kStatAlphaTooLarge,  // an alpha plane that would enlarge its picture too far is dropped
  kStatPictureTooWide,
  kStatPictureTooHigh,
  kStatAlphaDroppedForSize,
  kStatUniformOneBit,
  kStatTransparentDropped,
  kStatGreyPicture,
  kStatPictureEncodeFailed,

  kStatReaderContentEnd,
};
static_assert(int(kStatReaderContentEnd) <= kStatsReaderClipsBase, "content counters run into the clip counters");
static_assert(kStatsReaderClipsBase < int(kStatsModelBase), "reader counters must stay inside the reader's range");
