// Run chains (the lines of text): their measures, their spacing, and the space runs the layout
// inserts and collapses.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "MSWordCharFormat.h"
#include "PDFFont.h"
#include "PDFTextRun.h"

bool PDFTextRun::IsChainWhitespace(bool includeProtected) const {
  if (GetPrev() != nullptr) return false;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun())
    if (!r->IsWhitespace(includeProtected)) return false;
  return true;
}

// Counts from this run on without asking for a chain head: FindTextStart calls it in mid-chain to
// see whether text follows a label.
int PDFTextRun::CountChainTextChars() const {
  int count = 0;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun())
    if (!r->IsWhitespace()) count += r->CharacterCount();
  return count;
}

int PDFTextRun::CountChainRTLChars() const {
  if (GetPrev() != nullptr) return 0;
  int count = 0;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun())
    for (char16_t c : r->text)
      if ((c >= 0x590 && c <= 0x6FF) || (c >= 0x750 && c <= 0x77F)) count += static_cast<int>(r->text.size());
  return count;
}

// Gives the largest size and the baseline of the first run that has it. A vertical chain gives
// this run's y, leaves maxSize as it was and returns false, so a caller that passes maxSize sets
// it beforehand.
bool PDFTextRun::GetChainMaxFontSize(int* baseline, int* maxSize) const {
  if (IsVertical()) {
    *baseline = origin.y;
    return false;
  }
  int best = -1;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun()) {
    if (r->fontSizeTwips > best) {
      best = r->fontSizeTwips;
      *baseline = r->origin.y;
    }
  }
  if (maxSize) *maxSize = best;
  return true;
}

void PDFTextRun::GetChainSpan(int* left, int* right) const {
  const PDFTextRun* last = this;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun()) last = r;
  SpanToRun(last, left, right);
}

// Along the line, from this run to last, the chain's end.
void PDFTextRun::SpanToRun(const PDFTextRun* last, int* left, int* right) const {
  int from = INT_MAX, to = INT_MIN;
  // In vertical text x runs across the line, so the corners of each run count. Horizontally the
  // first and last runs are enough, which relies on left-to-right order: origins 1000 and 1900
  // with a last edge of 100 give 1000 to 2000.
  if (IsVertical()) {
    for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun())
      for (int i = 0; i < 4; ++i) {
        from = std::min(from, r->Quad()[i].x);
        to = std::max(to, r->Quad()[i].x);
      }
  } else {
    from = origin.x;
    to = last->origin.x + std::abs(last->Quad()[1].x - last->Quad()[0].x);
  }
  if (from == to) {
    for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun())
      for (int i = 0; i < 4 && r->hasTextBox; ++i) {
        from = std::min(from, r->textBox[i].x);
        to = std::max(to, r->textBox[i].x);
      }
  }
  *left = from;
  *right = to;
}

void PDFTextRun::GetChainBounds(int* left, int* top, int* right, int* bottom, bool useRotated) const {
  // Across the line: sub- and superscripts and inserted runs do not widen it, unless nothing else
  // does. One walk finds both extents and the last run.
  const PDFTextRun* last = this;
  int lineTop = INT_MAX, lineBottom = INT_MIN, everyTop = INT_MAX, everyBottom = INT_MIN;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun()) {
    // Noted before a protected run is skipped below, so the span along the line still ends at the
    // true last run.
    last = r;
    const PDFPoint* corners = r->Quad();
    if (useRotated && r->hasRotatedQuad) {
      // If this skips every run, top stays INT_MAX and bottom INT_MIN; CreateLineDesc looks for
      // that inverted pair.
      if (r->isProtected) continue;
      corners = r->rotatedQuad;
    } else if (r->hasTextBox) {
      corners = r->textBox;
    }
    const int runTop = std::min(std::min(corners[0].y, corners[1].y), std::min(corners[2].y, corners[3].y));
    const int runBottom = std::max(std::max(corners[0].y, corners[1].y), std::max(corners[2].y, corners[3].y));
    everyTop = std::min(everyTop, runTop);
    everyBottom = std::max(everyBottom, runBottom);
    // A superscript from 80 to 120 beside text from 100 to 200 leaves the line at 100 to 200; a
    // chain of superscripts alone falls back on everyTop and everyBottom.
    if (r->subscript || r->superscript || r->IsGenerated()) continue;
    lineTop = std::min(lineTop, runTop);
    lineBottom = std::max(lineBottom, runBottom);
  }
  SpanToRun(last, left, right);
  const bool lineSet = lineTop <= lineBottom;
  *top = lineSet ? lineTop : everyTop;
  *bottom = lineSet ? lineBottom : everyBottom;
}

