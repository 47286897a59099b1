// Rule-piece lists: making, linking, freeing, sorting pieces and blanking the path segments of
// pieces that became something else.
#include <algorithm>
#include <new>

#include "PDFObjectDomain.h"
#include "PDFPathSegment.h"
#include "RuleGeometry.h"

// The list owns its pieces. After an explicit FreeHVLines first is null, so nothing is freed
// twice.
tHVLineList::~tHVLineList() { PDFObjectDomain::FreeHVLines(*this); }

int tHVLineList::Count() const {
  int n = 0;
  for (const tHVLine* p = first; p != nullptr; p = p->next) ++n;
  return n;
}

void PDFObjectDomain::FreeHVLines(tHVLineList& list) {
  while (list.first != nullptr) FreeHVLine(list, list.first);
}

// Mends only prev and next. Links such as left or above in other pieces still point here, so they
// must not be followed once pieces are freed.
void PDFObjectDomain::FreeHVLine(tHVLineList& list, tHVLine* piece) {
  if (piece == nullptr) return;
  if (piece->prev != nullptr) piece->prev->next = piece->next;
  else list.first = piece->next;
  if (piece->next != nullptr) piece->next->prev = piece->prev;
  else list.last = piece->prev;
  delete piece;
}

void PDFObjectDomain::RemoveDeletedHVLines(tHVLineList& list) {
  for (tHVLine* p = list.first; p != nullptr;) {
    tHVLine* next = p->next;
    if (p->deleted) {
      // Blanking comes before freeing, as the piece holds the only list of its segments used here.
      BlankHVLineSources(p);
      FreeHVLine(list, p);
    }
    p = next;
  }
}

// Doesn't unlink the piece from where it was: it must be in no list, or in one being rebuilt whole
// as in SortHVLines.
void PDFObjectDomain::AppendHVLine(tHVLineList& list, tHVLine* piece) {
  if (piece == nullptr) return;
  piece->next = nullptr;
  piece->prev = list.last;
  if (list.last != nullptr) list.last->next = piece;
  else list.first = piece;
  list.last = piece;
}

// Takes the bounds of the four page points, so their order doesn't matter. Without a segment the
// piece gets only colour and order. The caller owns the result, which is in no list yet.
tHVLine* PDFObjectDomain::NewRectHVLine(PDFPathSegment* segment, int32_t colour, int32_t order) {
  auto* piece = new (std::nothrow) tHVLine();
  if (piece == nullptr) return nullptr;
  piece->colour = colour;
  piece->order = order;
  if (segment == nullptr) return piece;
  int64_t minX = segment->pagePoints[0].x, maxX = minX, minY = segment->pagePoints[0].y, maxY = minY;
  for (int i = 1; i < 4; ++i) {
    minX = std::min<int64_t>(minX, segment->pagePoints[i].x);
    maxX = std::max<int64_t>(maxX, segment->pagePoints[i].x);
    minY = std::min<int64_t>(minY, segment->pagePoints[i].y);
    maxY = std::max<int64_t>(maxY, segment->pagePoints[i].y);
  }
  SetPieceBox(*piece, minX, minY, maxX - minX, maxY - minY);
  // The single pointer is passed as an array of one. On failure the piece is freed rather than
  // returned without its source.
  if (!AppendHVLineSources(piece, &segment, 1)) {
    delete piece;
    return nullptr;
  }
  return piece;
}

// Accepts only exactly upright or level strokes; a slanted one gives null. The box is centred on
// the stroke: at x 100 with line width 20 it runs from 90 to 110. A stroke of no length counts as
// upright, and SetPieceBox makes its height 1.
tHVLine* PDFObjectDomain::NewStrokeHVLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, PDFPathSegment* segment,
                                          int32_t colour, int32_t lineWidth, int32_t order) {
  const int64_t xmin = std::min(x1, x2), xmax = std::max(x1, x2);
  const int64_t ymin = std::min(y1, y2), ymax = std::max(y1, y2);
  const int64_t half = lineWidth / 2;
  int64_t x, y, w, h;
  if (xmin == xmax) {
    x = xmin - half, y = ymin, w = lineWidth, h = ymax - ymin;
  } else if (ymin == ymax) {
    x = xmin, y = ymin - half, w = xmax - xmin, h = lineWidth;
  } else {
    return nullptr;
  }
  auto* piece = new (std::nothrow) tHVLine();
  if (piece == nullptr) return nullptr;
  piece->colour = colour;
  piece->order = order;
  SetPieceBox(*piece, x, y, w, h);
  if (segment != nullptr && !AppendHVLineSources(piece, &segment, 1)) {
    delete piece;
    return nullptr;
  }
  return piece;
}

// An empty request is a failure too, so false doesn't always mean that memory ran out.
bool PDFObjectDomain::AppendHVLineSources(tHVLine* piece, PDFPathSegment* const* segments, int count) {
  if (piece == nullptr || segments == nullptr || count <= 0) return false;
  try {
    piece->sources.insert(piece->sources.end(), segments, segments + count);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

int PDFObjectDomain::BlankHVLineSources(tHVLine* piece) {
  for (PDFPathSegment* s : piece->sources) {
    // The segment becomes a move instead of being removed, so the path keeps its current point for
    // whatever segment follows.
    if (s->kind == PDFSEG_LINETO) {
      s->kind = PDFSEG_MOVETO;
    } else if (s->kind == PDFSEG_RECT) {
      s->kind = PDFSEG_MOVETO;
      s->pointCount = 1;
    }
  }
  return piece->SourceCount();
}

// Deleted pieces are included, so callers must skip them. MergePass stops at the first piece of
// another row or column and relies on this order. An empty result may also mean that memory ran
// out.
std::vector<tHVLine*> PDFObjectDomain::GetSortedHVLines(tHVLine* first, bool byRow) {
  std::vector<tHVLine*> pieces;
  try {
    for (tHVLine* p = first; p != nullptr; p = p->next) pieces.push_back(p);
  } catch (const std::exception&) {
    return {};
  }
  std::stable_sort(pieces.begin(), pieces.end(), [byRow](const tHVLine* a, const tHVLine* b) {
    if (byRow) return a->y != b->y ? a->y < b->y : a->x < b->x;
    return a->x != b->x ? a->x < b->x : a->y < b->y;
  });
  return pieces;
}
