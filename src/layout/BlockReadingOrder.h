#pragma once
// The order in which a reader meets the blocks of a page (text regions, columns, tables, boxes):
// blocks that a gutter separates are read column by column, left to right; blocks that a clear
// band separates, top to bottom (but bands parted by the same gutters are read column by column);
// the parts found so are ordered the same way within themselves.
#include <cstdint>
#include <vector>

#include "PageGeometry.h"

class PDFObject;

// The box of a domain (its rectangle) or a table (its cells' bounds); false when it has none.
bool GetBlockBox(PDFObject* block, PDFRect* box);

// The block's box with its left edge where half its lines begin (a region of six lines or more;
// any other block's box as it is): names set in the left margin that a region took among its
// lines do not widen it. Lines end short where their words run out: the right edge stays.
PDFRect TextMeasureOf(PDFObject* block, const PDFRect& box);

// The boxes cut at every clear band across the page, top to bottom: each part the indices of its boxes.
std::vector<std::vector<int>> BandsDownThePage(const std::vector<PDFRect>& boxes);

// The first and last drawing order numbers of a block's text (first > last when it has none).
struct DrawnSpan {
  int64_t first = INT64_MAX;
  int64_t last = INT64_MIN;
};

// The span of the text a block (a domain or a table) draws.
DrawnSpan DrawnSpanOf(PDFObject* block);

// Ranks 0..n-1 of the boxes in reading order (rank[i] is box i's place); with sections (one a box),
// each section is read to its end before the next; with drawn (one a box), the order the page drew
// its blocks in settles what the boxes leave open.
std::vector<int> BlockReadingRanks(const std::vector<PDFRect>& boxes, const std::vector<int>* sections = nullptr,
                                   const std::vector<DrawnSpan>* drawn = nullptr);
