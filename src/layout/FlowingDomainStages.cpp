// The flowing domain: the one column of a page that word-processor output writes as running text,
// how it is chosen and grown, and how graphics leave a column.
#include <algorithm>
#include <vector>

#include "ChainHeads.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "PDFImage.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "TextLayoutStatistics.h"

namespace {

struct FlowingCandidate {
  PDFObjectDomain* domain;
  PDFRect rect;
  bool singleColumn;
  double amount;
};

// Columns of running text that stand beside a flowing one (two or three columns of one text) flow
// as well, one after the other: made text boxes, they would be read before the text they stand
// beside.
void FlowColumnsBeside(const std::vector<FlowingCandidate>& candidates, DocumentContext* document) {
  std::vector<const FlowingCandidate*> flowing;
  for (const FlowingCandidate& c : candidates)
    if (c.domain->IsFlowing()) flowing.push_back(&c);
  if (flowing.empty() || !flowing.front()->domain->IsRunningTextColumn()) return;
  for (size_t k = 0; k < flowing.size(); ++k) {
    for (const FlowingCandidate& c : candidates) {
      if (c.domain->IsFlowing() || !c.singleColumn || !StandSideBySide(c.rect, flowing[k]->rect) ||
          !c.domain->IsRunningTextColumn())
        continue;
      c.domain->SetFlowing(true);
      CountStatistic(document, kStatFlowingColumnBeside);
      flowing.push_back(&c);
    }
  }
}

}  // namespace

void PDFObjectDomain::ChooseFlowingDomain() {
  std::vector<FlowingCandidate> candidates;
  for (PDFObject* o : children_) {
    if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    auto* d = static_cast<PDFObjectDomain*>(o);
    if (d->HasFrame()) continue;
    d->SetFlowing(false);
    candidates.push_back({d, d->GetRect(), d->IsSingleColumn(), d->GetTextAmount()});
  }
  // Equal amounts keep their slot order, so that the choice is the same on every run.
  std::stable_sort(candidates.begin(), candidates.end(), [](const FlowingCandidate& a, const FlowingCandidate& b) {
    if (a.singleColumn != b.singleColumn) return a.singleColumn;
    return a.amount > b.amount;
  });
  auto first = std::find_if(candidates.begin(), candidates.end(), [](const FlowingCandidate& c) { return c.singleColumn; });
  if (first == candidates.end()) return;
  // Columns holding nearly as much text as the largest compete on position: the leftmost wins.
  const double threshold = 0.8 * first->amount;
  const FlowingCandidate* winner = &*first;
  for (auto it = first; it != candidates.end() && it->amount >= threshold; ++it) {
    if (!it->singleColumn) continue;
    if (it->rect.left < winner->rect.left || (it->rect.left == winner->rect.left && it->rect.top < winner->rect.top))
      winner = &*it;
  }
  winner->domain->SetFlowing(true);
  FlowColumnsBeside(candidates, document_);
}

int PDFObjectDomain::MergeIntoFlowingDomain() {
  std::vector<SubDomainRecord> records = CollectSubDomains();
  auto flowing = std::find_if(records.begin(), records.end(), [](const SubDomainRecord& r) { return r.domain->IsFlowing(); });
  if (flowing == records.end()) return 0;
  PDFObjectDomain* F = flowing->domain;
  int merged = 0;
  std::vector<PDFObject*> combined;
  for (SubDomainRecord& B : records) {
    if (B.domain == F || !B.singleColumn || B.domain->IsDeleted()) continue;
    // Text on the other side of a table or beside another column is read elsewhere.
    if (JoinCrossesOtherBlock(F, B.domain)) continue;
    combined.assign(F->children_.begin(), F->children_.end());
    combined.insert(combined.end(), B.domain->children_.begin(), B.domain->children_.end());
    if (!IsSingleColumnList(combined.data(), static_cast<int>(combined.size()), nullptr, true)) continue;
    B.domain->MoveChildrenTo(F, -1);
    if (B.domain->GetChildCount() != 0) continue;  // F could not make room: B stays as it is
    F->RemoveEmptyLineRuns();
    F->SetParentLinks();
    F->MergeTextRecursive(false);
    F->SortChildren();
    B.domain->MarkDeleted();
    B.domain->FitQuadToChildren(false);
    flowing->singleColumn = F->IsSingleColumn();
    flowing->amount = F->GetTextAmount();
    flowing->rect = F->GetRect();
    B.singleColumn = false;
    B.amount = 0;
    ++merged;
  }
  Compact();
  if (merged > 0) CountStatistic(document_, kStatFlowingMerged);
  return merged;
}

bool PDFObjectDomain::RemoveEmptyLineRuns() {
  if (!HasLineDescs()) return false;
  for (PDFObject* o : children_) {
    PDFTextRun* head = AsLiveChainHead(o);
    // A run that ends no line alone, or that holds anchored objects, is not an empty line.
    if (head == nullptr || !head->text.empty() || head->GetNext() != nullptr || !head->anchoredObjects.empty())
      continue;
    head->MarkDeleted();
  }
  Compact();
  return FitQuadToChildren(true);
}

int PDFObjectDomain::MoveGraphicsTo(PDFObjectDomain* target, bool keepTurnedText) {
  if (target == nullptr || target == this) return 0;
  target->ReserveChildren(target->GetChildCount() + GetChildCount());
  int moved = 0;
  for (PDFObject*& o : children_) {
    if (o == nullptr) continue;
    const bool text = o->GetType() == PDFOBJ_TEXTRUN;
    if (text && !static_cast<PDFTextRun*>(o)->IsOversized()) continue;
    if (text && keepTurnedText && static_cast<PDFTextRun*>(o)->orientation != 0) continue;
    if (!target->AddChild(o)) continue;
    o->SetParent(target);
    o = nullptr;
    ++moved;
  }
  Compact();
  return moved;
}

bool PDFObjectDomain::ClassifyImagePage(bool* grey, bool* empty) {
  *grey = false;
  *empty = false;
  PDFObject* image = nullptr;
  int live = 0;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() != PDFOBJ_IMAGE) return false;
    image = o;
    ++live;
  }
  if (live == 0) {
    *empty = true;
    CountStatistic(document_, kStatImagePageEmpty);
    return false;
  }
  if (live > 1) return false;
  const PDFRect page{0, 0, pageWidth_, pageHeight_};
  PDFRect shared;
  if (pageWidth_ <= 0 || pageHeight_ <= 0 || !IntersectRects(QuadBox(image->Quad()), page, &shared)) return false;
  if (GetRectArea(shared) < 0.8 * GetRectArea(page)) return false;
  const PDF_IMAGE_DATA* data = static_cast<PDFImage*>(image)->GetImageData();
  if (data != nullptr && data->grey) {
    *grey = true;
    CountStatistic(document_, kStatImagePageGrey);
  }
  CountStatistic(document_, kStatImagePage);
  return true;
}
