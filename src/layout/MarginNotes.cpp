#include "MarginNotes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "BoxCuts.h"
#include "LayoutRect.h"

namespace {

bool Level(const PDFRect& a, const PDFRect& b) { return OverlapDown(a, b, kBoxSlack); }

int64_t Width(const PDFRect& r) { return int64_t{r.right} - r.left; }
int64_t Height(const PDFRect& r) { return int64_t{r.bottom} - r.top; }

// The blocks by their tops, so that those level with one are looked for near its own top: a page's
// line pieces are thousands.
struct ByTop {
  std::vector<std::pair<int64_t, size_t>> order;
  int64_t tallest = 0;

  explicit ByTop(const std::vector<PDFRect>& boxes) {
    order.reserve(boxes.size());
    for (size_t j = 0; j < boxes.size(); ++j) {
      order.emplace_back(boxes[j].top, j);
      tallest = std::max(tallest, Height(boxes[j]));
    }
    std::sort(order.begin(), order.end());
  }
};

// The side of the note its level blocks stand on: -1 all left of it, 1 all right, 0 neither
// (nothing level, or something on both sides or over it). body receives their horizontal span.
int BodySide(const std::vector<PDFRect>& boxes, const ByTop& byTop, size_t note, PDFRect* body) {
  const PDFRect& n = boxes[note];
  int side = 0;
  *body = EmptyExtent();
  // A level block starts no higher than the tallest's height over the note and above its foot.
  auto it = std::lower_bound(byTop.order.begin(), byTop.order.end(),
                             std::make_pair(int64_t{n.top} - byTop.tallest, size_t{0}));
  for (; it != byTop.order.end() && it->first < n.bottom; ++it) {
    const size_t j = it->second;
    const PDFRect& b = boxes[j];
    if (j == note || !Level(n, b)) continue;
    const int here = b.left >= n.right - kBoxSlack ? 1 : b.right <= n.left + kBoxSlack ? -1 : 0;
    if (here == 0 || (side != 0 && here != side)) return 0;
    side = here;
    ExtendRect(*body, b);
  }
  return side;
}

// measureOf, when given, receives for each note the measure of the body column beside it.
std::vector<bool> MarginBlocks(const std::vector<PDFRect>& boxes, const std::vector<bool>& text,
                               const std::vector<PDFRect>& measures, bool shortOnly,
                               std::vector<PDFRect>* measureOf = nullptr, std::vector<int>* sideOf = nullptr) {
  const size_t n = boxes.size();
  const std::vector<PDFRect>& widths = measures.size() == n ? measures : boxes;
  std::vector<bool> notes(n, false);
  std::vector<int> sides(n, 0);
  std::vector<PDFRect> bodies(n);
  if (measureOf != nullptr) measureOf->assign(n, EmptyExtent());
  const ByTop byTop(boxes);
  for (size_t i = 0; i < n; ++i)
    if (text[i] && IsValidRect(boxes[i])) sides[i] = BodySide(boxes, byTop, i, &bodies[i]);
  if (sideOf != nullptr) *sideOf = sides;
  for (int side : {-1, 1}) {
    // The body column beside the notes of one side: every other block that shares its width with
    // the blocks level with some note (code lines level with a note may be short).
    PDFRect reach = EmptyExtent();
    for (size_t i = 0; i < n; ++i)
      if (sides[i] == side) ExtendRect(reach, bodies[i]);
    if (!IsValidRect(reach)) continue;
    PDFRect column = EmptyExtent(), measure = EmptyExtent();
    for (size_t j = 0; j < n; ++j) {
      if (sides[j] == side || !OverlapAcross(boxes[j], reach, kBoxSlack)) continue;
      ExtendRect(column, boxes[j]);
      ExtendRect(measure, widths[j]);
    }
    int64_t height = 0;
    for (size_t i = 0; i < n; ++i) {
      if (sides[i] != side || Width(boxes[i]) * 5 >= Width(column) * 2) continue;
      // In the margin, clear of the column's measure: a block within it is part of it (an
      // example's output beside its code).
      if (side == 1 ? boxes[i].right > measure.left + kBoxSlack : boxes[i].left < measure.right - kBoxSlack) continue;
      notes[i] = true;
      height += Height(boxes[i]);
      if (measureOf != nullptr) (*measureOf)[i] = measure;
    }
    // Together the notes stay short of the column: a narrow column as high is one of its own.
    if (!shortOnly || height * 2 < Height(column)) continue;
    for (size_t i = 0; i < n; ++i)
      if (sides[i] == side) notes[i] = false;
  }
  return notes;
}

}  // namespace

