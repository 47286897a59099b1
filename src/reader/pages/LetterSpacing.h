#pragma once
// The spacing that a show operator's letters are set with.
#include <cstdint>

#include "ASFixed.h"
#include "PDEText.h"

class PDFFont;

// The character spacing (text space units, as state.charSpacing) with which the glyphs
// first..first+count-1 of text (one show operator, in font) are set as letters of their words.
// Spacing that parts words rather than tracks letters gives 0: the gaps it leaves are read as the
// gaps they are. Letters that adjustments alone space evenly, between word spaces, are tracked by
// that space. Otherwise the state's spacing.
ASFixed LetterSpacing(PDEText text, int32_t first, int32_t count, const PDETextState& state, PDFFont& font);
