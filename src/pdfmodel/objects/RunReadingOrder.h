#pragma once
// The reading order of a line's runs. Runs are chained in the order they stand on the line, left
// to right; right-to-left script (Hebrew, Arabic) is read from the right.
#include <cstddef>
#include <vector>

class PDFTextRun;

// The runs of the chain from head in reading order. A line whose letters are mostly right-to-left
// is read from its right end; numbers and left-to-right words inside it keep their own order. In a
// mostly left-to-right line only the right-to-left stretches turn round. Spaces between two
// stretches of one direction go with them. A chain holding several lines (a paragraph) is read line
// by line, the lines in their order. Run texts are not changed.
std::vector<PDFTextRun*> RunsInReadingOrder(PDFTextRun* head);

// Where the lines of a chain begin, as indexes into its runs in chain order (0 first). A chain may
// hold the lines of a paragraph, or a line that goes on elsewhere (a table's row cut by a column's
// foot). A line begins where a run that is not white space leaves the baseline of the text before
// it; the white space between two lines stays with the first.
std::vector<size_t> ChainLineStarts(const std::vector<PDFTextRun*>& runs);

// Whether c is a letter of a right-to-left script.
bool IsRightToLeftLetter(char16_t c);