std::vector<bool> FindMarginNotes(const std::vector<PDFRect>& boxes, const std::vector<bool>& text,
                                  const std::vector<PDFRect>& measures) {
  return MarginBlocks(boxes, text, measures, true);
}

std::vector<bool> FindMarginStrips(const std::vector<PDFRect>& boxes, const std::vector<bool>& text,
                                   const std::vector<PDFRect>& measures) {
  return MarginBlocks(boxes, text, measures, false);
}

int BlockBesideMarginNote(const std::vector<PDFRect>& boxes, const std::vector<bool>& notes, size_t note, bool* after) {
  const PDFRect& n = boxes[note];
  int found = -1;
  int64_t nearest = INT64_MAX;
  for (size_t j = 0; j < boxes.size(); ++j) {
    const PDFRect& b = boxes[j];
    if (notes[j] || !Level(n, b)) continue;
    const int64_t apart = std::abs(int64_t{b.top} - n.top);
    if (found < 0 || apart < nearest) {
      nearest = apart;
      found = static_cast<int>(j);
    }
  }
  // A note beside the lower half of a block that could not be cut there follows it.
  *after = found >= 0 && (int64_t{n.top} - boxes[static_cast<size_t>(found)].top) * 2 > Height(boxes[static_cast<size_t>(found)]);
  return found;
}

std::vector<PDFRect> MarginGutters(const std::vector<PDFRect>& pieces, const std::vector<int>& words,
                                   const std::vector<bool>& lettered) {
  // Lines ending at one edge that make it the body's measure.
  constexpr int kFewestFullLines = 3;
  // A line of running text, not a table's cell or a name.
  constexpr int kRunningWords = 4;
  std::vector<PDFRect> measureOf, gutters;
  std::vector<int> sideOf;
  const std::vector<bool> notes =
      MarginBlocks(pieces, std::vector<bool>(pieces.size(), true), {}, true, &measureOf, &sideOf);
  int fullLines = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Marks and names on the left (a list's, a listing's numbers, a macro's name) are read with
    // their lines as they stand; a page's number after its leaders, a table's figures are no note.
    if (!notes[i] || sideOf[i] != -1 || !lettered[i]) continue;
    const PDFRect& n = pieces[i];
    const PDFRect& m = measureOf[i];
    const int64_t height = Height(n);
    // Further from the body than a word's space.
    if (int64_t{n.left} - m.right < height / 2) continue;
    int full = 0;
    bool besideFull = false;
    for (size_t j = 0; j < pieces.size(); ++j) {
      if (j == i || notes[j] || words[j] < kRunningWords || pieces[j].right < m.right - height / 2) continue;
      ++full;
      besideFull = besideFull || Level(n, pieces[j]);
    }
    if (!besideFull || full < kFewestFullLines) continue;
    gutters.push_back(PDFRect{m.right, n.top, n.left, n.bottom});
    fullLines = std::max(fullLines, full);
  }
  // Notes stand beside a few of the body's lines; a column of entries beside every other line is a
  // table's.
  if (static_cast<int64_t>(gutters.size()) * 2 > fullLines) gutters.clear();
  return gutters;
}
