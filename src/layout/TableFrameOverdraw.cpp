// What a table's frame was drawn over.
#include "TableFrameOverdraw.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "ChildBoxIndex.h"
#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

namespace {

// Most of the lower of the two boxes' heights shared: runs of one line.
bool OnOneLine(const PDFRect& a, const PDFRect& b) {
  const int64_t shared = int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return 2 * shared > std::min<int64_t>(int64_t{a.bottom} - a.top, int64_t{b.bottom} - b.top);
}

// The runs drawn one after the other on the line of `run`, in drawing order: its chain, and the
// chains drawn right before and after it that go on where it stops (a space the chains were not
// linked across). byOrder: the domain's runs by order number.
std::vector<PDFTextRun*> LineOf(PDFTextRun* run, const std::unordered_map<int32_t, PDFTextRun*>& byOrder) {
  const PDFRect box = MoveBox(run);
  auto onLine = [&](PDFTextRun* r) { return r != nullptr && !r->IsDeleted() && OnOneLine(MoveBox(r), box); };
  // The run drawn next to r (step -1 before it, +1 after), when it goes on where r stops.
  auto drawnBeside = [&](PDFTextRun* r, int step) -> PDFTextRun* {
    const auto it = byOrder.find(r->GetOrderNumber() + step);
    if (it == byOrder.end() || !onLine(it->second)) return nullptr;
    const PDFRect a = MoveBox(r), b = MoveBox(it->second);
    const int64_t white = int64_t{std::max(a.left, b.left)} - std::min(a.right, b.right);
    return white <= int64_t{a.bottom} - a.top ? it->second : nullptr;
  };
  std::unordered_set<const PDFTextRun*> seen{run};
  PDFTextRun* first = run;
  for (;;) {
    PDFTextRun* p = first->PrevRun();
    if (!onLine(p)) p = first->GetPrev() == nullptr ? drawnBeside(first, -1) : nullptr;
    if (p == nullptr || !seen.insert(p).second) break;
    first = p;
  }
  std::vector<PDFTextRun*> line{first};
  std::unordered_set<const PDFTextRun*> taken{first};
  for (;;) {
    PDFTextRun* n = line.back()->NextRun();
    if (!onLine(n)) n = line.back()->GetNext() == nullptr ? drawnBeside(line.back(), 1) : nullptr;
    if (n == nullptr || !taken.insert(n).second) break;
    line.push_back(n);
  }
  return line;
}

// Whether the line holds three letters or more beyond the frame's edges and runs on into it
// across an edge with no more white than its type is high: a line a cell of the table holds is
// never cut by its frame, nor one set beside the table.
bool RunsAcrossBorder(const std::vector<PDFTextRun*>& line, const PDFRect& bounds) {
  auto outside = [&](const PDFRect& b) {
    const int64_t centre = (int64_t{b.left} + b.right) / 2;
    return centre < bounds.left || centre > bounds.right;
  };
  int beyond = 0;
  bool crosses = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const PDFRect b = MoveBox(line[i]);
    if (outside(b) && !line[i]->IsWhitespace()) beyond += line[i]->CharacterCount();
    if (i == 0) continue;
    const PDFRect a = MoveBox(line[i - 1]);
    if (outside(a) == outside(b)) continue;
    const int64_t white = int64_t{std::max(a.left, b.left)} - std::min(a.right, b.right);
    crosses = crosses || white <= std::max(int64_t{a.bottom} - a.top, int64_t{b.bottom} - b.top);
  }
  return crosses && beyond >= 3;
}

// The line run on to its right over the runs that follow on its baseline, each starting within one
// of its type sizes of where the last stops (words and marks a producer drew apart, not chained; a
// comma's box stands low, so the baselines tell the line).
std::vector<PDFTextRun*> RunOnToTheRight(std::vector<PDFTextRun*> line, const std::vector<PDFTextRun*>& runs) {
  std::unordered_set<const PDFTextRun*> taken(line.begin(), line.end());
  for (;;) {
    const PDFTextRun* last = line.back();
    const PDFRect end = MoveBox(line.back());
    const int64_t size = std::max(last->fontSizeTwips, 1);
    PDFTextRun* next = nullptr;
    for (PDFTextRun* r : runs) {
      const PDFRect b = MoveBox(r);
      if (taken.count(r) != 0 || 4 * std::abs(int64_t{r->origin.y} - last->origin.y) > size ||
          b.left + b.right <= end.left + end.right || int64_t{b.left} - end.right > size)
        continue;
      if (next == nullptr || b.left < MoveBox(next).left) next = r;
    }
    if (next == nullptr) return line;
    taken.insert(next);
    line.push_back(next);
  }
}

