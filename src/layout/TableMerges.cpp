/*
 * Carries a row-spanning cell's merge to the other cells its grid area covers.
 */
#include "PDFTable.h"

void PDFTable::MarkVerticalMerges() {
  for (const auto& spanning : cells_) {
    if (spanning->GetRowSpan() <= 1) continue;
    const int32_t gc = spanning->GetGridColumn();
    const int32_t gr = spanning->GetGridRow();
    const int32_t columns = spanning->GetColumnSpan();
    const int32_t rows = spanning->GetRowSpan();
    for (const auto& cell : cells_) {
      if (cell.get() == spanning.get()) continue;
      const int32_t c = cell->GetGridColumn();
      const int32_t r = cell->GetGridRow();
      // The area is half-open: from row 1 with 3 rows it takes rows 1 to 3, not 4.
      if (c < gc || c >= gc + columns || r < gr || r >= gr + rows) continue;
      if (c == gc) cell->SetColumnSpan(columns);
      if (r > gr) cell->SetMergeContinuation(true);
    }
  }
}
