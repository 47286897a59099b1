// Rule pieces from a domain's path shapes: the straight axis-aligned parts of filled and stroked
// paths, then the merges that turn the usual drawings of one rule (stacked strips, boxes of five
// bars, rows of three, a filled box with its outline) into one piece, then the size filters.
#include <cstdlib>

#include "DocumentContext.h"
#include "LayoutStatistics.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "RuleGeometry.h"

namespace {

// A side of up to 150 counts as thin. FilterBySize compares it with sides after the zoom is
// divided out, MergeRowsOfThree with the side as stored, and IsWideBoth with both, so a change
// here shifts the merges as well as the filters.
constexpr int kThin = 150;

bool IsCurve(int32_t kind) { return kind >= 2 && kind <= 4; }

bool SamePoint(PDFPoint a, PDFPoint b) { return a.x == b.x && a.y == b.y; }
bool IsAxisLine(PDFPoint a, PDFPoint b) { return a.x == b.x || a.y == b.y; }

// Accepts corners listed with the first edge level (0 and 1 share y, 0 and 3 share x) or with the
// first edge upright (the two swapped), so a rectangle turned by a quarter still passes. Corner 2
// is not read.
bool IsAxisRect(const PDFPathSegment& s) {
  const PDFPoint* p = s.pagePoints;
  return (p[0].y == p[1].y && p[0].x == p[3].x) || (p[0].x == p[1].x && p[0].y == p[3].y);
}

// What one shape contributes: its colours, stroke width in twips and drawing order.
struct ShapeStyle {
  bool filled;
  bool stroked;
  int32_t fillColour;
  int32_t strokeColour;
  int32_t lineWidth;
  int32_t order;
};

// Turns one shape at a time into pieces at the end of the caller's list. The shape is judged as a
// whole before BuildPieces appends anything, so a rejected shape leaves no partial pieces behind.
class PieceBuilder {
 public:
  PieceBuilder(tHVLineList& list, bool horizontalOnly, double zoom)
      : list_(list), horizontalOnly_(horizontalOnly), zoom_(zoom) {}

  void AddShape(PDFShape* shape) {
    int count = 0;
    PDFPathSegment* segments = shape->GetSegments(&count);
    if (segments == nullptr || count == 0) return;
    const int32_t op = shape->GetPaintOp();
    // Adding 0.5 before the truncation rounds to the nearest twip: a line width of 1270 at zoom 1
    // gives 2.5 and so 2, one of 1000 gives about 2.07 and also 2.
    const double width = static_cast<double>(shape->GetLineWidth()) * zoom_ / 635 + 0.5;
    const ShapeStyle style{(op & (PDFPAINT_FILL | PDFPAINT_EVENODD_FILL)) != 0, (op & PDFPAINT_STROKE) != 0,
                           shape->GetFillColor(), shape->GetStrokeColor(), TruncateToInt32(width),
                           shape->GetOrderNumber()};
    // Tried before the general walk because the outline is made of line segments, from which
    // BuildPieces makes pieces only when they are stroked. A match ends the shape here, so its
    // stroke, if it has one, adds no pieces.
    if (style.filled && AddUShape(segments, count, style)) return;
    if (!PassesCheck(segments, count, style)) return;
    BuildPieces(shape, segments, count, style);
  }

