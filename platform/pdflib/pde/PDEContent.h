#pragma once
// Content lists, the elements in them, their matrices, graphic states and clips; paths.
#include "PDDoc.h"
#include "PDEGraphicState.h"
#include "PDEObject.h"

#include <cstdint>

// The page's content tree (its forms are read when asked). The page keeps it until every acquire
// is matched by a release; the client id is not used.
PDEContent PDPageAcquirePDEContent(PDPage page, int32_t clientId);
void PDPageReleasePDEContent(PDPage page, int32_t clientId);

int32_t PDEContentGetNumElems(PDEContent content);
// The element at index (not acquired).
PDEElement PDEContentGetElem(PDEContent content, int32_t index);
// A new empty content list.
PDEContent PDEContentCreate();
// Inserts elem (acquiring it) after index afterIndex; -1 puts it first.
void PDEContentAddElem(PDEContent content, int32_t afterIndex, PDEElement elem);
void PDEContentRemoveElem(PDEContent content, int32_t index);
// The content of a stream drawn with the given resources (Type 3 glyph procedures).
PDEContent PDEContentCreateFromCosObj(CosObj stream, CosObj resources);

// The matrix in force at the element, relative to the content that holds it.
void PDEElementGetMatrix(PDEElement elem, ASFixedMatrix* matrix);
// True for paths, images, forms and shadings; fills state (stateSize bytes at most).
bool PDEElementHasGState(PDEElement elem, PDEGraphicState* state, uint32_t stateSize);
// The clip in force (not acquired), null when none. Elements drawn under one clip get one object.
PDEClip PDEElementGetClip(PDEElement elem);
// A copy of the element (text keeps its runs; a form its content).
PDEElement PDEElementCopy(PDEElement elem, uint32_t flags);

// The elements of a clip, in order: paths (matrix: the one in force at W), text drawn as clip,
// containers for clips set inside marked content.
int32_t PDEClipGetNumElems(PDEClip clip);
PDEElement PDEClipGetElem(PDEClip clip, int32_t index);

enum : int32_t { kPDEStroke = 1, kPDEFill = 2, kPDEEOFill = 4, kPDEInvisible = 0 };
int32_t PDEPathGetPaintOp(PDEPath path);

// Path data: 32-bit words, an operation code followed by its coordinates (16.16, in the path's own
// space). Returns the data's size in bytes; copies at most size bytes when buffer is given.
enum : int32_t { kPDEMoveTo = 0, kPDELineTo = 1, kPDECurveTo = 2, kPDECurveToV = 3, kPDECurveToY = 4, kPDERect = 5, kPDEClosePath = 6 };
uint32_t PDEPathGetData(PDEPath path, int32_t* buffer, uint32_t size);
