#pragma once
// Where two glyphs that follow each other on one line part two words.
#include <cstdint>

class PDFTextRun;

// The narrowest gap (twips, from the natural end of a's glyph to the start of b's) that parts two
// words between a and b.
int64_t WordGapWidth(const PDFTextRun& a, const PDFTextRun& b);

// Whether a gap between two runs of one text element is a word gap: at least WordGapWidth and not
// so wide (over four spaces) that it is a jump to another column or cell.
bool IsWordGap(const PDFTextRun& a, const PDFTextRun& b, int64_t gap);
