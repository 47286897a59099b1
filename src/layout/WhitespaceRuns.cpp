// White space in and around run chains: spaces drawn over other text, spacing that reaches the next
// run, stretched and repeated spaces, chains of nothing but white space, and white space or
// spacing at the ends of chains.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ChainEdits.h"
#include "ChainWalk.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFTable.h"
#include "PDFTextRun.h"
#include "WordGaps.h"

namespace {

PDFTextRun* AsLiveRun(PDFObject* o) {
  return IsLiveOfType(o, PDFOBJ_TEXTRUN) ? static_cast<PDFTextRun*>(o) : nullptr;
}

PDFTextRun* AsChainHead(PDFObject* o) {
  PDFTextRun* r = AsLiveRun(o);
  return r != nullptr && r->IsChainHead() ? r : nullptr;
}

// The gap from the end of a's glyph to the start of b's, along a's direction (text at any angle).
int64_t GapAlongText(const PDFTextRun& a, const PDFTextRun& b) {
  const PDFPoint* qa = a.Quad();
  const PDFPoint* qb = b.Quad();
  const double dx = double(qa[1].x) - qa[0].x, dy = double(qa[1].y) - qa[0].y;
  const double length = std::hypot(dx, dy);
  if (length <= 0) return 0;
  return static_cast<int64_t>(((double(qb[0].x) - qa[1].x) * dx + (double(qb[0].y) - qa[1].y) * dy) / length);
}

// The run ends where its glyph does: its spacing goes to the space run that fills the gap after it.
void EndAtGlyph(PDFTextRun& run) {
  PDFPoint* q = run.Quad();
  const double dx = double(q[1].x) - q[0].x, dy = double(q[1].y) - q[0].y;
  const double length = std::hypot(dx, dy);
  const double spacing = run.extraSpacing;
  run.extraSpacing = 0;
  if (spacing == 0 || length <= 0 || spacing >= length) return;
  for (int i : {1, 2}) {
    q[i].x = static_cast<int32_t>(std::lround(q[i].x - dx / length * spacing));
    q[i].y = static_cast<int32_t>(std::lround(q[i].y - dy / length * spacing));
  }
  run.UpdateBounds();
  run.UpdateTextBox();
}

// A space run filling the gap between a and b, for text at an angle other than the four quarter
// turns: a copy of a spanning the gap.
bool InsertSlantedSpace(PDFObjectDomain& domain, PDFTextRun* a, PDFTextRun* b) {
  auto* space = static_cast<PDFTextRun*>(a->Clone());
  if (space == nullptr) return false;
  space->text = u" ";
  space->SetGenerated(true);
  space->underline = space->strikeThrough = 0;
  space->extraSpacing = 0;
  PDFPoint* q = space->Quad();
  const PDFPoint* qa = a->Quad();
  const PDFPoint* qb = b->Quad();
  q[0] = qa[1];
  q[3] = qa[2];
  q[1] = qb[0];
  q[2] = qb[3];
  space->origin = {a->origin.x + (qa[1].x - qa[0].x), a->origin.y + (qa[1].y - qa[0].y)};
  if (!domain.AddChild(space)) {
    delete space;
    return false;
  }
  a->UnlinkNext();
  a->LinkNext(space);
  space->LinkNext(b);
  space->UpdateBounds();
  return true;
}

bool Contains(const PDFRect& outer, const PDFRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The runs of a chain, head first (a chain of text runs only; the walk ends at anything else).
std::vector<PDFTextRun*> ChainRuns(PDFTextRun* head) {
  std::vector<PDFTextRun*> runs;
  int steps = 0;
  for (PDFTextRun* r = head; r != nullptr && steps < kMaxChainSteps; r = r->NextRun(), ++steps) runs.push_back(r);
  return runs;
}

}  // namespace

bool PDFObjectDomain::RemoveOverlappingWhitespaceRuns() {
  for (PDFObject* o : children_)
    if (IsLiveOfType(o, PDFOBJ_DOMAIN)) static_cast<PDFObjectDomain*>(o)->RemoveOverlappingWhitespaceRuns();
  std::vector<PDFTextRun*> runs = GetSortedTextRuns(0);
  for (size_t start = 0; start < runs.size();) {
    size_t end = start + 1;
    while (end < runs.size() && runs[end]->origin.y == runs[start]->origin.y) ++end;
    for (size_t w = start; w < end; ++w) {
      PDFTextRun* W = runs[w];
      if (W->IsDeleted() || !W->IsWhitespace()) continue;
      const PDFRect wb = W->GetBounds();
      const PDFRect ww = WidenedRect(wb);
      for (size_t r = start; r < end; ++r) {
        PDFTextRun* R = runs[r];
        if (r == w || R->IsDeleted()) continue;
        const PDFRect& rb = R->GetBounds();
        // Most runs of a line lie beside the blank: a cheap test across first.
        const PDFRect rw = WidenedRect(rb);
        if (rw.left >= ww.right || rw.right <= ww.left) continue;
        PDFRect overlap;
        if (!IntersectRects(wb, rb, &overlap)) continue;
        const double area = GetRectArea(overlap);
        const double ofR = area / RatioArea(rb), ofW = area / RatioArea(wb);
        if (Contains(wb, rb) || Contains(rb, wb)) {
          W->MarkDeleted();
        } else if (ofR >= 0.75 || ofW >= 0.75) {
          W->MarkDeleted();
          if (ofR < 0.8 && ofW < 0.9) CountStatistic(document_, kStatWhitespaceLooseOverlap);
        }
        if (W->IsDeleted()) break;
      }
    }
    start = end;
  }
  Compact();
  return true;
}

// A run's spacing is set so that it reaches the next run of its chain; a gap beyond the face's
// tracking of more than half the run's own length cuts the chain instead. A run that runs up the
// page measures along -y.
// Producers that space words by moving the text position inside one text element ("[(mind)-250(force)]
// TJ") leave a gap between two letters where a reader sees a space: a gap of half a space or more
// between two runs that are not white space gets a space run of its own, as gaps between chains do
// when lines are joined.
void PDFObjectDomain::FitRunSpacingToNext() {
  std::vector<PDFTextRun*> wordGaps, slantedGaps;
  for (PDFObject* o : children_) {
    PDFTextRun* T = AsLiveRun(o);
    if (T == nullptr) continue;
    PDFTextRun* N = T->NextRun();
    // Spacing after the last glyph of a text element reaches nothing: the run ends at its glyph.
    if (N == nullptr) {
      if (T->extraSpacing > 0 && !T->IsWhitespace(true)) EndAtGlyph(*T);
      continue;
    }
    if (T->orientation == 3) {
      if (IsWordGap(*T, *N, GapAlongText(*T, *N))) slantedGaps.push_back(T);
      continue;
    }
    if (T->orientation < 0 || T->orientation > 2) continue;
    const PDFPoint* q = T->Quad();
    const int64_t L = GetPointDistance(q[0].x, q[0].y, q[1].x, q[1].y);
    int64_t from, to;
    switch (T->orientation) {
      case 0:
        from = T->origin.x, to = N->origin.x;
        break;
      case 1:
        from = T->origin.y, to = N->origin.y;
        break;
      default:
        from = -int64_t{T->origin.y}, to = -int64_t{N->origin.y};
        break;
    }
    // The run spans its glyph and the spacing after it. The reader keeps only spacing that is the
    // face's tracking (letter-spaced text): two letters stand that far apart, two words at least
    // twice as far (a space and the tracking).
    const int64_t spacing = T->extraSpacing;
    const int64_t needed = to + spacing - from - L;
    const int64_t tracking = std::max<int64_t>(spacing, 0);
    if (needed >= 2 * tracking && IsWordGap(*T, *N, needed)) {
      wordGaps.push_back(T);
      continue;
    }
    if (needed - tracking > (L - spacing) / 2) {
      T->UnlinkNext();
      EndAtGlyph(*T);
    } else {
      T->extraSpacing = static_cast<int32_t>(std::clamp<int64_t>(needed, INT32_MIN, INT32_MAX));
    }
  }
  for (PDFTextRun* T : wordGaps) {
    PDFTextRun* N = T->NextRun();
    EndAtGlyph(*T);
    if (!InsertGapSpace(*this, T, N)) T->UnlinkNext();
  }
  for (PDFTextRun* T : slantedGaps) {
    PDFTextRun* N = T->NextRun();
    EndAtGlyph(*T);
    if (!InsertSlantedSpace(*this, T, N)) T->UnlinkNext();
  }
}

int PDFObjectDomain::CollapseWhitespaceRuns() {
  for (PDFObject* o : children_) {
    if (IsLiveOfType(o, PDFOBJ_DOMAIN)) static_cast<PDFObjectDomain*>(o)->CollapseWhitespaceRuns();
    else if (PDFTextRun* head = AsChainHead(o)) head->CollapseWhitespaceRuns();
  }
  return Compact();
}

int PDFObjectDomain::RemoveStretchedSpaces() {
  int removed = 0;
  for (PDFObject* o : children_) {
    PDFTextRun* r = AsLiveRun(o);
    if (r == nullptr || r->isProtected || r->text != u" ") continue;
    if (int64_t{r->extraSpacing} > 3 * int64_t{r->spaceWidthTwips}) {
      r->MarkDeleted();
      ++removed;
    }
  }
  Compact();
  return removed;
}

bool PDFObjectDomain::RemoveWhitespaceChains(bool includeProtected) {
  bool removed = false;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_TABLE) {
      removed |= static_cast<PDFTable*>(o)->RemoveWhitespaceChains(includeProtected);
    } else if (o->GetType() == PDFOBJ_DOMAIN) {
      removed |= static_cast<PDFObjectDomain*>(o)->RemoveWhitespaceChains(includeProtected);
    } else if (PDFTextRun* head = AsChainHead(o); head != nullptr && head->IsChainWhitespace(includeProtected)) {
      for (PDFTextRun* r : ChainRuns(head)) r->MarkDeleted();
      removed = true;
    }
  }
  Compact();
  return removed;
}

