// Line descriptors: every line of a laid-out domain gets its edges, extent, baselines and spacing;
// lines are fitted into a rectangle without overlapping, and vertical white space becomes empty
// filler lines.
#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <vector>

#include "ChainHeads.h"
#include "DocumentContext.h"
#include "EngineLog.h"
#include "LayoutRect.h"
#include "MSWordTextBox.h"
#include "PDFObjectDomain.h"
#include "PDFTable.h"
#include "PDFTextRun.h"
#include "PageMargins.h"
#include "TextLayoutStatistics.h"

namespace {

// Repeat-until-stable loops move lines by a few twips a pass; no real page needs this many.
constexpr int kMaxPasses = 100000;
// In twips, twenty to the point: a line with a font or height under 8 points is no model for
// fillers, which then stand 12 points high with a 10-point font and their baseline four fifths of
// the way down.
constexpr int kMinFillerMeasure = 160;
constexpr int kFillerHeight = 240;
constexpr int kFillerFontSize = 200;
constexpr int kFillerBaseline = 192;

PDFRect InnerRect(const MSWordTextBox& b) { return PDFRect{b.innerLeft, b.innerTop, b.innerRight, b.innerBottom}; }

using Lines = std::vector<FLOWING_LINE_DESC*>;

// The loop that calls this returns at once, and its lines keep the edges of the last pass; the
// later stages still run on them.
void CountCapped(DocumentContext* document, const char* loop) {
  CountStatistic(document, kStatLoopCapped);
  EngineLogLine("line fitting: %s stopped after %d passes", loop, kMaxPasses);
}

// The outer edge is settled before the tight one, which must stay inside it: with rect.top at
// 1000, a line with top 980 and innerTop 990 gets 1000 for both. Bottom and right stop one twip
// short of the rectangle.
void ClampLine(FLOWING_LINE_DESC& d, const PDFRect& rect, DocumentContext* document) {
  auto clamp = [&](int32_t& v, int32_t limit, bool raise) {
    if (raise ? v < limit : v > limit) {
      v = limit;
      CountStatistic(document, kStatLineClamped);
    }
  };
  clamp(d.top, rect.top, true);
  d.innerTop = std::max(d.innerTop, d.top);
  clamp(d.bottom, rect.bottom - 1, false);
  d.innerBottom = std::min(d.innerBottom, d.bottom);
  clamp(d.left, 0, true);
  clamp(d.textLeft, d.left, true);
  clamp(d.right, rect.right - 1, false);
  clamp(d.textRight, d.right, false);
}

// A line squeezed between its neighbours gives way to their tight extents.
void FitBetweenNeighbours(Lines& lines, DocumentContext* document) {
  // The first and last lines have a neighbour on one side only and are left out, so fewer than
  // three lines pass unchanged. The baseline tests refuse a move that would put the line's new
  // edge at or past its own baseline.
  for (size_t k = 1; k + 1 < lines.size(); ++k) {
    FLOWING_LINE_DESC &prev = *lines[k - 1], &line = *lines[k], &next = *lines[k + 1];
    if (line.top <= prev.top && prev.innerBottom < line.baseline) {
      line.top = prev.innerBottom;
      if (line.innerTop < line.top) line.innerTop = line.top;
      CountStatistic(document, kStatLineNeighbourTop);
    }
    if (line.bottom >= next.bottom && next.innerTop > line.baseline) {
      line.bottom = next.innerTop;
      if (line.innerBottom > line.bottom) line.innerBottom = line.bottom;
      CountStatistic(document, kStatLineNeighbourBottom);
    }
  }
}

// Overlapping lines shrink toward their tight extents, in proportion to their font sizes.
void ShareOverlaps(Lines& lines, DocumentContext* document) {
  // Edges move only inward here and stop at the tight extents, so the loop settles by itself; the
  // cap is a backstop. Overlaps the tight extents do not allow to close are left to ForceApart.
  int passes = 0;
  for (bool changed = true; changed; ++passes) {
    if (passes == kMaxPasses) return CountCapped(document, "overlap sharing");
    changed = false;
    for (size_t k = 1; k < lines.size(); ++k) {
      FLOWING_LINE_DESC &upper = *lines[k - 1], &lower = *lines[k];
      if (upper.bottom <= lower.top) continue;
      const bool upperShrinks = upper.bottom - 1 >= upper.innerBottom;
      const bool lowerShrinks = lower.innerTop >= lower.top + 1;
      // GrowBack and CloseSmallGaps touch only lines marked here; the others keep their edges
      // through both, save for a top pushed down by a line that CloseSmallGaps lengthened.
      upper.adjustable = lower.adjustable = true;
      if (upperShrinks && lowerShrinks) {
        const int64_t overlap = int64_t{upper.bottom} - lower.top;
        // A size of zero counts as one, so the sum below cannot be zero. With sizes 200 and 100,
        // an overlap of 30 takes 20 from the upper line and 10 from the lower, if their tight
        // extents leave that much.
        const int64_t su = std::max(upper.largestFontSize, 1), sl = std::max(lower.largestFontSize, 1);
        const int64_t gu = std::min<int64_t>(overlap * su / (su + sl), int64_t{upper.bottom} - upper.innerBottom);
        const int64_t gl = std::min<int64_t>(overlap * sl / (su + sl), int64_t{lower.innerTop} - lower.top);
        upper.bottom -= static_cast<int32_t>(gu);
        lower.top += static_cast<int32_t>(gl);
        changed |= gu > 0 || gl > 0;
      }
      if (upper.bottom <= lower.top) continue;
      // Single twips finish what rounding or a one-sided limit left over: an overlap of 1 between
      // equal sizes gives two shares of 0. Both lines may step here, leaving a gap of one twip for
      // CloseSmallGaps.
      if (upperShrinks && upper.bottom - 1 >= upper.innerBottom) {
        --upper.bottom;
        changed = true;
      }
      if (lowerShrinks && lower.top + 1 <= lower.innerTop) {
        ++lower.top;
        changed = true;
      }
    }
  }
}

// Overlaps that the tight extents cannot settle: both lines shrink further.
void ForceApart(Lines& lines, DocumentContext* document) {
  // Marking comes before moving, so a line that overlaps both neighbours still gives way once a
  // pass. An overlap of 10 closes in two passes, as the upper line yields 1 and the lower 4 in
  // each.
  std::vector<char> marked(lines.size());
  int passes = 0;
  for (bool changed = true; changed; ++passes) {
    if (passes == kMaxPasses) return CountCapped(document, "forced shrinking");
    changed = false;
    std::fill(marked.begin(), marked.end(), 0);
    for (size_t k = 1; k < lines.size(); ++k)
      if (lines[k - 1]->bottom > lines[k]->top) marked[k - 1] = marked[k] = 1;
    for (size_t k = 0; k < lines.size(); ++k) {
      // A step takes 5 twips of height, so a line under 6 is left as it is: one of exactly 6 ends
      // at 1 and none is shrunk to nothing. Such low lines may still overlap afterwards.
      if (!marked[k] || lines[k]->bottom - lines[k]->top < 6) continue;
      lines[k]->top += 4;
      lines[k]->bottom -= 1;
      changed = true;
    }
  }
}

// Lines that gave way grow back where there is room.
void GrowBack(Lines& lines, const PDFRect& rect, DocumentContext* document) {
  // The step is the reverse of ForceApart's, 4 up and 1 down, and is taken only when both sides
  // have room, so growing makes no new overlap. The last line has no line below to measure against
  // and does not grow.
  int passes = 0;
  for (bool changed = true; changed; ++passes) {
    if (passes == kMaxPasses) return CountCapped(document, "growing back");
    changed = false;
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
      FLOWING_LINE_DESC& line = *lines[k];
      if (!line.adjustable) continue;
      const int64_t above = int64_t{line.top} - (k == 0 ? rect.top : lines[k - 1]->bottom);
      const int64_t below = int64_t{lines[k + 1]->top} - line.bottom;
      if (above < 4 || below < 1) continue;
      line.top -= 4;
      line.bottom += 1;
      changed = true;
    }
  }
}

