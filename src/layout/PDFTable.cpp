/*
 * Keeps a table as a flat list of cells, with a hash index from row and index in row to a position
 * in that list. A builder calls AddCell or SelectCell to make a cell current, and the cell setters
 * and getters then work on that one. AddCell and Clone only append to the list, which keeps the
 * positions held in the index and in currentCell_ valid. The grid queries read rows, spans and
 * borders back from the cells, while the whitespace, fitting and paragraph stages pass work on to
 * each cell's domain. Stages that borrow currentCell_ for their walk put it back afterwards.
 */
#include "PDFTable.h"

#include <algorithm>
#include <climits>
#include <new>

#include "LayoutRect.h"
#include "MSWordTableCell.h"

PDFTable::PDFTable() { SetGenerated(true); }

PDFTable::~PDFTable() {
  MarkDeleted();
  cells_.clear();
}

// Puts the row in the upper 32 bits and the index in the lower, so (2, 3) gives
// 0x0000000200000003. The casts through uint32_t stop a negative index from being sign-extended
// over the row half.
uint64_t PDFTable::CellKey(int32_t row, int32_t indexInRow) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32) | static_cast<uint32_t>(indexInRow);
}

int PDFTable::FindCell(int32_t row, int32_t indexInRow) const {
  auto it = cellIndex_.find(CellKey(row, indexInRow));
  return it == cellIndex_.end() ? -1 : it->second;
}

int PDFTable::SelectCell(int32_t row, int32_t indexInRow) {
  currentCell_ = FindCell(row, indexInRow);
  return currentCell_;
}

bool PDFTable::AddCell(int32_t row, int32_t indexInRow) {
  const int existing = FindCell(row, indexInRow);
  if (existing >= 0) {
    currentCell_ = existing;
    return false;
  }
  // INT32_MAX is refused because row + 1 and indexInRow + 1 are computed below and would overflow.
  // Negative positions are never stored, so the lookup above cannot find them and they end here.
  if (row < 0 || indexInRow < 0 || row == INT32_MAX || indexInRow == INT32_MAX) {
    currentCell_ = -1;
    return false;
  }
  try {
    auto cell = std::make_unique<CTableCell>(row, indexInRow);
    cell->SetDocument(GetDocument());
    if (static_cast<size_t>(row) >= rowCellCounts_.size()) rowCellCounts_.resize(static_cast<size_t>(row) + 1, 0);
    // The index entry is made first, with the position the cell is about to take. If push_back
    // then throws, the handler erases the entry again; erasing a key that was never added does
    // nothing.
    cellIndex_.emplace(CellKey(row, indexInRow), static_cast<int>(cells_.size()));
    cells_.push_back(std::move(cell));
  } catch (const std::exception&) {
    cellIndex_.erase(CellKey(row, indexInRow));
    currentCell_ = -1;
    return false;
  }
  // The counts grow only once the cell is stored. They record the highest position, not how many
  // cells exist: adding (4, 2) to an empty table gives rowCount_ 5 and a count of 3 for row 4,
  // while rows 0 to 3 count 0. Callers that walk by row and index must therefore expect FindCell
  // to answer -1 for gaps.
  rowCount_ = std::max(rowCount_, row + 1);
  rowCellCounts_[static_cast<size_t>(row)] = std::max(rowCellCounts_[static_cast<size_t>(row)], indexInRow + 1);
  currentCell_ = static_cast<int>(cells_.size()) - 1;
  return true;
}

int PDFTable::GetCellCountInRow(int32_t row) const {
  return row >= 0 && static_cast<size_t>(row) < rowCellCounts_.size() ? rowCellCounts_[static_cast<size_t>(row)] : 0;
}

// Answers null for any position outside the list, including the -1 that stands for no current
// cell; Current() relies on this. The table keeps ownership of the cell.
CTableCell* PDFTable::GetCellAt(int i) const {
  return i >= 0 && i < GetCellCount() ? cells_[static_cast<size_t>(i)].get() : nullptr;
}

CTableCell* PDFTable::Current() const { return GetCellAt(currentCell_); }

