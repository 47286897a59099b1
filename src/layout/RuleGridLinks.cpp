// Rule pieces as a grid: cut at every crossing of a horizontal and a vertical piece, contained
// and overlapped pieces dropped, and each piece linked to the pieces touching its four ends.
// Every repeated pass is capped by the piece count.
#include <algorithm>
#include <new>
#include <vector>

#include "PDFObjectDomain.h"

namespace {

// A piece up to this high can act as the level one at a crossing, a piece up to this wide as the
// upright one. A piece small both ways can act as either.
constexpr int kThin = 150;
constexpr int kCrossingPasses = 4;

bool Live(const tHVLine* p) { return p != nullptr && !p->deleted; }

// Edges may coincide, so two equal boxes each lie within the other.
bool Within(const tHVLine& p, const tHVLine& q) {
  return p.x >= q.x && p.Right() <= q.Right() && p.y >= q.y && p.Bottom() <= q.Bottom();
}

// Needs a piece that is in no list yet; when at was the tail, the new piece becomes list.last.
void InsertAfter(tHVLineList& list, tHVLine* at, tHVLine* piece) {
  piece->prev = at;
  piece->next = at->next;
  if (at->next != nullptr) at->next->prev = piece;
  else list.last = piece;
  at->next = piece;
}

// Copies the box, colour and order but neither the sources nor the links to neighbours, so a
// cut-off piece holds no path segments of its own. The piece is in no list until InsertAfter puts
// it there.
tHVLine* NewPiece(const tHVLine& like, int32_t id) {
  auto* piece = new (std::nothrow) tHVLine();
  if (piece == nullptr) return nullptr;
  piece->id = id;
  piece->order = like.order;
  piece->colour = like.colour;
  piece->x = like.x;
  piece->y = like.y;
  piece->width = like.width;
  piece->height = like.height;
  return piece;
}

// Removes [from, to) from the piece along one axis: the part after it becomes a new piece with
// the same id, linked after the piece; a piece left with nothing is deleted. False when memory
// runs out.
bool RemoveRange(tHVLineList& list, tHVLine* piece, bool alongX, int32_t from, int32_t to) {
  // Both are references into the piece, so writing them changes it at once; end has to be worked
  // out before either is written.
  int32_t& start = alongX ? piece->x : piece->y;
  int32_t& size = alongX ? piece->width : piece->height;
  const int32_t end = start + size;
  // The range must at least touch the piece, as the new size is taken from the range's ends alone.
  // Taking 40 to 60 from a piece at 50 to 100 leaves 60 to 100; from a piece at 0 to 100 it leaves
  // 0 to 40 and a new piece at 60 to 100.
  if (start >= from) {
    size = end - to;
    start = to;
  } else {
    if (end > to) {
      // Made before the piece's size is written, so running out of memory here leaves the piece
      // whole.
      tHVLine* rest = NewPiece(*piece, piece->id);
      if (rest == nullptr) return false;
      (alongX ? rest->x : rest->y) = to;
      (alongX ? rest->width : rest->height) = end - to;
      InsertAfter(list, piece, rest);
    }
    size = from - start;
  }
  // Only flagged, not unlinked: callers are still walking the list and hold pointers to its
  // pieces.
  if (size <= 0) piece->deleted = true;
  return true;
}

// Makes the range a piece of its own with id -1, which CutHVLinesAtCrossing won't cut again. A
// range that only touches an end, or equals the whole piece, is refused. Cutting 20 at 40 from a
// piece at 0 to 100 lists 0 to 40, then 60 to 100, then the cut 40 to 60.
bool CutAt(tHVLineList& list, tHVLine* q, bool alongX, int32_t at, int32_t size) {
  if (q == nullptr) return false;
  const int32_t start = alongX ? q->x : q->y;
  const int32_t extent = alongX ? q->width : q->height;
  if (at == start + extent || at + size == start || (at == start && size == extent)) return false;
  tHVLine* cut = NewPiece(*q, -1);
  if (cut == nullptr) return false;
  (alongX ? cut->x : cut->y) = at;
  (alongX ? cut->width : cut->height) = size;
  InsertAfter(list, q, cut);
  return RemoveRange(list, q, alongX, at, at + size);
}

// Tests edges with the bounds included, so pieces that merely touch count as crossing: q from 100
// to 110 down the page meets an r that ends at 110. CutHVLinesAtCrossing sorts out the contacts
// that need no cut.
bool Crosses(const tHVLine& q, const tHVLine& r) {
  auto inY = [&](int32_t edge) { return r.y <= edge && edge <= r.Bottom(); };
  auto inX = [&](int32_t edge) { return q.x <= edge && edge <= q.Right(); };
  return (inY(q.y) || inY(q.Bottom())) && (inX(r.x) || inX(r.Right()));
}

// Sets both directions at once, so from and to must name opposite sides. It overwrites what is
// there; LinkPair checks first that both ends are free.
void Link(tHVLine* q, tHVLine* r, tHVLine* tHVLine::*from, tHVLine* tHVLine::*to) {
  q->*from = r;
  r->*to = q;
}

bool Near(int64_t a, int64_t b, int k) { return (a > b ? a - b : b - a) <= k; }

// Neighbours in a row need exactly the same y, while neighbours in a column may differ in x by up
// to k. With k = 2, a piece at x 100 ending at 500 links to one at x 102 starting at 501.
void LinkPair(tHVLine* q, tHVLine* r, int k) {
  if (q->y == r->y && q->x != r->x) {
    if (Near(q->Right(), r->x, k) && q->right == nullptr && r->left == nullptr) Link(q, r, &tHVLine::right, &tHVLine::left);
    else if (Near(q->x, r->Right(), k) && q->left == nullptr && r->right == nullptr)
      Link(q, r, &tHVLine::left, &tHVLine::right);
  } else if (q->y != r->y && Near(q->x, r->x, k)) {
    if (Near(q->Bottom(), r->y, k) && q->below == nullptr && r->above == nullptr)
      Link(q, r, &tHVLine::below, &tHVLine::above);
    else if (Near(q->y, r->Bottom(), k) && q->above == nullptr && r->below == nullptr)
      Link(q, r, &tHVLine::above, &tHVLine::below);
  }
}

// A snapshot: pieces inserted later are not in it, and its pointers stay good while pieces are
// only flagged as deleted.
std::vector<tHVLine*> LivePieces(tHVLine* first) {
  std::vector<tHVLine*> out;
  for (tHVLine* p = first; p != nullptr; p = p->next)
    if (Live(p)) out.push_back(p);
  return out;
}

}  // namespace

