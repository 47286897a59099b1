// What a table's frame was drawn over.
#include "TableFrameOverdraw.h"

#include <algorithm>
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

}  // namespace

std::unordered_set<const PDFObject*> LinesAcrossBorder(PDFObjectDomain& domain, const PDFRect& bounds) {
  std::unordered_set<const PDFObject*> kept, seen;
  std::unordered_map<int32_t, PDFTextRun*> byOrder;
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o != nullptr && !o->IsDeleted() && o->GetType() == PDFOBJ_TEXTRUN)
      byOrder.emplace(o->GetOrderNumber(), static_cast<PDFTextRun*>(o));
  }
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_TEXTRUN || seen.count(o) != 0) continue;
    auto* run = static_cast<PDFTextRun*>(o);
    if (run->orientation != 0 || !RectsIntersect(MoveBox(run), bounds)) continue;
    const std::vector<PDFTextRun*> line = LineOf(run, byOrder);
    seen.insert(line.begin(), line.end());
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
