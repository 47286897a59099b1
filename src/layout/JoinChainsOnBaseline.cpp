// Chains on one baseline (within 10 twips) are joined left to right into one line, however far
// apart: inside one domain a baseline holds one line, but for a frame's edge or the gutter between
// two columns of running text between them.
#include <algorithm>
#include <cstdlib>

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
      : domain_(domain), runs_(std::move(runs)), frames_(domain), gutters_(runs_, domain.GetPageGutters()) {
    byBaseline_.reserve(runs_.size());
    for (size_t i = 0; i < runs_.size(); ++i) byBaseline_.emplace_back(runs_[i]->origin.y, static_cast<int>(i));
    std::sort(byBaseline_.begin(), byBaseline_.end());
  }

  // Passes until one joins nothing; every pass but the last joins two chains at least, so there
  // are never more passes than runs.
  void Run() {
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
      size_t done = a;
      for (bool again = true; again;) {
        again = false;
        Near(P->origin.y, near);
        for (int j : near) {
          if (static_cast<size_t>(j) <= done) continue;
          done = static_cast<size_t>(j);
          PDFTextRun* B = runs_[done];
          if (!IsHorizontalHead(B) || !Join(P, B)) continue;
          joined = true;
          PDFObject* t = ChainTailOf(B);
          if (t->GetType() != PDFOBJ_TEXTRUN) break;
          P = static_cast<PDFTextRun*>(t);
          again = true;
          break;
        }
      }
    }
    return joined;
  }

  // List positions of the runs whose baselines lie within 10 twips of y, ascending.
  void Near(int64_t y, std::vector<int>& out) const {
    out.clear();
    auto from = std::lower_bound(byBaseline_.begin(), byBaseline_.end(), std::make_pair(y - 10, INT32_MIN));
    for (auto it = from; it != byBaseline_.end() && it->first <= y + 10; ++it) out.push_back(it->second);
    std::sort(out.begin(), out.end());
  }

  bool Join(PDFTextRun* P, PDFTextRun* B) {
    const int64_t gap = int64_t{B->origin.x} + P->extraSpacing - P->origin.x - RunLength(*P);
    if (gap < P->spaceWidthTwips / 2 || std::llabs(int64_t{P->origin.y} - B->origin.y) > 10) return false;
    if (frames_.Part(*P, *B) || gutters_.Parts(int64_t{P->origin.x} + RunLength(*P), B->origin.x, P->origin.y))
      return false;
    if (LastChar(*P) == u' ') {
      P->extraSpacing = ClampSpacing(gap);
      P->LinkNext(B);
      return true;
    }
    return InsertGapSpace(domain_, P, B);
  }

  PDFObjectDomain& domain_;
  std::vector<PDFTextRun*> runs_;
  TextFrames frames_;
  TextGutters gutters_;
  std::vector<std::pair<int64_t, int>> byBaseline_;
};

}  // namespace

void PDFObjectDomain::JoinChainsOnBaseline(bool joinAllOutputs) {
  if (GetOutputType() == PDFOUT_XLS && !joinAllOutputs) return;
  std::vector<PDFTextRun*> runs = GetSortedChainHeads(1);
  if (runs.size() > 1) BaselineJoiner(*this, std::move(runs)).Run();
  JoinWrappedCellLines();
}
