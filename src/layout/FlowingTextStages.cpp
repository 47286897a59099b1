// Flowing text: every picture, shape and text box of a page is anchored to the line of the flowing
// column it stands beside, so that it stays near that line when the text flows; anchored objects
// that must be drawn below others are written first.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "ChainHeads.h"
#include "ChainWalk.h"
#include "DocumentContext.h"
#include "EngineLog.h"
#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTable.h"
#include "TextLayoutStatistics.h"

namespace {

constexpr int kMaxSweeps = 10000;

bool IsValidBox(const PDFRect& r) { return r.left <= r.right && r.top <= r.bottom; }

// Whether a rotation (16.16 degrees, or a matrix's x axis) turns a box a quarter.
bool QuarterTurned(double degrees) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  return (a > 45 && a < 135) || (a > 225 && a < 315);
}

PDFRect CentredBox(PDFPoint centre, int64_t width, int64_t height) {
  return PDFRect{static_cast<int32_t>(centre.x - width / 2), static_cast<int32_t>(centre.y - height / 2),
                 static_cast<int32_t>(centre.x - width / 2 + width), static_cast<int32_t>(centre.y - height / 2 + height)};
}

void SortByOrder(std::vector<PDFObject*>& objects) {
  std::stable_sort(objects.begin(), objects.end(),
                   [](const PDFObject* a, const PDFObject* b) { return a->GetOrderNumber() < b->GetOrderNumber(); });
}

// The line an object is anchored to: the last whose top is not below the object's top.
const FLOWING_LINE_DESC* AnchorLine(const std::vector<const FLOWING_LINE_DESC*>& lines, int32_t top) {
  const FLOWING_LINE_DESC* found = nullptr;
  for (const FLOWING_LINE_DESC* d : lines)
    if (d->top <= top) found = d;
  return found;
}

// A table is anchored to the first line after it: a frame is met where its anchor paragraph starts,
// so the table is read between the lines above and below it.
const FLOWING_LINE_DESC* LineAfter(const std::vector<const FLOWING_LINE_DESC*>& lines, int32_t bottom) {
  for (const FLOWING_LINE_DESC* d : lines)
    if (d->top >= bottom - 40) return d;
  return nullptr;
}

// A line of turned text is anchored to the first line beside or below its top: a shape is met where
// its anchor paragraph starts, so it is read before the paragraph it stands beside, not at the
// page's start. Below every line, the last one takes it.
const FLOWING_LINE_DESC* LineBeside(const std::vector<const FLOWING_LINE_DESC*>& lines, int32_t top) {
  for (const FLOWING_LINE_DESC* d : lines)
    if (d->bottom > top) return d;
  return lines.empty() ? nullptr : lines.back();
}

bool BesideFlowingText(PDFObjectDomain* region, const PDFRect& text, PDFObjectDomain* flowing,
                       const PDFRect& flowingText) {
  if (!StandSideBySide(text, flowingText)) return false;
  return text.left >= flowingText.right || (region->IsRunningTextColumn() && flowing->IsRunningTextColumn());
}

int AnchorCounter(PDF_OBJECT_TYPE type) {
  switch (type) {
    case PDFOBJ_SHAPE:
    case PDFOBJ_TEXTRUN:  // a text shape
      return kStatAnchoredShapes;
    case PDFOBJ_IMAGE:
      return kStatAnchoredImages;
    default:
      return kStatAnchoredDomains;
  }
}

// Moves an anchored object that shares its place with an object of an earlier holder drawn at or
// after it into that holder, so that it is written (and drawn) first.
class DrawingOrder {
 public:
  DrawingOrder(std::vector<std::vector<PDFObject*>*>& holders, bool hasScratch, DocumentContext* document)
      : holders_(holders), hasScratch_(hasScratch), document_(document) {}