void PDFTextRun::GetChainExtent(int* length, int* height, PDFPoint* centre, bool useTextBoxes) const {
  const PDFTextRun* last = this;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun()) last = r;
  const PDFPoint* h = Quad();
  const PDFPoint* l = last->Quad();
  *length = GetPointDistance(h[0].x, h[0].y, l[1].x, l[1].y);
  centre->x = (l[2].x + h[0].x) / 2;
  // Both ends need a text box, or the centre would mix two kinds of box. Its x comes from the
  // quads either way.
  if (useTextBoxes && hasTextBox && last->hasTextBox) {
    centre->y = (last->textBox[2].y + textBox[0].y) / 2;
    *height = GetPointDistance(textBox[0].x, textBox[0].y, textBox[3].x, textBox[3].y);
  } else {
    centre->y = (l[2].y + h[0].y) / 2;
    *height = GetPointDistance(h[0].x, h[0].y, h[3].x, h[3].y);
  }
}

// Gives twips relative to the baseline, positive upwards: CreateLineDesc subtracts them from the
// baseline's y. Both stay 0 for vertical text, or as soon as one run has no installed metrics.
void PDFTextRun::GetVerticalExtent(int* top, int* bottom) const {
  *top = *bottom = 0;
  if (IsVertical()) return;
  int baseline = 0;
  GetChainMaxFontSize(&baseline, nullptr);
  int highest = INT_MIN, lowest = INT_MAX;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun()) {
    double a = 0, d = 0, g = 0;
    if (r->font == nullptr || !r->font->GetInstalledMetrics(&a, &d, &g)) return;
    MSWordCharFormat format;
    r->GetCharFormat(&format, baseline);
    // The size is in half-points, so a factor of 10 turns metrics in ems into twips: size 24 with
    // a + g of 0.9 gives 216.5, truncated to 216.
    const double s = format.size;
    const int raise = std::abs(10 * format.baselineShift);
    highest = std::max(highest, TruncateToInt32(s * (a + g) * 10 + 0.5) + raise);
    lowest = std::min(lowest, TruncateToInt32(s * d * 10 + 0.5) + raise);
  }
  if (highest > lowest) {
    *top = highest;
    *bottom = lowest;
  }
}

// Returns the natural width in twips, without extra spacing, or -1 when a run cannot be measured.
// After -1 the two spacing sums cover only the runs before that one, and scaledWidth is 0.
int PDFTextRun::MeasureChainText(int* totalExtra, int* negativeExtra, DocumentContext* stats, int* scaledWidth) const {
  *totalExtra = *negativeExtra = 0;
  if (scaledWidth) *scaledWidth = 0;
  if (text.empty() && NextRun() == nullptr) return 0;
  double natural = 0, scaled = 0;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun()) {
    double width = 0;
    if (!r->GetTextWidth(&width, stats)) return -1;
    natural += width;
    scaled += r->GetHorizontalScaling() * width * 0.01;
    *totalExtra += r->extraSpacing;
    if (r->extraSpacing < 0) *negativeExtra += r->extraSpacing;
  }
  if (scaledWidth) *scaledWidth = TruncateToInt32(scaled + 0.5);
  return TruncateToInt32(natural + 0.5);
}

namespace {

// Gives |*amount| twips, one at a time in passes over the runs in chain order, to the runs that
// can take them (capacity: how many twips a run can take; -1 for no limit). Computed in closed
// form: the number of whole passes, then the first runs of the last, partial pass.
void SpreadInPasses(const std::vector<PDFTextRun*>& runs, const std::vector<int64_t>& capacity, int step,
                    int* amount) {
  const int64_t total = std::abs(int64_t{*amount});
  int64_t most = 0;
  for (int64_t c : capacity) most = c < 0 ? total : std::max(most, std::min(c, total));
  auto takenIn = [&](int64_t passes) {
    int64_t sum = 0;
    for (int64_t c : capacity) sum += c < 0 ? passes : std::min(c, passes);
    return sum;
  };
  int64_t lo = 0, hi = most;  // the largest number of whole passes that fits into the total
  while (lo < hi) {
    // Rounded up so that lo = mid makes progress; rounded down, the loop would not end with lo and
    // hi one apart.
    const int64_t mid = lo + (hi - lo + 1) / 2;
    if (takenIn(mid) <= total) lo = mid;
    else hi = mid - 1;
  }
  // Worked through: capacities 1, -1 and 3 with 6 to give. Two passes take 1 + 2 + 2 = 5 and three
  // would take 7, so lo is 2 and 1 is left. The first run is full, the second gets the odd twip,
  // and the shares are 1, 3 and 2.
  int64_t left = total - takenIn(lo);
  for (size_t i = 0; i < runs.size(); ++i) {
    const int64_t c = capacity[i];
    int64_t take = c < 0 ? lo : std::min(c, lo);
    // Only runs with room beyond lo share in the partial pass. If all are full, the remainder goes
    // back through amount with its sign.
    if (left > 0 && (c < 0 || c > lo)) {
      ++take;
      --left;
    }
    runs[i]->extraSpacing += static_cast<int32_t>(step * take);
  }
  *amount = static_cast<int>(step * left);
}

}  // namespace

