// Chains on one baseline (within 10 twips) are joined left to right into one line, however far
// apart: inside one domain a baseline holds one line, but for a frame's edge or the gutter between
// two columns of running text between them.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "ChainEdits.h"
#include "ChainWalk.h"
#include "PDFObjectDomain.h"
#include "RunGeometry.h"
#include "TextFrames.h"
#include "TextGutters.h"

namespace {

bool IsHorizontalHead(const PDFTextRun* r) { return r->IsChainHead() && r->orientation == 0; }

class BaselineJoiner {
 public:
  BaselineJoiner(PDFObjectDomain& domain, std::vector<PDFTextRun*> runs)
      : domain_(domain), runs_(std::move(runs)), frames_(domain) {
    byBaseline_.reserve(runs_.size());
    for (size_t i = 0; i < runs_.size(); ++i) byBaseline_.emplace_back(runs_[i]->origin.y, static_cast<int>(i));
    std::sort(byBaseline_.begin(), byBaseline_.end());
  }

  // Passes until one joins nothing; every pass but the last joins two chains at least, so there
  // are never more passes than runs.
  void Run() {
    // The gutters are measured on the chains as they stand before any join, and only when some
    // chain could be joined at all.
    if (!AnyNeighbourOnBaseline()) return;
    gutters_.emplace(runs_, domain_.SectionsMemo(), domain_.GetPageGutters());
    for (size_t pass = 0; pass <= runs_.size() && Pass(); ++pass) {
    }
  }

 private:
  bool Pass() {
    bool joined = false;
    std::vector<int> near;
    for (size_t a = 0; a < runs_.size(); ++a) {
      if (!IsHorizontalHead(runs_[a])) continue;
      PDFObject* tail = ChainTailOf(runs_[a]);
      if (tail->GetType() != PDFOBJ_TEXTRUN) continue;
      auto* P = static_cast<PDFTextRun*>(tail);
      LineEnd end = EndOf(runs_[a], P);
      size_t done = a;
      for (bool again = true; again;) {
        again = false;
        Near(end.run->origin.y, near);
        for (int j : near) {
          if (static_cast<size_t>(j) <= done) continue;
          done = static_cast<size_t>(j);
          PDFTextRun* B = runs_[done];
          if (!IsHorizontalHead(B) || !Join(end, P, B)) continue;
          joined = true;
          PDFObject* t = ChainTailOf(B);
          if (t->GetType() != PDFOBJ_TEXTRUN) break;
          P = static_cast<PDFTextRun*>(t);
          end = EndOf(runs_[a], P);
          again = true;
          break;
        }
      }
    }
    return joined;
  }

  // Where the line of the chain from head to tail goes on: on the baseline of the run it ends
  // with, past that run's end. A row that took in the lines its cells wrap onto ends under its
  // line, its tail a line or more below its head: the cells beside it (a block joined to it side by
  // side) go on from its head's baseline, past all of its runs, and follow its tail.
  struct LineEnd {
    const PDFTextRun* run;  // the run the line ends with on its baseline
    int64_t gapFrom;        // where the white before the next piece begins
    int64_t right;          // where the line's glyphs end
  };

  static LineEnd EndOf(const PDFTextRun* head, const PDFTextRun* tail) {
    const int64_t tailEnd = int64_t{tail->origin.x} + RunLength(*tail);
    if (int64_t{tail->origin.y} - head->origin.y <= int64_t{head->fontSizeTwips} * 7 / 10)
      return LineEnd{tail, tailEnd - tail->extraSpacing, tailEnd};
    LineEnd end{head, INT64_MIN, INT64_MIN};
    int steps = 0;
    for (const PDFTextRun* r = head; r != nullptr && steps < kMaxChainSteps; r = r->NextRun(), ++steps) {
      end.right = std::max(end.right, int64_t{r->origin.x} + RunLength(*r));
      if (std::llabs(int64_t{r->origin.y} - head->origin.y) <= 10) end.run = r;
    }
    end.gapFrom = end.right;
    return end;
  }

  // List positions of the runs whose baselines lie within 10 twips of y, ascending.
  void Near(int64_t y, std::vector<int>& out) const {
    out.clear();
    auto from = std::lower_bound(byBaseline_.begin(), byBaseline_.end(), std::make_pair(y - 10, INT32_MIN));
    for (auto it = from; it != byBaseline_.end() && it->first <= y + 10; ++it) out.push_back(it->second);
    std::sort(out.begin(), out.end());
  }

  // Whether the first pass has a pair to try: a chain's line followed on its baseline, past half a
  // space, by a chain listed after it. Without one, no pass joins anything.
  bool AnyNeighbourOnBaseline() const {
    std::vector<int> near;
    for (size_t a = 0; a < runs_.size(); ++a) {
      if (!IsHorizontalHead(runs_[a])) continue;
      PDFObject* tail = ChainTailOf(runs_[a]);
      if (tail->GetType() != PDFOBJ_TEXTRUN) continue;
      const LineEnd end = EndOf(runs_[a], static_cast<PDFTextRun*>(tail));
      Near(end.run->origin.y, near);
      for (int j : near)
        if (static_cast<size_t>(j) > a && IsHorizontalHead(runs_[static_cast<size_t>(j)]) &&
            WithinReach(end, *runs_[static_cast<size_t>(j)]))
          return true;
    }
    return false;
  }

  // Whether B begins on the baseline of the line ending at `end`, half a space past it or further.
  static bool WithinReach(const LineEnd& end, const PDFTextRun& B) {
    const PDFTextRun& L = *end.run;
    const int64_t gap = int64_t{B.origin.x} - end.gapFrom;
    return gap >= L.spaceWidthTwips / 2 && std::llabs(int64_t{L.origin.y} - B.origin.y) <= 10;
  }

  // Joins B after P, the tail of the chain whose line ends at `end`.
  bool Join(const LineEnd& end, PDFTextRun* P, PDFTextRun* B) {
    const PDFTextRun& L = *end.run;
    if (!WithinReach(end, *B)) return false;
    if (frames_.Part(L, *B) || gutters_->Parts(end.right, B->origin.x, L.origin.y)) return false;
    if (LastChar(*P) == u' ') {
      P->extraSpacing = ClampSpacing(int64_t{B->origin.x} + P->extraSpacing - P->origin.x - RunLength(*P));
      P->LinkNext(B);
      return true;
    }
    return InsertGapSpace(domain_, P, B);
  }

  PDFObjectDomain& domain_;
  std::vector<PDFTextRun*> runs_;
  TextFrames frames_;
  std::optional<TextGutters> gutters_;
  std::vector<std::pair<int64_t, int>> byBaseline_;
};

}  // namespace

void PDFObjectDomain::JoinChainsOnBaseline(bool joinAllOutputs) {
  if (GetOutputType() == PDFOUT_XLS && !joinAllOutputs) return;
  std::vector<PDFTextRun*> runs = GetSortedChainHeads(1);
  if (runs.size() < 2) return;
  BaselineJoiner(*this, runs).Run();
  // Joining only links chains (a space put between two is no head): the heads left are those of
  // the list that are heads still, in its order.
  JoinWrappedCellLines(std::move(runs));
}