// Joining comes first, so that a stroke drawn in bits is cut as one piece. Linking comes last,
// since cuts shorten pieces and add new ones that carry no links.
bool PDFObjectDomain::MergeHVLines(tHVLineList& list) {
  TraceStage("BeforeMerge", list.first);
  MergeCollinearHVLines(list.first);
  TraceStage("AfterMerge", list.first);
  RemoveContainedHVLines(list.first);
  TraceStage("AfterRemove", list.first);
  // Each pass takes the pieces there at its start; pieces cut off in a pass wait for the next.
  int cuts = 0;
  // When the first pass cuts nothing the loop ends, as another would meet the same pieces.
  for (int pass = 0; pass < kCrossingPasses && (pass == 0 || cuts > 0); ++pass) {
    for (tHVLine* q : LivePieces(list.first)) {
      // A cut earlier in this pass may have deleted a piece of the snapshot.
      if (!Live(q) || q->height > kThin) continue;
      for (tHVLine* r = list.first; r != nullptr; r = r->next) {
        if (r == q || !Live(r) || r->width > kThin || !Crosses(*q, *r)) continue;
        if (CutHVLinesAtCrossing(list, q, r)) {
          ++cuts;
          // The cut has changed q's extent, so q takes one cut a pass and its remainder waits for
          // the next.
          break;
        }
      }
    }
  }
  // Exact contacts are linked first; wider gaps, up to 3, then get only the ends still free.
  for (int k = 0; k <= 3; ++k) LinkHVLines(list.first, k);
  return true;
}

void PDFObjectDomain::LinkHVLines(tHVLine* first, int tolerance) {
  const std::vector<tHVLine*> pieces = LivePieces(first);
  for (tHVLine* q : pieces)
    for (tHVLine* r : pieces)
      if (q != r) LinkPair(q, r, tolerance);
}

// Of two equal boxes the one with the lower id goes, and with equal ids the later one in the list.
void PDFObjectDomain::RemoveContainedHVLines(tHVLine* first) {
  for (tHVLine* p = first; p != nullptr; p = p->next) {
    if (!Live(p)) continue;
    for (tHVLine* q = p->next; q != nullptr; q = q->next) {
      if (!Live(q) || !Within(*p, *q)) continue;
      (p->id < q->id ? p : q)->deleted = true;
      break;
    }
  }
}

int PDFObjectDomain::CompareNestedHVLines(const tHVLine* p, const tHVLine* q) {
  if (!Live(p) || !Live(q) || !Within(*p, *q)) return 0;
  return p->id - q->id;
}

