// What a table's frame was drawn over.
#include "TableFrameOverdraw.h"

#include <algorithm>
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

// The runs chained to `run` on its line, in the chain's order.
std::vector<PDFTextRun*> LineOf(PDFTextRun* run) {
  const PDFRect box = MoveBox(run);
  PDFTextRun* first = run;
  while (PDFTextRun* p = first->PrevRun()) {
    if (p->IsDeleted() || !OnOneLine(MoveBox(p), box)) break;
    first = p;
  }
  std::vector<PDFTextRun*> line;
  for (PDFTextRun* r = first; r != nullptr && !r->IsDeleted() && OnOneLine(MoveBox(r), box); r = r->NextRun())
    line.push_back(r);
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
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_TEXTRUN || seen.count(o) != 0) continue;
    auto* run = static_cast<PDFTextRun*>(o);
    if (run->orientation != 0 || !RectsIntersect(MoveBox(run), bounds)) continue;
    const std::vector<PDFTextRun*> line = LineOf(run);
    seen.insert(line.begin(), line.end());
    if (RunsAcrossBorder(line, bounds)) kept.insert(line.begin(), line.end());
  }
  return kept;
}

int32_t TopUnderOverdrawnBlocks(PDFObjectDomain& domain, const PDFRect& row,
                                const std::unordered_set<const PDFObject*>& across) {
  int64_t foot = INT64_MIN, ownTop = INT64_MAX;
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    const PDFRect box = MoveBox(o);
    PDFRect shared;
    if (!IsValidRect(box) || !IntersectRects(box, row, &shared)) continue;
    const bool picture = o->GetType() == PDFOBJ_IMAGE && (box.left < row.left || box.right > row.right);
    if (picture || across.count(o) != 0) {
      foot = std::max<int64_t>(foot, box.bottom);
    } else if (o->GetType() == PDFOBJ_TEXTRUN && !static_cast<PDFTextRun*>(o)->IsWhitespace() &&
               2 * GetRectArea(shared) >= GetRectArea(box)) {
      ownTop = std::min<int64_t>(ownTop, box.top);
    }
  }
  if (foot <= row.top || ownTop == INT64_MAX || foot > ownTop) return INT32_MIN;
  // Halfway down the white between them: the row's frame clear of both.
  return static_cast<int32_t>((foot + ownTop) / 2);
}
