// Whether the lines of a domain (or of two groups of objects) form one column: no two lines share a
// baseline or overlap vertically.
#include "ChainSummary.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

namespace {

PDFTextRun* AsTextHead(PDFObject* o) {
  if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_TEXTRUN) return nullptr;
  auto* r = static_cast<PDFTextRun*>(o);
  return r->GetPrev() == nullptr ? r : nullptr;
}

}  // namespace

bool SummarizeLines(PDFObject* const* objects, int count, std::vector<ChainSummary>* out) {
  out->clear();
  for (int i = 0; i < count; ++i) {
    PDFTextRun* head = AsTextHead(objects[i]);
    if (head == nullptr) continue;
    if (head->IsOversized() || head->orientation != 0 || head->font == nullptr) return false;
    out->push_back(SummarizeChain(head, false, nullptr));
  }
  return true;
}

bool PDFObjectDomain::IsSingleColumn() { return IsSingleColumnList(children_.data(), GetChildCount(), nullptr, false); }

bool PDFObjectDomain::IsSingleColumnList(PDFObject* const* objects, int count, int* outIndex, bool requireText) {
  if (outIndex != nullptr) *outIndex = 0;
  std::vector<ChainSummary> chains;
  std::vector<int> indices;
  for (int i = 0; i < count; ++i) {
    PDFTextRun* head = AsTextHead(objects[i]);
    if (head == nullptr) continue;
    if (head->IsOversized() || head->orientation != 0 || head->font == nullptr) return false;
    if (requireText && head->GetNext() == nullptr && head->text.empty()) continue;
    chains.push_back(SummarizeChain(head, false, nullptr));
    indices.push_back(i);
  }
  const int broken = FindBreakingLine(chains, nullptr, true, false, outIndex == nullptr);
  if (outIndex != nullptr) {
    // The line the pairwise scan stopped at: the breaking one, or the last one it began from.
    if (broken >= 0) *outIndex = indices[static_cast<size_t>(broken)];
    else if (chains.size() >= 2) *outIndex = indices[chains.size() - 2];
  }
  return broken < 0;
}

bool PDFObjectDomain::CanJoinSideBySide(PDFObject* const* groupA, int countA, PDFObject* const* groupB, int countB) {
  if (countA <= 0 || countB <= 0) return false;
  std::vector<ChainSummary> chains;
  std::vector<int> groups;
  auto collect = [&](PDFObject* const* group, int count, int id) {
    for (int i = 0; i < count; ++i) {
      PDFTextRun* head = AsTextHead(group[i]);
      if (head == nullptr) continue;
      ChainSummary s = SummarizeChain(head, true, document_);
      if (head->IsOversized() || head->orientation != 0 || !s.measurable) return false;
      chains.push_back(s);
      groups.push_back(id);
    }
    return true;
  };
  if (!collect(groupA, countA, 0) || !collect(groupB, countB, 1)) return false;
  return FindBreakingLine(chains, &groups, false, true, true) < 0;
}

bool PDFObjectDomain::IsSingleChain() {
  PDFTextRun* only = nullptr;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted() || o->GetPrev() != nullptr) continue;
    if (o->GetType() != PDFOBJ_TEXTRUN || only != nullptr) return false;
    only = static_cast<PDFTextRun*>(o);
  }
  if (only == nullptr || only->orientation != 0 || only->IsOversized()) return false;
  int extra = 0, negative = 0;
  return only->MeasureChainText(&extra, &negative, document_, nullptr) >= 0;
}
