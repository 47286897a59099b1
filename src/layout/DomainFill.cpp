// A background rectangle that covers a whole domain (a table row or cell) becomes the domain's
// fill colour; the rectangle may have been drawn in several pieces.
#include <algorithm>
#include <cstdlib>

#include "DocumentContext.h"
#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "RuleGeometry.h"
#include "TextLayoutStatistics.h"

namespace {

bool Within(int64_t a, int64_t b, int64_t tolerance) { return std::abs(a - b) <= tolerance; }

// Accepts null and returns null for it, so calls can be chained past the end of the list.
tHVLine* NextLive(tHVLine* p) {
  for (p = p != nullptr ? p->next : nullptr; p != nullptr && p->deleted;) p = p->next;
  return p;
}

// The piece is only marked and stays linked until RemoveDeletedHVLines, so a loop standing on it
// can still step to the next rule.
void Absorb(tHVLine& into, tHVLine& piece) {
  MoveHVLineSources(into, piece);
  piece.deleted = true;
}

void SetBox(tHVLine& F, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  SetPieceBox(F, left, top, right - left, bottom - top);
}

// Pieces of the candidate colour stacked under F: F grows down over them.
void AbsorbStackedPieces(tHVLine& F, DocumentContext* document) {
  // Rules of another colour are passed over, but the first rule of F's colour that does not
  // continue the stack ends the scan. Each piece is tested against the bottom F has already grown
  // to: with F ending at 120, a piece from 121 to 151 is taken, and the next must start within 150
  // to 152.
  for (tHVLine* p = NextLive(&F); p != nullptr; p = NextLive(p)) {
    if (p->colour != F.colour) continue;
    if (p->x != F.x || p->width != F.width || !Within(p->y, F.Bottom(), 1)) break;
    SetBox(F, F.x, F.y, F.Right(), p->Bottom());
    Absorb(F, *p);
    CountStatistic(document, kStatFillStacked);
  }
}

// Takes only an unbroken run of rules right after F: the first one of another colour or reaching
// outside F ends it. F's box does not change.
void AbsorbInnerPieces(tHVLine& F, DocumentContext* document) {
  for (tHVLine* p = NextLive(&F); p != nullptr; p = NextLive(p)) {
    if (p->colour != F.colour || p->x < F.x || p->y < F.y || p->Right() > F.Right() || p->Bottom() > F.Bottom()) break;
    Absorb(F, *p);
    CountStatistic(document, kStatFillInner);
  }
}

// F and the next two rules side by side, of one height, touching: F becomes their union.
bool JoinThreePieces(tHVLine& F, DocumentContext* document) {
  tHVLine* b = NextLive(&F);
  tHVLine* c = NextLive(b);
  if (b == nullptr || c == nullptr) return false;
  tHVLine* p[3] = {&F, b, c};
  // Drawing order need not be left to right, so the pieces are sorted by x before their edges are
  // compared.
  std::sort(p, p + 3, [](const tHVLine* x, const tHVLine* y) { return x->x != y->x ? x->x < y->x : x->y < y->y; });
  tHVLine &L = *p[0], &M = *p[1], &R = *p[2];
  // The outer two must agree exactly in top and height; the middle one may be off by 1 in its top
  // and by 5 in its height.
  if (!(L.x < M.x && M.x < R.x) || R.y != L.y || !Within(M.y, L.y, 1) || R.height != L.height) return false;
  if (L.colour != F.colour || M.colour != F.colour || R.colour != F.colour) return false;
  if (!Within(M.x, L.Right(), 1) || !Within(R.x, M.Right(), 1) || !Within(L.height, M.height, 5)) return false;
  // The union is worked out first because L, M or R is F itself, whose box is about to change.
  const int64_t left = L.x, top = std::min(L.y, M.y), right = R.Right(), bottom = std::max(L.Bottom(), M.Bottom());
  for (tHVLine* q : {b, c}) Absorb(F, *q);
  SetBox(F, left, top, right, bottom);
  CountStatistic(document, kStatFillThreePieces);
  return true;
}

// F and the next rule left and right, the two after them above and below between them.
bool JoinFourPieces(tHVLine& F, DocumentContext* document) {
  tHVLine* b = NextLive(&F);
  tHVLine* c = NextLive(b);
  tHVLine* d = NextLive(c);
  if (b == nullptr || c == nullptr || d == nullptr) return false;
  // Either of the first two may be the left one, and either of the last two the upper one.
  tHVLine& L = F.x <= b->x ? F : *b;
  tHVLine& R = F.x <= b->x ? *b : F;
  tHVLine& U = c->y <= d->y ? *c : *d;
  tHVLine& D = c->y <= d->y ? *d : *c;
  for (const tHVLine* q : {&L, &R, &U, &D})
    if (q->colour != F.colour) return false;
  if (U.y != L.y || R.y != L.y || !Within(U.x, L.Right(), 1) || !Within(U.Right(), R.x, 1)) return false;
  if (!Within(D.y, U.Bottom(), 1) || L.height != R.height || U.x != D.x || U.width != D.width) return false;
  // F is one of the two sides, which share top and height, so its own top and height serve for the
  // union.
  const int64_t left = L.x, right = R.Right(), top = F.y, height = F.height;
  for (tHVLine* q : {b, c, d}) Absorb(F, *q);
  SetPieceBox(F, left, top, right - left, height);
  CountStatistic(document, kStatFillFourPieces);
  return true;
}

// F may fall short of the rectangle by 3 on the left, top and right and by 5 at the bottom, and
// may overhang it by any amount. For a rectangle from 100 to 500 across, F must start at 103 or
// before and end at 497 or after.
bool CoversRect(const tHVLine& F, const PDFRect& rect) {
  return F.x <= int64_t{rect.left} + 3 && F.y <= int64_t{rect.top} + 3 && F.Right() >= int64_t{rect.right} - 3 &&
         F.Bottom() >= int64_t{rect.bottom} - 5;
}

}  // namespace

// Only the first rule of the list is tried as the fill, after it has taken in its pieces. A domain
// that already has a colour (anything but -1) is left alone.
void PDFObjectDomain::DetectDomainFill(const PDFRect& rect) {
  if (backgroundColor_ != -1) return;
  SortByOrderNumber();
  tHVLineList list;
  BuildHVLines(list, false, false, true);
  TraceStage("DetectDomainFillBegin", list.first);
  tHVLine* F = list.first;
  if (F == nullptr) return;
  AbsorbStackedPieces(*F, document_);
  RemoveDeletedHVLines(list);
  AbsorbInnerPieces(*F, document_);
  RemoveDeletedHVLines(list);
  // A failed join of three changes nothing, so the join of four starts from the same list. F is
  // the survivor of every join, which keeps this pointer valid through the removals.
  if (!JoinThreePieces(*F, document_)) JoinFourPieces(*F, document_);
  RemoveDeletedHVLines(list);
  PDFRect shared;
  if (IntersectRects(PieceRect(*F), rect, &shared) && CoversRect(*F, rect)) {
    // The sources are blanked first, so that the paths this empties can be removed and the
    // children compacted. F's colour has to be read before the list is freed.
    BlankHVLineSources(F);
    F->deleted = true;
    RemoveEmptyPaths();
    Compact();
    backgroundColor_ = F->colour;
    CountStatistic(document_, kStatDomainFills);
  }
  FreeHVLines(list);
}