 private:
  // Two vertical bars joined by a bottom bar, drawn as one filled outline of eight points.
  bool AddUShape(PDFPathSegment* s, int count, const ShapeStyle& style) {
    // The ninth segment may only be the close; the eight points must be one move followed by seven
    // lines.
    if (count != 8 && !(count == 9 && s[8].kind == PDFSEG_CLOSEPATH)) return false;
    if (s[0].kind != PDFSEG_MOVETO) return false;
    for (int i = 1; i < 8; ++i)
      if (s[i].kind != PDFSEG_LINETO) return false;
    // 64-bit copies, so that the differences between coordinates below cannot overflow.
    int64_t x[8], y[8];
    for (int i = 0; i < 8; ++i) x[i] = s[i].pagePoints[0].x, y[i] = s[i].pagePoints[0].y;
    // The points must run from the outer right end of the open side, down and around the inside,
    // to the outer left end and back along the bottom. For example (100,0) (90,0) (90,50) (10,50)
    // (10,0) (0,0) (0,60) (100,60) gives a left bar 10 by 60 at (0,0), a right bar 10 by 60 at
    // (90,0) and a bottom bar 80 by 10 at (10,50). Another starting point or direction does not
    // match.
    const bool shape = x[5] < x[4] && x[4] < x[1] && x[1] < x[0] && y[0] < y[2] && y[2] < y[7] && x[5] == x[6] &&
                       x[0] == x[7] && x[4] == x[3] && x[1] == x[2] && y[0] == y[1] && y[1] == y[4] && y[4] == y[5] &&
                       y[2] == y[3] && y[6] == y[7];
    if (!shape) return false;
    const int64_t boxes[3][4] = {{x[5], y[5], x[4] - x[5], y[6] - y[5]},
                                 {x[1], y[1], x[0] - x[1], y[7] - y[1]},
                                 {x[3], y[3], x[2] - x[3], y[6] - y[3]}};
    std::vector<PDFPathSegment*> all(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) all[static_cast<size_t>(i)] = &s[i];
    for (const auto& b : boxes) {
      tHVLine* piece = PDFObjectDomain::NewRectHVLine(nullptr, style.fillColour, style.order);
      if (piece == nullptr) continue;
      SetPieceBox(*piece, b[0], b[1], b[2], b[3]);
      // No single segment draws one bar, so each of the three carries the whole outline as its
      // sources.
      PDFObjectDomain::AppendHVLineSources(piece, all.data(), count);
      PDFObjectDomain::AppendHVLine(list_, piece);
    }
    return true;
  }

  // A curve anywhere, a slanted stroke or a slanted rectangle: the shape gives no piece at all.
  static bool PassesCheck(PDFPathSegment* s, int count, const ShapeStyle& style) {
    // The same current and start points as in BuildPieces are followed here, so that each stroked
    // line is tested from where it really begins.
    bool haveCurrent = false, haveStart = false;
    PDFPoint current{}, start{};
    for (int i = 0; i < count; ++i) {
      const PDFPoint p0 = s[i].pagePoints[0];
      switch (s[i].kind) {
        case PDFSEG_MOVETO:
          current = start = p0;
          haveCurrent = haveStart = true;
          break;
        case PDFSEG_LINETO:
          // Slanted lines in a shape that is only filled are let through, since BuildPieces takes
          // nothing from lines without a stroke.
          if (style.stroked && haveCurrent && !IsAxisLine(current, p0)) return false;
          current = p0;
          haveCurrent = true;
          break;
        case PDFSEG_RECT:
          if (!IsAxisRect(s[i])) return false;
          current = start = p0;
          haveCurrent = haveStart = true;
          break;
        case PDFSEG_CLOSEPATH:
          // Closing a path draws a line back to its start, which must be straight along an axis
          // too when it is stroked.
          if (style.stroked && haveCurrent && haveStart && !IsAxisLine(current, start)) return false;
          if (haveStart) current = start;
          break;
        default:
          if (IsCurve(s[i].kind)) return false;
          break;
      }
    }
    return true;
  }

  void AddStroke(PDFPoint a, PDFPoint b, PDFPathSegment* segment, const ShapeStyle& style) {
    PDFObjectDomain::AppendHVLine(list_, PDFObjectDomain::NewStrokeHVLine(a.x, a.y, b.x, b.y, segment,
                                                                          style.strokeColour, style.lineWidth,
                                                                          style.order));
  }

  void BuildPieces(PDFShape* shape, PDFPathSegment* s, int count, const ShapeStyle& style) {
    bool haveCurrent = false, haveStart = false;
    PDFPoint current{}, start{};
    for (int i = 0; i < count; ++i) {
      PDFPathSegment* seg = &s[i];
      const PDFPoint p0 = seg->pagePoints[0];
      switch (seg->kind) {
        case PDFSEG_MOVETO:
          current = start = p0;
          haveCurrent = haveStart = true;
          break;
        case PDFSEG_LINETO:
          if (haveCurrent && haveStart) {
            // When only horizontal pieces are wanted, a line counts only if it starts at the start
            // of its subpath and is the shape's last segment. A move and one line gives a piece; a
            // move and two lines gives none from the first, which is not last, nor from the
            // second, which starts elsewhere.
            const bool allowed = !horizontalOnly_ || (SamePoint(current, start) && i == count - 1);
            if (allowed && style.stroked && IsAxisLine(current, p0)) AddStroke(current, p0, seg, style);
            // The point moves on even when no piece was made, or the next line would be measured
            // from the wrong place.
            current = p0;
          }
          break;
        case PDFSEG_RECT:
          // The fill goes in before the four edges because MergeOutlinedBoxes looks for a filled
          // box directly in front of its four strokes.
          if (style.filled)
            PDFObjectDomain::AppendHVLine(list_, PDFObjectDomain::NewRectHVLine(seg, style.fillColour, style.order));
          if (style.stroked && !horizontalOnly_) {
            const PDFPoint* p = seg->pagePoints;
            // The remainder brings the fourth edge back from corner 3 to corner 0.
            for (int k = 0; k < 4; ++k) AddStroke(p[k], p[(k + 1) % 4], seg, style);
          }
          current = start = p0;
          haveCurrent = haveStart = true;
          break;
        case PDFSEG_CLOSEPATH:
          if (!haveCurrent || !haveStart) {
            shape->Trace("BadClosePath");
            break;
          }
          if (style.stroked && IsAxisLine(current, start)) AddStroke(current, start, seg, style);
          current = start;
          break;
        default:
          break;
      }
    }
  }

