// Boxes drawn around text become framed sub-domains (text boxes); a frame around one picture
// becomes the picture's border.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "DocumentContext.h"
#include "ObjectMoveOptions.h"
#include "PDFObjectDomain.h"
#include "PDFPathSegment.h"
#include "PDFShape.h"
#include "RuleGeometry.h"
#include "TextLayoutStatistics.h"

namespace {

constexpr int32_t kMinBoxSide = 200;
constexpr int32_t kPictureSlack = 3;

int32_t Width(const PDFRect& r) { return r.right - r.left; }
int32_t Height(const PDFRect& r) { return r.bottom - r.top; }
PDFRect Shrunk(const PDFRect& r, int32_t by) { return PDFRect{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

bool Within(int32_t a, int32_t b, int32_t tolerance) { return std::abs(int64_t{a} - b) <= tolerance; }

bool SameRectWithin(const PDFRect& a, const PDFRect& b, int32_t tolerance) {
  return Within(a.left, b.left, tolerance) && Within(a.top, b.top, tolerance) && Within(a.right, b.right, tolerance) &&
         Within(a.bottom, b.bottom, tolerance);
}

// Four live rules from first on; false when the list ends or one is deleted.
bool TakeFour(tHVLine* first, tHVLine* out[4]) {
  tHVLine* r = first;
  for (int i = 0; i < 4; ++i, r = r->next) {
    if (r == nullptr || r->deleted) return false;
    out[i] = r;
  }
  return true;
}

struct Frame {
  tHVLine* rules[4] = {};
  PDFRect outer{}, centre{};
  int32_t width = 0;
};

bool MatchFrame(tHVLine* first, Frame& f) {
  return first != nullptr && TakeFour(first, f.rules) && PDFObjectDomain::MatchFrameOfFour(f.rules, &f.outer, &f.centre, &f.width);
}

// What one frame candidate found: the box frame, its fill and its shadow.
struct BoxCandidate {
  Frame frame;
  std::vector<tHVLine*> used;  // every rule taken, in list order
  int32_t borderColour = -1;
  bool fill = false;
  int32_t fillColour = -1;
  int32_t fillOrder = -1;
  bool shadow = false;
  int32_t shadowColour = -1;
  int32_t dx = 0, dy = 0;
};

// The same frame drawn twice, the first copy offset right and down: the second is the box, the
// first its shadow.
bool IsShadowOf(const Frame& shadow, const Frame& box, int32_t* dx, int32_t* dy) {
  if (shadow.width != box.width) return false;
  for (int i = 0; i < 4; ++i)
    if (shadow.rules[i]->width != box.rules[i]->width || shadow.rules[i]->height != box.rules[i]->height) return false;
  *dx = shadow.outer.left - box.outer.left;
  *dy = shadow.outer.top - box.outer.top;
  if (*dx < 0 || *dx >= Width(box.outer) || *dy < 0 || *dy >= Height(box.outer)) return false;
  return shadow.outer.right - box.outer.right == *dx && shadow.outer.bottom - box.outer.bottom == *dy;
}

// The four rules drawn just before first, in list order.
bool MatchFrameBefore(tHVLine* first, Frame& f) {
  tHVLine* r = first;
  for (int i = 0; i < 4 && r != nullptr; ++i) r = r->prev;
  return r != nullptr && MatchFrame(r, f) && f.rules[3]->next == first;
}

// The frame found may be either copy: searches walk the rules from the last drawn backwards, so
// they meet the box before its shadow.
bool MatchShadowFrame(const Frame found, BoxCandidate& c) {
  Frame other;
  int32_t dx = 0, dy = 0;
  if (MatchFrame(found.rules[3]->next, other) && IsShadowOf(found, other, &dx, &dy)) {
    c.frame = other;
    c.used.assign(found.rules, found.rules + 4);
    c.used.insert(c.used.end(), other.rules, other.rules + 4);
    c.shadowColour = found.rules[0]->colour;
  } else if (MatchFrameBefore(found.rules[0], other) && IsShadowOf(other, found, &dx, &dy)) {
    c.frame = found;
    c.used.assign(other.rules, other.rules + 4);
    c.used.insert(c.used.end(), found.rules, found.rules + 4);
    c.shadowColour = other.rules[0]->colour;
  } else {
    return false;
  }
  c.borderColour = c.frame.rules[0]->colour;
  c.shadow = true;
  c.dx = dx;
  c.dy = dy;
  return true;
}

// A rectangle drawn just before the frame on its centre lines is the fill; one before that, the
// size of the frame and offset into it, is the shadow.
void MatchFillAndShadow(BoxCandidate& c, DocumentContext* document) {
  CountStatistic(document, kStatTextBoxCandidates);
  tHVLine* fill = c.frame.rules[0]->prev;
  if (fill == nullptr || fill->deleted || !SameRectWithin(PieceRect(*fill), c.frame.centre, 1)) return;
  c.fill = true;
  c.fillColour = fill->colour;
  c.fillOrder = fill->order;
  c.used.insert(c.used.begin(), fill);
  CountStatistic(document, kStatTextBoxFills);
  tHVLine* shadow = fill->prev;
  if (shadow == nullptr || shadow->deleted) return;
  const int32_t W = c.frame.width;
  if (!Within(shadow->width, fill->width + W, 4) || !Within(shadow->height, fill->height + W, 4)) return;
  const int32_t sx = shadow->x - fill->x, sy = shadow->y - fill->y;
  if (sx < 0 || sx >= fill->width || sy < 0 || sy >= fill->height) return;
  c.shadow = true;
  c.shadowColour = shadow->colour;
  c.dx = shadow->x - c.frame.outer.left;
  c.dy = shadow->y - c.frame.outer.top;
  c.used.insert(c.used.begin(), shadow);
  CountStatistic(document, kStatTextBoxShadows);
}

// The path objects that drew the rules, in rule order, each once in a row.
std::vector<PDFObject*> SourceObjects(const std::vector<tHVLine*>& rules) {
  std::vector<PDFObject*> objects;
  for (const tHVLine* r : rules)
    for (PDFPathSegment* s : r->sources)
      if (s != nullptr && s->owner != nullptr && (objects.empty() || objects.back() != s->owner)) objects.push_back(s->owner);
  return objects;
}

int32_t SmallestOrder(const std::vector<tHVLine*>& rules) {
  int32_t order = -1;
  for (const tHVLine* r : rules)
    if (r->order >= 0 && (order < 0 || r->order < order)) order = r->order;
  return order;
}

struct DomainDeleter {
  void operator()(PDFObjectDomain* d) const { delete d; }
};
using OwnedDomain = std::unique_ptr<PDFObjectDomain, DomainDeleter>;

}  // namespace

bool PDFObjectDomain::BuildTextBox(tHVLine* firstRule, bool picturesOnly) {
  BoxCandidate c;
  if (!MatchFrame(firstRule, c.frame)) return false;
  c.borderColour = firstRule->colour;
  if (MatchShadowFrame(c.frame, c)) {
    CountStatistic(document_, kStatTextBoxShadowFrame);
  } else {
    c.used.assign(c.frame.rules, c.frame.rules + 4);
    MatchFillAndShadow(c, document_);
  }
  const PDFRect outer = c.frame.outer;
  const int32_t W = c.frame.width;
  if (Width(outer) < 2 * W || Height(outer) < 2 * W || Width(outer) < kMinBoxSide || Height(outer) < kMinBoxSide) {
    CountStatistic(document_, kStatTextBoxTooSmall);
    return false;
  }

  std::vector<PDFObject*> sources = SourceObjects(c.used);
  OwnedDomain D(CreateSubDomain());
  if (D == nullptr) {
    CountStatistic(document_, kStatTextBoxNoMemory);
    return false;
  }
  D->SetFrame(true, c.borderColour, W, c.fill, c.fillColour, c.shadow, c.shadowColour, c.dx, c.dy);
  D->SetRootDomain(root_ != nullptr ? root_ : this);
  ObjectMoveOptions move;
  move.wholeOnly = true;
  move.excluded = sources.data();
  move.excludedCount = static_cast<int32_t>(sources.size());
  if (c.fill) move.orderLimit = c.fillOrder;
  MoveObjectsInRect(D.get(), outer, move);
  D->SetPageFrame(Shrunk(outer, W / 2), pageWidth_, pageHeight_, zoom_);
  D->SetOrderNumber(c.fill ? c.fillOrder : SmallestOrder(c.used));
  Compact();

  if (!c.shadow && D->IsFramedPicture(outer, W)) {
    PDFObject* picture = D->GetChild(0);
    picture->SetStrokeColor(c.borderColour);
    picture->SetLineWidth(W * 635);
    const PDFRect inner = Shrunk(outer, W);
    PDFPoint* q = picture->Quad();
    q[0] = {inner.left, inner.top};
    q[1] = {inner.right, inner.top};
    q[2] = {inner.right, inner.bottom};
    q[3] = {inner.left, inner.bottom};
    picture->UpdateBounds();
    D->MoveChildrenTo(this, -1);
    // The bars are now the picture's border: they are drawn no more, and a later search for
    // frames cannot find this one again.
    for (tHVLine* r : c.frame.rules) {
      BlankHVLineSources(r);
      r->consumed = true;
    }
    CountStatistic(document_, kStatFramedPictures);
    return true;
  }

  if (!picturesOnly) {
    OwnedDomain box(static_cast<PDFObjectDomain*>(D->Clone()));
    if (box == nullptr) {
      CountStatistic(document_, kStatTextBoxNoMemory);
    } else {
      box->SetDocument(document_);
      box->SetRootDomain(D->GetRootDomain());
      box->SetParentLinks();
      box->MergeTextRecursive(true);
      int reason = -1;
      if (c.fill && (box->CountImages() > 0 || box->CountShapes() > 0 || box->CountOversizedRuns() > 0 ||
                     box->CountFramedSubDomains() > 0 || box->CountSubDomains(nullptr) > 0))
        reason = kStatTextBoxRejectedGraphics;
      else if (box->CountTables() > 0)
        reason = kStatTextBoxRejectedTable;
      else if (box->CountTextCharacters() == 0)
        reason = kStatTextBoxRejectedNoText;
      else if (!box->IsSingleColumn())
        reason = kStatTextBoxRejectedColumns;
      if (reason >= 0) {
        CountStatistic(document_, reason);
      } else if (ReserveChildren(GetChildCount() + box->GetChildCount() + 1)) {
        D.reset();  // the originals go with it: the box holds their copies
        box->MoveGraphicsTo(this);
        PDFObjectDomain* added = box.release();
        AddChild(added);
        added->SetParent(this);
        added->SetParentLinks();
        CountStatistic(document_, kStatTextBoxes);
        return true;
      }
    }
  }
  D->MoveChildrenTo(this, -1);
  SetParentLinks();
  return false;
}

bool PDFObjectDomain::IsFramedPicture(const PDFRect& outer, int32_t width) {
  if (!hasFrame_) return false;
  SortByOrderNumber();
  PDFObject* first = GetChild(0);
  if (!IsLiveOfType(first, PDFOBJ_IMAGE)) return false;
  const PDFRect& b = first->GetBounds();
  const int32_t reach = width + kPictureSlack;
  return outer.left <= b.left && b.left <= outer.left + reach && outer.top <= b.top && b.top <= outer.top + reach &&
         outer.right - reach <= b.right && b.right <= outer.right && outer.bottom - reach <= b.bottom &&
         b.bottom <= outer.bottom;
}

void PDFObjectDomain::ClearHVLineSources(tHVLine* rule) {
  if (rule != nullptr) std::vector<PDFPathSegment*>().swap(rule->sources);
}

void PDFObjectDomain::UndeleteHVLines(tHVLineList& list) {
  for (tHVLine* p = list.first; p != nullptr; p = p->next) p->deleted = false;
}

