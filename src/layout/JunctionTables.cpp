// Tables traced through a linked rule grid: each cell is walked clockwise along the neighbour
// links from its top-left junction. Links made with a tolerance can form cycles (two short pieces
// each below the other), so every walk is capped by the piece count.
#include <memory>
#include <new>

#include "DocumentContext.h"
#include "PDFTable.h"
#include "TableStatistics.h"

namespace {

constexpr int kSmall = 151;

enum JunctionClass { kJunction = 0, kHorizontalPiece = 2, kVerticalPiece = 3, kNoJunction = 4 };

// Follows one link from a piece, step by step, until stop says so or the links end; null when the
// links end first or the walk goes round in a circle.
class LinkWalk {
 public:
  LinkWalk(tHVLine* tHVLine::*link, int cap, DocumentContext* document) : link_(link), cap_(cap), document_(document) {}

  template <class Visit, class Stop>
  tHVLine* From(tHVLine* start, Visit visit, Stop stop) const {
    int steps = 0;
    for (tHVLine* p = start->*link_; p != nullptr; p = p->*link_) {
      if (++steps > cap_) {
        CountStatistic(document_, kStatRuleWalkCapped);
        return nullptr;
      }
      if (stop(p)) return p;
      visit(p);
    }
    return nullptr;
  }

  // The last piece of the links; null on a circle or at a piece refused on the way.
  tHVLine* ToEnd(tHVLine* start, bool (*refuse)(const tHVLine*)) const {
    int steps = 0;
    tHVLine* p = start;
    while (p->*link_ != nullptr) {
      p = p->*link_;
      if (++steps > cap_) {
        CountStatistic(document_, kStatRuleWalkCapped);
        return nullptr;
      }
      if (refuse(p)) return nullptr;
    }
    return p;
  }

 private:
  tHVLine* tHVLine::*link_;
  int cap_;
  DocumentContext* document_;
};

// The widest (or tallest) of the pieces offered.
struct Largest {
  bool byWidth;
  tHVLine* best = nullptr;
  void Offer(tHVLine* p) {
    if (best == nullptr || (byWidth ? p->width > best->width : p->height > best->height)) best = p;
  }
};

}  // namespace

int PDFObjectDomain::ClassifyJunction(const tHVLine* p) {
  if (p == nullptr || (p->width > kSmall - 1 && p->height > kSmall - 1)) return kNoJunction;
  const bool sideways = p->left != nullptr || p->right != nullptr;
  const bool upDown = p->above != nullptr || p->below != nullptr;
  if (!sideways && !(p->above != nullptr && p->below != nullptr)) return kNoJunction;
  if ((p->left != nullptr) != (p->right != nullptr) && !upDown) return kNoJunction;
  if (p->left != nullptr && p->right != nullptr && !upDown) return kHorizontalPiece;
  if (p->above != nullptr && p->below != nullptr && !sideways) return kVerticalPiece;
  return kJunction;
}

