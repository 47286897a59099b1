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
#include "LineMarks.h"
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
    if (orientation_ == 0) JoinDropCaps();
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
    const int64_t back = std::max<int64_t>(widest, P.fontSizeTwips);
    grid_.Query(PDFRect{ClampSpacing(end - back - 1), ClampSpacing(cross - bound),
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
    const int64_t D = std::llabs(CrossPosition(*P) - CrossPosition(*B));
    const bool horizontal = orientation_ == 0;
    // A mark may be set into the shoulder of the glyph before it (LaTeX's raised A over the L),
    // further back than a space.
    const bool markAfter = horizontal && D > tolerance && IsMarkAfter(*P, *B, D);
    const int64_t back = markAfter ? std::min<int64_t>(overlap, P->fontSizeTwips) : std::min(W, overlap);
    if (at < end - back || at >= end + G) return false;
    const int64_t wordGap = end + WordGapWidth(*P, *B);
    // Runs across a frame's edge are not one line, however near (a box beside a paragraph, whose
    // text may begin within half a space of the paragraph's line).
    if (frames_.Part(*P, *B)) return false;
    if (gutters_ != nullptr && at >= wordGap && gutters_->Parts(end, at, CrossPosition(*P))) return false;
    const bool superscript = CrossPosition(*B) < CrossPosition(*P);
    if (at < wordGap) {
      if (D <= tolerance) {
        P->extraSpacing = ClampSpacing(at - naturalEnd);
        P->LinkNext(B);
        return true;
      }
      if (horizontal && IsMarkBefore(*P, *B, D)) return JoinMarkBefore(P, B, at - naturalEnd, false);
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
    // A mark stands within an em of the word it marks.
    if (horizontal && at < end + B->fontSizeTwips && IsMarkBefore(*P, *B, D))
      return JoinMarkBefore(P, B, at - naturalEnd, true);
    // After a word gap, a run raised or lowered against the line is its script when it goes on
    // from a script or is a mark.
    const bool mark = markAfter && at < end + P->fontSizeTwips;
    if (!horizontal || !(P->superscript || P->subscript || mark) || !IsScriptCandidate(*P, *B, D)) return false;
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

  // P's chain is a mark set before B (a sentence's number, a footnote's number before its text):
  // it becomes B's script, on B's line.
  bool JoinMarkBefore(PDFTextRun* P, PDFTextRun* B, int64_t gap, bool fillGap) {
    const bool superscript = CrossPosition(*P) < CrossPosition(*B);
    MakeScript(static_cast<PDFTextRun*>(ChainHeadOf(P)), *B, superscript);
    if (fillGap) {
      if (!FillGap(P, B)) return false;
    } else {
      P->extraSpacing = ClampSpacing(gap);
      P->LinkNext(B);
    }
    Count(superscript ? kStatSuperscriptJoined : kStatSubscriptJoined);
    return true;
  }

  // A capital dropped over the first lines of its paragraph begins the first of them, whichever
  // of them its baseline shares.
  void JoinDropCaps() {
    std::vector<int> near;
    std::vector<PDFTextRun*> company;
    for (PDFTextRun* cap : runs_) {
      if (cap->GetNext() != nullptr || cap->GetPrev() != nullptr || cap->text.empty() || cap->text.size() > 2) continue;
      const int64_t size = cap->fontSizeTwips;
      const int64_t end = AlongPosition(*cap) + RunLength(*cap);
      grid_.Query(PDFRect{ClampSpacing(end - size / 4 - 1), ClampSpacing(CrossPosition(*cap) - size - 1),
                          ClampSpacing(end + size + 1), ClampSpacing(CrossPosition(*cap) + size + 1)},
                  near);
      company.clear();
      for (int j : near) company.push_back(runs_[static_cast<size_t>(j)]);
      PDFTextRun* first = FirstLineBesideDropCap(*cap, company);
      if (first == nullptr) continue;
      cap->extraSpacing = ClampSpacing(AlongPosition(*first) - AlongPosition(*cap) - RunLength(*cap));
      SetIntoLine(*cap, *first);
      cap->LinkNext(first);
      CountStatistic(document_, kStatDropCapsJoined);
    }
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
