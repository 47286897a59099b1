#pragma once
// The page reader's counters in the document's statistics block. The content side (walk, text,
// images, image list, annotations, driver) takes the lower part of the reader's range; clips,
// rendering, shadings and page pictures take the part from kStatsReaderClipsBase.
#include "PDFStatistics.h"

inline constexpr int kStatsReaderClipsBase = kStatsReaderBase + 210;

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
  kStatPageSecondPass,  // read again turned by a quarter

  // Content walk.
  // Census of the elements' graphic states, folded into few counters.
  kStatDashSolid,
  kStatDashed,
  kStatDashLonger,  // more entries than a state holds
  kStatBlendNormal,
  kStatBlendMultiply,
  kStatBlendDarken,
  kStatBlendOther,
  kStatColourFamily1,  // + family - 1, families 1 to 11, of fill and stroke colours
  kStatFormContentFailed = kStatColourFamily1 + 11,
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

  // Text.
  kStatTextCodeTooLong,  // 256 bytes or more
  kStatTextCodeBytes,    // neither one nor two bytes
  kStatTextLibraryTranslation,
  kStatTextTranslationFailed,
  kStatTextNormalized,
  kStatTextEmpty,
  kStatTextLigature,  // several characters for one code
  kStatTextSurrogate,  // valid surrogate pairs kept
  kStatTextMatrixFailed,
  kStatTextStateFailed,
  kStatTextInvisible,
  kStatTextUnpainted,
  kStatTextStrokeOnly,
  kStatTextFillAndStroke,
  kStatTextAdvanceFailed,
  kStatTextSuspiciousWidth,
  kStatTextQuadFailed,
  kStatType3SizeSample,
  kStatType3NoSamples,
  kStatType3TinySize,
  kStatTextBadHorizontalScale,
  kStatTextNegativeSize,
  kStatTextShearedAsDiagonal,
  kStatTextSkewedAsIdentity,
  kStatTextAt90,
  kStatTextAt270,
  kStatTextOtherAngle,
  kStatTextUnreliable,
  kStatTextElementError,
  kStatTextRunStateError,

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

  // Annotations and form fields.
  kStatXfaForm,
  kStatAnnotLink,
  kStatAnnotWidget,
  kStatAnnotPopup,
  kStatAnnotOther,
  kStatAnnotNotDictionary,
  kStatFieldReadOnly,
  kStatFieldButton,
  kStatFieldCheckBox,
  kStatFieldText,
  kStatFieldChoice,
  kStatFieldSignature,
  kStatFieldOtherType,
  kStatQuadding0,  // + 0, 1, 2
  kStatAnnotInvisible = kStatQuadding0 + 3,
  kStatAnnotHidden,
  kStatAnnotNoView,
  kStatPopupClosed,
  kStatAnnotRectUnreadable,
  kStatInheritanceTooDeep,
  // Link targets.
  kStatLinkNotUrlText,
  kStatLinkInvalidUrl,
  kStatLinkToPage,
  kStatLinkOutside,
  kStatLinkCutAtHash,
  kStatActionUri,
  kStatActionUriNotString,
  kStatActionGoTo,
  kStatGoToName,
  kStatGoToString,
  kStatGoToArray,
  kStatActionOther,
  kStatNoAction,
  kStatDestName,
  kStatDestString,
  kStatDestResolvedArray,
  kStatDestResolvedOther,
  kStatDestArray,
  kStatNoDest,
  kStatDestsWithoutD,
  kStatDestsUnusable,
  kStatNameTreeInvalid,
  kStatNameTreeWithoutD,
  kStatNameTreeUnusable,
  // Appearances.
  kStatAppearanceNotDictionary,
  kStatAppearanceNoNormal,
  kStatAppearanceStateNotName,
  kStatAppearanceState,
  kStatAppearanceStateNotStream,
  kStatAppearanceFieldNotOff,
  kStatAppearanceNotStream,
  kStatAppearanceNoBBox,
  kStatAppearanceNoResources,
  kStatAppearanceNoForm,
  kStatAppearanceMatrixUnreadable,
  kStatAppearanceMatrixNotCommuting,
  kStatAppearanceTooDeep,  // an appearance that draws itself
  // Field boxes.
  kStatFieldDS,
  kStatFieldRV,
  kStatFieldAA,
  kStatFieldColoured,
  kStatFieldSize0,  // + 0: no size, below 10, below 20, below 40, 40 points and more
  kStatFieldWrapped = kStatFieldSize0 + 5,
  kStatFieldBox,
  kStatFieldNoAppearanceRange,
  kStatFieldFontMissing,
  kStatFieldPlaceholder,
  // Default appearance strings.
  kStatDANotAscii,
  kStatDATokenTooLong,
  kStatDATooManyTokens,
  kStatDATooFewTokens,
  kStatDANoFontName,
  kStatDANoTf,
  kStatDAColour,       // one of the accepted colour forms
  kStatDAWrongColour,  // a colour operator or token count of no accepted form
  kStatDABadNumber,
  // The form-field census and PDF dates.
  kStatFormFieldCounted,
  kStatFormFieldWithKids,
  kStatFormFieldLoop,  // a field met again under itself, or a tree too deep
  kStatDateBefore1970,
  kStatDateUnreadable,

  kStatReaderContentEnd,
};
static_assert(int(kStatReaderContentEnd) <= kStatsReaderClipsBase, "content counters run into the clip counters");
static_assert(kStatsReaderClipsBase < int(kStatsModelBase), "reader counters must stay inside the reader's range");
