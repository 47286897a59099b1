// Tables drawn the way a word processor draws table borders: row by row, a top edge of small
// corner squares and horizontal bars, then the row's vertical bars, and a closing edge at the foot.
#include <memory>
#include <new>

#include "DocumentContext.h"
#include "PDFTable.h"
#include "TableStatistics.h"

namespace {

// The comparisons are strict, so a side of 150 is still small and one of 151 makes a bar.
constexpr int kSmall = 151;

enum PieceClass { kCorner = 0, kCornerPair = 1, kHorizontalBar = 2, kVerticalBar = 3, kOther = 4 };

bool IsCorner(const tHVLine* p) { return p != nullptr && !p->deleted && p->width < kSmall && p->height < kSmall; }

// The second square must be the very next piece in the chain, in the same column and of the same
// width, and either end exactly where p begins in y or share its y. The sum is taken in 64 bits so
// that it cannot overflow. p must not be null, which Classify checks first.
bool IsCornerPair(const tHVLine* p) {
  const tHVLine* r = p->next;
  return IsCorner(p) && IsCorner(r) && r->x == p->x && r->width == p->width &&
         (int64_t(r->y) + r->height == p->y || r->y == p->y);
}

PieceClass Classify(const tHVLine* p) {
  if (p == nullptr || p->deleted) return kOther;
  // Each pair also passes IsCorner, so the pair has to be tested first or it would be read as two
  // single corners.
  if (IsCornerPair(p)) return kCornerPair;
  if (IsCorner(p)) return kCorner;
  const bool joinedSideways = p->left != nullptr && p->right != nullptr && p->above == nullptr && p->below == nullptr;
  if (p->height < kSmall && (p->width >= kSmall || joinedSideways)) return kHorizontalBar;
  if (p->width < kSmall && p->height >= kSmall) return kVerticalBar;
  return kOther;
}

// The reading of one candidate table; Run answers whether the pattern closed.
class WordTableReader {
 public:
  WordTableReader(PDFTable& table, tHVLine* first, DocumentContext* document)
      : t_(table), cursor_(first), document_(document) {}

  // Reads with one piece of lookahead: c is the class of q and n that of the piece after it,
  // because most states can tell only from what follows whether a row or an edge ends here.
  // cursor_ therefore runs one piece ahead of q.
  bool Run() {
    tHVLine* q = cursor_;
    int c = PDFObjectDomain::ClassifyNextRect(cursor_);
    while (q != nullptr) {
      q->visited = true;
      tHVLine* next = cursor_;
      const int n = PDFObjectDomain::ClassifyNextRect(cursor_);
      const Step step = Advance(q, c, n);
      if (step == kFail) return false;
      if (step == kFinish) {
        // A pair takes up two links of the chain, so the end lies one link further on. It may be
        // null when the table closes with the last piece.
        end_ = c == kCornerPair ? q->next->next : q->next;
        return true;
      }
      q = next;
      c = n;
    }
    Count(kStatWordTableUnfinished);
    return false;
  }

  // The piece after the last one the table used.
  tHVLine* End() const { return end_; }

 private:
  enum Step { kGoOn, kFail, kFinish };

  Step Fail(int statistic) {
    Count(statistic);
    return kFail;
  }
  void Count(int statistic) { CountStatistic(document_, statistic); }

  Step Advance(tHVLine* q, int c, int n) {
    switch (state_) {
      case 0: return FirstTopEdge(q, c, n);
      case 1: return RowVerticals(q, c, n);
      case 2: return NextTopEdge(q, c, n);
      case 3: return ClosingAfterPair(q, c, n);
      default: return ClosingAfterBar(q, c, n);
    }
  }

  // The first edge runs from one corner pair to another. For two columns it reads pair, bar,
  // corner, bar, pair; the opening pair adds cell 0, the single corner adds cell 1, and the
  // closing pair adds none and must be followed by a vertical bar.
  Step FirstTopEdge(tHVLine* q, int c, int n) {
    if (c == kCornerPair) {
      if (phase_ == 0) {
        j_ = 0;
        t_.AddCell(0, 0);
        t_.SetCellExtraBorders(*q, *q->next);
        phase_ = 1;
        return n == kHorizontalBar ? kGoOn : Fail(kStatWordTableBadStart);
      }
      if (phase_ != 1 || n != kVerticalBar) return Fail(kStatWordTableBadStart);
      j_ = -1;
      state_ = 1;
      phase_ = 2;
      verticalsInRow_ = 0;
      return kGoOn;
    }
    if (c == kCorner && phase_ != 1) return Fail(kStatWordTableBadStart);
    return EdgePiece(q, c);
  }

  // A corner on a top edge starts the next cell; a bar is that cell's top border.
  Step EdgePiece(tHVLine* q, int c) {
    if (c == kCorner) {
      ++j_;
      t_.AddCell(i_, j_);
      t_.SetCellExtraBorders(*q, *q);
      return kGoOn;
    }
    if (c == kHorizontalBar) {
      t_.SetCellTopBorder(*q);
      return kGoOn;
    }
    return Fail(kStatWordTableBadEdge);
  }

  // One bar is the right border of cell j - 1 and the left border of cell j.
  Step StartNextCell(tHVLine* q) {
    // The top edge has already fixed how many cells the row has. With two cells, j_ may go from -1
    // to 0 and then to 1; another start is refused.
    if (j_ >= t_.GetCellCountInRow(i_) - 1) return Fail(kStatWordTableTooManyCells);
    ++j_;
    t_.AddCell(i_, j_);
    t_.SetCellLeftBorder(*q);
    return kGoOn;
  }

