#include "FrameAnchoring.h"

#include <algorithm>

#include "LayoutRect.h"

namespace {

constexpr int32_t kSlack = 60;

// The line a region is read with: the first line level with it (the paragraph it stands beside); but
// a column standing right of every line level with it, beside several paragraphs, is read after all
// of them, as a reader finishes the column on the left first, and after the lines that column goes
// on with under its foot (`*under` then). `hung` when no line is level with it.
size_t LineBesideRegion(const std::vector<RunningLine>& lines, const PDFRect& box, size_t hung, bool* under) {
  size_t first = lines.size(), last = 0;
  bool right = true;
  for (size_t j = 0; j < lines.size(); ++j) {
    if (!lines[j].hasText || !OverlapDown(lines[j].extent, box, kSlack)) continue;
    first = std::min(first, j);
    last = j;
    right = right && lines[j].extent.right <= box.left + kSlack;
  }
  if (first == lines.size()) return hung;
  if (!right || lines[last].paragraph == lines[first].paragraph) return first;
  for (size_t j = last + 1; j < lines.size(); ++j) {
    if (!lines[j].hasText) continue;
    if (lines[j].extent.right > box.left + kSlack || lines[j].extent.top < box.bottom) break;
    last = j;
    *under = true;
  }
  return last;
}

}  // namespace

// A frame standing above its line (a box beside a paragraph's first line whose top is a hair
// higher hangs on the line before, but is level with the first) or left of it is read before the
// paragraph, any other after it; one read after a paragraph waits for the end of its sentence, as
// the lines under a box that go on with it may be a paragraph of their own at the measure they
// take again. Held inside a paragraph, a frame is read before its text: one read after a paragraph
// is held by the next.
FrameAnchor AnchorFrame(const std::vector<RunningLine>& lines, const std::vector<bool>& sentenceRunsOn,
                        const PDFRect& box, FrameKind kind, size_t hungOn, FrameHolding holding) {
  if (lines.empty()) return {};
  size_t k = std::min(hungOn, lines.size() - 1);
  bool under = false;
  if (kind == FrameKind::kRegion) k = LineBesideRegion(lines, box, k, &under);
  const PDFRect& line = lines[k].extent;
  FrameAnchor anchor{lines[k].paragraph, !under && (box.bottom <= line.top + kSlack || box.right <= line.left + kSlack)};
  while (!anchor.before && anchor.paragraph < sentenceRunsOn.size() && sentenceRunsOn[anchor.paragraph] &&
         anchor.paragraph + 1 <= lines.back().paragraph)
    ++anchor.paragraph;
  if (holding == FrameHolding::kInParagraph && !anchor.before && anchor.paragraph < lines.back().paragraph)
    anchor = {anchor.paragraph + 1, true};
  return anchor;
}

size_t LineUnderTable(const std::vector<RunningLine>& lines, const PDFRect& box) {
  for (size_t j = 0; j < lines.size(); ++j)
    if (lines[j].hasText && box.bottom <= lines[j].extent.top + kSlack) return j;
  return lines.empty() ? 0 : lines.size() - 1;
}
