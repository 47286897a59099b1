/*
 * Writes a table as a text box holding rows and cells, or as bare rows for a spreadsheet.
 * WriteTable passes over tables that are written elsewhere, WriteTableBox sets up the box and the
 * grid origin, and WriteTableRow sends each cell's content through WriteDomain. The table keeps a
 * selected cell which the cell getters read, so SelectCell has to come before them.
 */
#include <algorithm>

#include "DocumentContext.h"
#include "DomainExport.h"
#include "ExportStatistics.h"
#include "MSWordTableCell.h"
#include "MSWordTextBox.h"
#include "PDFTable.h"
#include "PDFTextRun.h"

namespace {

bool MergesCells(PDFDocumentOutputType type) { return type == PDFOUT_RTF || type == PDFOUT_DOC; }

// Looks at the four sides of every cell; 0 for a table without cells.
int32_t LargestBorderWidth(const PDFTable& table) {
  int32_t widest = 0;
  for (int i = 0; i < table.GetCellCount(); ++i) {
    MSWordTableCell cell;
    table.GetCellAt(i)->GetCellInfo(&cell);
    widest = std::max({widest, cell.leftWidth, cell.topWidth, cell.rightWidth, cell.bottomWidth});
  }
  return widest;
}

}  // namespace

void DomainExport::WriteTable(PDFObjectDomain* domain, PDFTable* table) {
  // A table anchored in a line is written with that line, one read among a region's frames with them.
  if (table->IsAnchored() || IsAdoptedTable(table)) return;
  EndParagraphReadBefore(table);
  WriteTableBox(table, domain->GetTextBoxNumber());
}

bool DomainExport::ReservesFrames() const { return OutputType() == PDFOUT_DOC; }

bool TableTextBox(const PDFTable& table, int32_t anchorId, MSWordTextBox* box) {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  if (!table.GetCellsBounds(&left, &top, &right, &bottom)) return false;
  // Half the widest border, rounded up: 5 gives 3, 4 gives 2.
  const int32_t w = (LargestBorderWidth(table) + 1) / 2;
  *box = MSWordTextBox();
  box->left = box->innerLeft = left - w;
  box->top = box->innerTop = top - w;
  box->right = box->innerRight = right + w;
  box->bottom = box->innerBottom = bottom + w;
  // The margin equals the outward growth, so the content still starts at the cells' edge: left 100
  // with w 3 gives a box at 97 and a margin of 3.
  box->marginLeft = box->marginTop = box->marginRight = box->marginBottom = w;
  box->anchorId = anchorId;
  box->alignment = 0;
  box->fitToText = 1;
  return true;
}

void DomainExport::WriteTableBox(PDFTable* table, int32_t anchorId) {
  Count(kStatsExportTables);
  if (table->GetColumnCount() > 1) Count(kStatsExportTablesMultiColumn);
  if (table->GetRowCount() > 1) Count(kStatsExportTablesMultiRow);
  MSWordTextBox box;
  if (!TableTextBox(*table, anchorId, &box)) {
    Count(kStatsExportTablesWithoutBounds);
    return;
  }
  const int32_t left = box.left + box.marginLeft, top = box.top + box.marginTop;

  const PDFDocumentOutputType type = OutputType();
  // Has to run before the rows are written, as they read the cell info.
  if (MergesCells(type)) table->MarkVerticalMerges();
  if (type != PDFOUT_XLS) writer_->BeginTextBox(&box);
  int32_t x = 0, y = 0;
  if (!table->GetGridOrigin(&x, &y)) {
    Count(kStatsExportTablesWithoutOrigin);
    // Without a grid origin the table starts at the top left of its cells' bounds.
    x = left;
    y = top;
  }
  writer_->BeginTable(x, y);
  for (int row = 0; row < table->GetRowCount(); ++row) WriteTableRow(table, row, x);
  writer_->EndTable();
  if (type != PDFOUT_XLS) writer_->EndTextBox();
}

// Writes one row with cell edges relative to originX. When merging, a spanning cell takes its
// right border from the last cell it covers, and the covered cells are skipped along with their
// content.
void DomainExport::WriteTableRow(PDFTable* table, int row, int32_t originX) {
  const bool merge = MergesCells(OutputType());
  writer_->BeginRow();
  const int cells = table->GetCellCountInRow(row);
  for (int k = 0; k < cells; ++k) {
    if (table->SelectCell(row, k) < 0) continue;
    MSWordTableCell cell;
    table->GetCellInfo(&cell);
    if (merge && cell.columnSpan > 1) {
      // One cell over the columns it spans: its right edge is that of the last one covered.
      const int32_t last = std::min(k + cell.columnSpan - 1, cells - 1);
      // With k 1, a span of 3 and 5 cells, last is 3; a span running past the row stops at its
      // final cell.
      if (table->SelectCell(row, last) >= 0) {
        MSWordTableCell end;
        table->GetCellInfo(&end);
        cell.right = end.right;
        cell.hasRight = end.hasRight;
        cell.rightWidth = end.rightWidth;
        cell.rightColor = end.rightColor;
      }
      // The selection moved to the last covered cell; without going back, the content below would
      // be read from there.
      table->SelectCell(row, k);
      // The loop's own increment then goes on to the first cell after the span.
      k = last;
    }
    cell.left -= originX;
    cell.right -= originX;
    writer_->BeginCell();
    PDFRect inner;
    PDFObjectDomain* content = table->GetCellDomain();
    // A cell without content or inner rectangle is still begun and ended, so it keeps its place in
    // the row.
    if (content != nullptr && table->GetCellInnerRect(&inner)) WriteDomain(content, false, true, &inner, true);
    writer_->EndCell(&cell);
  }
  writer_->EndRow(table->GetRowHeight(row), row == table->GetRowCount() - 1);
}