// Gaps under 5 twips, overlaps included, close by moving the line's top to the foot of the one
// above. For a gap of 3 or 4 the bottom also drops a twip: under a foot at 1000, a line from 1004
// to 1200 becomes 1000 to 1201, and a next line starting at 1200 is pushed to 1201.
void CloseSmallGaps(Lines& lines) {
  for (size_t k = 1; k < lines.size(); ++k) {
    FLOWING_LINE_DESC &upper = *lines[k - 1], &line = *lines[k];
    if (!line.adjustable) continue;
    const int64_t gap = int64_t{line.top} - upper.bottom;
    if (gap >= 5) continue;
    if (gap == 3 || gap == 4) {
      ++line.bottom;
      if (k + 1 < lines.size() && lines[k + 1]->top < line.bottom) lines[k + 1]->top = line.bottom;
    }
    line.top = upper.bottom;
  }
}

// Runs after the edges are final, since spacing is taken from them. An overlap that remains gives
// negative spacing, which is counted and kept; the filler step takes only positive spacing.
void SetSpacing(Lines& lines, DocumentContext* document) {
  for (size_t k = 0; k < lines.size(); ++k) {
    FLOWING_LINE_DESC& line = *lines[k];
    line.spaceAfter = k + 1 < lines.size() ? lines[k + 1]->top - line.bottom : 0;
    line.SetHeightFromTop(line.top);
    if (line.lineHeight < 30) CountStatistic(document, kStatLineLowHeight);
    if (line.spaceAfter < 0) CountStatistic(document, kStatLineNegativeSpacing);
  }
}

