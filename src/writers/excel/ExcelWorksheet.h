#pragma once
// The in-memory workbook a conversion to Excel collects: sheets of rows of cells, rich-text
// strings, tables still in page coordinates and the drawing objects of each sheet.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MSWordTableCell.h"
#include "MSWordTextBox.h"

// Text with a BIFF font index per UTF-16 code unit.
class ExcelWorksheetRichTextString {
 public:
  struct Unit {
    char16_t ch = 0;
    uint16_t font = 0;
    friend bool operator==(const Unit&, const Unit&) = default;
  };
  static constexpr size_t kMaxLength = 65535;

  // Appends every code unit of the zero-terminated text in this font; refused (nothing appended)
  // for null or when the length would pass kMaxLength.
  bool Append(const char16_t* text, uint16_t font);
  bool AppendRepeated(char16_t ch, size_t count, uint16_t font);
  size_t Length() const { return units_.size(); }
  bool Empty() const { return units_.empty(); }
  const std::vector<Unit>& Units() const { return units_; }
  std::u16string Text() const;
  uint16_t FirstFont() const { return units_.empty() ? 0 : units_[0].font; }
  // The text as a number: its value, the first character's font and the number-format text.
  // Only texts of 1 to 255 code units are tried.
  bool ParseNumber(uint16_t* firstFont, std::string* format, double* value) const;
  friend bool operator==(const ExcelWorksheetRichTextString&, const ExcelWorksheetRichTextString&) = default;

 private:
  std::vector<Unit> units_;
};

// One cell value of the sheet grid.
struct ExcelWorksheetCell {
  static constexpr int32_t kBlank = -1;
  static constexpr int32_t kNumber = -2;
  int32_t stringIndex = kBlank;  // else an index into the shared strings
  double number = 0;
  uint16_t formatIndex = 0;
  uint16_t xfIndex = 0;
  bool IsEmpty() const { return stringIndex == kBlank && formatIndex == 0 && xfIndex == 0; }
};

struct ExcelWorksheetRow {
  static constexpr size_t kMaxCells = 256;
  int32_t height = 300;  // twips
  std::vector<ExcelWorksheetCell> cells;  // from column 0
  int64_t rowRecordPosition = 0;
  int64_t firstCellPosition = 0;
  // False when the row already holds kMaxCells cells.
  bool AppendCell(const ExcelWorksheetCell& cell);
};

struct ExcelWorksheetTextBox {
  MSWordTextBox box;
  std::unique_ptr<ExcelWorksheetRichTextString> text;
};

// A drawing object of a sheet: where it lies on the (stacked) pages and which shape it is.
struct ExcelOfficeDrawingObject {
  enum Kind { kShape = 1, kPicture = 2, kTextBox = 4 };
  static constexpr int32_t kMaxShapeId = 65500;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t shapeId = 0;
  int kind = kShape;
  std::unique_ptr<ExcelWorksheetTextBox> textBox;
};

struct ExcelWorksheetTableCell {
  MSWordTableCell cell;
  std::unique_ptr<ExcelWorksheetRichTextString> text;
  int alignment = -1;  // -1 none seen, 0..3 the one alignment, -2 mixed
};

struct ExcelWorksheetTableRow {
  int32_t height = 300;
  std::vector<ExcelWorksheetTableCell> cells;
};

struct ExcelWorksheetTable {
  int32_t x = 0, y = 0;  // origin; y includes the page offset
  std::vector<std::unique_ptr<ExcelWorksheetTableRow>> rows;
  std::unique_ptr<ExcelWorksheetTableRow> openRow;
  int beginRowCount = 0;
  int firstRowCells = 0;
  // Every BeginRow ended in a row and every row has the first row's number of cells.
  bool IsComplete() const;
};

struct ExcelMergeRange {
  uint16_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
};

class ExcelWorksheet {
 public:
  static constexpr size_t kMaxRows = 65536;
  static constexpr int kColumns = 256;
  static constexpr int32_t kDefaultColumnWidth = 969;  // twips
  static constexpr int32_t kDefaultRowHeight = 300;    // twips

  // A new last row; null when the sheet is full (refused rows are counted).
  ExcelWorksheetRow* AppendRow(int32_t height = kDefaultRowHeight);
  ExcelWorksheetRow* LastRow() { return rows_.empty() ? nullptr : rows_.back().get(); }
  // Creates the missing rows, pads the row with empty cells up to the column and sets the cell.
  bool SetCell(size_t row, int column, const ExcelWorksheetCell& cell);
  const ExcelWorksheetCell* CellAt(size_t row, int column) const;
  bool SetRowHeight(size_t row, int32_t height);
  // Sets the width when it is unset or smaller; columns outside the sheet are ignored.
  void WidenColumn(int column, int32_t width);
  int32_t ColumnWidth(int column) const;  // twips, unset columns at the default
  int32_t RawColumnWidth(int column) const { return columnWidths_[size_t(column)]; }
  // Refuses inverted ranges, ranges reaching column 256 and ranges inside one already listed.
  bool AddMergeRange(size_t firstRow, size_t lastRow, int firstColumn, int lastColumn);
  // The range holding the position, or null.
  const ExcelMergeRange* MergeRangeAt(size_t row, int column) const;

  size_t RowCount() const { return rows_.size(); }
  ExcelWorksheetRow& Row(size_t i) { return *rows_[i]; }
  const ExcelWorksheetRow& Row(size_t i) const { return *rows_[i]; }
  const std::vector<ExcelMergeRange>& MergeRanges() const { return merges_; }
  std::vector<ExcelOfficeDrawingObject>& DrawingObjects() { return drawings_; }
  std::vector<std::unique_ptr<ExcelWorksheetTable>>& Tables() { return tables_; }
  // Rows, cells and merge ranges refused because the sheet's limits were reached.
  size_t RefusedItems() const { return refused_; }
  void CountRefused() { ++refused_; }

  // Stream positions while the sheet is written.
  int64_t boundSheetOffsetField = -1;
  int64_t bofPosition = -1;
  int64_t indexPosition = -1;
  int64_t defColWidthPosition = 0;
  std::vector<int64_t> dbCellPositions;

 private:
  std::vector<std::unique_ptr<ExcelWorksheetRow>> rows_;
  std::array<int32_t, kColumns> columnWidths_ = MakeUnsetWidths();
  std::vector<ExcelOfficeDrawingObject> drawings_;
  std::vector<ExcelMergeRange> merges_;
  std::vector<std::unique_ptr<ExcelWorksheetTable>> tables_;
  size_t refused_ = 0;

  static std::array<int32_t, kColumns> MakeUnsetWidths() {
    std::array<int32_t, kColumns> w;
    w.fill(-1);
    return w;
  }
};