void PDFTable::SetCellExtraBorders(const tHVLine& a, const tHVLine& b) {
  if (CTableCell* c = Current()) c->SetExtraBorders(a, b);
}
void PDFTable::SetCellTopBorder(const tHVLine& line) {
  if (CTableCell* c = Current()) c->SetTopBorder(line);
}
void PDFTable::SetCellLeftBorder(const tHVLine& line) {
  if (CTableCell* c = Current()) c->SetLeftBorder(line);
}
void PDFTable::SetCellRightBorder(const tHVLine& line) {
  if (CTableCell* c = Current()) c->SetRightBorder(line);
}
void PDFTable::SetCellBottomBorder(const tHVLine& line) {
  if (CTableCell* c = Current()) c->SetBottomBorder(line);
}
void PDFTable::SetCellRowSpan(int32_t n) {
  if (CTableCell* c = Current()) c->SetRowSpan(n);
}
void PDFTable::SetCellColumnSpan(int32_t n) {
  if (CTableCell* c = Current()) c->SetColumnSpan(n);
}
void PDFTable::SetCellGridRow(int32_t n) {
  if (CTableCell* c = Current()) c->SetGridRow(n);
}
void PDFTable::SetCellGridColumn(int32_t n) {
  if (CTableCell* c = Current()) c->SetGridColumn(n);
}
int32_t PDFTable::GetCellRowSpan() const { return Current() ? Current()->GetRowSpan() : -1; }
int32_t PDFTable::GetCellColumnSpan() const { return Current() ? Current()->GetColumnSpan() : -1; }
int32_t PDFTable::GetCellGridRow() const { return Current() ? Current()->GetGridRow() : -1; }
int32_t PDFTable::GetCellGridColumn() const { return Current() ? Current()->GetGridColumn() : -1; }

bool PDFTable::GetCellInfo(MSWordTableCell* out) const {
  const CTableCell* c = Current();
  if (c == nullptr) return false;
  c->GetCellInfo(out);
  return true;
}

PDFObjectDomain* PDFTable::GetCellDomain() const {
  CTableCell* c = Current();
  return c != nullptr ? c->GetDomain() : nullptr;
}

bool PDFTable::GetCellBorderBounds(PDFRect* out) const { return Current() != nullptr && Current()->GetBorderBounds(out); }
bool PDFTable::GetCellInnerRect(PDFRect* out) const { return Current() != nullptr && Current()->GetInnerRect(out); }
bool PDFTable::GetCellCentreRect(PDFRect* out) const { return Current() != nullptr && Current()->GetCentreRect(out); }

// Finds the cell at the bottom right corner of the current cell's span by grid position, not by
// index in row. A cell at grid column 2, row 1 with column span 3 and row span 2 looks for column
// 4, row 2. Null means either that nothing is spanned or that no cell sits at that corner. The
// sums are 64-bit so that large spans cannot overflow.
CTableCell* PDFTable::FindSpanEndCell() const {
  const CTableCell* c = Current();
  if (c == nullptr || (c->GetRowSpan() <= 1 && c->GetColumnSpan() <= 1)) return nullptr;
  const int64_t lastColumn = static_cast<int64_t>(c->GetGridColumn()) + c->GetColumnSpan() - 1;
  const int64_t lastRow = static_cast<int64_t>(c->GetGridRow()) + c->GetRowSpan() - 1;
  for (const auto& cell : cells_)
    if (cell->GetGridColumn() == lastColumn && cell->GetGridRow() == lastRow) return cell.get();
  return nullptr;
}

// Shared by the three WithSpan getters, which pass the CTableCell method to use. Left and top come
// from the current cell, right and bottom from the cell ending its span; without such a cell the
// current cell's own rectangle stands.
bool PDFTable::CellRectWithSpan(PDFRect* out, bool (CTableCell::*rect)(PDFRect*) const) const {
  const CTableCell* c = Current();
  if (c == nullptr || !(c->*rect)(out)) return false;
  if (const CTableCell* end = FindSpanEndCell()) {
    PDFRect far;
    (end->*rect)(&far);
    out->right = far.right;
    out->bottom = far.bottom;
  }
  return true;
}

bool PDFTable::GetCellBorderBoundsWithSpan(PDFRect* out) const {
  return CellRectWithSpan(out, &CTableCell::GetBorderBounds);
}
bool PDFTable::GetCellInnerRectWithSpan(PDFRect* out) const { return CellRectWithSpan(out, &CTableCell::GetInnerRect); }
bool PDFTable::GetCellCentreRectWithSpan(PDFRect* out) const {
  return CellRectWithSpan(out, &CTableCell::GetCentreRect);
}

bool PDFTable::CellHasAllBorders() const {
  const CTableCell* c = Current();
  return c != nullptr && c->HasTop() && c->HasLeft() && c->HasRight() && c->HasBottom();
}

