#include "BlockReadingOrder.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>

#include "BoxCuts.h"
#include "CTableCell.h"
#include "ChainHeads.h"
#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "PDFTable.h"

namespace {

using Group = BoxGroup;
constexpr int32_t kSlack = kBoxSlack;

std::vector<Group> CutAlong(const std::vector<PDFRect>& boxes, const Group& group, bool across) {
  return CutBoxesAlong(boxes, group, across, -kBoxSlack);
}

// Whether every box of the band lies within the first column of the group (cut across), the band
// starting at that column's left edge.
bool WithinFirstColumn(const std::vector<PDFRect>& boxes, const Group& group, const Group& band) {
  constexpr int32_t kEdge = 60;
  const std::vector<Group> columns = CutAlong(boxes, group, true);
  if (columns.size() < 2) return false;
  int32_t left = INT32_MAX, right = INT32_MIN, bandLeft = INT32_MAX;
  for (int i : columns.front()) left = std::min(left, boxes[i].left), right = std::max(right, boxes[i].right);
  for (int i : band) {
    if (boxes[i].left < left - kEdge || boxes[i].right > right + kSlack) return false;
    bandLeft = std::min(bandLeft, boxes[i].left);
  }
  return std::abs(bandLeft - left) <= kEdge;
}

// Whether the page drew every block of one band before any of the next, each block by itself: rows
// of a form's fields or of a grid's cards. A page in columns draws a column's blocks down it before
// the next column's, and a page drawn line by line across its columns draws no block by itself.
bool DrawnBandAfterBand(const std::vector<DrawnSpan>* drawn, const Group& above, const Group& below) {
  if (drawn == nullptr) return false;
  std::vector<DrawnSpan> spans;
  int64_t lastAbove = INT64_MIN, firstBelow = INT64_MAX;
  for (const Group* band : {&above, &below})
    for (int i : *band) {
      const DrawnSpan& s = (*drawn)[static_cast<size_t>(i)];
      if (s.first > s.last) return false;
      if (band == &above) lastAbove = std::max(lastAbove, s.last);
      else firstBelow = std::min(firstBelow, s.first);
      spans.push_back(s);
    }
  if (lastAbove >= firstBelow) return false;
  std::sort(spans.begin(), spans.end(), [](const DrawnSpan& a, const DrawnSpan& b) { return a.first < b.first; });
  for (size_t k = 1; k < spans.size(); ++k)
    if (spans[k].first <= spans[k - 1].last) return false;
  return true;
}

// Bands one above the other that are parted into the same columns by the same gutters are one part
// in columns: a paragraph that ends level in both columns above a table in each does not cut the
// page across, and each column is read to its end before the next. So is a band in some of those
// columns only, each of its own in one of them: paragraphs that begin level in the columns that go
// on past the feet of the others.
// Bands the page drew one after the other, block by block (DrawnBandAfterBand), stay apart.
std::vector<Group> JoinColumnBands(const std::vector<PDFRect>& boxes, std::vector<Group> bands,
                                   const std::vector<DrawnSpan>* drawn) {
  if (bands.size() < 2) return bands;
  std::vector<Group> joined;
  size_t columns = 0;  // of the last joined part
  const Group* previous = nullptr;
  for (Group& band : bands) {
    const Group* above = previous;
    previous = &band;
    if (above != nullptr && DrawnBandAfterBand(drawn, *above, band)) {
      joined.push_back(band);
      columns = band.size() > 1 ? CutAlong(boxes, band, true).size() : 1;
      continue;
    }
    const size_t own = band.size() > 1 ? CutAlong(boxes, band, true).size() : 1;
    // A band in one column within the first column of the band in columns over it, from that
    // column's left edge, is the longer column's last part: the shorter ones ended over it.
    if (!joined.empty() && own == 1 && columns > 1 && WithinFirstColumn(boxes, joined.back(), band)) {
      joined.back().insert(joined.back().end(), band.begin(), band.end());
      continue;
    }
    if (!joined.empty() && own > 1 && own <= columns) {
      Group both = joined.back();
      both.insert(both.end(), band.begin(), band.end());
      if (CutAlong(boxes, both, true).size() == columns) {
        joined.back() = std::move(both);
        continue;
      }
    }
    joined.push_back(band);
    columns = own;
  }
  return joined;
}

// Whether the band is an item's label (a bullet or a number, no wider than two of its heights) and
// the item's text on its line, blocks of their own: table cells side by side are wider.
bool IsLabelAndItem(const std::vector<PDFRect>& boxes, const Group& band) {
  if (band.size() != 2) return false;
  const PDFRect& a = boxes[band[0]].left <= boxes[band[1]].left ? boxes[band[0]] : boxes[band[1]];
  const PDFRect& b = &a == &boxes[band[0]] ? boxes[band[1]] : boxes[band[0]];
  const int64_t height = int64_t{a.bottom} - a.top;
  return int64_t{a.right} - a.left <= 2 * height && a.top < b.bottom && b.top < a.bottom && b.left >= a.right - kSlack &&
         int64_t{b.left} - a.right <= 2 * height;
}

// Whether a band over (or under) the rest of the group is met before (or after) all of it, whatever
// columns stand in the rest: a title centred over the columns, a running header or footer. Not the
// heads of columns side by side (each at its column's left edge, as the headlines of stories are),
// nor a block at the first column's left edge alone or an item's label and its text there (that
// column's own first or last line).
bool StandsApart(const std::vector<PDFRect>& boxes, const Group& band, const Group& rest) {
  constexpr int32_t kEdge = 60;
  const std::vector<Group> columns = CutAlong(boxes, rest, true);
  // An item's label and its text are one line, no columns.
  if (columns.size() < 2 || IsLabelAndItem(boxes, rest)) return false;
  std::vector<int32_t> lefts;
  for (const Group& c : columns) {
    int32_t left = INT32_MAX;
    for (int i : c) left = std::min(left, boxes[i].left);
    lefts.push_back(left);
  }
  for (int i : band)
    for (size_t c = 1; c < lefts.size(); ++c)
      if (std::abs(boxes[i].left - lefts[c]) <= kEdge) return false;
  if (band.size() == 1 && std::abs(boxes[band.front()].left - lefts.front()) <= kEdge) return false;
  return !(IsLabelAndItem(boxes, band) && WithinFirstColumn(boxes, rest, band));
}

// Whether the page drew the band's blocks with the columns they stand in (the band's and the
// rest's together), column by column, left to right: each after its column's other blocks when the
// band stands under the rest, before them when over it. Lists at the feet of two columns, an item
// within each, are drawn so; a running header or footer, a title over the columns, is drawn before
// or after them all. The band stands in two columns or more: a block under one column alone may be
// that column's footnote, read after the page's text.
bool DrawnWithTheirColumns(const std::vector<PDFRect>& boxes, const std::vector<DrawnSpan>* drawn,
                           const std::vector<Group>& columns, const Group& band, bool under) {
  if (drawn == nullptr || columns.size() < 2) return false;
  std::vector<PDFRect> extents;
  for (const Group& c : columns) {
    PDFRect e = EmptyExtent();
    for (int i : c) ExtendRect(e, boxes[static_cast<size_t>(i)]);
    extents.push_back(e);
  }
  // Per column, the drawing order's span of the rest's blocks and of the band's, in reading order.
  std::vector<DrawnSpan> spans(2 * columns.size());
  auto add = [&](size_t stretch, int i) {
    const DrawnSpan& s = (*drawn)[static_cast<size_t>(i)];
    spans[stretch].first = std::min(spans[stretch].first, s.first);
    spans[stretch].last = std::max(spans[stretch].last, s.last);
    return s.first <= s.last;
  };
  std::vector<bool> met(columns.size(), false);
  for (int i : band) {
    const PDFRect& b = boxes[static_cast<size_t>(i)];
    const auto within = std::find_if(extents.begin(), extents.end(), [&](const PDFRect& e) {
      return b.left >= e.left - kSlack && b.right <= e.right + kSlack;
    });
    if (within == extents.end()) return false;
    const size_t c = static_cast<size_t>(within - extents.begin());
    met[c] = true;
    if (!add(2 * c + (under ? 1 : 0), i)) return false;
  }
  if (std::count(met.begin(), met.end(), true) < 2) return false;
  for (size_t c = 0; c < columns.size(); ++c)
    for (int i : columns[c])
      if (std::find(band.begin(), band.end(), i) == band.end() && !add(2 * c + (under ? 0 : 1), i)) return false;
  int64_t before = INT64_MIN;
  for (const DrawnSpan& s : spans) {
    if (s.first > s.last) continue;
    if (s.first <= before) return false;
    before = s.last;
  }
  return true;
}

void Order(const std::vector<PDFRect>& boxes, const Group& group, Group& out, const std::vector<DrawnSpan>* drawn) {
  if (group.size() <= 1) {
    out.insert(out.end(), group.begin(), group.end());
    return;
  }
  // What stands apart over and under the rest is read first and last.
  const std::vector<Group> bands = CutAlong(boxes, group, false);
  if (bands.size() >= 2) {
    auto restOf = [&](size_t from, size_t to) {
      Group rest;
      for (size_t b = from; b < to; ++b) rest.insert(rest.end(), bands[b].begin(), bands[b].end());
      return rest;
    };
    auto apart = [&](const Group& band, const Group& rest, bool under) {
      return StandsApart(boxes, band, rest) &&
             !DrawnWithTheirColumns(boxes, drawn, CutAlong(boxes, group, true), band, under);
    };
    if (apart(bands.front(), restOf(1, bands.size()), false)) {
      Order(boxes, bands.front(), out, drawn);
      Order(boxes, restOf(1, bands.size()), out, drawn);
      return;
    }
    if (apart(bands.back(), restOf(0, bands.size() - 1), true)) {
      Order(boxes, restOf(0, bands.size() - 1), out, drawn);
      Order(boxes, bands.back(), out, drawn);
      return;
    }
  }
  // Columns first: a gutter that runs past every box of the group parts it into columns.
  std::vector<Group> parts = CutAlong(boxes, group, true);
  if (parts.size() == 1) parts = JoinColumnBands(boxes, bands, drawn);
  if (parts.size() == 1) {
    // Nothing parts the group: rows top to bottom (a box starting above the row's highest bottom
    // joins the row), each left to right.
    Group sorted = group;
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return boxes[a].top < boxes[b].top; });
    for (size_t start = 0; start < sorted.size();) {
      size_t end = start + 1;
      int32_t bottom = boxes[sorted[start]].bottom;
      while (end < sorted.size() && boxes[sorted[end]].top < bottom - kSlack) bottom = std::min(bottom, boxes[sorted[end++]].bottom);
      std::stable_sort(sorted.begin() + static_cast<long>(start), sorted.begin() + static_cast<long>(end),
                       [&](int a, int b) { return boxes[a].left < boxes[b].left; });
      start = end;
    }
    out.insert(out.end(), sorted.begin(), sorted.end());
    return;
  }
  for (const Group& part : parts) Order(boxes, part, out, drawn);
}

}  // namespace

