#pragma once
// Blocks floated in running text: a box, a picture or a table at one side of a column whose lines
// run beside it and, above or below it, across its width. The text around such a block is one text
// and is read whole; the block is read by itself, after the paragraph that wraps it when it floats
// at the right, before it at the left.
#include <vector>

#include "PageGeometry.h"

// Whether the block floats among the lines: no line meets it, some stand level with it at its side
// and some run across its width above or below it, it lies within their height (across, it may
// stand out past ragged line ends), and it is narrower than the lines beside it (a block as wide as
// the lines beside it is a column of its own).
bool FloatsAmongLines(const std::vector<PDFRect>& lines, const PDFRect& block);