  tHVLineList& list_;
  bool horizontalOnly_;
  double zoom_;
};

// Shapes filled with an image and strokes with a dash style give no pieces. A stroked shape that
// has no graphics state counts as undashed.
bool IsRuleSource(PDFObject* o) {
  if (!IsLiveOfType(o, PDFOBJ_SHAPE)) return false;
  auto* shape = static_cast<PDFShape*>(o);
  if (shape->GetFillImage() != nullptr) return false;
  if (shape->IsStroked()) {
    PDFGraphicState* gs = shape->GetGraphicState();
    if (gs != nullptr && gs->GetDashStyle() != 0) return false;
  }
  return true;
}

// A side measured without the domain's zoom.
int32_t Unzoomed(int32_t side, double zoom) { return zoom > 0 ? TruncateToInt32(side / zoom) : side; }

// Must hold on the zoomed page and without the zoom: at zoom 2 a width of 200 fails because it is
// 100 unzoomed, and at zoom 0.5 a width of 100 fails although it is 200 unzoomed.
bool IsWideBoth(int32_t width, double zoom) { return width > kThin && Unzoomed(width, zoom) > kThin; }

// Strips of one colour and width drawn one under the other become one piece.
void MergeStackedStrips(tHVLineList& list, double zoom, DocumentContext* document) {
  // The anchor is the piece that the next one in the list may join. Only neighbours in the list
  // are compared, so a piece that does not fit ends the stack and becomes the new anchor.
  tHVLine* anchor = list.first;
  if (anchor == nullptr) return;
  for (tHVLine* p = anchor->next; p != nullptr; p = p->next) {
    const bool like = p->colour == anchor->colour && p->x == anchor->x && p->width == anchor->width &&
                      IsWideBoth(p->width, zoom);
    if (like && anchor->height >= 10 && std::llabs(int64_t{p->y} - anchor->Bottom()) <= 1) {
      // The height is measured to the new strip's bottom, not summed, so a gap of one is closed:
      // an anchor at y 100 with height 20 and a strip at y 121 with height 20 give 41.
      anchor->height = ClampToInt32(int64_t{p->y} + p->height - anchor->y);
      // Sources move before the piece is marked deleted, so that the surviving piece still answers
      // for everything that was drawn.
      MoveHVLineSources(*anchor, *p);
      p->deleted = true;
      CountStatistic(document, kStatStripsMergedDown);
    } else if (like && anchor->height >= 10 && std::llabs(int64_t{anchor->y} - p->Bottom()) <= 1) {
      // Strips drawn from the bottom up: the newer piece lies above, so it takes over the anchor's
      // extent and becomes the anchor itself.
      p->height = ClampToInt32(int64_t{anchor->y} + anchor->height - p->y);
      MoveHVLineSources(*p, *anchor);
      anchor->deleted = true;
      anchor = p;
      CountStatistic(document, kStatStripsMergedUp);
    } else {
      anchor = p;
    }
  }
  PDFObjectDomain::RemoveDeletedHVLines(list);
}

// Takes 64-bit values so that the difference of two far coordinates cannot overflow.
bool Near(int64_t a, int64_t b) { return std::llabs(a - b) <= 1; }

// A is the top bar and D the bottom bar, equal in x and width; B and G are the left and right
// sides, equal in y and height; E fills the space between them. For example A 100 by 10 at (0,0),
// B 10 by 50 at (0,10), G 10 by 50 at (90,10), D 100 by 10 at (0,60), E 80 by 50 at (10,10). Where
// bars meet, a difference of one is allowed.
bool IsBoxOfFive(const tHVLine& A, const tHVLine& B, const tHVLine& G, const tHVLine& D, const tHVLine& E) {
  return A.x == D.x && A.width == D.width && int64_t{A.y} + A.height < D.y && B.y == G.y && B.height == G.height &&
         int64_t{B.x} + B.width < G.x && Near(B.y, A.Bottom()) && Near(D.y, B.Bottom()) && Near(E.x, B.Right()) &&
         Near(E.y, A.Bottom()) && Near(G.x, E.Right()) && Near(D.y, E.Bottom());
}

// A window of up to n live pieces of first's colour (any colour when anyColour), from first on.
int TakeWindow(tHVLine* first, int n, bool anyColour, tHVLine** out) {
  int taken = 0;
  for (tHVLine* p = first; p != nullptr && taken < n; p = p->next) {
    // A deleted or differently coloured piece ends the window instead of being stepped over, so a
    // full window is a run of direct neighbours. Callers compare the count with n and move on when
    // it is short.
    if (p->deleted || (!anyColour && p->colour != first->colour)) break;
    out[taken++] = p;
  }
  return taken;
}

// Slides a window of five over the list. Merged pieces are only marked and stay linked until the
// end, so the next pointers remain usable during the walk.
void MergeBoxesOfFive(tHVLineList& list) {
  for (tHVLine* p = list.first; p != nullptr;) {
    tHVLine* w[5];
    if (p->deleted || TakeWindow(p, 5, false, w) != 5) {
      p = p->next;
      continue;
    }
    tHVLine* order[5] = {w[0], w[1], w[2], w[3], w[4]};
    if (!IsBoxOfFive(*order[0], *order[1], *order[2], *order[3], *order[4])) {
      // The middle may also come first in the list, with the four bars after it; turning the
      // window by one puts it last, as IsBoxOfFive expects.
      tHVLine* rotated[5] = {w[1], w[2], w[3], w[4], w[0]};
      if (!IsBoxOfFive(*rotated[0], *rotated[1], *rotated[2], *rotated[3], *rotated[4])) {
        p = p->next;
        continue;
      }
      std::copy(rotated, rotated + 5, order);
    }
    tHVLine& A = *order[0];
    // A already has the full width, so only its height grows, down to the bottom bar's lower edge:
    // 60 + 10 - 0 = 70 in a box whose bottom bar is 10 high at y 60.
    A.height = ClampToInt32(int64_t{order[3]->y} + order[3]->height - A.y);
    for (int i = 1; i < 5; ++i) {
      MoveHVLineSources(A, *order[i]);
      order[i]->deleted = true;
    }
    p = w[4]->next;
  }
  PDFObjectDomain::RemoveDeletedHVLines(list);
}

void MergeRowsOfThree(tHVLineList& list) {
  for (tHVLine* p = list.first; p != nullptr;) {
    tHVLine* w[3];
    if (p->deleted || TakeWindow(p, 3, false, w) != 3) {
      p = p->next;
      continue;
    }
    // Sorted from left to right, so the three may have been drawn in any order. The leftmost
    // survives, wherever it stands in the list.
    std::sort(w, w + 3, [](const tHVLine* a, const tHVLine* b) { return a->x != b->x ? a->x < b->x : a->y < b->y; });
    tHVLine &Q = *w[0], &O = *w[1], &P = *w[2];
    // The outer two must agree exactly in y and height, while the middle one may be off by 1 in y
    // and by 5 in height. Rows no higher than kThin are left alone.
    const bool row = Q.x < O.x && O.x < P.x && Q.y == P.y && std::llabs(int64_t{Q.y} - O.y) <= 1 &&
                     Q.height == P.height && Q.height > kThin && Near(O.x, Q.Right()) && Near(P.x, O.Right()) &&
                     std::llabs(int64_t{Q.height} - O.height) <= 5;
    if (!row) {
      p = p->next;
      continue;
    }
    // Both edges are taken before Q changes. With Q at y 100 and height 200, and O at y 99 and
    // height 204, the row runs from 99 to 303. P needs no look, as it is level with Q.
    const int64_t top = std::min(Q.y, O.y);
    const int64_t bottom = std::max<int64_t>(Q.Bottom(), O.Bottom());
    Q.width = ClampToInt32(int64_t{P.x} + P.width - Q.x);
    Q.y = ClampToInt32(top);
    Q.height = ClampToInt32(bottom - top);
    MoveHVLineSources(Q, O);
    MoveHVLineSources(Q, P);
    O.deleted = P.deleted = true;
    // The two are the list's only deleted pieces: they go without a walk of the whole list.
    for (tHVLine* gone : {&O, &P}) {
      // The sources were handed to Q above, so nothing is left here for blanking to reach.
      PDFObjectDomain::BlankHVLineSources(gone);
      PDFObjectDomain::FreeHVLine(list, gone);
    }
    // Read only after O and P have gone, since either may have stood right behind Q.
    p = Q.next;
  }
}

bool SameWithin1(const PDFRect& a, const PDFRect& b) {
  return Near(a.left, b.left) && Near(a.top, b.top) && Near(a.right, b.right) && Near(a.bottom, b.bottom);
}

// A filled box followed by the four strokes of its outline becomes one piece out to the outline's
// outer edges.
void MergeOutlinedBoxes(tHVLineList& list) {
  for (tHVLine* p = list.first; p != nullptr; p = p->next) {
    tHVLine* w[4];
    if (p->deleted || TakeWindow(p, 4, true, w) != 4) continue;
    // The fill must directly precede the four strokes. Only the first stroke's colour is compared
    // with it here.
    tHVLine* F = p->prev;
    if (F == nullptr || F->deleted || F->colour != w[0]->colour) continue;
    PDFRect outer, centre;
    int32_t thickness = 0;
    if (!PDFObjectDomain::MatchFrameOfFour(w, &outer, &centre, &thickness)) continue;
    // A stroke straddles the path it follows, so the fill's edges are compared with the frame's
    // centre lines, not with its outer edges.
    if (!SameWithin1(PieceRect(*F), centre)) continue;
    for (tHVLine* piece : w) {
      MoveHVLineSources(*F, *piece);
      piece->deleted = true;
    }
    SetPieceBox(*F, outer.left, outer.top, int64_t{outer.right} - outer.left, int64_t{outer.bottom} - outer.top);
    // Goes on after the last stroke. The piece that follows has a deleted predecessor and is
    // passed over as a first stroke, but can serve as the fill one step later.
    p = w[3];
  }
}

// Pieces too large for what the caller looks for are dropped without touching the drawing.
void FilterBySize(tHVLineList& list, bool thinOnly, bool horizontalOnly, double zoom) {
  for (tHVLine* p = list.first; p != nullptr; p = p->next) {
    if (p->deleted) continue;
    const bool tall = Unzoomed(p->height, zoom) > kThin;
    const bool wide = Unzoomed(p->width, zoom) > kThin;
    // At zoom 1 a piece 400 wide and 100 high passes both filters, one 100 wide and 400 high
    // passes only thinOnly, and one 400 by 400 passes neither.
    if ((horizontalOnly && tall) || (thinOnly && wide && tall)) {
      p->sources.clear();
      p->deleted = true;
    }
  }
}

}  // namespace