bool GetBlockBox(PDFObject* block, PDFRect* box) {
  if (block->GetType() == PDFOBJ_TABLE)
    return static_cast<PDFTable*>(block)->GetCellsBounds(&box->left, &box->top, &box->right, &box->bottom);
  *box = static_cast<PDFObjectDomain*>(block)->GetRect();
  return box->left < box->right && box->top < box->bottom;
}

PDFRect TextMeasureOf(PDFObject* block, const PDFRect& box) {
  if (!IsLiveOfType(block, PDFOBJ_DOMAIN)) return box;
  const auto* d = static_cast<PDFObjectDomain*>(block);
  std::vector<int32_t> lefts;
  for (int i = 0; i < d->GetChildCount(); ++i) {
    PDFTextRun* head = AsLiveChainHead(d->GetChild(i));
    if (head == nullptr || head->IsOversized()) continue;
    PDFRect line{};
    head->GetChainBounds(&line.left, &line.top, &line.right, &line.bottom, false);
    lefts.push_back(line.left);
  }
  // A caption or a short paragraph has no measure apart from its box: lines of unlike lengths.
  constexpr size_t kFewest = 6;
  if (lefts.size() < kFewest) return box;
  const auto half = static_cast<long>(lefts.size() / 2);
  std::nth_element(lefts.begin(), lefts.begin() + half, lefts.end());
  return PDFRect{std::max(box.left, lefts[static_cast<size_t>(half)]), box.top, box.right, box.bottom};
}