// What no run could take stays in amount. Widening ends at 0 if the chain has a blank, as blanks
// then have no limit; narrowing takes at most what GetChainExtraSpacing reports.
void PDFTextRun::DistributeChainSpacing(int* amount) {
  std::vector<PDFTextRun*> runs;
  for (PDFTextRun* r = this; r != nullptr; r = r->NextRun()) runs.push_back(r);
  std::vector<int64_t> capacity(runs.size());
  auto phase = [&](int step, auto&& capacityOf) {
    if (*amount == 0) return;
    // Read again for each phase, since the first has already changed the spacings that the second
    // judges by.
    for (size_t i = 0; i < runs.size(); ++i) capacity[i] = capacityOf(*runs[i]);
    SpreadInPasses(runs, capacity, step, amount);
  };
  // First the spacings of the other sign, then the blanks.
  if (*amount > 0) {
    phase(+1, [](const PDFTextRun& r) { return r.extraSpacing < 0 ? -int64_t{r.extraSpacing} : 0; });
    phase(+1, [](const PDFTextRun& r) { return r.IsWhitespace() ? int64_t{-1} : 0; });
  } else if (*amount < 0) {
    phase(-1, [](const PDFTextRun& r) { return r.extraSpacing > 0 ? int64_t{r.extraSpacing} : 0; });
    phase(-1, [](const PDFTextRun& r) {
      if (!r.IsWhitespace()) return int64_t{0};
      // A blank shrinks until its spacing reaches GetSpaceShift, minus half its width. With a
      // width of 60 and spacing -10 the limit is -30, so 20 twips remain.
      return std::max<int64_t>(0, int64_t{r.extraSpacing} - r.GetSpaceShift());
    });
  }
}

// Matches the narrowing phases of DistributeChainSpacing: a blank counts down to its lower limit,
// other runs down to zero. A blank with spacing 10 and a shift of -30 counts 40.
int PDFTextRun::GetChainExtraSpacing() const {
  int sum = 0;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun()) {
    if (r->IsWhitespace()) {
      const int spare = r->extraSpacing - r->GetSpaceShift();
      if (spare > 0) sum += spare;
    } else if (r->extraSpacing > 0) {
      sum += r->extraSpacing;
    }
  }
  return sum;
}

// Returns false only for vertical text. A chain without a break is measured whole, and one that
// starts with a blank break has a first word of width 0.
bool PDFTextRun::SplitAtBreak(int* width, int* condensed) {
  *width = 0;
  if (condensed != nullptr) *condensed = 0;
  if (IsVertical()) return false;
  PDFTextRun* breakRun = nullptr;
  for (PDFTextRun* r = this; r != nullptr && breakRun == nullptr; r = r->NextRun())
    if (r->HasBreakChar()) breakRun = r;
  // The chain is cut before a blank break and after any other, measured, and joined again.
  PDFTextRun* lastOfWord = nullptr;
  if (breakRun != nullptr && breakRun->IsWhitespace()) {
    if (breakRun == this) return true;
    lastOfWord = breakRun->PrevRun();
  } else {
    lastOfWord = breakRun;
  }
  // MeasureChainText walks to the chain's end, so the rest is taken off while the word is
  // measured. Nothing may return before the LinkNext below, or the line would lose its tail.
  PDFObject* rest = lastOfWord != nullptr ? lastOfWord->UnlinkNext() : nullptr;
  int totalExtra = 0, negativeExtra = 0, scaled = 0;
  MeasureChainText(&totalExtra, &negativeExtra, nullptr, &scaled);
  if (rest != nullptr) lastOfWord->LinkNext(rest);
  *width = scaled + totalExtra;
  if (condensed != nullptr) *condensed = -negativeExtra;
  return true;
}

