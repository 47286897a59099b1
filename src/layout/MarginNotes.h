#pragma once
// Notes in a page's margin: a narrow block of short items beside the body, level with its lines
// (the names a code listing defines, a note set beside a paragraph). A reader meets such a note
// where it stands, with the body's line level with its top, not as a column of its own.
#include <vector>

#include "PageGeometry.h"

// Which of the page's blocks are margin notes (only those marked as text may be): every block
// level with it stands on one side of it, clear of it; it is under two fifths as wide as those
// blocks span together, and the notes on that side are under half as high, together, as the body
// column beside them. A true column is as wide as its neighbour or runs the body's height.
// measures, when given, holds each block's measure (TextMeasureOf): the body column's width is
// taken from those, so that names of the margin a body block took among its lines leave the
// margin no part of the column.
std::vector<bool> FindMarginNotes(const std::vector<PDFRect>& boxes, const std::vector<bool>& text,
                                  const std::vector<PDFRect>& measures = {});

// The same blocks whatever their height: narrow strips beside the body, which may still hold
// notes far apart in one block.
std::vector<bool> FindMarginStrips(const std::vector<PDFRect>& boxes, const std::vector<bool>& text,
                                   const std::vector<PDFRect>& measures = {});

// The white strips between the notes in the right margin and the body beside them, among a page's
// line pieces (before the pieces on one baseline are joined), the words of each and whether it
// holds a letter: no line is
// joined across one. A strip reaches from the body column's measure to the note, down the note's
// own extent. The body is running text set full out to its measure, as is its line beside the note
// (a table's narrow column, a comment after a short line of code is no note), the note holds a
// letter (a page's number, a table's figures do not) and stands further out than half a line of its
// type, and the notes stand beside under half the body's full lines.
std::vector<PDFRect> MarginGutters(const std::vector<PDFRect>& pieces, const std::vector<int>& words,
                                   const std::vector<bool>& lettered);

// The block a margin note is read with among the others (not notes): the one level with it whose
// top is nearest its top (the body was cut where the note's line begins). The note is read before
// it, or after it (after = true) when it stands beside the block's lower half. -1 when no block is
// level with the note.
int BlockBesideMarginNote(const std::vector<PDFRect>& boxes, const std::vector<bool>& notes, size_t note, bool* after);