// Treats p as the level piece and q as the upright one. With p at x 0 to 1000, y 500 to 520 and q
// at x 400 to 420, y 0 to 1000, p keeps 0 to 400 and a new piece takes 420 to 1000; the crossing
// is the 20 by 20 square, and q splits into 0 to 500 and 520 to 1000.
bool PDFObjectDomain::CutHVLinesAtCrossing(tHVLineList& list, tHVLine* p, tHVLine* q) {
  // Crossing squares have id -1 and are never cut again; equal ids mark parts of one piece, which
  // must not cut each other.
  if (p->id < 0 || q->id < 0 || p->id == q->id) return false;
  const bool xOverlap = p->x < q->Right() && q->x < p->Right();
  const bool endToEnd = p->Bottom() == q->y || q->Bottom() == p->y;
  // The contacts refused from here on are corners that only touch, a q beside the end of a p at
  // least as high, a q that covers p's width or meets it end to end, and two pieces of one column.
  if (endToEnd && !xOverlap) return false;
  if (p->height >= q->height && (p->Right() == q->x || p->x == q->Right())) return false;
  if (q->width >= p->width && (endToEnd || (q->x <= p->x && q->Right() >= p->Right()))) return false;
  if (p->x == q->x && p->width == q->width) return false;
  tHVLine* crossing = NewPiece(*p, -1);
  if (crossing == nullptr) return false;
  crossing->x = q->x;
  crossing->width = q->width;
  crossing->order = std::max(p->order, q->order);
  // The part of p right of q is linked after p before the crossing piece is, so that the list
  // keeps x order.
  if (!RemoveRange(list, p, true, q->x, q->Right())) {
    // The crossing piece is in no list yet, so nothing else would free it.
    delete crossing;
    return false;
  }
  InsertAfter(list, p, crossing);
  // Cutting p along x left its y and height alone, so they still give the range to take out of q.
  return RemoveRange(list, q, false, p->y, p->Bottom());
}

bool PDFObjectDomain::CutHVLineX(tHVLineList& list, tHVLine* q, int32_t x, int32_t width) {
  return CutAt(list, q, true, x, width);
}

bool PDFObjectDomain::CutHVLineY(tHVLineList& list, tHVLine* q, int32_t y, int32_t height) {
  return CutAt(list, q, false, y, height);
}

bool PDFObjectDomain::JoinStackedVerticalHVLines(tHVLine* first) {
  // Asking for a neighbour both above and below leaves the top and bottom pieces of a stack
  // unjoined.
  auto isBarPiece = [](const tHVLine* p) {
    return Live(p) && p->left == nullptr && p->right == nullptr && p->above != nullptr && p->below != nullptr;
  };
  bool any = false;
  // Each pass that goes on has deleted at least one piece, so this many passes are enough.
  const int cap = static_cast<int>(LivePieces(first).size()) + 1;
  for (int pass = 0; pass < cap; ++pass) {
    bool joined = false;
    for (tHVLine* r = first; r != nullptr; r = r->next) {
      tHVLine* s = r->above;
      if (!isBarPiece(r) || s == r || !isBarPiece(s) || s->x != r->x || s->width != r->width || s->colour != r->colour)
        continue;
      s->deleted = true;
      r->above = s->above;
      if (r->above != nullptr) r->above->below = r;
      s->above = s->below = nullptr;
      // The height is set while r->y still holds the old top, which Bottom() needs. With r at 300
      // to 400 and s starting at 200, r becomes 200 high from 200.
      r->height = r->Bottom() - s->y;
      r->y = s->y;
      // The sources move to r because RemoveDeletedHVLines blanks those of a deleted piece, which
      // would wipe part of the joined bar.
      r->sources.insert(r->sources.end(), s->sources.begin(), s->sources.end());
      s->sources.clear();
      joined = true;
    }
    any |= joined;
    if (!joined) break;
  }
  return any;
}

void PDFObjectDomain::TrimOverlappedHVLines(tHVLine* first) {
  const int cap = static_cast<int>(LivePieces(first).size()) + 1;
  for (int pass = 0; pass < cap; ++pass) {
    bool trimmed = false;
    for (tHVLine* q = first; q != nullptr; q = q->next) {
      if (!Live(q)) continue;
      for (tHVLine* r = first; r != nullptr; r = r->next) {
        if (!Live(r) || r == q) continue;
        // Here r covers the top of q, so q keeps what is below: 0 to 100 against 0 to 30 becomes
        // 30 to 100. The other case cuts q's right end back to r's start: 0 to 100 against 60 to
        // 150 becomes 0 to 60. Neither can leave q empty.
        if (q->id < r->id && q->y == r->y && q->x == r->x && q->width == r->width && r->height < q->height) {
          q->height = q->Bottom() - r->Bottom();
          q->y = r->Bottom();
          trimmed = true;
        } else if (q->y == r->y && q->height == r->height && q->x < r->x && r->x < q->Right() &&
                   r->Right() >= q->Right()) {
          q->width = r->x - q->x;
          trimmed = true;
          break;
        }
      }
    }
    if (!trimmed) break;
  }
}

void PDFObjectDomain::SortHVLines(tHVLineList& list) {
  std::vector<tHVLine*> pieces;
  for (tHVLine* p = list.first; p != nullptr; p = p->next) pieces.push_back(p);
  std::stable_sort(pieces.begin(), pieces.end(), [](const tHVLine* a, const tHVLine* b) {
    if (a->y != b->y) return a->y < b->y;
    if (a->x != b->x) return a->x < b->x;
    return a->id < b->id;
  });
  // The vector holds every piece, deleted ones too, so the list can be emptied and relinked;
  // AppendHVLine overwrites the old prev and next.
  list.first = list.last = nullptr;
  for (tHVLine* p : pieces) AppendHVLine(list, p);
}
