#include "RunReadingOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "PDFTextRun.h"

namespace {

enum class Direction { kNeutral, kLeftToRight, kRightToLeft };

bool IsArabicDigit(char16_t c) { return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9); }

bool IsLeftToRight(char16_t c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || IsArabicDigit(c))
    return true;
  // Letters of other scripts; punctuation, symbols and spaces are neutral.
  return c >= 0x00C0 && c != 0x00D7 && c != 0x00F7 && !IsRightToLeftLetter(c) && !(c >= 0x2000 && c <= 0x2BFF) &&
         !(c >= 0x3000 && c <= 0x303F) && !(c >= 0xFE00 && c <= 0xFE6F) && !(c >= 0xFF00 && c <= 0xFF20) &&
         c != 0xFEFF && !(c >= 0xD800 && c <= 0xDFFF);
}

Direction DirectionOf(const PDFTextRun* run) {
  Direction d = Direction::kNeutral;
  for (char16_t c : run->text) {
    if (IsRightToLeftLetter(c)) return Direction::kRightToLeft;
    if (IsLeftToRight(c)) d = Direction::kLeftToRight;
  }
  return d;
}

// Turns round every stretch that starts and ends with a run of direction d and holds no run of the
// other direction.
void ReverseStretches(std::vector<PDFTextRun*>& runs, std::vector<Direction>& dirs, Direction d) {
  const Direction other = d == Direction::kLeftToRight ? Direction::kRightToLeft : Direction::kLeftToRight;
  size_t i = 0;
  while (i < runs.size()) {
    if (dirs[i] != d) {
      ++i;
      continue;
    }
    size_t last = i;
    for (size_t j = i + 1; j < runs.size() && dirs[j] != other; ++j)
      if (dirs[j] == d) last = j;
    std::reverse(runs.begin() + i, runs.begin() + last + 1);
    std::reverse(dirs.begin() + i, dirs.begin() + last + 1);
    i = last + 1;
  }
}

// Runs [start, end) of one line, left to right as drawn, put in reading order.
void OrderLine(std::vector<PDFTextRun*>& all, size_t start, size_t end) {
  std::vector<PDFTextRun*> runs(all.begin() + start, all.begin() + end);
  std::vector<Direction> dirs;
  size_t leftToRight = 0, rightToLeft = 0;
  for (const PDFTextRun* r : runs) {
    dirs.push_back(DirectionOf(r));
    for (char16_t c : r->text) {
      if (IsRightToLeftLetter(c)) ++rightToLeft;
      else if (IsLeftToRight(c)) ++leftToRight;
    }
  }
  if (rightToLeft == 0) return;
  if (rightToLeft >= leftToRight) {
    std::reverse(runs.begin(), runs.end());
    std::reverse(dirs.begin(), dirs.end());
    ReverseStretches(runs, dirs, Direction::kLeftToRight);
  } else {
    ReverseStretches(runs, dirs, Direction::kRightToLeft);
  }
  std::copy(runs.begin(), runs.end(), all.begin() + start);
}

// Whether any run holds a right-to-left letter: without one every line reads as drawn.
bool HoldsRightToLeft(const std::vector<PDFTextRun*>& runs) {
  for (const PDFTextRun* r : runs)
    for (char16_t c : r->text)
      if (c >= 0x0590 && IsRightToLeftLetter(c)) return true;
  return false;
}

}  // namespace

bool IsRightToLeftLetter(char16_t c) {
  if (IsArabicDigit(c)) return false;
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
}

std::vector<size_t> ChainLineStarts(const std::vector<PDFTextRun*>& runs) {
  std::vector<size_t> starts;
  if (runs.empty()) return starts;
  starts.push_back(0);
  if (runs.front()->orientation != 0) return starts;
  const PDFTextRun* previous = nullptr;
  for (size_t i = 0; i < runs.size(); ++i) {
    const PDFTextRun* r = runs[i];
    if (r->IsWhitespace()) continue;
    if (previous != nullptr && std::abs(int64_t{r->origin.y} - previous->origin.y) * 3 >
                                   std::max(r->fontSizeTwips, previous->fontSizeTwips))
      starts.push_back(i);
    previous = r;
  }
  return starts;
}

std::vector<PDFTextRun*> RunsInReadingOrder(PDFTextRun* head) {
  std::vector<PDFTextRun*> runs;
  for (PDFTextRun* r = head; r != nullptr; r = r->NextRun()) runs.push_back(r);
  if (head == nullptr || head->orientation != 0 || !HoldsRightToLeft(runs)) return runs;
  const std::vector<size_t> starts = ChainLineStarts(runs);
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t end = k + 1 < starts.size() ? starts[k + 1] : runs.size();
    // The white space after a line stays where it is, after the line read.
    while (end > starts[k] && runs[end - 1]->IsWhitespace()) --end;
    OrderLine(runs, starts[k], end);
  }
  return runs;
}