namespace {

// LibreOffice spaces a character only up to the next one set alike: a narrower gap after a run
// holds where the next run's first character is set as the run's last, with the same spacing.
// Written one character at a time, a run's first character takes the gap before it unless it
// has spacing of its own (a run of one character) or its second character already has that gap.
bool KeepsNarrowerGap(const PDFTextRun& run, const PDFTextRun* next) {
  if (next == nullptr || next->text.empty()) return false;
  if (next->font != run.font || next->fontSize != run.fontSize || next->baselineShift != run.baselineShift ||
      next->GetHorizontalScaling() != run.GetHorizontalScaling() || next->subscript != run.subscript ||
      next->superscript != run.superscript || next->fakeBold != run.fakeBold || next->textColor != run.textColor)
    return false;
  const int32_t gap = run.extraSpacing;
  // With a gap of -20, a single next character keeps it if its own spacing is -20 or 0, and drops
  // it at -10. Two characters drop it only when their spacing is -20 as well.
  if (next->text.size() == 1) return next->extraSpacing == gap || next->extraSpacing == 0;
  return !(next->text.size() == 2 && next->extraSpacing == gap);
}

}  // namespace

int PDFTextRun::DroppedChainGaps(bool firstWord) const {
  int64_t dropped = 0;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun()) {
    const bool breaks = r->HasBreakChar();
    // The word ends where SplitAtBreak cuts it: a blank break is left out, another break still
    // counts with its gap.
    if (firstWord && breaks && r->IsWhitespace()) break;
    // Gaps of -20 and -15 that are dropped add up to 35. The chain's last run has no next run to
    // hold its gap, so a negative one counts here.
    if (r->extraSpacing < 0 && !KeepsNarrowerGap(*r, r->NextRun())) dropped -= r->extraSpacing;
    if (firstWord && breaks) break;
  }
  return static_cast<int>(std::min<int64_t>(dropped, INT32_MAX));
}

void PDFTextRun::CollapseWhitespaceRuns() {
  PDFTextRun* run = this;
  while (run != nullptr) {
    if (!run->IsWhitespace()) {
      run = run->NextRun();
      continue;
    }
    PDFTextRun* kept = run;
    PDFTextRun* cur = kept->NextRun();
    while (cur != nullptr && cur->IsWhitespace()) {
      // The link and the corners are read before MarkDeleted, so nothing below depends on what
      // deletion leaves in cur.
      PDFTextRun* after = cur->NextRun();
      const PDFPoint corner1 = cur->Quad()[1], corner2 = cur->Quad()[2];
      cur->MarkDeleted();
      if (after != nullptr) {
        kept->LinkNext(after);
        // As a generated run, the merged blank no longer sets the line's height in GetChainBounds
        // unless nothing else does.
        kept->SetGenerated(true);
        if (kept->IsVertical()) {
          kept->Quad()[1] = corner1;
          kept->Quad()[2] = corner2;
        }
        kept->UpdateGeometry();
      }
      cur = after;
    }
    run = cur != nullptr ? cur->NextRun() : nullptr;
  }
}