  void Run() {
    for (int sweep = 0;; ++sweep) {
      if (sweep == kMaxSweeps) {
        CountStatistic(document_, kStatLoopCapped);
        EngineLogLine("flowing text: drawing order stopped after %d sweeps", kMaxSweeps);
        return;
      }
      if (!Sweep()) return;
    }
  }

 private:
  bool Sweep() {
    bool moved = false;
    for (size_t e = holders_.size(); e-- > 1;) {
      std::vector<PDFObject*>& list = *holders_[e];
      for (PDFObject*& G : list) {
        if (G == nullptr || !IsValidBox(G->GetPageBox())) continue;
        const size_t n = EarlierHolderOver(*G, e);
        if (n == e) continue;
        holders_[n]->push_back(G);
        CountStatistic(document_, n == 0 && hasScratch_ ? kStatAnchorMovedToScratch : kStatAnchorMoved);
        G = nullptr;
        moved = true;
      }
      list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }
    return moved;
  }

  size_t EarlierHolderOver(PDFObject& G, size_t e) const {
    // Paths are set behind the text whatever their order: text a reader meets where it hangs (a
    // region, a table) keeps its line for the rules and grids drawn over it.
    const bool text = G.GetType() == PDFOBJ_DOMAIN || G.GetType() == PDFOBJ_TABLE;
    for (size_t n = 0; n < e; ++n)
      for (PDFObject* Q : *holders_[n])
        if (Q != nullptr && !(text && Q->GetType() == PDFOBJ_SHAPE) && Q->GetOrderNumber() >= G.GetOrderNumber() &&
            RectsIntersect(Q->GetPageBox(), G.GetPageBox()))
          return n;
    return e;
  }

  std::vector<std::vector<PDFObject*>*>& holders_;
  bool hasScratch_;
  DocumentContext* document_;
};

}  // namespace

PDFRect PDFObjectDomain::GetTextExtent() {
  PDFRect box = EmptyExtent();
  for (PDFObject* o : children_) {
    PDFTextRun* run = AsLiveTextRun(o);
    if (run != nullptr && !run->text.empty()) ExtendRect(box, QuadBox(run->Quad()));
  }
  return IsValidBox(box) ? box : GetRect();
}

