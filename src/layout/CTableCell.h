#pragma once
// One cell of a detected table: up to six border records, its place in the table and in the
// resolved grid, its spans, and the domain that holds the page objects lying in it.
#include <cstdint>

#include "PDFObjectDomain.h"
#include "tHVLine.h"

class DocumentContext;
struct MSWordTableCell;

class CTableCell {
 public:
  CTableCell(int32_t row, int32_t indexInRow);
  CTableCell(const CTableCell&) = delete;
  CTableCell& operator=(const CTableCell&) = delete;
  virtual ~CTableCell() = default;

  int32_t GetRow() const { return row_; }
  int32_t GetIndexInRow() const { return indexInRow_; }

  void SetExtraBorders(const tHVLine& a, const tHVLine& b);
  void SetTopBorder(const tHVLine& line);
  void SetLeftBorder(const tHVLine& line);
  void SetRightBorder(const tHVLine& line);
  // A top border that reaches down to the new bottom is shortened to end 30 twips above it.
  void SetBottomBorder(const tHVLine& line);
  // A cell open at the bottom (left and top borders, no bottom) gets a bottom border across the
  // foot of its left border, as wide as its top border.
  void CloseBottomBorder(int32_t height, int32_t colour);
  // The extra corner pieces continue the left border upwards and the top border leftwards.
  bool BordersMeet() const;
  bool HasTop() const { return hasTop_; }
  bool HasLeft() const { return hasLeft_; }
  bool HasRight() const { return hasRight_; }
  bool HasBottom() const { return hasBottom_; }
  bool HasExtraBorders() const { return hasExtraBorders_; }
  const tHVLine& GetTopBorder() const { return topBorder_; }
  const tHVLine& GetLeftBorder() const { return leftBorder_; }
  const tHVLine& GetRightBorder() const { return rightBorder_; }
  const tHVLine& GetBottomBorder() const { return bottomBorder_; }
  const tHVLine& GetExtraBorder1() const { return extraBorder1_; }
  const tHVLine& GetExtraBorder2() const { return extraBorder2_; }

  // The bounds of the present borders; false when there is none.
  bool GetBorderBounds(PDFRect* out) const;
  // Between the centre lines of the present borders.
  bool GetCentreRect(PDFRect* out) const;
  // Between the inner edges of the present borders.
  bool GetInnerRect(PDFRect* out) const;
  // Left border x and top border y; false unless both borders exist.
  bool GetOrigin(int32_t* x, int32_t* y) const;
  int32_t GetHeight() const;

  PDFObjectDomain* GetDomain() { return &content_; }
  const PDFObjectDomain* GetDomain() const { return &content_; }
  void SetDocument(DocumentContext* document);
  DocumentContext* GetDocument() const { return document_; }

  void SetRowSpan(int32_t n) { rowSpan_ = n; }
  void SetColumnSpan(int32_t n) { columnSpan_ = n; }
  int32_t GetRowSpan() const { return rowSpan_; }
  int32_t GetColumnSpan() const { return columnSpan_; }
  void SetGridRow(int32_t n) { gridRow_ = n; }
  void SetGridColumn(int32_t n) { gridColumn_ = n; }
  int32_t GetGridRow() const { return gridRow_; }
  int32_t GetGridColumn() const { return gridColumn_; }
  void SetMergeContinuation(bool v) { mergeContinuation_ = v; }
  bool IsMergeContinuation() const { return mergeContinuation_; }

  void GetCellInfo(MSWordTableCell* out) const;
  // A copy with its own copy of the content; null when memory runs out.
  CTableCell* Clone() const;

 private:
  int32_t row_;
  int32_t indexInRow_;
  tHVLine extraBorder1_;
  tHVLine extraBorder2_;
  tHVLine leftBorder_;
  tHVLine topBorder_;
  tHVLine rightBorder_;
  tHVLine bottomBorder_;
  bool hasExtraBorders_ = false;
  bool hasTop_ = false;
  bool hasLeft_ = false;
  bool hasRight_ = false;
  bool hasBottom_ = false;
  PDFObjectDomain content_;
  DocumentContext* document_ = nullptr;
  int32_t columnSpan_ = 1;
  int32_t rowSpan_ = 1;
  int32_t gridColumn_ = 0;
  int32_t gridRow_ = 0;
  bool mergeContinuation_ = false;
};