void PDFObjectDomain::TrimLeadingWhitespaceRuns() {
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_TABLE) {
      static_cast<PDFTable*>(o)->TrimLeadingWhitespaceRuns();
    } else if (o->GetType() == PDFOBJ_DOMAIN) {
      static_cast<PDFObjectDomain*>(o)->TrimLeadingWhitespaceRuns();
    } else if (PDFTextRun* head = AsChainHead(o)) {
      for (PDFTextRun* r : ChainRuns(head)) {
        if (!r->IsWhitespace()) break;
        r->MarkDeleted();
      }
    }
  }
  Compact();
}

void PDFObjectDomain::TrimTrailingWhitespaceRuns() {
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_TABLE) {
      static_cast<PDFTable*>(o)->TrimTrailingWhitespaceRuns();
    } else if (o->GetType() == PDFOBJ_DOMAIN) {
      static_cast<PDFObjectDomain*>(o)->TrimTrailingWhitespaceRuns();
    } else if (PDFTextRun* head = AsChainHead(o)) {
      std::vector<PDFTextRun*> runs = ChainRuns(head);
      for (auto it = runs.rbegin(); it != runs.rend() && (*it)->IsWhitespace(); ++it) (*it)->MarkDeleted();
    }
  }
  Compact();
}

int PDFObjectDomain::TrimChainEndSpacing() {
  int trimmed = 0;
  for (PDFObject* o : children_) {
    if (IsLiveOfType(o, PDFOBJ_DOMAIN)) {
      trimmed += static_cast<PDFObjectDomain*>(o)->TrimChainEndSpacing();
      continue;
    }
    PDFTextRun* head = AsChainHead(o);
    if (head == nullptr || head->orientation != 0) continue;
    PDFObject* tail = ChainTailOf(head);
    if (tail->GetType() != PDFOBJ_TEXTRUN) continue;
    auto* last = static_cast<PDFTextRun*>(tail);
    PDFPoint* q = last->Quad();
    const int64_t p = last->extraSpacing;
    if (p <= 0 || int64_t{q[1].x} - q[0].x - p <= 0) continue;
    last->extraSpacing = 0;
    q[1].x = static_cast<int32_t>(q[1].x - p);
    q[2].x = static_cast<int32_t>(q[2].x - p);
    last->UpdateBounds();
    last->UpdateTextBox();
    ++trimmed;
  }
  return trimmed;
}