// Moves the gap between this run and next into a new space run. It returns false with the chain
// unchanged when the orientations differ or lie outside 0 to 2, or when memory runs out.
bool PDFTextRun::FillGapWithSpace(PDFTextRun* next) {
  if (orientation < 0 || orientation > 2 || next == nullptr || next->orientation != orientation) return false;
  const PDFPoint* q = Quad();
  // Where this run's glyph ends, along the line.
  int start;
  if (orientation == 0) {
    // Worked through: origin 1000, edge 150 and extraSpacing 50 put the glyph's end at 1100. With
    // next at 1180 the gap is 80, and a space 60 wide gets 20 of spacing: 1100 + 60 + 20 = 1180.
    start = origin.x - extraSpacing + std::abs(q[0].x - q[1].x);
  } else if (orientation == 1) {
    start = origin.y - extraSpacing + std::abs(q[0].y - q[1].y);
  } else {
    start = origin.y + extraSpacing - std::abs(q[0].y - q[1].y);
  }
  const int gap = std::abs(start - (orientation == 0 ? next->origin.x : next->origin.y));
  auto* space = new (std::nothrow) PDFTextRun();
  if (space == nullptr) return false;
  // Cleared only now: start was computed from it, and a failed allocation must leave the run as it
  // was. Left in place, it would count the gap twice.
  extraSpacing = 0;
  // The space takes the style of the neighbour whose own space is closer to the gap.
  const PDFTextRun* s = this;
  // A symbol font is avoided when the other run has an ordinary one. With two ordinary fonts, a
  // gap of 80 and space widths of 60 here and 75 in next, next wins by 5 to 20; ties and two
  // symbol fonts stay with this run.
  const bool thisSymbol = IsSymbolFont(), nextSymbol = next->IsSymbolFont();
  if ((thisSymbol && !nextSymbol) ||
      (!thisSymbol && !nextSymbol && std::abs(next->spaceWidthTwips - gap) < std::abs(spaceWidthTwips - gap)))
    s = next;
  space->text = u" ";
  space->SetGenerated(true);
  space->SetOrderNumber(GetOrderNumber());
  space->orientation = orientation;
  space->rotation = rotation;
  space->spaceWidthTwips = s->spaceWidthTwips;
  space->extraSpacing = gap - space->spaceWidthTwips;
  PDFPoint* sq = space->Quad();
  if (orientation == 0) {
    space->origin = {start, s->origin.y};
    sq[0] = {start, q[0].y};
    sq[3] = {start, q[3].y};
    sq[1] = {next->origin.x, q[1].y};
    sq[2] = {next->origin.x, q[2].y};
  } else {
    space->origin = {s->origin.x, start};
    sq[0] = {q[0].x, start};
    sq[3] = {q[3].x, start};
    sq[1] = {q[1].x, next->origin.y};
    sq[2] = {q[2].x, next->origin.y};
  }
  space->textMatrix = s->textMatrix;
  space->fontSize = s->fontSize;
  space->fontSizeTwips = s->fontSizeTwips;
  space->fontWidth = s->fontWidth;
  space->horizontalScaling = s->horizontalScaling;
  space->renderMode = s->renderMode;
  space->SetGraphicState(&s->GraphicState(), fixedOne, fixedOne);
  space->CopyStyleFrom(*s);
  // Done after CopyStyleFrom, so the space ends up without these lines whatever was copied.
  space->underline = space->strikeThrough = 0;
  space->font = s->font;
  UnlinkNext();
  LinkNext(space);
  space->LinkNext(next);
  space->UpdateGeometry();
  return true;
}

// Null does not mean that next was left out: after a blank run, next is linked directly and no
// space is made. The other null results leave the chain unchanged.
PDFTextRun* PDFTextRun::InsertSpaceAfter(PDFTextRun* next) {
  if (orientation != 0) return nullptr;
  if (IsWhitespace()) {
    if (next != nullptr) LinkNext(next);
    return nullptr;
  }
  // Without a next run the space ends the chain.
  if (next != nullptr && (next->GetPrev() != nullptr || next->orientation != 0)) return nullptr;
  auto* space = new (std::nothrow) PDFTextRun();
  if (space == nullptr) return nullptr;
  const PDFPoint* q = Quad();
  const int start = origin.x + std::abs(q[0].x - q[1].x);
  space->text = u" ";
  space->SetGenerated(true);
  space->SetOrderNumber(GetOrderNumber());
  space->orientation = orientation;
  space->rotation = rotation;
  space->extraSpacing = 0;
  space->origin = {start, origin.y};
  PDFPoint* sq = space->Quad();
  sq[0] = {start, q[0].y};
  sq[3] = {start, q[3].y};
  // The quad is one space width wide wherever next stands, unlike in FillGapWithSpace, which
  // stretches it to next.
  sq[1] = {start + spaceWidthTwips, q[1].y};
  sq[2] = {start + spaceWidthTwips, q[2].y};
  space->spaceWidthTwips = spaceWidthTwips;
  space->textMatrix = textMatrix;
  space->fontSize = fontSize;
  space->fontSizeTwips = fontSizeTwips;
  space->fontWidth = fontWidth;
  space->horizontalScaling = horizontalScaling;
  space->renderMode = renderMode;
  space->SetGraphicState(&GraphicState(), fixedOne, fixedOne);
  space->CopyStyleFrom(*this);
  space->font = font;
  // A 0 here would take the scale from horizontalScaling; 100 sets the space at its natural width.
  space->horizontalScalePercent = 100;
  space->underline = space->strikeThrough = space->subscript = space->superscript = 0;
  space->UpdateBounds();
  space->UpdateTextBox();
  UnlinkNext();
  LinkNext(space);
  if (next != nullptr) space->LinkNext(next);
  return space;
}
