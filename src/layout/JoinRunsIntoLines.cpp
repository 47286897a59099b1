// Joining the runs that sit on one line into one chain: runs that continue each other within a
// window after the line's end, with spaces filled in, and smaller runs raised or lowered against
// the line as super- and subscripts.
#include <cstdlib>
#include <memory>

#include "BoxGrid.h"
#include "ChainEdits.h"
#include "ChainWalk.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "RunGeometry.h"
#include "TextFrames.h"
#include "TextGutters.h"
#include "WordGaps.h"

namespace {

bool IsWideGapChar(char16_t c) { return c == u'-' || c == 0x2013 || c == u'@' || c == 0x03B1; }

PDFTextRun* TailRun(PDFTextRun* head) {
  PDFObject* tail = ChainTailOf(head);
  return tail->GetType() == PDFOBJ_TEXTRUN ? static_cast<PDFTextRun*>(tail) : nullptr;
}

// Some run at or before P in its chain is not white space.
bool HasTextUpTo(const PDFTextRun* P) {
  int steps = 0;
  for (const PDFTextRun* r = P; r != nullptr && steps < kMaxChainSteps; r = r->PrevRun(), ++steps)
    if (!r->IsWhitespace()) return true;
  return false;
}

bool ChainHasScript(PDFTextRun* head) {
  int steps = 0;
  for (PDFTextRun* r = head; r != nullptr && steps < kMaxChainSteps; r = r->NextRun(), ++steps)
    if (r->superscript || r->subscript) return true;
  return false;
}

// B at least half as large as P and not larger, raised or lowered by a ninth to six tenths of P's
// size; a clearly smaller B (three quarters of P or less) lowered or raised by less than a ninth
// is a script too (office programs lower subscripts by a tenth), not a line of its own.
bool IsScriptCandidate(const PDFTextRun& P, const PDFTextRun& B, int64_t D) {
  const int64_t p = P.fontSizeTwips, b = B.fontSizeTwips;
  const int64_t least = 4 * b <= 3 * p ? std::min<int64_t>(p / 9, 10) : p / 9;
  return 2 * b >= p && b <= p && D >= least && D <= p * 6 / 10;
}

// B's box lies wholly under P's: a line below, not a subscript.
bool IsStacked(const PDFTextRun& P, const PDFTextRun& B) {
  if (P.IsWhitespace() || !P.hasRotatedQuad || !B.hasRotatedQuad) return false;
  return QuadBox(B.rotatedQuad).top >= QuadBox(P.rotatedQuad).bottom;
}

class LineJoiner {
 public:
  LineJoiner(PDFObjectDomain& domain, int orientation, std::vector<PDFTextRun*> runs)
      : domain_(domain),
        document_(domain.GetDocument()),
        orientation_(orientation),
        runs_(std::move(runs)),
        frames_(domain) {
    for (PDFTextRun* r : runs_) {
      maxSpaceWidth_ = std::max<int64_t>(maxSpaceWidth_, r->spaceWidthTwips);
      const int32_t along = ClampSpacing(AlongPosition(*r)), cross = ClampSpacing(CrossPosition(*r));
      grid_.Add(PDFRect{along, cross, along, cross});
    }
  }

  void Run() {
    for (int pass = 0; pass < 3; ++pass) {
      // The pieces the first pass leaves (words and the runs set close after them) show the
      // gutters that the wider joins of the later passes must not cross.
      if (pass == 1 && orientation_ == 0) gutters_ = std::make_unique<TextGutters>(runs_, domain_.SectionsMemo(), domain_.GetPageGutters());
      Pass(pass);
    }
  }

 private:
  // Every join that the plain scan of each later run would make: the grid hands over only the
  // runs inside the widest window any pair could have, in list order.
  void Pass(int pass) {
    std::vector<int> near;
    for (size_t a = 0; a < runs_.size(); ++a) {
      PDFTextRun* A = runs_[a];
      if (!A->IsChainHead() || (A->GetNext() == nullptr && A->IsWhitespace())) continue;
      PDFTextRun* P = TailRun(A);
      size_t done = a;
      bool again = P != nullptr;
      while (again) {
        again = false;
        Window(*P, pass, near);
        for (int j : near) {
          if (static_cast<size_t>(j) <= done) continue;
          done = static_cast<size_t>(j);
          PDFTextRun* B = runs_[done];
          if (!B->IsChainHead() || B == A) continue;
          if (Join(P, B, pass)) {
            P = TailRun(B);
            again = P != nullptr;
            break;
          }
        }
      }
    }
  }

  void Window(const PDFTextRun& P, int pass, std::vector<int>& out) const {
    const int64_t reach = pass < 2 ? RunLength(P) - P.extraSpacing : RunLength(P);
    const int64_t end = AlongPosition(P) + reach;
    const int64_t widest = std::max<int64_t>(maxSpaceWidth_, P.spaceWidthTwips);
    const int64_t gap = std::max<int64_t>(720, 5 * widest);
    const int64_t cross = CrossPosition(P);
    const int64_t bound = std::max<int64_t>(25, P.fontSizeTwips) + 1;
    grid_.Query(PDFRect{ClampSpacing(end - widest - 1), ClampSpacing(cross - bound),
                        ClampSpacing(end + gap + 1), ClampSpacing(cross + bound)},
                out);
  }

