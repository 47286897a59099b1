#include "LineMarks.h"

#include <algorithm>

#include "ChainSummary.h"
#include "ChainWalk.h"
#include "PDFTextRun.h"
#include "RunGeometry.h"

namespace {

// No mark is longer: a footnote number, an affiliation list "1,2", a raised letter.
constexpr size_t kMarkChars = 8;

// A piece of a display beside another (a numerator right of the row's "x ="), unlike a line of a
// column, is narrower than this many ems; two such pieces stand within as many ems of each other.
constexpr int64_t kDisplayPieceEms = 8;

// A is clearly smaller than B (Chromium sets <sup> at five sixths, TeX and office programs at
// seven tenths or less); an initial dropped over two lines is about three times its text's size.
bool ClearlySmaller(const PDFTextRun& A, const PDFTextRun& B) { return 10 * int64_t{A.fontSizeTwips} <= 9 * int64_t{B.fontSizeTwips}; }

bool IsDroppedOver(const PDFTextRun& line, const PDFTextRun& cap) {
  return line.orientation == 0 && line.fontSizeTwips > 0 && 9 * int64_t{line.fontSizeTwips} <= 5 * int64_t{cap.fontSizeTwips};
}

// Where a line beside the letter may start: from a quarter of the letter's size inside its end to
// its size past it.
bool StartsBeside(const PDFTextRun& line, const PDFTextRun& cap) {
  const int64_t end = int64_t{cap.origin.x} + RunLength(cap);
  return line.origin.x >= end - cap.fontSizeTwips / 4 && line.origin.x <= end + cap.fontSizeTwips;
}

}  // namespace

bool IsScriptCandidate(const PDFTextRun& P, const PDFTextRun& B, int64_t D) {
  const int64_t p = P.fontSizeTwips, b = B.fontSizeTwips;
  const int64_t least = 4 * b <= 3 * p ? std::min<int64_t>(p / 9, 10) : p / 9;
  return 2 * b >= p && b <= p && D >= least && D <= p * 6 / 10;
}

bool IsMarkAfter(const PDFTextRun& P, const PDFTextRun& B, int64_t D) {
  return P.orientation == 0 && B.orientation == 0 && B.text.size() <= kMarkChars && !B.IsWhitespace() &&
         ClearlySmaller(B, P) && IsScriptCandidate(P, B, D);
}

bool IsMarkBefore(const PDFTextRun& P, const PDFTextRun& B, int64_t D) {
  if (P.orientation != 0 || B.orientation != 0 || !IsScriptCandidate(B, P, D)) return false;
  // Every run of the chain up to P is of the mark, at P's height.
  size_t chars = 0;
  int steps = 0;
  for (const PDFTextRun* r = &P; r != nullptr && steps < kMaxChainSteps; r = r->PrevRun(), ++steps) {
    chars += r->text.size();
    if (chars > kMarkChars || r->IsWhitespace() || r->origin.y != P.origin.y || !ClearlySmaller(*r, B)) return false;
    for (char16_t c : r->text)
      if (c == u' ') return false;
  }
  return true;
}

PDFTextRun* FirstLineBesideDropCap(const PDFTextRun& cap, const std::vector<PDFTextRun*>& near) {
  if (cap.orientation != 0 || cap.text.empty() || cap.text.size() > 2 || cap.IsWhitespace() ||
      cap.GetNext() != nullptr || cap.GetPrev() != nullptr)
    return nullptr;
  const int64_t size = cap.fontSizeTwips;
  // The topmost line starting beside the letter whose baseline lies within the letter's height and
  // a line above its baseline.
  PDFTextRun* first = nullptr;
  for (PDFTextRun* r : near) {
    if (r == &cap || r->GetPrev() != nullptr || !IsDroppedOver(*r, cap) || !StartsBeside(*r, cap)) continue;
    const int64_t y = r->origin.y;
    if (y < cap.origin.y - size || y > int64_t{cap.origin.y} - r->fontSizeTwips) continue;
    if (first == nullptr || y < first->origin.y || (y == first->origin.y && r->origin.x < first->origin.x)) first = r;
  }
  if (first == nullptr) return nullptr;
  // A letter beside one line only is a large letter of that line's company, not a dropped one.
  for (const PDFTextRun* r : near) {
    if (r == &cap || r == first || !IsDroppedOver(*r, cap) || !StartsBeside(*r, cap)) continue;
    const int64_t y = r->origin.y;
    if (y > int64_t{first->origin.y} + first->fontSizeTwips / 2 && y <= int64_t{cap.origin.y} + first->fontSizeTwips)
      return first;
  }
  return nullptr;
}

void SetIntoLine(PDFTextRun& cap, const PDFTextRun& line) {
  PDFPoint* q = cap.Quad();
  const PDFPoint* l = line.Quad();
  if (cap.printedPlace == nullptr) {
    auto printed = std::make_shared<PDFTextRun::PrintedPlace>();
    std::copy(q, q + 4, printed->quad);
    std::copy(cap.rotatedQuad, cap.rotatedQuad + 4, printed->rotatedQuad);
    std::copy(cap.textBox, cap.textBox + 4, printed->textBox);
    printed->baseline = cap.origin.y;
    cap.printedPlace = std::move(printed);
  }
  for (int k = 0; k < 4; ++k) {
    q[k].y = l[k].y;
    if (cap.hasRotatedQuad) cap.rotatedQuad[k].y = line.hasRotatedQuad ? line.rotatedQuad[k].y : l[k].y;
    if (cap.hasTextBox && line.hasTextBox) cap.textBox[k].y = line.textBox[k].y;
  }
  cap.origin.y = line.origin.y;
  cap.UpdateBounds();
}

void SetBackWherePrinted(PDFTextRun& cap) {
  if (cap.printedPlace == nullptr) return;
  const PDFTextRun::PrintedPlace& printed = *cap.printedPlace;
  std::copy(printed.quad, printed.quad + 4, cap.Quad());
  std::copy(printed.rotatedQuad, printed.rotatedQuad + 4, cap.rotatedQuad);
  std::copy(printed.textBox, printed.textBox + 4, cap.textBox);
  cap.origin.y = printed.baseline;
  cap.printedPlace.reset();
  cap.UpdateBounds();
}

bool StackedInDisplay(const ChainSummary& a, const ChainSummary& b) {
  const int64_t size = std::max(a.largestSize, b.largestSize);
  // A numerator may stand just right of the row's left side ("x = " before the fraction): two
  // short pieces beside each other, where the lines of columns (and a note in the margin beside
  // a column of line numbers) are wide.
  const int64_t gap = int64_t{std::max(a.left, b.left)} - std::min(a.right, b.right);
  const int64_t wider = std::max(int64_t{a.right} - a.left, int64_t{b.right} - b.left);
  if (size <= 0 || (gap > 0 && wider >= kDisplayPieceEms * size)) return false;
  // Two pieces of a display in one type size may stand further apart (a numerator and the sign
  // after its fraction).
  const bool alike = 10 * std::abs(a.largestSize - b.largestSize) <= size;
  if (gap >= (alike ? kDisplayPieceEms : 1) * size) return false;
  // Glyph boxes tell little here (some producers give every glyph the face's whole height).
  return 2 * std::llabs(int64_t{a.baseline} - b.baseline) >= size;
}