// Whether a line ends near enough the bounds' right edge to run on past it: within its type's
// height.
bool EndsAtRightEdge(const std::vector<PDFTextRun*>& line, const PDFRect& bounds) {
  const PDFRect last = MoveBox(line.back());
  return int64_t{last.right} > int64_t{bounds.right} - (int64_t{last.bottom} - last.top);
}

// Whether the line starts inside the bounds and runs on out of their right edge to the page's right
// edge, its last letter within one of its heights of it.
bool RunsOffPageFromInside(const std::vector<PDFTextRun*>& line, const PDFRect& bounds, int32_t pageWidth) {
  if (pageWidth <= 0) return false;
  const PDFRect first = MoveBox(line.front()), last = MoveBox(line.back());
  const int64_t firstCentre = (int64_t{first.left} + first.right) / 2;
  return firstCentre > bounds.left && firstCentre < bounds.right && last.right > bounds.right &&
         int64_t{last.right} + (int64_t{last.bottom} - last.top) >= pageWidth;
}

}  // namespace

std::unordered_set<const PDFObject*> LinesAcrossBorder(PDFObjectDomain& domain, const PDFRect& bounds,
                                                       std::unordered_set<const PDFObject*>* overflowing) {
  std::unordered_set<const PDFObject*> kept, seen;
  std::unordered_map<int32_t, PDFTextRun*> byOrder;
  std::vector<PDFTextRun*> level;  // runs level with the bounds, where a line may run on
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_TEXTRUN) continue;
    auto* run = static_cast<PDFTextRun*>(o);
    byOrder.emplace(o->GetOrderNumber(), run);
    const PDFRect box = MoveBox(run);
    if (run->orientation == 0 && box.bottom > bounds.top && box.top < bounds.bottom) level.push_back(run);
  }
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_TEXTRUN || seen.count(o) != 0) continue;
    auto* run = static_cast<PDFTextRun*>(o);
    if (run->orientation != 0 || !RectsIntersect(MoveBox(run), bounds)) continue;
    const std::vector<PDFTextRun*> line = LineOf(run, byOrder);
    seen.insert(line.begin(), line.end());
    if (overflowing != nullptr && EndsAtRightEdge(line, bounds)) {
      const std::vector<PDFTextRun*> whole = RunOnToTheRight(line, level);
      if (RunsAcrossBorder(whole, bounds) && RunsOffPageFromInside(whole, bounds, domain.GetPageWidth())) {
        seen.insert(whole.begin(), whole.end());
        overflowing->insert(whole.begin(), whole.end());
        continue;
      }
    }
    if (RunsAcrossBorder(line, bounds)) kept.insert(line.begin(), line.end());
  }
  return kept;
}

int32_t TopUnderOverdrawnBlocks(PDFObjectDomain& domain, const PDFRect& row,
                                const std::unordered_set<const PDFObject*>& across) {
  int64_t foot = INT64_MIN, ownTop = INT64_MAX;
  bool line = false;  // a line runs past them: a picture alone may stand behind the table
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    const PDFRect box = MoveBox(o);
    PDFRect shared;
    if (!IsValidRect(box) || !IntersectRects(box, row, &shared)) continue;
    const bool picture = o->GetType() == PDFOBJ_IMAGE && (box.left < row.left || box.right > row.right);
    if (picture || across.count(o) != 0) {
      foot = std::max<int64_t>(foot, box.bottom);
      line = line || !picture;
    } else if (o->GetType() == PDFOBJ_TEXTRUN && !static_cast<PDFTextRun*>(o)->IsWhitespace() &&
               2 * GetRectArea(shared) >= GetRectArea(box)) {
      ownTop = std::min<int64_t>(ownTop, box.top);
    }
  }
  if (!line || foot <= row.top || ownTop == INT64_MAX || foot > ownTop) return INT32_MIN;
  // Halfway down the white between them: the row's frame clear of both.
  return static_cast<int32_t>((foot + ownTop) / 2);
}