void MoveHVLineSources(tHVLine& to, tHVLine& from) {
  // Moving a piece's sources onto itself would end in the clear below and lose them all.
  if (&to == &from) return;
  PDFObjectDomain::AppendHVLineSources(&to, from.sources.data(), from.SourceCount());
  from.sources.clear();
}

// Refills the list from scratch: pieces are collected, numbered, merged and then filtered. Unless
// ownOnly is set, the root domain's shapes come before this domain's own.
void PDFObjectDomain::BuildHVLines(tHVLineList& list, bool thinOnly, bool horizontalOnly, bool ownOnly) {
  FreeHVLines(list);
  PieceBuilder builder(list, horizontalOnly, zoom_);
  auto addFrom = [&](PDFObjectDomain* domain) {
    for (int i = 0; i < domain->GetChildCount(); ++i) {
      PDFObject* o = domain->GetChild(i);
      if (IsRuleSource(o)) builder.AddShape(static_cast<PDFShape*>(o));
    }
  };
  // When this domain is the root, its shapes are added once, by the next line.
  if (!ownOnly && root_ != nullptr && root_ != this) addFrom(root_);
  addFrom(this);
  int id = 0;
  // Numbered before the merges, so ids follow the list's order at this point and show gaps where
  // pieces were merged or dropped.
  for (tHVLine* p = list.first; p != nullptr; p = p->next) p->id = id++;
  MergeStackedStrips(list, zoom_, document_);
  MergeBoxesOfFive(list);
  MergeRowsOfThree(list);
  RemoveDeletedHVLines(list);
  MergeOutlinedBoxes(list);
  RemoveDeletedHVLines(list);
  // Sizes are judged last, because a merge can make a large area out of thin pieces: three stacked
  // strips 1000 wide and 100 high pass thinOnly one by one, but as one piece 300 high they are
  // dropped.
  FilterBySize(list, thinOnly, horizontalOnly, zoom_);
  RemoveDeletedHVLines(list);
}
