// A tall brace, bracket or bar that TeX builds from pieces of one font: an end, a run of extension
// glyphs a fraction of an em apart, a middle, and the other end, all at one left edge. The pieces are
// a drawing, not text: taken as runs they stand on baselines a few points apart among the lines
// beside them, and the lines are read in rows with them. No two lines of text stand 3/4 em apart
// (a bar's piece is 0.6 em tall), so a stack of three or more like glyphs that close is such a
// drawing, and so are the glyphs of its font on its edge within an em of it. Glyphs that name
// themselves pieces (the bracket pieces of Unicode, or the private codes the standard glyph list
// gives the pieces of the Symbol font) stack up to two ems apart (groff's eqn builds with whole-em
// pieces).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include "DocumentContext.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

namespace {

constexpr size_t kMinStackedPieces = 3;

bool IsPieceCandidate(const PDFTextRun* r) {
  if (r->IsDeleted() || r->IsGenerated() || r->orientation != 0 || r->text.size() != 1 ||
      r->fontSizeTwips <= 0)
    return false;
  // A piece a font gives no code reads as a space (a protected run, decoded again later) or as a
  // private or replacement code; others read as the bar they draw. Dots stacked close are a
  // vertical ellipsis, which is text.
  const char16_t c = r->text[0];
  return c == u' ' || c == u'|' || c == 0x2016 || c == 0x2223 || c == 0x2225 || c == 0x2502 || c == 0x23D0 ||
         c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF) || (c >= 0x239B && c <= 0x23B3);
}

bool IsNamedPiece(char16_t c) { return (c >= 0x239B && c <= 0x23B3) || (c >= 0xF8E5 && c <= 0xF8FE); }

// Whether b, the next glyph down the edge, goes on with a's stack: like glyphs within 3/4 em,
// pieces of any kind within two ems (a brace's middle piece is the tallest).
bool GoesOn(const PDFTextRun& a, const PDFTextRun& b, int64_t size) {
  const int64_t pitch = int64_t{b.origin.y} - a.origin.y;
  if (pitch <= size / 10) return false;
  if (IsNamedPiece(a.text[0]) && IsNamedPiece(b.text[0])) return pitch <= 2 * size;
  return a.text == b.text && pitch <= size * 3 / 4;
}

// The runs of one font and size at one left edge, top to bottom: marks the stacks and their ends.
int MarkStacks(std::vector<PDFTextRun*>& column) {
  std::sort(column.begin(), column.end(),
            [](const PDFTextRun* a, const PDFTextRun* b) { return a->origin.y < b->origin.y; });
  const int64_t size = column.front()->fontSizeTwips;
  std::vector<bool> drop(column.size(), false);
  for (size_t start = 0; start < column.size();) {
    size_t end = start + 1;
    while (end < column.size() && GoesOn(*column[end - 1], *column[end], size)) ++end;
    if (end - start >= kMinStackedPieces) {
      for (size_t i = start; i < end; ++i) drop[i] = true;
      const int64_t reach = size + size / 10;
      if (start > 0 && column[start]->origin.y - column[start - 1]->origin.y <= reach) drop[start - 1] = true;
      if (end < column.size() && column[end]->origin.y - column[end - 1]->origin.y <= reach) drop[end] = true;
    }
    start = end;
  }
  int removed = 0;
  for (size_t i = 0; i < column.size(); ++i) {
    if (!drop[i]) continue;
    column[i]->MarkDeleted();
    ++removed;
  }
  return removed;
}

}  // namespace

int PDFObjectDomain::RemoveStackedGlyphPieces() {
  std::map<std::tuple<const PDFFont*, int32_t, int32_t>, std::vector<PDFTextRun*>> columns;
  for (PDFTextRun* r : GetSortedTextRuns(6))
    if (IsPieceCandidate(r)) columns[{r->font, r->fontSizeTwips, r->origin.x}].push_back(r);
  int removed = 0;
  for (auto& [key, column] : columns)
    if (column.size() >= kMinStackedPieces) removed += MarkStacks(column);
  if (removed == 0) return 0;
  if (document_ != nullptr) document_->Statistics()[kStatStackedPiecesRemoved] += removed;
  Compact();
  return removed;
}
