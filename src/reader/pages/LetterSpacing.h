#pragma once
// Whether the character spacing of a show operator parts its words rather than tracks its letters.
#include <cstdint>

#include "PDEText.h"

class PDFFont;

// True when the positive character spacing of the glyphs first..first+count-1 of text (one show
// operator, in font) parts words: its adjustments take the spacing back between most letters and
// leave it between words (Distiller sets dvips output so), or the operator shows no word space and
// the spacing is half the face's space or more (a table's figures set a column apart). Other spacing
// tracks the letters.
bool CharSpacingPartsWords(PDEText text, int32_t first, int32_t count, const PDETextState& state, PDFFont& font);
