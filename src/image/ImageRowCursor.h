#pragma once
// Walks the stored rows of an image; the codecs move through their pixel rows with it.
#include <cstdint>

class RasterImage;

class ImageRowCursor {
 public:
  explicit ImageRowCursor(RasterImage* image);

  void MoveToTop();
  bool PrevRow();
  void MoveToRow(int32_t n);
  void SetRow(const uint8_t* source, int32_t n);
  void GetRow(uint8_t* target, int32_t n) const;
  bool IsInside() const;

  int32_t GetRowIndex() const { return row_; }
  int32_t GetColumn() const { return column_; }
  uint8_t* GetRowPointer() const { return rowPointer_; }

 protected:
  RasterImage* image_;
  int32_t column_;
  int32_t row_;
  uint8_t* rowPointer_;
};