struct FillerMeasure {
  int32_t height, fontSize, baseline;  // baseline below the filler's top
};

// False for a line without height keeps the caller from dividing by zero. The defaults replace all
// three values together, so that height, font and baseline still fit each other; a line without a
// head has font size 0 and gets them too.
bool MeasureFillers(const FLOWING_LINE_DESC& line, FillerMeasure* m) {
  if (line.lineHeight <= 0) return false;
  *m = {line.lineHeight, line.head != nullptr ? line.head->fontSizeTwips : 0, line.baseline - line.top};
  if (m->fontSize < kMinFillerMeasure || m->height < kMinFillerMeasure)
    *m = {kFillerHeight, kFillerFontSize, kFillerBaseline};
  return true;
}

}  // namespace

// The answer goes to CreateLineDesc for text lines and fillers alike, so both are described by the
// same rule. A domain without a document has no output type to ask for and says no.
bool PDFObjectDomain::IsParagraphOutput() const {
  if (document_ == nullptr) return false;
  const PDFDocumentOutputType type = GetOutputType();
  return GetLayoutMode() != 0 || type == PDFOUT_TEXT || type == PDFOUT_EPUB || type == PDFOUT_MOBI;
}

// With useOwnRect the rectangle passed in gives way to the domain's own: the inside of its text
// box when framed, otherwise the bounds of its children, refitted first. Nested domains are handed
// the original rectangle, and the flowing or single-column ones replace it in their turn.
void PDFObjectDomain::FitToRect(bool useOwnRect, bool clamp, const PDFRect& rect) {
  PDFRect r = rect;
  if (useOwnRect) {
    if (hasFrame_) {
      MSWordTextBox box;
      GetTextBox(&box);
      r = InnerRect(box);
      // A framed domain whose lines are already described is finished, children included; a second
      // call would otherwise fit it again.
      if (HasLineDescs()) return;
    } else {
      FitQuadToChildren(true);
      r = GetRect();
    }
  }
  if (clamp) {
    ClampLinesToRect(r);
    // Fillers were appended behind the other children; sorting brings them to their places before
    // the bounds are taken again.
    SortChildren();
    FitQuadToChildren(true);
  }
  // By index: the recursion never adds to this domain, but the walk stays safe if it did.
  for (int i = 0; i < GetChildCount(); ++i) {
    PDFObject* o = GetChild(i);
    // A later member of a chain is reached through its head and is not visited by itself.
    if (o == nullptr || o->IsDeleted() || o->GetPrev() != nullptr) continue;
    if (o->GetType() == PDFOBJ_TABLE) {
      static_cast<PDFTable*>(o)->FitCellsToRect(false, true);
    } else if (o->GetType() == PDFOBJ_DOMAIN) {
      auto* d = static_cast<PDFObjectDomain*>(o);
      const bool own = d->IsFlowing() || d->IsSingleColumn();
      d->FitToRect(own, own, rect);
    }
  }
}