bool PDFTable::GetCellsBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
  PDFRect all = EmptyExtent();
  bool any = false;
  for (const auto& cell : cells_) {
    PDFRect r;
    if (!cell->GetBorderBounds(&r)) continue;
    ExtendRect(all, r);
    any = true;
  }
  // Without one measurable cell the outputs stay untouched, so the starting extent never reaches
  // the caller.
  if (!any) return false;
  *left = all.left;
  *top = all.top;
  *right = all.right;
  *bottom = all.bottom;
  return true;
}

bool PDFTable::LowerFirstRowTop(int32_t top) {
  // This pass only checks, so a refusal leaves every border as it was. The new top must lie
  // strictly between the cell's top and bottom borders: for 100, borders at 90 and 140 pass, but a
  // top border already at 100 is refused.
  for (const auto& cell : cells_) {
    if (cell->GetRow() != 0) continue;
    if (cell->HasExtraBorders() || !cell->HasTop() || !cell->HasBottom() || cell->GetBottomBorder().y <= top ||
        cell->GetTopBorder().y >= top)
      return false;
  }
  // Moves the upper end of a side and keeps its lower end. With top 100, a side whose bottom is
  // 140 gets y 100 and height 40. One whose bottom is 95 gets y 94 and height 1, so the height
  // never drops to zero or below.
  auto shorten = [top](tHVLine side) {
    const int32_t bottom = side.Bottom();
    side.y = std::min(top, bottom - 1);
    side.height = bottom - side.y;
    return side;
  };
  for (const auto& cell : cells_) {
    if (cell->GetRow() != 0) continue;
    tHVLine line = cell->GetTopBorder();
    line.y = top;
    cell->SetTopBorder(line);
    if (cell->HasLeft()) cell->SetLeftBorder(shorten(cell->GetLeftBorder()));
    if (cell->HasRight()) cell->SetRightBorder(shorten(cell->GetRightBorder()));
  }
  return true;
}

// The tallest cell decides. INT_MIN marks a row in which no cell was found, which is reported as
// 0.
int PDFTable::GetRowHeight(int32_t row) const {
  int height = INT_MIN;
  for (const auto& cell : cells_)
    if (cell->GetRow() == row) height = std::max(height, static_cast<int>(cell->GetHeight()));
  return height == INT_MIN ? 0 : height;
}

bool PDFTable::GetGridOrigin(int32_t* x, int32_t* y) const {
  if (rowCount_ < 1 || GetCellCountInRow(0) < 1) return false;
  const CTableCell* first = GetCellAt(FindCell(0, 0));
  return first != nullptr && first->GetOrigin(x, y);
}

// Answers 0 for anything but a regular grid: no rows, more than 65536 rows, 64 or more columns, or
// rows of differing length. It compares the recorded counts, so a row with a gap can still pass;
// CheckSpans looks for the cells themselves.
int PDFTable::GetColumnCount() const {
  if (rowCount_ < 1 || rowCount_ > 65536) return 0;
  const int columns = GetCellCountInRow(0);
  if (columns >= 64) return 0;
  for (int row = 1; row < rowCount_; ++row)
    if (GetCellCountInRow(row) != columns) return 0;
  return columns;
}

bool PDFTable::IsUniformGrid() {
  if (GetColumnCount() < 1) return false;
  for (const auto& cell : cells_)
    if (!cell->GetDomain()->IsSingleColumn() && !cell->GetDomain()->IsTurnedColumn()) return false;
  return true;
}

int PDFTable::GetMaxBorderWidth() const {
  int widest = 0;
  for (const auto& cell : cells_) {
    MSWordTableCell info;
    cell->GetCellInfo(&info);
    if (info.hasLeft) widest = std::max(widest, static_cast<int>(info.leftWidth));
    if (info.hasTop) widest = std::max(widest, static_cast<int>(info.topWidth));
    if (info.hasRight) widest = std::max(widest, static_cast<int>(info.rightWidth));
    if (info.hasBottom) widest = std::max(widest, static_cast<int>(info.bottomWidth));
  }
  return widest;
}

bool PDFTable::CheckSpans() const {
  if (GetColumnCount() < 1) return false;
  for (int row = 0; row < rowCount_; ++row) {
    const int inRow = GetCellCountInRow(row);
    for (int j = 0; j < inRow; ++j) {
      const CTableCell* c = GetCellAt(FindCell(row, j));
      if (c == nullptr) return false;
      // Spans are measured from the index in row. In a row of 4, the cell at index 2 may span 2
      // columns (2 + 2 = 4) but not 3. The 64-bit sums keep a huge span from wrapping round and
      // passing.
      if (int64_t(j) + c->GetColumnSpan() > inRow || int64_t(row) + c->GetRowSpan() > rowCount_) return false;
    }
  }
  return true;
}

