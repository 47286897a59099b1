#include "TextGutters.h"

#include <algorithm>

#include "BoxCuts.h"
#include "ChainSummary.h"
#include "PDFTextRun.h"

TextGutters::TextGutters(const std::vector<PDFTextRun*>& runs) {
  // Two columns of three lines at the least.
  constexpr size_t kFewest = 6;
  if (runs.size() < kFewest) return;
  std::vector<const PDFTextRun*> heads;
  CommonStrip strip;
  for (const PDFTextRun* r : runs) {
    if (!r->IsChainHead() || r->orientation != 0 || r->IsOversized()) continue;
    int left = 0, right = 0;
    r->GetChainSpan(&left, &right);
    strip.Add(left, right);
    heads.push_back(r);
  }
  // Lines that all overlap across the page have no gutter between them: no line is measured.
  if (heads.size() < kFewest || strip.Holds()) return;
  std::vector<PDFRect> boxes;
  std::vector<int> words;
  for (const PDFTextRun* r : heads) {
    PDFRect box;
    r->GetChainBounds(&box.left, &box.top, &box.right, &box.bottom, false);
    boxes.push_back(box);
    words.push_back(CountLineWords(r));
  }
  // A gutter is a few lines' height wide; the white between two parts of a table's rows, each of
  // some words, may be wider.
  std::vector<int64_t> heights;
  for (const PDFRect& b : boxes) heights.push_back(int64_t{b.bottom} - b.top);
  std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2), heights.end());
  // A gutter also runs down more lines than the wide spaces of justified lines that stand one above
  // the other in a single column now and then.
  const int64_t height = heights[heights.size() / 2], widest = 4 * height, shortest = 6 * height;
  for (const ColumnGutter& g : FindPageSections(boxes, words).gutters)
    if (g.partsLines && int64_t{g.right} - g.left <= widest && int64_t{g.bottom} - g.top >= shortest)
      gutters_.push_back(g);
}

bool TextGutters::Parts(int64_t end, int64_t start, int64_t baseline) const {
  constexpr int64_t kSlack = 40;
  for (const ColumnGutter& g : gutters_)
    if (baseline >= g.top && baseline <= g.bottom && end <= g.left + kSlack && start >= g.right - kSlack) return true;
  return false;
}