// The steps compare each line with the one before and after it in the list, so the children must
// be sorted first. Oversized and rotated runs take no part and get no descriptor here.
void PDFObjectDomain::ClampLinesToRect(const PDFRect& rect) {
  RemoveEmptyLineRuns();
  SortChildren();
  const bool metric = IsParagraphOutput();
  Lines lines;
  for (PDFObject* o : children_) {
    PDFTextRun* head = AsLiveChainHead(o);
    if (head == nullptr || head->IsOversized() || head->orientation != 0) continue;
    FLOWING_LINE_DESC* d = head->CreateLineDesc(metric);
    if (d == nullptr) {
      CountStatistic(document_, kStatLineDescNoMemory);
      continue;
    }
    ClampLine(*d, rect, document_);
    lines.push_back(d);
  }
  if (lines.empty()) return;
  lines.back()->noBreak = true;
  // The order matters: gentle moves within the tight extents come first, force only for what they
  // leave, then growth into freed room, then the closing of slivers. Spacing comes last because it
  // reads the final edges.
  FitBetweenNeighbours(lines, document_);
  ShareOverlaps(lines, document_);
  ForceApart(lines, document_);
  GrowBack(lines, rect, document_);
  CloseSmallGaps(lines);
  SetSpacing(lines, document_);

  // Vertical white space above the first line and between lines becomes empty filler lines.
  for (size_t k = 0; k < lines.size(); ++k) {
    FLOWING_LINE_DESC& line = *lines[k];
    FillerMeasure m;
    if (!MeasureFillers(line, &m)) continue;
    // Whole fillers stand at the foot of the space and the remainder above them. With height 240,
    // a space of 500 gives two fillers starting 20 below from, and the line keeps a spacing of 20;
    // if the second cannot be added, 240 comes back and the spacing is 260.
    auto fill = [&](int32_t from, int32_t space) -> int32_t {
      int32_t top = from + space % m.height;
      int32_t left = space - space % m.height;
      for (int n = space / m.height; n > 0; --n, top += m.height, left -= m.height) {
        PDFTextRun* filler = NewFillerRun(line.head, rect.left, top, line.right, top + m.height, top + m.baseline,
                                          m.fontSize, metric);
        if (filler == nullptr || !AddChild(filler)) {
          delete filler;
          return left;  // the unplaced height stays as spacing
        }
        filler->SetParent(this);
        CountStatistic(document_, kStatFillerLines);
      }
      return 0;
    };
    // Only the first line looks upward; the space above any other line is the spacing after the
    // one before it.
    if (k == 0 && line.top > rect.top) fill(rect.top, line.top - rect.top);
    if (line.spaceAfter > 0) {
      const int32_t space = line.spaceAfter;
      line.spaceAfter = space % m.height + fill(line.bottom, space);
    }
  }
}

// Starts from a clone of the line's head and overwrites text, place, size and descriptor. The
// caller owns the result and must delete it if the domain does not take it; null means no model,
// no clone or no descriptor.
PDFTextRun* PDFObjectDomain::NewFillerRun(const PDFTextRun* model, int32_t left, int32_t top, int32_t right,
                                          int32_t bottom, int32_t baseline, int32_t fontSize, bool withMetricHeight) {
  if (model == nullptr) return nullptr;
  std::unique_ptr<PDFTextRun> run(static_cast<PDFTextRun*>(const_cast<PDFTextRun*>(model)->Clone()));
  if (run == nullptr) return nullptr;
  run->text.clear();
  run->origin = {left, baseline};
  PDFPoint* q = run->Quad();
  q[0] = {left, top};
  q[1] = {right, top};
  q[2] = {right, bottom};
  q[3] = {left, bottom};
  for (int i = 0; i < 4; ++i) run->rotatedQuad[i] = run->textBox[i] = q[i];
  run->hasRotatedQuad = run->hasTextBox = true;
  run->fontSizeTwips = fontSize;
  run->orientation = 0;
  run->extraSpacing = 0;
  run->isProtected = false;
  run->anchoredObjects.clear();
  run->UpdateBounds();
  FLOWING_LINE_DESC* d = run->CreateLineDesc(withMetricHeight);
  if (d == nullptr) return nullptr;
  // The tight and outer edges are made equal, so the filler has no slack, and the height is set
  // again from the new top.
  d->top = d->innerTop = top;
  d->bottom = d->innerBottom = bottom;
  d->left = d->textLeft = left;
  d->right = d->textRight = right;
  d->baseline = d->referenceBaseline = baseline;
  d->SetHeightFromTop(top);
  d->spaceAfter = 0;
  return run.release();
}