// Not a pure test: bottom borders added on the way remain even when the answer is false.
// CheckSpans comes first because it establishes that all rows are equally long and without gaps,
// which the pairing of neighbouring rows depends on.
bool PDFTable::ValidateGrid() {
  if (!CheckSpans()) return false;
  for (int row = 1; row < rowCount_; ++row) {
    for (int j = 0; j < GetCellCountInRow(row); ++j) {
      CTableCell* upper = GetCellAt(FindCell(row - 1, j));
      CTableCell* lower = GetCellAt(FindCell(row, j));
      if (upper == nullptr || lower == nullptr) return false;
      MSWordTableCell up, low;
      upper->GetCellInfo(&up);
      lower->GetCellInfo(&low);
      // Only cells with the same right edge are paired. The upper cell's new bottom border takes
      // its thickness and colour from the top border of the cell below.
      if (up.right == low.right && !upper->HasBottom() && lower->HasTop())
        upper->CloseBottomBorder(lower->GetTopBorder().height, lower->GetTopBorder().colour);
    }
  }
  // A separate pass, so each cell is tested after all missing bottom borders have been added.
  for (int row = 0; row < rowCount_; ++row)
    for (int j = 0; j < GetCellCountInRow(row); ++j) {
      const CTableCell* c = GetCellAt(FindCell(row, j));
      if (c == nullptr || !c->BordersMeet()) return false;
    }
  return true;
}

bool PDFTable::RemoveWhitespaceChains(bool includeProtected) {
  bool removed = false;
  // The |= does not short-circuit, so every cell is processed even after one has reported a
  // removal.
  for (const auto& cell : cells_) removed |= cell->GetDomain()->RemoveWhitespaceChains(includeProtected);
  return removed;
}

void PDFTable::TrimLeadingWhitespaceRuns() {
  for (const auto& cell : cells_) cell->GetDomain()->TrimLeadingWhitespaceRuns();
}

void PDFTable::TrimTrailingWhitespaceRuns() {
  const int saved = currentCell_;
  for (int row = 0; row < rowCount_; ++row)
    for (int i = 0; i < GetCellCountInRow(row); ++i)
      if (SelectCell(row, i) >= 0) GetCellDomain()->TrimTrailingWhitespaceRuns();
  currentCell_ = saved;
}

void PDFTable::FitCellsToRect(bool useOwnRect, bool clamp) {
  const int saved = currentCell_;
  for (int i = 0; i < GetCellCount(); ++i) {
    currentCell_ = i;
    PDFRect inner;
    // The rectangle covers the whole span, so a merged cell's content is fitted to the merged
    // area. The getter works on the current cell, which is why the loop moves currentCell_.
    if (GetCellInnerRectWithSpan(&inner)) GetCellDomain()->FitToRect(useOwnRect, clamp, inner);
  }
  currentCell_ = saved;
}

void PDFTable::BuildCellParagraphs() {
  const int saved = currentCell_;
  for (int i = 0; i < GetCellCount(); ++i) {
    currentCell_ = i;
    PDFRect inner;
    if (GetCellInnerRectWithSpan(&inner)) GetCellDomain()->BuildParagraphs(inner, true);
  }
  currentCell_ = saved;
}

PDFObject* PDFTable::Clone() {
  auto* copy = new (std::nothrow) PDFTable();
  if (copy == nullptr) return nullptr;
  // A table short of content would drop objects it was given: no clone then.
  if (!copy->Copy(*this)) {
    delete copy;
    return nullptr;
  }
  try {
    for (const auto& cell : cells_) {
      std::unique_ptr<CTableCell> c(cell->Clone());
      // Sends a failed cell clone through the same cleanup as a failed allocation, so no partly
      // filled table is returned.
      if (c == nullptr) throw std::bad_alloc();
      // The index is rebuilt from each clone's own row and index. Cells are appended in the same
      // order as here, so the currentCell_ copied below points to the matching cell.
      copy->cellIndex_.emplace(CellKey(c->GetRow(), c->GetIndexInRow()), static_cast<int>(copy->cells_.size()));
      copy->cells_.push_back(std::move(c));
    }
  } catch (const std::exception&) {
    delete copy;
    return nullptr;
  }
  copy->rowCellCounts_ = rowCellCounts_;
  copy->currentCell_ = currentCell_;
  copy->rowCount_ = rowCount_;
  return copy;
}
