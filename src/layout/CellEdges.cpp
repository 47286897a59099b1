#include "CellEdges.h"

#include <algorithm>

#include "LayoutRect.h"
#include "UnicodeSpace.h"

namespace {

constexpr int32_t kSamePlace = 20;   // a point
constexpr int32_t kSameStretch = 10;  // half a point: the spaces of one justified line

int LinesToShare(int lines) { return std::max(3, (2 * lines + 2) / 3); }

// Lines with an edge at a place where `needed` lines have one.
void FlagSharedEdges(const LineCells& cells, int needed, std::vector<char>& flags) {
  std::vector<std::pair<int32_t, int>> edges = cells.edges;
  std::sort(edges.begin(), edges.end());
  std::vector<int> seen(static_cast<size_t>(cells.lines), -1);
  for (size_t a = 0; a < edges.size(); ++a) {
    int lines = 0;
    size_t b = a;
    for (; b < edges.size() && int64_t{edges[b].first} - edges[a].first <= kSamePlace; ++b) {
      int& mark = seen[static_cast<size_t>(edges[b].second)];
      if (mark != static_cast<int>(a)) {
        mark = static_cast<int>(a);
        ++lines;
      }
    }
    if (lines < needed) continue;
    for (size_t k = a; k < b; ++k) flags[static_cast<size_t>(edges[k].second)] = 1;
  }
}

// Lines whose cell gap holds a strip clear of every line's words, where the gaps of `needed` lines
// and of every line across it hold it.
void FlagGutters(const LineCells& cells, int needed, std::vector<char>& flags) {
  std::vector<std::pair<int32_t, int32_t>> ink = cells.ink;
  std::sort(ink.begin(), ink.end());
  std::vector<char> holds(static_cast<size_t>(cells.lines));
  int32_t reach = INT32_MIN;
  for (size_t i = 0; i < ink.size(); ++i) {
    if (reach != INT32_MIN && ink[i].first > reach) {
      // The strip from reach to ink[i].first is clear in every line.
      const int32_t from = reach, to = ink[i].first;
      std::fill(holds.begin(), holds.end(), 0);
      for (const LineCells::Gap& g : cells.gaps)
        if (g.from <= from && g.to >= to) holds[static_cast<size_t>(g.line)] = 1;
      int holders = 0;
      bool crossed = false;
      for (int line = 0; line < cells.lines && !crossed; ++line) {
        const auto& span = cells.spans[static_cast<size_t>(line)];
        holders += holds[static_cast<size_t>(line)];
        crossed = !holds[static_cast<size_t>(line)] && span.first < from && span.second > to;
      }
      if (!crossed && holders >= needed)
        for (int line = 0; line < cells.lines; ++line) flags[static_cast<size_t>(line)] |= holds[static_cast<size_t>(line)];
    }
    reach = std::max(reach, ink[i].second);
  }
}

}  // namespace

int32_t WidestWordGap(const PDFTextRun* head) {
  int32_t inkRight = INT32_MIN, widest = 0;
  for (const PDFTextRun* r = head; r != nullptr; r = r->NextRun()) {
    if (r->text.empty() || std::all_of(r->text.begin(), r->text.end(), is_unicode_space)) continue;
    const PDFRect box = QuadBox(r->Quad());
    if (inkRight != INT32_MIN) widest = std::max(widest, box.left - inkRight);
    inkRight = box.right;
  }
  return widest;
}

bool HasCellGap(const PDFTextRun* head) {
  int32_t inkRight = INT32_MIN;
  for (const PDFTextRun* r = head; r != nullptr; r = r->NextRun()) {
    if (r->text.empty() || std::all_of(r->text.begin(), r->text.end(), is_unicode_space)) continue;
    const PDFRect box = QuadBox(r->Quad());
    if (inkRight != INT32_MIN && int64_t{box.left} - inkRight > 2 * int64_t{std::max(r->spaceWidthTwips, 1)}) return true;
    inkRight = box.right;
  }
  return false;
}

void WordGapSpread::Add(int64_t gap, int64_t space) {
  if (2 * gap <= space) return;
  narrowest_ = std::min(narrowest_, gap);
  widest_ = std::max(widest_, gap);
  plain_ = plain_ || gap <= 2 * space;
  wide_ += gap > 2 * space;
}

bool WordGapSpread::Stretched() const { return !plain_ && wide_ >= 2 && widest_ - narrowest_ <= kSameStretch; }

bool AddCellLine(PDFTextRun* head, LineCells& cells, bool evenRow) {
  const int line = cells.lines++;
  int32_t inkRight = INT32_MIN;  // where the last visible run ended
  std::pair<int32_t, int32_t> span{INT32_MAX, INT32_MIN};
  const size_t firstGap = cells.gaps.size();
  WordGapSpread spread;
  for (PDFTextRun* r = head; r != nullptr; r = r->NextRun()) {
    if (r->text.empty() || std::all_of(r->text.begin(), r->text.end(), is_unicode_space)) continue;
    const PDFRect box = QuadBox(r->Quad());
    const int64_t space = std::max(r->spaceWidthTwips, 1);
    const int64_t gap = inkRight == INT32_MIN ? 0 : int64_t{box.left} - inkRight;
    spread.Add(gap, space);
    if (gap > 2 * space) cells.gaps.push_back(LineCells::Gap{inkRight, box.left, line});
    cells.ink.emplace_back(box.left, box.right);
    span = {std::min(span.first, box.left), std::max(span.second, box.right)};
    inkRight = box.right;
  }
  cells.spans.push_back(span);
  const size_t found = cells.gaps.size() - firstGap;
  if (found == 0) return false;
  // A justified line stretches all its spaces alike: however wide, they part words, not cells.
  if (!evenRow && spread.Stretched()) {
    cells.gaps.resize(firstGap);
    return false;
  }
  // The gap after a bullet or a list number parts the mark from its item; the gaps further on still
  // part cells (a row whose first cell holds a figure reads like a numbered item).
  PDFTextRun* start = nullptr;
  if (head->IsBullet(&start) || head->IsListNumber(&start)) {
    const int32_t textLeft = QuadBox(start->Quad()).left;
    cells.gaps.erase(std::remove_if(cells.gaps.begin() + static_cast<std::ptrdiff_t>(firstGap), cells.gaps.end(),
                                    [&](const LineCells::Gap& g) { return g.to <= textLeft; }),
                     cells.gaps.end());
    if (cells.gaps.size() == firstGap) return false;
  }
  for (size_t g = firstGap; g < cells.gaps.size(); ++g) {
    cells.edges.emplace_back(cells.gaps[g].from, line);
    cells.edges.emplace_back(cells.gaps[g].to, line);
  }
  return true;
}

std::vector<char> LinesSetInCells(const LineCells& cells) {
  const int needed = LinesToShare(cells.lines);
  if (static_cast<int>(cells.gaps.size()) < needed) return {};
  std::vector<char> flags(static_cast<size_t>(cells.lines), 0);
  FlagSharedEdges(cells, needed, flags);
  FlagGutters(cells, needed, flags);
  if (std::find(flags.begin(), flags.end(), 1) == flags.end()) return {};
  return flags;
}
