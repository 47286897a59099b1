#pragma once
// Text elements: one per text object, its runs (one per show operator) and characters. Character
// indexes run across the whole element; flags say whether index is a character or a run.
#include "PDEGraphicState.h"
#include "PDEObject.h"
#include "PDFont.h"

#include <cstdint>

enum : uint32_t { kPDETextRun = 0x1, kPDETextChar = 0x2 };

struct PDETextState {
  uint32_t wasSetFlags = 0;
  ASFixed charSpacing = 0;
  ASFixed wordSpacing = 0;
  int32_t renderMode = 0;
  ASFixed fontSize = 0;
  ASFixed hScale = Int16ToFixed(100);  // percent
  ASFixed textRise = 0;
};

int32_t PDETextGetNumRuns(PDEText text);
int32_t PDETextGetNumChars(PDEText text);
int32_t PDETextRunGetNumChars(PDEText text, int32_t run);
int32_t PDETextRunGetCharOffset(PDEText text, int32_t run);

// The run's font (not acquired; the same handle the font calls take).
PDEFont PDETextGetFont(PDEText text, uint32_t flags, int32_t index);
void PDETextGetGState(PDEText text, uint32_t flags, int32_t index, PDEGraphicState* state, uint32_t stateSize);
void PDETextGetState(PDEText text, uint32_t flags, int32_t index, PDETextState* state, uint32_t stateSize);
// Bytes of a character's code (1-4), or of every character of a run.
int32_t PDETextGetNumBytes(PDEText text, uint32_t flags, int32_t index);
// Copies the code bytes into buffer (PDETextGetNumBytes long); returns their count.
int32_t PDETextGetText(PDEText text, uint32_t flags, int32_t index, uint8_t* buffer);
// [Tfs*Th 0 0 Tfs 0 Trise] x Tm at the glyph's origin (of the run's first glyph for a run), in the
// element's space.
void PDETextGetTextMatrix(PDEText text, uint32_t flags, int32_t index, ASFixedMatrix* matrix);
// The glyph's displacement in em (w0/1000, w1/1000), before size, scaling and spacing.
void PDETextGetAdvanceWidth(PDEText text, uint32_t flags, int32_t index, ASFixedPoint* advance);
// The glyph cell (x from 0 to the advance, y from descent to ascent) in the element's space,
// corners top-left, top-right, bottom-right, bottom-left; a run's cells together.
void PDETextGetQuad(PDEText text, uint32_t flags, int32_t index, ASFixedQuad* quad);
// Removes count runs (kPDETextRun) from index on.
void PDETextRemove(PDEText text, uint32_t flags, int32_t index, int32_t count);
