#pragma once
// What a table's frame was drawn over: lines of text and pictures that run on past its edges (a
// table continued at the top of a column, its first row's frame stretched up over a picture across
// the page and its caption).
#include <cstdint>
#include <unordered_set>

#include "PageGeometry.h"

class PDFObject;
class PDFObjectDomain;

// The text runs of `domain` on lines that run on, unbroken, from beyond the left or right edge of
// `bounds` into it. A cell's text never starts outside its table. A line that starts inside and
// runs on out of the right edge to the page's edge is a cell's text too long for its column (the
// page cut it off, no caption is set so): its runs go to `overflowing` when given, not to the result.
std::unordered_set<const PDFObject*> LinesAcrossBorder(PDFObjectDomain& domain, const PDFRect& bounds,
                                                       std::unordered_set<const PDFObject*>* overflowing = nullptr);

// Where the first row `row` (its cells' bounds) really starts: halfway down the white between the
// lowest foot of the lines (`across`) and pictures that run past its edges and the row's own first
// line. INT32_MIN when no line runs past them, or when something does level with or under a line
// of the row's own.
int32_t TopUnderOverdrawnBlocks(PDFObjectDomain& domain, const PDFRect& row,
                                const std::unordered_set<const PDFObject*>& across);
