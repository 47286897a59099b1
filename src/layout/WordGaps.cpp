// The gap that parts two words. Letters of one word abut whatever their face (kerning moves them by
// a few hundredths of an em); the space that parts two words is set in the face of the text around
// it, not in that of the word beside it, so a typewriter word in running text stands a text space
// (a third of an em or less, down to a fifth in a tight justified line) from its neighbours, not its
// own wide one. Each face's letters therefore stand apart by no more than half its own space,
// bounded to a tenth to three twentieths of its size (a missing or odd space width, a very wide or
// narrow face); a gap wider than that of both faces parts two words.
#include "WordGaps.h"

#include <algorithm>

#include "PDFTextRun.h"

namespace {

int64_t WidestLetterGap(const PDFTextRun& r) {
  const int64_t size = r.fontSizeTwips;
  return std::clamp<int64_t>(int64_t{r.spaceWidthTwips} / 2, size / 10, size * 3 / 20);
}

}  // namespace

int64_t WordGapWidth(const PDFTextRun& a, const PDFTextRun& b) {
  return std::max<int64_t>(1, std::max(WidestLetterGap(a), WidestLetterGap(b)));
}

bool IsWordGap(const PDFTextRun& a, const PDFTextRun& b, int64_t gap) {
  if (a.IsWhitespace(true) || b.IsWhitespace(true) || a.text.empty() || b.text.empty()) return false;
  int64_t space = std::max(a.spaceWidthTwips, b.spaceWidthTwips);
  if (space <= 0) space = std::max(a.fontSizeTwips, b.fontSizeTwips) / 4;
  return gap >= WordGapWidth(a, b) && gap <= 4 * space;
}