void PDFObjectDomain::GetObjectBox(PDFObject* object, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  PDFRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  switch (object->GetType()) {
    case PDFOBJ_SHAPE: {
      auto* shape = static_cast<PDFShape*>(object);
      if (!shape->IsFilled() && !shape->IsStroked()) break;
      int steps = 0;
      for (PDFObject* o = object; o != nullptr && o->GetType() == PDFOBJ_SHAPE && steps <= GetChildCount();
           o = o->GetNext(), ++steps) {
        PDFRect part;
        if (static_cast<PDFShape*>(o)->GetBounds(&part, true)) ExtendRect(box, part);
      }
      break;
    }
    case PDFOBJ_IMAGE: {
      const PDFPoint* q = object->Quad();
      int64_t width = GetPointDistance(q[0].x, q[0].y, q[1].x, q[1].y);
      int64_t height = GetPointDistance(q[1].x, q[1].y, q[2].x, q[2].y);
      const ASFixedMatrix& m = object->GetMatrix();
      if (QuarterTurned(std::atan2(static_cast<double>(m.b), static_cast<double>(m.a)) * 180 / M_PI))
        std::swap(width, height);
      const PDFPoint centre{(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
      box = CentredBox(centre, width, height);
      break;
    }
    case PDFOBJ_TEXTRUN: {
      auto* run = static_cast<PDFTextRun*>(object);
      if (!run->IsOversized()) break;
      if (run->orientation == 1 || run->orientation == 2) {
        int length = 0, height = 0;
        PDFPoint centre;
        run->GetChainExtent(&length, &height, &centre, false);
        int64_t w = length, h = height;
        if (QuarterTurned(run->rotation / 65536.0)) std::swap(w, h);
        box = CentredBox(centre, w, h);
      } else {
        run->GetChainBounds(&box.left, &box.top, &box.right, &box.bottom, true);
      }
      break;
    }
    case PDFOBJ_TABLE:
      static_cast<PDFTable*>(object)->GetCellsBounds(&box.left, &box.top, &box.right, &box.bottom);
      break;
    case PDFOBJ_DOMAIN: {
      auto* d = static_cast<PDFObjectDomain*>(object);
      d->FitQuadToChildren(true);
      box = d->GetRect();
      break;
    }
    default:
      break;
  }
  *left = box.left;
  *top = box.top;
  *right = box.right;
  *bottom = box.bottom;
}

void PDFObjectDomain::BuildFlowingText(bool wholeDomain, bool textLinesOnly) {
  PDFObjectDomain* F = wholeDomain ? this : nullptr;
  for (int i = 0; F == nullptr && i < GetChildCount(); ++i) {
    PDFObject* o = GetChild(i);
    if (IsLiveOfType(o, PDFOBJ_DOMAIN) && static_cast<PDFObjectDomain*>(o)->IsFlowing()) F = static_cast<PDFObjectDomain*>(o);
  }
  if (F == nullptr || !F->HasLineDescs()) return;

  auto setBox = [this](PDFObject* o) {
    PDFRect b;
    GetObjectBox(o, &b.left, &b.top, &b.right, &b.bottom);
    o->SetPageBox(b);
  };
  for (PDFObject* o : children_)
    if (o != nullptr && !o->IsDeleted() && o->GetPrev() == nullptr) setBox(o);

  std::vector<const FLOWING_LINE_DESC*> lines;
  for (PDFObject* o : F->children_) {
    PDFTextRun* head = AsLiveChainHead(o);
    if (head == nullptr || head->GetLineDesc() == nullptr) continue;
    if (textLinesOnly && head->text.empty() && head->GetNext() == nullptr) continue;
    lines.push_back(head->GetLineDesc());
  }
  const bool metric = F->IsParagraphOutput();
  // Where the flowing text stands, and whether columns of running text stand beside it: asked only
  // of pages with regions beside the flowing one.
  bool regions = false;
  for (PDFObject* o : children_) regions = regions || (o != F && IsLiveOfType(o, PDFOBJ_DOMAIN));
  const PDFRect flowingText = regions ? F->GetTextExtent() : F->GetRect();
  bool inColumns = false;
  for (PDFObject* o : children_)
    if (regions && IsLiveOfType(o, PDFOBJ_DOMAIN) && o != F && static_cast<PDFObjectDomain*>(o)->IsFlowing() &&
        StandSideBySide(static_cast<PDFObjectDomain*>(o)->GetTextExtent(), flowingText))
      inColumns = true;
  // By index: fillers are added to F, which may be this very domain.
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    PDFObject* O = GetChild(i);
    if (O == nullptr || O->IsDeleted() || O == F || O->GetPrev() != nullptr || O->IsRaised()) continue;
    const PDF_OBJECT_TYPE type = O->GetType();
    // Turned lines too where the page's blocks are not written in reading order anyway (a book
    // writes them as paragraphs where they are read).
    const bool turned = !textLinesOnly && !blocksInReadingOrder_ && AsTurnedLineHead(O) != nullptr;
    if (type != PDFOBJ_SHAPE && type != PDFOBJ_IMAGE && type != PDFOBJ_DOMAIN && type != PDFOBJ_TABLE && !turned)
      continue;
    if (!IsValidBox(O->GetPageBox())) continue;
    // A column of running text beside the flowing one flows after it (it is read after it, not
    // from the line it starts beside), so it is anchored nowhere; so is any region standing wholly to
    // the right of the flowing text, and, on a page of columns, text under them, read after them all.
    auto* region = type == PDFOBJ_DOMAIN ? static_cast<PDFObjectDomain*>(O) : nullptr;
    const PDFRect text = region != nullptr ? region->GetTextExtent() : PDFRect{};
    if (region != nullptr && (BesideFlowingText(region, text, F, flowingText) ||
                              (inColumns && text.top >= flowingText.bottom))) {
      CountStatistic(document_, kStatUnanchored);
      continue;
    }
    // A table beside the flowing column belongs to another column. A book writes what is anchored
    // after the flowing text: its tables, text regions and boxes keep their places in the page's
    // order (a box floated in a paragraph is read next to it). Where the page's blocks are written
    // in reading order (RTF and Word with columns side by side), every table and box stands in
    // that order between the regions of running text.
    if ((textLinesOnly && (type == PDFOBJ_TABLE || type == PDFOBJ_DOMAIN)) ||
        (blocksInReadingOrder_ && (type == PDFOBJ_TABLE || type == PDFOBJ_DOMAIN)) ||
        (type == PDFOBJ_TABLE && (O->GetPageBox().right <= F->GetRect().left || O->GetPageBox().left >= F->GetRect().right))) {
      CountStatistic(document_, kStatUnanchored);
      continue;
    }
    const FLOWING_LINE_DESC* line = type == PDFOBJ_TABLE ? LineAfter(lines, O->GetPageBox().bottom)
                                    : turned             ? LineBeside(lines, O->GetPageBox().top)
                                                         : AnchorLine(lines, O->GetPageBox().top);
    if (line == nullptr) {
      CountStatistic(document_, kStatUnanchored);
      continue;
    }
    auto* last = static_cast<PDFTextRun*>(GetChainTail(line->head));
    PDFTextRun* holder = last;
    if (!last->text.empty()) {
      holder = F->NewFillerRun(last, line->right, line->top, line->right, line->bottom, line->baseline,
                               last->fontSizeTwips, metric);
      if (holder == nullptr || !F->AddChild(holder)) {
        delete holder;
        CountStatistic(document_, kStatUnanchored);
        continue;
      }
      holder->SetParent(F);
      last->LinkNext(holder);
      CountStatistic(document_, kStatAnchorFillers);
    }
    holder->anchoredObjects.push_back(O);
    O->SetAnchored(true);
    CountStatistic(document_, AnchorCounter(type));
  }
  for (PDFObject* o : children_)
    if (o != nullptr && o->IsAnchored() && o->GetPrev() != nullptr) o->UnlinkPrev();

  F->SortChildren();
  F->OrderChildrenByChains();
  std::vector<std::vector<PDFObject*>*> holders;
  std::vector<PDFObject*> scratch;
  for (PDFObject* o : children_) {
    if (o == nullptr || o->IsDeleted() || o->IsAnchored()) continue;
    const bool graphic = o->GetType() == PDFOBJ_SHAPE || o->GetType() == PDFOBJ_IMAGE;
    const bool oversized = o->GetType() == PDFOBJ_TEXTRUN && static_cast<PDFTextRun*>(o)->IsOversized();
    if (!graphic && !oversized) continue;
    // The rest of an anchored line goes with its head.
    if (oversized && o->GetPrev() != nullptr && ChainHeadOf(o)->IsAnchored()) continue;
    if (o->GetPrev() != nullptr) setBox(o);
    scratch.push_back(o);
  }
  if (!scratch.empty()) holders.push_back(&scratch);
  for (PDFObject* o : F->children_) {
    PDFTextRun* r = AsLiveTextRun(o);
    if (r == nullptr || r->anchoredObjects.empty()) continue;
    SortByOrder(r->anchoredObjects);
    holders.push_back(&r->anchoredObjects);
  }
  DrawingOrder(holders, !scratch.empty(), document_).Run();
  for (std::vector<PDFObject*>* list : holders) SortByOrder(*list);
  // Objects that ended with the unanchored are written at their positions after all.
  for (PDFObject* o : scratch) o->SetAnchored(false);
}
