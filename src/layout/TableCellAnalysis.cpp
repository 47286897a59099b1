// Filling a table's cells with the objects lying in them and laying out each cell's content.
#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "DocumentContext.h"
#include "LayoutRect.h"
#include "ObjectMoveOptions.h"
#include "PDFTable.h"
#include "TableStatistics.h"

namespace {

// Restores the table's current cell when an operation that selects cells in turn ends.
class CurrentCellKeeper {
 public:
  explicit CurrentCellKeeper(int& current) : current_(current), saved_(current) {}
  ~CurrentCellKeeper() { current_ = saved_; }

 private:
  int& current_;
  int saved_;
};

}  // namespace

void PDFTable::DistributeObjectsToCells() {
  CurrentCellKeeper keep(currentCell_);
  // The right edge of the last column's cells.
  int32_t lastRight = INT32_MIN;
  for (int i = 0; i < GetCellCount(); ++i) {
    currentCell_ = i;
    PDFRect rect;
    if (GetCellBorderBoundsWithSpan(&rect)) lastRight = std::max(lastRight, rect.right);
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < GetCellCount(); ++i) {
      currentCell_ = i;
      PDFObjectDomain* content = GetCellDomain();
      content->SetFrame(false, -1, 0, false, -1, false, -1, 0, 0);
      PDFRect rect;
      if (!GetCellBorderBoundsWithSpan(&rect)) continue;
      // Text past the table's right edge was carried in with the line it ends (cut off by the
      // page's edge, a letter partly past it): the last column's cells hold it.
      if (rect.right == lastRight)
        rect.right = std::max<int32_t>(rect.right, GetPageWidth() + std::max(rect.bottom - rect.top, 0));
      ObjectMoveOptions options;
      options.orderLimit = -1;
      // Whole objects first, so that a run reaching into a neighbour cell cannot take a place
      // that another cell holds wholly.
      options.wholeOnly = pass == 0;
      options.textOnly = pass == 1;
      MoveObjectsInRect(content, rect, options);
    }
  }
  Compact();
}

void PDFTable::DetectRowShading(int32_t row, bool joinShapes) {
  const int inRow = GetCellCountInRow(row);
  CTableCell* first = GetCellAt(FindCell(row, 0));
  CTableCell* last = GetCellAt(FindCell(row, inRow - 1));
  if (first == nullptr || last == nullptr) return;
  PDFRect inner, innerLast, bounds, boundsLast;
  if (!first->GetInnerRect(&inner) || !last->GetInnerRect(&innerLast)) return;
  first->GetBorderBounds(&bounds);
  last->GetBorderBounds(&boundsLast);
  ExtendRect(inner, innerLast);
  ExtendRect(bounds, boundsLast);

  auto rowDomain = std::unique_ptr<PDFObjectDomain>(new (std::nothrow) PDFObjectDomain());
  if (rowDomain == nullptr) return;
  rowDomain->SetDocument(GetDocument());
  ObjectMoveOptions options;
  options.orderLimit = -1;
  options.wholeOnly = true;
  MoveObjectsInRect(rowDomain.get(), bounds, options);
  Compact();
  rowDomain->SetOptions(false, joinShapes);
  rowDomain->SetRootDomain(rowDomain.get());
  rowDomain->SetParentLinks();
  rowDomain->DetectDomainFill(inner);
  rowDomain->MoveChildrenTo(this, -1);
  const int32_t fill = rowDomain->GetFillColor();
  if (fill == -1) return;
  for (int j = 0; j < inRow; ++j)
    if (CTableCell* c = GetCellAt(FindCell(row, j))) c->GetDomain()->SetFillColor(fill);
  CountStatistic(GetDocument(), kStatShadedTableRows);
}

void PDFTable::AnalyseCellContent(int cell, bool joinShapes) {
  currentCell_ = cell;
  PDFObjectDomain& d = *GetCellDomain();
  PDFRect inner;
  const bool hasInner = GetCellInnerRectWithSpan(&inner);
  d.SetOptions(false, joinShapes);
  d.SetRootDomain(&d);
  d.SetParentLinks();
  d.UnlinkRunsAcrossDomains();
  if (hasInner) d.DetectDomainFill(inner);
  d.MergeTextRecursive(true);
  d.RemoveWhitespaceChains(false);
  d.FitQuadToChildren(false);
  d.SplitOversizedRunChains();
  d.SetFlowing(true);
  d.CollapseWhitespaceRuns();
  d.TrimChainEndSpacing();
  d.FitQuadToChildren(true);
  d.ScanProtectedRunChains();
  d.RedecodeProtectedRuns();
  d.RemoveWhitespaceChains(true);
  d.RemoveInvisibleRectangles();
  d.TrimLeadingWhitespaceRuns();
  d.RaiseImages();
  // A cell of turned header words keeps them: they are its text, read in the cell.
  d.MoveGraphicsTo(this, d.IsTurnedColumn());
}

void PDFTable::AnalyseCells(bool joinShapes) {
  CurrentCellKeeper keep(currentCell_);
  for (int row = 0; row < rowCount_; ++row)
    if (GetCellCountInRow(row) > 0) DetectRowShading(row, joinShapes);
  for (int i = 0; i < GetCellCount(); ++i) AnalyseCellContent(i, joinShapes);
}
