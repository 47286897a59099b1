#include "TextGutters.h"

#include <algorithm>

#include "BoxCuts.h"
#include "CellEdges.h"
#include "ChainSummary.h"
#include "MarginNotes.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

namespace {

constexpr int64_t kSlack = 40;

// The foot of the lowest piece above the gutter's top that reaches into it (a title across the
// page), the page's top when none does: the lines down from there leave the gutter clear.
int32_t ReachUp(const ColumnGutter& g, const std::vector<PDFRect>& boxes) {
  int32_t reach = INT32_MIN;
  for (const PDFRect& b : boxes)
    if (b.top < g.top && b.left < g.right - kSlack && b.right > g.left + kSlack) reach = std::max(reach, b.bottom);
  return std::min(reach, g.top);
}

// Whether the lines beside the strip, down its extent, are one table's rows across it (see
// LevelRowsOfOneTable): a label and its figure a side, as clear of each other as of the strip.
bool TableRowsAcross(const ColumnGutter& g, const std::vector<PDFRect>& boxes, const std::vector<bool>& inCells) {
  std::vector<int> left, right;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const PDFRect& b = boxes[i];
    if (b.bottom <= g.top || b.top >= g.bottom) continue;
    if (b.right <= g.left + kSlack) left.push_back(static_cast<int>(i));
    else if (b.left >= g.right - kSlack) right.push_back(static_cast<int>(i));
  }
  return LevelRowsOfOneTable(boxes, inCells, left, right);
}

void CollectHeads(const PDFObjectDomain& d, std::vector<PDFTextRun*>& heads) {
  for (PDFTextRun* r : d.CollectTextRuns(0, false))
    if (r->IsChainHead()) heads.push_back(r);
  for (int i = 0; i < d.GetChildCount(); ++i) {
    PDFObject* o = d.GetChild(i);
    if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    const auto* sub = static_cast<const PDFObjectDomain*>(o);
    if (!sub->HasFrame()) CollectHeads(*sub, heads);
  }
}

}  // namespace

TextGutters TextGutters::OfPage(const PDFObjectDomain& root, PageSectionsMemo& sections) {
  std::vector<PDFTextRun*> heads;
  CollectHeads(root, heads);
  return TextGutters(heads, true, sections);
}

TextGutters::TextGutters(const std::vector<PDFTextRun*>& runs, PageSectionsMemo& sections, const TextGutters* page)
    : TextGutters(runs, false, sections) {
  page_ = page;
}

TextGutters::TextGutters(const std::vector<PDFTextRun*>& runs, bool wholePage, PageSectionsMemo& sections)
    : wholePage_(wholePage) {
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
  // Where the geometry allows two readings, the order the page drew its pieces in settles it, as
  // it does for the page's sections.
  std::vector<int32_t> drawn;
  for (const PDFTextRun* r : heads) {
    PDFRect box;
    r->GetChainBounds(&box.left, &box.top, &box.right, &box.bottom, false);
    boxes.push_back(box);
    words.push_back(CountLineWords(r));
    int32_t first = INT32_MAX;
    for (const PDFTextRun* p = r; p != nullptr; p = p->NextRun()) first = std::min(first, p->GetOrderNumber());
    drawn.push_back(first);
  }
  std::vector<bool> lettered;
  for (const PDFTextRun* r : heads) lettered.push_back(HoldsLetter(r));
  margins_ = MarginGutters(boxes, words, lettered);
  std::vector<bool> inCells;  // looked for only where a gutter is found
  auto tableRowsAcross = [&](const ColumnGutter& g) {
    if (inCells.empty())
      for (const PDFTextRun* r : heads) inCells.push_back(HasCellGap(r));
    return TableRowsAcross(g, boxes, inCells);
  };
  // A gutter is a few lines' height wide; the white between two parts of a table's rows, each of
  // some words, may be wider.
  std::vector<int64_t> heights;
  for (const PDFRect& b : boxes) heights.push_back(int64_t{b.bottom} - b.top);
  std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2), heights.end());
  // A gutter also runs down more lines than the wide spaces of justified lines that stand one above
  // the other in a single column now and then.
  const int64_t height = heights[heights.size() / 2], widest = 4 * height, shortest = 6 * height;
  // Across the whole page, words set one above the other leave strips as narrow as a space: a
  // gutter there is half a line wide at least.
  const int64_t narrowest = wholePage ? height / 2 : 0;
  // A gutter a line's height wide or more is no space of justified lines: four lines show it.
  for (const ColumnGutter& g : sections.Find(boxes, words, drawn).gutters) {
    const int64_t width = int64_t{g.right} - g.left;
    const int64_t tallest = width >= height ? 4 * height : shortest;
    // A list's columns stand as far apart as their entries' lengths leave them.
    if (g.partsLines && (width <= widest || g.list) && width >= narrowest && int64_t{g.bottom} - g.top >= tallest &&
        !tableRowsAcross(g))
      gutters_.push_back({g, wholePage ? ReachUp(g, boxes) : g.top});
  }
}

bool TextGutters::Parts(int64_t end, int64_t start, int64_t baseline) const {
  for (const PDFRect& m : margins_)
    if (baseline >= m.top && baseline <= m.bottom && end <= m.left + kSlack && start >= m.right - kSlack) return true;
  for (const Gutter& r : gutters_) {
    const ColumnGutter& g = r.strip;
    if (baseline < r.reach || baseline > g.bottom || end > g.left + kSlack || start < g.right - kSlack) continue;
    // The page's gutters part a line only where its next piece begins a column's line, at the
    // gutter's right edge: the headlines of stories side by side, each over its column, which a
    // title across the page kept in one region.
    if (!wholePage_ || start <= g.right + kSlack) return true;
  }
  return page_ != nullptr && page_->Parts(end, start, baseline);
}