// Nested domains are done first. The last line is the last live chain head in child order, so that
// order decides; a domain without one keeps its quad.
void PDFObjectDomain::FitQuadToLastLine() {
  for (PDFObject* o : children_)
    if (IsLiveOfType(o, PDFOBJ_DOMAIN)) static_cast<PDFObjectDomain*>(o)->FitQuadToLastLine();
  PDFTextRun* last = nullptr;
  for (PDFObject* o : children_)
    if (PDFTextRun* head = AsLiveChainHead(o)) last = head;
  if (last == nullptr) return;
  FitQuadToChildren(true);
  PDFRect box;
  last->GetChainBounds(&box.left, &box.top, &box.right, &box.bottom, false);
  // With top 1000, baseline 1100 and bottom 1150, the 100 above is less than four times the 50
  // below, so the top moves to 900.
  const int32_t baseline = last->origin.y;
  // Room above the baseline for four times what hangs below it.
  if (baseline > box.top && baseline < box.bottom && baseline - box.top < 4 * (box.bottom - baseline))
    box.top = 5 * baseline - 4 * box.bottom;
  PDFPoint* q = Quad();
  q[0] = {box.left, box.top};
  q[1] = {box.right, box.top};
  q[2] = {box.right, box.bottom};
  q[3] = {box.left, box.bottom};
  DeleteIfOffPage(pageWidth_, pageHeight_);
  ClampLinesToRect(box);
}

// Margins are the distance from the text box's inside to its content, at most 144 twips at the
// sides and 72 above and below: 300 at the left becomes 144, and content reaching outside counts
// as 0. Without content the old margins stay.
void PDFObjectDomain::FitTextMargins() {
  for (PDFObject* o : children_)
    if (IsLiveOfType(o, PDFOBJ_DOMAIN)) static_cast<PDFObjectDomain*>(o)->FitTextMargins();
  if (!hasFrame_) return;
  PDFRect K = EmptyExtent();
  AccumulateContentBounds(true, K, GetOutputType() == PDFOUT_XLS);
  if (K.left > K.right || K.top > K.bottom) return;
  MSWordTextBox box;
  GetTextBox(&box);
  const PDFRect I = InnerRect(box);
  auto margin = [&](int64_t v, int32_t most) {
    if (v < 0) {
      CountStatistic(document_, kStatNegativeMargin);
      return 0;
    }
    return static_cast<int32_t>(std::min<int64_t>(v, most));
  };
  SetTextMargins(margin(int64_t{K.left} - I.left, 144), margin(int64_t{K.top} - I.top, 72),
                 margin(int64_t{I.right} - K.right, 144), margin(int64_t{I.bottom} - K.bottom, 72));
}

// Returns 1 when the domain has content, but fills out either way. Given margins act as upper
// limits, because their rectangle is joined to the content: with 1440 given at the left, content
// at 1000 from the page edge yields 1000 and content at 2000 yields 1440.
int PDFObjectDomain::GetContentMargins(const PDFRect& pageRect, PageMargins* out, const PageMargins* given) {
  PDFRect K = EmptyExtent();
  AccumulateContentBounds(true, K, GetOutputType() == PDFOUT_XLS);
  const bool found = K.left <= K.right && K.top <= K.bottom;
  if (found) K.bottom += 20;
  if (given != nullptr) {
    ExtendRect(K, PDFRect{pageRect.left + given->left, pageRect.top + given->top, pageRect.right - given->right,
                          pageRect.bottom - given->bottom});
  }
  // An axis with no extent takes the whole page, which means zero margins. The left and top edges
  // are clamped first because they are the lower limits for right and bottom, so no margin is
  // negative on a valid page rectangle.
  if (K.left > K.right) K.left = pageRect.left, K.right = pageRect.right;
  if (K.top > K.bottom) K.top = pageRect.top, K.bottom = pageRect.bottom;
  K.left = std::clamp(K.left, pageRect.left, pageRect.right);
  K.right = std::clamp(K.right, K.left, pageRect.right);
  K.top = std::clamp(K.top, pageRect.top, pageRect.bottom);
  K.bottom = std::clamp(K.bottom, K.top, pageRect.bottom);
  if (out != nullptr) *out = PageMargins{K.left - pageRect.left, K.top - pageRect.top, pageRect.right - K.right,
                                         pageRect.bottom - K.bottom};
  Compact();
  return found ? 1 : 0;
}
