// Building the line chains of a domain: the recursive driver, runs drawn one after another, links
// that cross domains, and chains of like path shapes.
#include <cstdlib>
#include <vector>

#include "ChainEdits.h"
#include "ChainWalk.h"
#include "DocumentContext.h"
#include "LayoutRect.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTextRun.h"
#include "RunGeometry.h"
#include "SharedRulePieces.h"
#include "TextGutters.h"

int PDFObjectDomain::MergeTextRecursive(bool joinAllOutputs) {
  SortByOrderNumber();  // compacts
  {
    // The domains below change the root's shapes only by taking its rules as underlines.
    SharedRulesScope sharing(root_ != nullptr ? root_ : this);
    for (PDFObject* o : children_)
      if (IsLiveOfType(o, PDFOBJ_DOMAIN)) static_cast<PDFObjectDomain*>(o)->MergeTextRecursive(joinAllOutputs);
  }
  BuildRunChains(joinAllOutputs);
  ConvertThinRectsToLines();
  RemoveEmptyPaths();
  return Compact();
}

namespace {

// Whether two regions of unframed text stand side by side: only then may the page show a gutter
// that no one region shows by itself.
bool HasRegionsSideBySide(const std::vector<PDFObject*>& children) {
  std::vector<PDFRect> boxes;
  for (PDFObject* o : children)
    if (IsLiveOfType(o, PDFOBJ_DOMAIN) && !static_cast<PDFObjectDomain*>(o)->HasFrame()) boxes.push_back(QuadBox(o->Quad()));
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j)
      if (boxes[i].top < boxes[j].bottom && boxes[j].top < boxes[i].bottom &&
          (boxes[i].right <= boxes[j].left || boxes[j].right <= boxes[i].left))
        return true;
  return false;
}

}  // namespace

int PDFObjectDomain::MergePageText() {
  if (HasRegionsSideBySide(children_)) pageGutters_ = std::make_shared<const TextGutters>(TextGutters::OfPage(*this, SectionsMemo()));
  const int count = MergeTextRecursive(false);
  pageGutters_.reset();
  return count;
}

const TextGutters* PDFObjectDomain::GetPageGutters() const {
  return root_ != nullptr && root_ != this ? root_->GetPageGutters() : pageGutters_.get();
}

void PDFObjectDomain::BuildRunChains(bool joinAllOutputs) {
  const bool rulesToUnderlines = GetLayoutMode() != 2;
  if (rulesToUnderlines) ConvertRulesToUnderlines(false);
  LinkRunsInDrawingOrder(false);
  JoinRunsIntoLines();
  JoinChainsOnBaseline(joinAllOutputs);
  if (rulesToUnderlines) ConvertRulesToUnderlines(true);
}

// Runs drawn one right after the other that continue each other on one line are linked.
void PDFObjectDomain::LinkRunsInDrawingOrder(bool skipWhitespace) {
  std::vector<PDFTextRun*> runs = GetSortedChainHeads(7);
  PDFTextRun* P = nullptr;
  for (PDFTextRun* R : runs) {
    if (!R->IsChainHead()) continue;
    if (P == nullptr) {
      P = R;
      continue;
    }
    PDFObject* tail = ChainTailOf(P);
    if (tail->GetType() == PDFOBJ_TEXTRUN) P = static_cast<PDFTextRun*>(tail);
    const int o = P->orientation;
    const bool sameLine = R->GetOrderNumber() == int64_t{P->GetOrderNumber()} + 1 && R->orientation == o && o >= 0 &&
                          o <= 2 && CrossPosition(*R) == CrossPosition(*P);
    if (sameLine && P != R && P->GetNext() == nullptr && !(skipWhitespace && (P->IsWhitespace() || R->IsWhitespace()))) {
      const int64_t L = RunLength(*P);
      const int64_t S = P->extraSpacing;
      const int64_t end = AlongPosition(*P) + L;
      const int64_t at = AlongPosition(*R);
      if ((S <= 0 || S < (L - S) / 2) && at >= end - L / 10 && at < end + L / 10) {
        P->extraSpacing = ClampSpacing(S + at - end);
        P->LinkNext(R);
      }
    }
    P = R;
  }
}

int PDFObjectDomain::UnlinkRunsAcrossDomains() {
  for (PDFObject* o : children_) {
    if (o == nullptr) continue;
    if (o->GetPrev() != nullptr && o->GetPrev()->GetParent() != this) {
      o->UnlinkPrev();
      CountStatistic(document_, kStatLinkAcrossDomainsCut);
    }
    if (o->GetNext() != nullptr && o->GetNext()->GetParent() != this) {
      o->UnlinkNext();
      CountStatistic(document_, kStatLinkAcrossDomainsCut);
    }
    if (o->GetType() == PDFOBJ_DOMAIN) static_cast<PDFObjectDomain*>(o)->UnlinkRunsAcrossDomains();
  }
  return GetChildCount();
}

namespace {

bool SameShapeStyle(PDFShape* r, PDFShape* s) {
  if (r->IsFilled() || r->GetPaintOp() != s->GetPaintOp() || r->GetLineWidth() != s->GetLineWidth() ||
      r->GetFillOpacity() != s->GetFillOpacity() || r->GetStrokeOpacity() != s->GetStrokeOpacity() ||
      r->GetFillColor() != s->GetFillColor() || r->GetStrokeColor() != s->GetStrokeColor() ||
      r->GetFillImage() != nullptr || s->GetFillImage() != nullptr)
    return false;
  const PDFGraphicState* a = r->GetGraphicState();
  const PDFGraphicState* b = s->GetGraphicState();
  if (a == nullptr || b == nullptr) return a == b;
  return *a == *b;
}

// Whether following object's chain forward reaches target (a link to it would close a circle).
bool ChainReaches(PDFObject* object, PDFObject* target) {
  int steps = 0;
  for (PDFObject* o = object; o != nullptr && steps < kMaxChainSteps; o = o->GetNext(), ++steps)
    if (o == target) return true;
  return false;
}

}  // namespace

// Consecutive unfilled shapes of one style are chained (at most 8000 points a chain) so that the
// writers draw them as one.
void PDFObjectDomain::JoinShapes() {
  if (!joinShapes_) return;
  PDFShape* R = nullptr;
  int64_t points = 0;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() != PDFOBJ_SHAPE) {
      if (o->GetType() == PDFOBJ_DOMAIN) static_cast<PDFObjectDomain*>(o)->JoinShapes();
      R = nullptr;
      continue;
    }
    auto* S = static_cast<PDFShape*>(o);
    const int64_t own = S->GetPointCount();
    if (R != nullptr && SameShapeStyle(R, S) && points + own <= 8000 && !ChainReaches(S, R)) {
      if (R->GetNext() != nullptr) {
        R->UnlinkNext();
        CountStatistic(document_, kStatShapeLinkReplaced);
      }
      S->UnlinkPrev();
      R->LinkNext(S);
      points += own;
    } else if (S->GetPrev() == nullptr) {
      points = own;
    }
    R = S;
  }
}

bool InsertGapSpace(PDFObjectDomain& domain, PDFTextRun* P, PDFTextRun* B) {
  if (!P->FillGapWithSpace(B)) return false;
  PDFTextRun* space = P->NextRun();
  if (space != B && !domain.AddChild(space)) {
    P->UnlinkNext();
    space->UnlinkNext();
    delete space;
    return false;
  }
  return true;
}
