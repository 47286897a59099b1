// Accents drawn as glyphs of their own over a letter become the composed letter.
#include <algorithm>
#include <array>
#include <cstdint>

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

constexpr size_t kRows = std::size(kAccents);

// The distinct marks of the table with their first rows, so that the letters of a page, most of
// its characters, are told apart from the marks in a few steps.
struct MarkStart {
  char16_t mark;
  uint16_t row;
};

constexpr size_t CountMarks() {
  size_t n = 0;
  for (size_t i = 0; i < kRows; ++i)
    if (i == 0 || kAccents[i].mark != kAccents[i - 1].mark) ++n;
  return n;
}

constexpr std::array<MarkStart, CountMarks()> MarkStarts() {
  std::array<MarkStart, CountMarks()> starts{};
  size_t n = 0;
  for (size_t i = 0; i < kRows; ++i)
    if (i == 0 || kAccents[i].mark != kAccents[i - 1].mark) starts[n++] = {kAccents[i].mark, static_cast<uint16_t>(i)};
  return starts;
}

constexpr auto kMarkStarts = MarkStarts();

// The first row of a mark, or null when the character is no mark of the table.
const AccentRow* FindMark(char16_t c) {
  const auto* end = kMarkStarts.end();
  const auto* m =
      std::lower_bound(kMarkStarts.begin(), end, c, [](const MarkStart& s, char16_t v) { return s.mark < v; });
  return m != end && m->mark == c ? &kAccents[m->row] : nullptr;
}

// The composed letter of the mark's row for base, or 0.
char16_t FindComposed(const AccentRow* first, char16_t base) {
  for (const AccentRow* r = first; r != std::end(kAccents) && r->mark == first->mark && r->base <= base; ++r)
    if (r->base == base) return r->composed;
  return 0;
}

// No composed letter is a mark itself, so the marks of a page are the marks it began with.
constexpr bool NoComposedMark() {
  for (const AccentRow& a : kAccents)
    for (const AccentRow& b : kAccents)
      if (a.composed == b.mark) return false;
  return true;
}
static_assert(NoComposedMark());

PDFTextRun* OneCharRun(PDFObject* o) {
  if (!IsLiveOfType(o, PDFOBJ_TEXTRUN)) return nullptr;
  auto* r = static_cast<PDFTextRun*>(o);
  return r->text.size() == 1 ? r : nullptr;
}

}  // namespace

int PDFObjectDomain::ComposeAccentedCharacters() {
  // Only one-character runs take part, and of them as letters only those a mark of the page can
  // sit on; a grid over these finds the letters under each accent.
  std::vector<int> slots, markSlots;
  std::vector<const AccentRow*> marks;  // the first rows of the page's marks
  for (int i = 0; i < GetChildCount(); ++i)
    if (PDFTextRun* r = OneCharRun(children_[static_cast<size_t>(i)])) {
      slots.push_back(i);
      const AccentRow* rows = FindMark(r->text[0]);
      if (rows == nullptr) continue;
      markSlots.push_back(i);
      if (std::find(marks.begin(), marks.end(), rows) == marks.end()) marks.push_back(rows);
    }
  if (marks.empty()) return Compact();
  std::vector<int> letters;  // grid entry -> child
  BoxGrid grid;
  for (int i : slots) {
    auto* r = static_cast<PDFTextRun*>(children_[static_cast<size_t>(i)]);
    const char16_t c = r->text[0];
    if (std::none_of(marks.begin(), marks.end(), [c](const AccentRow* rows) { return FindComposed(rows, c) != 0; }))
      continue;
    grid.Add(r->GetBounds());
    letters.push_back(i);
  }
  std::vector<int> near;
  for (int m : markSlots) {
    PDFTextRun* M = OneCharRun(children_[static_cast<size_t>(m)]);
    if (M == nullptr) continue;
    const AccentRow* rows = FindMark(M->text[0]);
    if (rows == nullptr) continue;
    const PDFRect markBox = M->GetBounds();
    grid.Query(markBox, near);
    for (int entry : near) {
      PDFTextRun* L = OneCharRun(children_[static_cast<size_t>(letters[static_cast<size_t>(entry)])]);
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
