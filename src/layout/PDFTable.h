#pragma once
// A detected table: a domain whose objects are distributed into a list of cells. The detectors
// build it cell by cell through the current-cell operations; the writer driver walks rows and
// cells. Operations on the current cell do nothing (or answer -1, false, null) without one.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "CTableCell.h"
#include "PDFObjectDomain.h"

struct MSWordTableCell;

class PDFTable : public PDFObjectDomain {
 public:
  PDFTable();
  ~PDFTable() override;

  PDFObject* Clone() override;
  PDF_OBJECT_TYPE GetType() override { return PDFOBJ_TABLE; }

  // The index of the cell, which becomes current; -1 (no current cell) when there is none.
  int SelectCell(int32_t row, int32_t indexInRow);
  int FindCell(int32_t row, int32_t indexInRow) const;
  // A new cell becomes current; an existing one becomes current and the answer is false.
  bool AddCell(int32_t row, int32_t indexInRow);
  int GetRowCount() const { return rowCount_; }
  int GetCellCountInRow(int32_t row) const;
  int GetCellCount() const { return static_cast<int>(cells_.size()); }
  CTableCell* GetCellAt(int i) const;
  int GetCurrentCell() const { return currentCell_; }

  void SetCellExtraBorders(const tHVLine& a, const tHVLine& b);
  void SetCellTopBorder(const tHVLine& line);
  void SetCellLeftBorder(const tHVLine& line);
  void SetCellRightBorder(const tHVLine& line);
  void SetCellBottomBorder(const tHVLine& line);
  void SetCellRowSpan(int32_t n);
  void SetCellColumnSpan(int32_t n);
  void SetCellGridRow(int32_t n);
  void SetCellGridColumn(int32_t n);
  int32_t GetCellRowSpan() const;
  int32_t GetCellColumnSpan() const;
  int32_t GetCellGridRow() const;
  int32_t GetCellGridColumn() const;
  // False (the record untouched) without a current cell.
  bool GetCellInfo(MSWordTableCell* out) const;
  PDFObjectDomain* GetCellDomain() const;
  bool GetCellBorderBounds(PDFRect* out) const;
  bool GetCellInnerRect(PDFRect* out) const;
  bool GetCellCentreRect(PDFRect* out) const;
  CTableCell* FindSpanEndCell() const;
  bool GetCellBorderBoundsWithSpan(PDFRect* out) const;
  bool GetCellInnerRectWithSpan(PDFRect* out) const;
  bool GetCellCentreRectWithSpan(PDFRect* out) const;
  bool CellHasAllBorders() const;
  bool GetCellsBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
  int GetRowHeight(int32_t row) const;
  // The first row starts at `top`: its cells' top borders move down there, their sides shortened.
  // False, the table untouched, when a cell of the row has corner pieces or no top border, or
  // would not be left a height.
  bool LowerFirstRowTop(int32_t top);
  bool GetGridOrigin(int32_t* x, int32_t* y) const;
  int GetColumnCount() const;
  // Every row as long as row 0 (fewer than 64 cells) and every cell's content one column.
  bool IsUniformGrid();
  int GetMaxBorderWidth() const;
  // Every cell's spans stay inside its row and inside the table.
  bool CheckSpans() const;
  // The word-processor table test: spans fit, open cells above closed ones get their bottom
  // border, and every cell's corner pieces join its left and top borders.
  bool ValidateGrid();
  // The table's own objects go into the cells: first those wholly inside, then text runs at
  // least half inside.
  void DistributeObjectsToCells();
  // Row shading, then each cell's content laid out like a small page.
  void AnalyseCells(bool joinShapes);
  // Cells covered by a cell spanning rows take its column span (in its first column) and are
  // marked as continuing its vertical merge (in the rows below its first).
  void MarkVerticalMerges();

  // The layout stages on every cell's domain.
  bool RemoveWhitespaceChains(bool includeProtected);
  void TrimLeadingWhitespaceRuns();
  void TrimTrailingWhitespaceRuns();
  void FitCellsToRect(bool useOwnRect, bool clamp);
  void BuildCellParagraphs();

 private:
  CTableCell* Current() const;
  bool CellRectWithSpan(PDFRect* out, bool (CTableCell::*rect)(PDFRect*) const) const;
  static uint64_t CellKey(int32_t row, int32_t indexInRow);
  void DetectRowShading(int32_t row, bool joinShapes);
  void AnalyseCellContent(int cell, bool joinShapes);

  std::vector<std::unique_ptr<CTableCell>> cells_;
  std::unordered_map<uint64_t, int> cellIndex_;  // (row, index in row) -> index into cells_
  std::vector<int32_t> rowCellCounts_;            // largest index in row + 1, per row
  int currentCell_ = -1;
  int rowCount_ = 0;
};
