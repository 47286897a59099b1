#pragma once
// Walking a table's cells row by row, each cell's domain in turn.
#include "PDFObjectDomain.h"
#include "PDFTable.h"

template <typename Visit>
void ForEachCellDomain(PDFTable* table, Visit&& visit) {
  for (int row = 0; row < table->GetRowCount(); ++row) {
    for (int k = 0; k < table->GetCellCountInRow(row); ++k) {
      if (table->SelectCell(row, k) < 0) continue;
      if (PDFObjectDomain* cell = table->GetCellDomain(); cell != nullptr) visit(cell);
    }
  }
}