std::vector<std::vector<int>> BandsDownThePage(const std::vector<PDFRect>& boxes) {
  if (boxes.empty()) return {};
  Group all(boxes.size());
  std::iota(all.begin(), all.end(), 0);
  return CutAlong(boxes, all, false);
}

namespace {

void SpanOf(PDFObject* o, DrawnSpan& span) {
  if (o == nullptr || o->IsDeleted()) return;
  if (o->GetType() == PDFOBJ_TEXTRUN) {
    span.first = std::min<int64_t>(span.first, o->GetOrderNumber());
    span.last = std::max<int64_t>(span.last, o->GetOrderNumber());
  } else if (o->GetType() == PDFOBJ_TABLE) {
    auto* t = static_cast<PDFTable*>(o);
    for (int i = 0; i < t->GetCellCount(); ++i) SpanOf(t->GetCellAt(i)->GetDomain(), span);
  } else if (o->GetType() == PDFOBJ_DOMAIN) {
    auto* d = static_cast<PDFObjectDomain*>(o);
    for (int i = 0; i < d->GetChildCount(); ++i) SpanOf(d->GetChild(i), span);
  }
}

}  // namespace

DrawnSpan DrawnSpanOf(PDFObject* block) {
  DrawnSpan span;
  SpanOf(block, span);
  return span;
}

std::vector<int> BlockReadingRanks(const std::vector<PDFRect>& boxes, const std::vector<int>* sections,
                                   const std::vector<DrawnSpan>* drawn) {
  if (drawn != nullptr && drawn->size() != boxes.size()) drawn = nullptr;
  Group order;
  order.reserve(boxes.size());
  if (sections == nullptr || sections->size() != boxes.size()) {
    Group all(boxes.size());
    std::iota(all.begin(), all.end(), 0);
    Order(boxes, all, order, drawn);
  } else {
    // Each section read to its end before the next.
    std::map<int, Group> bySection;
    for (size_t i = 0; i < boxes.size(); ++i) bySection[(*sections)[i]].push_back(static_cast<int>(i));
    for (const auto& [section, group] : bySection) Order(boxes, group, order, drawn);
  }
  std::vector<int> ranks(boxes.size());
  for (size_t k = 0; k < order.size(); ++k) ranks[static_cast<size_t>(order[k])] = static_cast<int>(k);
  return ranks;
}
