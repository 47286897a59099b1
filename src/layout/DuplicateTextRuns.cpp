// Text drawn more than once: exact copies, overprints that make stroked text filled, and slightly
// offset copies that stand for synthetic bold or a shadow.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "PDFFont.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

namespace {

bool SameStyle(const PDFTextRun& a, const PDFTextRun& b) {
  return a.underline == b.underline && a.strikeThrough == b.strikeThrough && a.shadow == b.shadow &&
         a.shadowColor == b.shadowColor && a.shadowOffsetX == b.shadowOffsetX && a.shadowOffsetY == b.shadowOffsetY &&
         a.subscript == b.subscript && a.superscript == b.superscript && a.textColor == b.textColor &&
         a.filled == b.filled && a.stroked == b.stroked && a.oversized == b.oversized && a.fakeBold == b.fakeBold &&
         a.slanted == b.slanted && a.smallCapitals == b.smallCapitals;
}

bool SameFamily(const PDFTextRun& a, const PDFTextRun& b) {
  const char* fa = a.font != nullptr ? a.font->GetFamilyName() : "";
  const char* fb = b.font != nullptr ? b.font->GetFamilyName() : "";
  return std::strcmp(fa != nullptr ? fa : "", fb != nullptr ? fb : "") == 0;
}

bool SameLinearPart(const ASFixedMatrix& a, const ASFixedMatrix& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}

bool RotatedBoxesMeet(const PDFTextRun& a, const PDFTextRun& b) {
  if (!a.hasRotatedQuad || !b.hasRotatedQuad) return true;
  return RectsIntersect(QuadBox(a.rotatedQuad), QuadBox(b.rotatedQuad));
}

// One group of runs with the same text, in drawing order. Only pairs whose boxes meet can be
// copies of each other, so the pairs that may meet are found first, by one sweep across the page,
// instead of comparing every run with the whole group (a letter has hundreds of runs on a page);
// the pairs are still taken in the group's order. The scan changes no run's box.
class DuplicateScan {
 public:
  DuplicateScan(std::vector<PDFTextRun*>& group, DocumentContext* document)
      : group_(group), dropped_(group.size(), false), document_(document) {
    FindPairsThatMayMeet();
  }

  int Run() {
    size_t p = 0;
    for (size_t a = 0; a < group_.size(); ++a) {
      while (p < pairs_.size() && pairs_[p].first < a) ++p;
      if (dropped_[a] || group_[a]->IsDeleted()) continue;
      for (size_t q = p; q < pairs_.size() && pairs_[q].first == a; ++q) {
        const size_t b = pairs_[q].second;
        if (dropped_[b]) continue;
        if (Compare(a, b)) break;
      }
    }
    return deleted_;
  }

 private:
  // True when the scan for A ends.
  bool Compare(size_t ia, size_t ib) {
    PDFTextRun& A = *group_[ia];
    PDFTextRun& B = *group_[ib];
    if (A.isProtected != B.isProtected || !RectsIntersect(A.GetBounds(), B.GetBounds()) || !SameFamily(A, B))
      return false;
    if (A.IsSameQuad(&B) && SameStyle(A, B)) {
      Delete(A);
      return true;
    }
    if (SameLinearPart(A.textMatrix, B.textMatrix) && A.orientation == 0 && B.orientation == 0 &&
        A.origin.y == B.origin.y && std::llabs(int64_t{A.origin.x} - B.origin.x) <= 10) {
      Delete(B);
      dropped_[ib] = true;
      if (A.stroked && !A.filled) {
        A.filled = 1;
        A.oversized = 1;
        A.SetFillColor(B.GetFillColor());
        CountStatistic(document_, kStatOverprintMadeFilled);
      } else {
        CountStatistic(document_, kStatOverprintMerged);
      }
      return false;
    }
    const int64_t dx = int64_t{A.origin.x} - B.origin.x;
    const int64_t dy = int64_t{A.origin.y} - B.origin.y;
    const int64_t reach = A.fontSizeTwips / 5;
    if (B.GetNext() == &A || B.GetPrev() == &A || A.IsWhitespace() || !RotatedBoxesMeet(A, B) ||
        std::llabs(dx) >= reach || std::llabs(dy) >= reach)
      return false;
    B.shadowColor = A.textColor;
    B.shadowOffsetX = static_cast<int32_t>(dx * 635);
    B.shadowOffsetY = static_cast<int32_t>(dy * 635);
    if (dx != 0 || dy != 0) {
      if (A.textColor == B.textColor && A.GetFillOpacity() == B.GetFillOpacity()) {
        B.fakeBold = 1;
        CountStatistic(document_, kStatSyntheticBold);
      } else {
        B.shadow = 1;
        dropped_[ib] = true;
        CountStatistic(document_, kStatShadowRun);
      }
    }
    Delete(A);
    return true;
  }

  void Delete(PDFTextRun& r) {
    r.MarkDeleted();
    ++deleted_;
  }

  // Every pair (a, b), a < b, whose boxes meet by RectsIntersect, with some that only touch, by
  // pair: the runs by left edge, each against those starting no further right than it ends.
  void FindPairsThatMayMeet() {
    std::vector<size_t> byLeft;
    byLeft.reserve(group_.size());
    for (size_t i = 0; i < group_.size(); ++i)
      if (IsValidRect(group_[i]->GetBounds())) byLeft.push_back(i);
    std::sort(byLeft.begin(), byLeft.end(),
              [this](size_t a, size_t b) { return group_[a]->GetBounds().left < group_[b]->GetBounds().left; });
    for (size_t i = 0; i < byLeft.size(); ++i) {
      const PDFRect& a = group_[byLeft[i]]->GetBounds();
      for (size_t j = i + 1; j < byLeft.size(); ++j) {
        const PDFRect& b = group_[byLeft[j]]->GetBounds();
        if (b.left > a.right) break;
        if (b.top <= a.bottom && a.top <= b.bottom)
          pairs_.emplace_back(std::min(byLeft[i], byLeft[j]), std::max(byLeft[i], byLeft[j]));
      }
    }
    std::sort(pairs_.begin(), pairs_.end());
  }

  std::vector<PDFTextRun*>& group_;
  std::vector<bool> dropped_;
  std::vector<std::pair<size_t, size_t>> pairs_;  // ascending
  DocumentContext* document_;
  int deleted_ = 0;
};

bool IsCandidate(const PDFTextRun* r) {
  return !r->shadow && !r->isProtected && !r->IsGenerated() && !r->IsDeleted() && !r->text.empty();
}

}  // namespace

void PDFObjectDomain::RemoveDuplicateTextRuns() {
  std::vector<PDFTextRun*> runs = GetSortedTextRuns(6);
  std::erase_if(runs, [](const PDFTextRun* r) { return !IsCandidate(r); });
  int deleted = 0;
  for (size_t start = 0; start < runs.size();) {
    size_t end = start + 1;
    while (end < runs.size() && runs[end]->text == runs[start]->text) ++end;
    if (end - start > 1) {
      std::vector<PDFTextRun*> group(runs.begin() + static_cast<ptrdiff_t>(start),
                                     runs.begin() + static_cast<ptrdiff_t>(end));
      deleted += DuplicateScan(group, document_).Run();
    }
    start = end;
  }
  if (document_ != nullptr) document_->Statistics()[kStatDuplicateRunsDeleted] += deleted;
  Compact();
}