  Step RowVerticals(tHVLine* q, int c, int n) {
    if (c != kVerticalBar) return Fail(kStatWordTableBadVerticals);
    // The border setters take no cell index, so the right border has to be set before
    // StartNextCell moves on to the next cell. The row's first bar has no cell to its left, hence
    // j_ is -1 there.
    if (j_ >= 0) t_.SetCellRightBorder(*q);
    ++verticalsInRow_;
    if (n == kCorner) {
      ++i_;
      j_ = -1;
      state_ = 2;
      cornersOnEdge_ = 0;
      return kGoOn;
    }
    // What follows a bar chooses how the table closes: a corner pair leads to state 3, a
    // horizontal bar to state 4, and another vertical bar stays in this row.
    if (StartNextCell(q) == kFail) return kFail;
    if (n == kCornerPair) state_ = 3;
    else if (n == kHorizontalBar) state_ = 4, phase_ = 3;
    return kGoOn;
  }

  Step NextTopEdge(tHVLine* q, int c, int n) {
    if (c == kCorner) ++cornersOnEdge_;
    if (c == kCorner && n == kVerticalBar) {
      j_ = -1;
      // The corner that ends the edge is counted but adds no cell, so the edge has as many corners
      // as the row above has vertical bars: two cells give three of each.
      if (verticalsInRow_ != cornersOnEdge_) return Fail(kStatWordTableCornerCountMismatch);
      state_ = 1;
      verticalsInRow_ = 0;
      return kGoOn;
    }
    return EdgePiece(q, c);
  }

  // The last row's vertical bars come mixed with its bottom edge. Two columns read vertical, pair,
  // bar, vertical, corner, bar, vertical, pair, the first vertical having been taken by
  // RowVerticals. The first pair moves phase_ from 2 to 3 and the second finishes the table.
  Step ClosingAfterPair(tHVLine* q, int c, int n) {
    switch (c) {
      case kCorner:
        if (j_ > 0) {
          t_.AddCell(i_, j_ - 1);
          t_.AddCell(i_, j_);
        }
        return kGoOn;
      case kCornerPair:
        if (phase_ != 2) return kFinish;
        phase_ = 3;
        return kGoOn;
      case kHorizontalBar:
        t_.SetCellBottomBorder(*q);
        return kGoOn;
      case kVerticalBar:
        if (j_ >= 0) t_.SetCellRightBorder(*q);
        if (phase_ == 3 && n == kCornerPair) return kGoOn;
        return StartNextCell(q);
      default:
        return Fail(kStatWordTableBadEdge);
    }
  }

  // The closing edge without corner pairs: two columns read vertical, bar, vertical, bar,
  // vertical, corner, and that single corner finishes the table.
  Step ClosingAfterBar(tHVLine* q, int c, int n) {
    switch (c) {
      case kCorner:
        return kFinish;
      case kHorizontalBar:
        t_.SetCellBottomBorder(*q);
        return kGoOn;
      case kVerticalBar:
        if (phase_ == 3 && n == kCorner) {
          t_.SetCellRightBorder(*q);
          return kGoOn;
        }
        return StartNextCell(q);
      default:
        return Fail(kStatWordTableBadEdge);
    }
  }

  PDFTable& t_;
  tHVLine* cursor_;
  DocumentContext* document_;
  tHVLine* end_ = nullptr;
  int state_ = 0;
  // 0 before the first corner pair, 1 along the first top edge, 2 once that edge has closed, 3
  // within the closing edge.
  int phase_ = 0;
  int i_ = 0;
  int j_ = -1;
  int verticalsInRow_ = 0;
  int cornersOnEdge_ = 0;
};

// The piece at end is left untouched; a null end marks the chain to its last piece.
void MarkPieces(tHVLine* first, tHVLine* end, bool on) {
  for (tHVLine* p = first; p != nullptr && p != end; p = p->next) p->consumed = p->ownerExcluded = on;
}

}  // namespace

int PDFObjectDomain::ClassifyNextRect(tHVLine*& cursor) {
  if (cursor == nullptr) return kOther;
  const PieceClass c = Classify(cursor);
  // The class is taken before the cursor moves. Deleted pieces are then skipped, so the caller's
  // next piece is a live one or null.
  cursor = c == kCornerPair ? cursor->next->next : cursor->next;
  while (cursor != nullptr && cursor->deleted) cursor = cursor->next;
  return c;
}

bool PDFObjectDomain::BuildTableFromRects(tHVLine* first) {
  std::unique_ptr<PDFTable> table(new (std::nothrow) PDFTable());
  if (table == nullptr || first == nullptr) return false;
  table->SetDocument(document_);
  WordTableReader reader(*table, first, document_);
  if (!reader.Run()) return false;
  if (!table->ValidateGrid()) {
    CountStatistic(document_, kStatWordTableGridRefused);
    return false;
  }
  // The pieces are marked before the table is installed, and the marks are cleared over the same
  // range if it is refused.
  MarkPieces(first, reader.End(), true);
  // release() gives up ownership before the answer is known, so the unique_ptr frees the table
  // only on the earlier returns.
  if (!InstallTable(table.release(), first, false)) {
    MarkPieces(first, reader.End(), false);
    CountStatistic(document_, kStatWordTableRefused);
    return false;
  }
  CountStatistic(document_, kStatWordTableInstalled);
  return true;
}
