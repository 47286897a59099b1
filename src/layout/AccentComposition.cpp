// Accents drawn as glyphs of their own over a letter become the composed letter.
#include <algorithm>

#include "BoxGrid.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

namespace {

struct AccentRow {
  char16_t mark;
  char16_t base;
  char16_t composed;
};

constexpr AccentRow kAccents[] = {
#include "AccentTable.inc"
};

// The first row of a mark, or null when the character is no mark of the table.
const AccentRow* FindMark(char16_t c) {
  const AccentRow* end = std::end(kAccents);
  const AccentRow* row =
      std::lower_bound(std::begin(kAccents), end, c, [](const AccentRow& r, char16_t v) { return r.mark < v; });
  return row != end && row->mark == c ? row : nullptr;
}

// The composed letter of the mark's row for base, or 0.
char16_t FindComposed(const AccentRow* first, char16_t base) {
  for (const AccentRow* r = first; r != std::end(kAccents) && r->mark == first->mark && r->base <= base; ++r)
    if (r->base == base) return r->composed;
  return 0;
}

PDFTextRun* OneCharRun(PDFObject* o) {
  if (!IsLiveOfType(o, PDFOBJ_TEXTRUN)) return nullptr;
  auto* r = static_cast<PDFTextRun*>(o);
  return r->text.size() == 1 ? r : nullptr;
}

}  // namespace

int PDFObjectDomain::ComposeAccentedCharacters() {
  // Only one-character runs take part; a grid over them finds the letters under each accent.
  std::vector<int> slots;
  BoxGrid grid;
  for (int i = 0; i < GetChildCount(); ++i)
    if (PDFTextRun* r = OneCharRun(children_[static_cast<size_t>(i)])) {
      grid.Add(r->GetBounds());
      slots.push_back(i);
    }
  std::vector<int> near;
  for (int m : slots) {
    PDFTextRun* M = OneCharRun(children_[static_cast<size_t>(m)]);
    if (M == nullptr) continue;
    const AccentRow* rows = FindMark(M->text[0]);
    if (rows == nullptr) continue;
    const PDFRect markBox = M->GetBounds();
    grid.Query(markBox, near);
    for (int entry : near) {
      PDFTextRun* L = OneCharRun(children_[static_cast<size_t>(slots[static_cast<size_t>(entry)])]);
      if (L == nullptr || L == M) continue;
      PDFRect overlap;
      if (!IntersectRects(L->GetBounds(), markBox, &overlap)) continue;
      const char16_t composed = FindComposed(rows, L->text[0]);
      if (composed == 0) continue;
      const double area = GetRectArea(overlap);
      if (area / RatioArea(markBox) < 0.6 && area / RatioArea(L->GetBounds()) < 0.6) continue;
      L->text[0] = composed;
      M->MarkDeleted();
      CountStatistic(document_, kStatAccentsComposed);
      break;
    }
  }
  return Compact();
}