  bool Join(PDFTextRun* P, PDFTextRun* B, int pass) {
    const int64_t L = RunLength(*P);
    const int64_t natural = L - P->extraSpacing;
    const int64_t reach = pass < 2 ? natural : L;
    const char16_t last = LastChar(*P);
    int64_t overlap = last == u' ' ? reach : reach * 75 / 100;
    if (overlap < 0) overlap = 0;
    int64_t tolerance = 5;
    if (IsWideGapChar(last) || IsWideGapChar(LastChar(*B))) tolerance = 25;
    if (last == 0x2022) tolerance = std::min(P->fontSizeTwips, B->fontSizeTwips) / 4;
    const int64_t W = std::max(P->spaceWidthTwips, B->spaceWidthTwips);
    const int64_t along = AlongPosition(*P);
    const int64_t end = along + reach;
    const int64_t naturalEnd = along + natural;
    const int64_t G = W < 144 ? 720 : 5 * W;
    const int64_t at = AlongPosition(*B);
    if (at < end - std::min(W, overlap) || at >= end + G) return false;
    const int64_t wordGap = end + WordGapWidth(*P, *B);
    // Runs across a frame's edge are not one line, however near (a box beside a paragraph, whose
    // text may begin within half a space of the paragraph's line).
    if (frames_.Part(*P, *B)) return false;
    if (gutters_ != nullptr && at >= wordGap && gutters_->Parts(end, at, CrossPosition(*P))) return false;
    const int64_t D = std::llabs(CrossPosition(*P) - CrossPosition(*B));
    const bool horizontal = orientation_ == 0;
    const bool superscript = CrossPosition(*B) < CrossPosition(*P);
    if (at < wordGap) {
      if (D <= tolerance) {
        P->extraSpacing = ClampSpacing(at - naturalEnd);
        P->LinkNext(B);
        return true;
      }
      if (!horizontal || !IsScriptCandidate(*P, *B, D)) return false;
      if (IsStacked(*P, *B)) return Count(kStatScriptStacked);
      if (!HasTextUpTo(P)) return Count(kStatScriptAfterBlank);
      P->extraSpacing = ClampSpacing(at - naturalEnd);
      MakeScript(B, *P, superscript);
      P->LinkNext(B);
      Count(superscript ? kStatSuperscriptJoined : kStatSubscriptJoined);
      return true;
    }
    if (pass == 0 && orientation_ != 2) return false;
    if (D <= tolerance) {
      if (last != u' ') return FillGap(P, B);
      P->extraSpacing = ClampSpacing(at - naturalEnd);
      P->LinkNext(B);
      return true;
    }
    if (!horizontal || !(P->superscript || P->subscript) || !IsScriptCandidate(*P, *B, D)) return false;
    if (B->fontSizeTwips == P->fontSizeTwips) return Count(kStatScriptSameSize);
    if (ChainHasScript(B)) return Count(kStatScriptAlreadyScript);
    if (IsStacked(*P, *B)) return Count(kStatScriptStacked);
    if (!HasTextUpTo(P)) return Count(kStatScriptAfterBlank);
    MakeScript(B, *P, superscript);
    if (!FillGap(P, B)) return false;
    PDFTextRun* space = P->NextRun();
    space->superscript = superscript ? 1 : 0;
    space->subscript = superscript ? 0 : 1;
    Count(superscript ? kStatSuperscriptJoined : kStatSubscriptJoined);
    return true;
  }

  // Counts and reports that nothing was joined.
  bool Count(int statistic) {
    CountStatistic(document_, statistic);
    return false;
  }

  static void MakeScript(PDFTextRun* head, const PDFTextRun& base, bool superscript) {
    int steps = 0;
    for (PDFTextRun* r = head; r != nullptr && steps < kMaxChainSteps; r = r->NextRun(), ++steps) {
      r->superscript = superscript ? 1 : 0;
      r->subscript = superscript ? 0 : 1;
      r->fontSizeTwips = base.fontSizeTwips;
      r->fontSize = base.fontSize;
      r->fontWidth = base.fontWidth;
      r->origin.y = base.origin.y;
    }
  }

  bool FillGap(PDFTextRun* P, PDFTextRun* B) { return InsertGapSpace(domain_, P, B); }

  PDFObjectDomain& domain_;
  DocumentContext* document_;
  int orientation_;
  std::vector<PDFTextRun*> runs_;
  BoxGrid grid_;
  int64_t maxSpaceWidth_ = 0;
  TextFrames frames_;
  std::unique_ptr<TextGutters> gutters_;
};

}  // namespace

void PDFObjectDomain::JoinRunsIntoLines() { JoinRunsIntoLinesFrom(0); }

void PDFObjectDomain::JoinRunsIntoLinesFrom(int firstOrientation) {
  static constexpr int kOrders[3] = {1, 3, 5};
  for (int orientation = firstOrientation; orientation < 3; ++orientation) {
    std::vector<PDFTextRun*> runs = GetSortedChainHeads(kOrders[orientation]);
    if (runs.size() > 1) LineJoiner(*this, orientation, std::move(runs)).Run();
  }
}
