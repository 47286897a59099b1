// The workbook model's containers and their limits.
#include "ExcelWorksheet.h"

#include "ExcelNumericText.h"

// Keeps a sheet as rows of cells that grow on demand, checking growth against the limits on rows,
// columns and string length. A row stores cells only up to the last one put into it, and a read
// past that gives null. Setting a cell first creates the rows above it and then pads its own row,
// while a column width stays at -1 until something sets it. A refusal comes back as false or null,
// and some refusals also add to the sheet's refused count.
bool ExcelWorksheetRichTextString::Append(const char16_t* text, uint16_t font) {
  if (text == nullptr) return false;
  size_t n = 0;
  while (text[n] != 0) ++n;
  if (units_.size() + n > kMaxLength) return false;
  for (size_t i = 0; i < n; ++i) units_.push_back({text[i], font});
  return true;
}

bool ExcelWorksheetRichTextString::AppendRepeated(char16_t ch, size_t count, uint16_t font) {
  // Subtracting avoids the wrap that adding a huge count could cause, and the stored length never
  // exceeds kMaxLength. With 65,530 units held, 5 more fit and 6 are refused.
  if (count > kMaxLength - units_.size()) return false;
  units_.insert(units_.end(), count, Unit{ch, font});
  return true;
}

std::u16string ExcelWorksheetRichTextString::Text() const {
  std::u16string text;
  text.reserve(units_.size());
  for (const Unit& u : units_) text += u.ch;
  return text;
}

bool ExcelWorksheetRow::AppendCell(const ExcelWorksheetCell& cell) {
  if (cells.size() >= kMaxCells) return false;
  cells.push_back(cell);
  return true;
}

bool ExcelWorksheetTable::IsComplete() const {
  if (int(rows.size()) != beginRowCount) return false;
  for (const auto& row : rows)
    if (int(row->cells.size()) != firstRowCells) return false;
  return true;
}

ExcelWorksheetRow* ExcelWorksheet::AppendRow(int32_t height) {
  if (rows_.size() >= kMaxRows) {
    ++refused_;
    return nullptr;
  }
  rows_.push_back(std::make_unique<ExcelWorksheetRow>());
  rows_.back()->height = height;
  // The pointer outlives later appends, because the vector moves only the owning pointers and not
  // the rows.
  return rows_.back().get();
}

bool ExcelWorksheet::SetCell(size_t row, int column, const ExcelWorksheetCell& cell) {
  // The row check also lets the loop below end: AppendRow cannot refuse before a row under
  // kMaxRows exists.
  if (column < 0 || column >= kColumns || row >= kMaxRows) {
    ++refused_;
    return false;
  }
  while (rows_.size() <= row) AppendRow();
  std::vector<ExcelWorksheetCell>& cells = rows_[row]->cells;
  // Setting column 3 of an empty row leaves four cells, the first three blank.
  if (cells.size() <= size_t(column)) cells.resize(size_t(column) + 1);
  cells[size_t(column)] = cell;
  return true;
}

const ExcelWorksheetCell* ExcelWorksheet::CellAt(size_t row, int column) const {
  if (row >= rows_.size() || column < 0) return nullptr;
  const std::vector<ExcelWorksheetCell>& cells = rows_[row]->cells;
  return size_t(column) < cells.size() ? &cells[size_t(column)] : nullptr;
}

bool ExcelWorksheet::SetRowHeight(size_t row, int32_t height) {
  if (row >= kMaxRows) return false;
  while (rows_.size() <= row) AppendRow();
  rows_[row]->height = height;
  return true;
}

void ExcelWorksheet::WidenColumn(int column, int32_t width) {
  if (column < 0 || column >= kColumns) return;
  int32_t& w = columnWidths_[size_t(column)];
  // An unset column takes even a width below the default, so 500 gives 500 and not 969.
  if (w < 0 || w < width) w = width;
}

int32_t ExcelWorksheet::ColumnWidth(int column) const {
  // The column is not checked here and must be 0 to 255.
  int32_t w = columnWidths_[size_t(column)];
  return w < 0 ? kDefaultColumnWidth : w;
}

bool ExcelWorksheet::AddMergeRange(size_t firstRow, size_t lastRow, int firstColumn, int lastColumn) {
  if (lastRow < firstRow || lastColumn < firstColumn || firstColumn < 0 || lastColumn >= kColumns ||
      lastRow >= kMaxRows)
    return false;
  for (const ExcelMergeRange& m : merges_)
    if (firstRow >= m.firstRow && lastRow <= m.lastRow && firstColumn >= m.firstColumn &&
        lastColumn <= m.lastColumn)
      return false;
  // The checks above cap rows at 65,535 and columns at 255, so the casts lose nothing.
  merges_.push_back({uint16_t(firstRow), uint16_t(lastRow), uint16_t(firstColumn), uint16_t(lastColumn)});
  return true;
}

const ExcelMergeRange* ExcelWorksheet::MergeRangeAt(size_t row, int column) const {
  for (const ExcelMergeRange& m : merges_)
    if (row >= m.firstRow && row <= m.lastRow && column >= m.firstColumn && column <= m.lastColumn)
      return &m;
  return nullptr;
}

bool ExcelWorksheetRichTextString::ParseNumber(uint16_t* firstFont, std::string* format, double* value) const {
  if (units_.empty() || units_.size() > 255) return false;
  NumericTextInfo info;
  if (!ParseNumericText(Text(), value, &info)) return false;
  *firstFont = FirstFont();
  *format = BuildNumberFormat(info);
  return true;
}