bool PDFObjectDomain::TraceCellFrame(tHVLine*& cursor, tHVLine** bottomLeft, PDFTable* table, int cap) {
  if (cursor == nullptr) return false;
  auto visit = [&](tHVLine* p) {
    if (table != nullptr) p->visited = true;
  };
  // 1. Up to the top-left junction.
  tHVLine* start = cursor;
  if (start->right == nullptr || ClassifyJunction(start) != kJunction)
    start = LinkWalk(&tHVLine::above, cap, document_).From(
        cursor, [](tHVLine*) {}, [](tHVLine* p) { return p->right != nullptr && ClassifyJunction(p) == kJunction; });
  if (start == nullptr) return false;
  visit(start);
  // 2. Right along the top edge to the top-right corner.
  Largest top{true};
  tHVLine* topRight = LinkWalk(&tHVLine::right, cap, document_)
                          .From(
                              start,
                              [&](tHVLine* p) {
                                visit(p);
                                if (p->below == nullptr) top.Offer(p);
                              },
                              [](tHVLine* p) { return p->below != nullptr && p->width < kSmall; });
  if (topRight == nullptr) return false;
  visit(topRight);
  cursor = topRight;
  // 3.-5. Down the right edge, left along the bottom edge, up the left edge back to the start;
  // each edge ends at the first piece with a link across it.
  auto edge = [&](tHVLine* from, tHVLine* tHVLine::*link, tHVLine* tHVLine::*across, Largest& border) {
    tHVLine* end = LinkWalk(link, cap, document_)
                       .From(
                           from,
                           [&](tHVLine* p) {
                             visit(p);
                             border.Offer(p);
                           },
                           [across](tHVLine* p) { return p->*across != nullptr; });
    if (end != nullptr) visit(end);
    return end;
  };
  Largest right{false}, bottom{true}, left{false};
  tHVLine* bottomRight = edge(topRight, &tHVLine::below, &tHVLine::left, right);
  if (bottomRight == nullptr) return false;
  tHVLine* corner = edge(bottomRight, &tHVLine::left, &tHVLine::above, bottom);
  if (corner == nullptr) return false;
  if (bottomLeft != nullptr) *bottomLeft = corner;
  tHVLine* end = edge(corner, &tHVLine::above, &tHVLine::right, left);
  if (table != nullptr) {
    if (top.best != nullptr) table->SetCellTopBorder(*top.best);
    if (right.best != nullptr) table->SetCellRightBorder(*right.best);
    if (bottom.best != nullptr) table->SetCellBottomBorder(*bottom.best);
    if (left.best != nullptr) table->SetCellLeftBorder(*left.best);
  }
  return end == start;
}

bool PDFObjectDomain::IsClosedHVLineRing(tHVLine* p, int cap) {
  if (p == nullptr) return false;
  tHVLine* q = LinkWalk(&tHVLine::right, cap, document_).ToEnd(p, [](const tHVLine* s) { return s->above != nullptr; });
  if (q == nullptr || q == p || q->width >= kSmall || q->below == nullptr) return false;
  q = LinkWalk(&tHVLine::below, cap, document_).ToEnd(q, [](const tHVLine* s) { return s->right != nullptr; });
  if (q == nullptr || q->left == nullptr) return false;
  q = LinkWalk(&tHVLine::left, cap, document_).ToEnd(q, [](const tHVLine* s) { return s->below != nullptr; });
  if (q == nullptr || q->above == nullptr) return false;
  q = LinkWalk(&tHVLine::above, cap, document_).ToEnd(q, [](const tHVLine* s) { return s->left != nullptr; });
  return q != nullptr && q->right != nullptr && q == p;
}

bool PDFObjectDomain::BuildTableFromJunctions(tHVLineList& list, tHVLine* start) {
  const int cap = list.Count() + 1;
  for (tHVLine* p = list.first; p != nullptr; p = p->next) p->visited = false;
  std::unique_ptr<PDFTable> table(new (std::nothrow) PDFTable());
  if (table == nullptr || start == nullptr) return false;
  table->SetDocument(document_);
  if (IsClosedHVLineRing(start, cap)) {
    tHVLine* rowStart = start;
    for (int i = 0; i < cap; ++i) {
      tHVLine* ahead = rowStart;
      if (!TraceCellFrame(ahead, nullptr, nullptr, cap)) break;
      tHVLine* cell = rowStart;
      for (int j = 0; j < cap; ++j) {
        table->AddCell(i, j);
        if (table->GetCurrentCell() < 0) return false;
        TraceCellFrame(cell, nullptr, table.get(), cap);
        if (!table->CellHasAllBorders()) CountStatistic(document_, kStatJunctionCellOpen);
        if (!TraceCellFrame(ahead, nullptr, nullptr, cap)) break;
      }
      tHVLine* firstCell = rowStart;
      tHVLine* next = nullptr;
      if (!TraceCellFrame(firstCell, &next, nullptr, cap) || next == nullptr) break;
      rowStart = next;
    }
  }
  if (table->GetRowCount() < 1) return false;
  table->ValidateGrid();
  for (tHVLine* p = list.first; p != nullptr; p = p->next)
    if (p->visited) p->deleted = true;
  if (!ReserveChildren(GetChildCount() + 1)) return false;
  AddChild(table.release());
  return true;
}
