/*
 * Steps through an image's rows by index and keeps a pointer to the current row's bytes, refreshed
 * on each move. Without an image the moves and copies do nothing.
 */
#include "ImageRowCursor.h"

#include <algorithm>
#include <cstring>

#include "RasterImage.h"

ImageRowCursor::ImageRowCursor(RasterImage* image)
    : image_(image), column_(0), row_(0), rowPointer_(image ? image->GetBits(0) : nullptr) {}

void ImageRowCursor::MoveToTop() {
  if (!image_) return;
  column_ = 0;
  // The top is the highest row index, 99 for 100 rows; PrevRow then counts down to 0.
  row_ = int32_t(image_->GetHeight()) - 1;
  rowPointer_ = image_->GetBits(uint32_t(row_));
}

bool ImageRowCursor::PrevRow() {
  if (!image_ || row_ - 1 < 0) return false;
  --row_;
  rowPointer_ = image_->GetBits(uint32_t(row_));
  return true;
}

void ImageRowCursor::MoveToRow(int32_t n) {
  if (!image_ || n < 0 || n >= int32_t(image_->GetHeight())) return;
  row_ = n;
  rowPointer_ = image_->GetBits(uint32_t(row_));
}

void ImageRowCursor::SetRow(const uint8_t* source, int32_t n) {
  if (!source || n == 0 || !rowPointer_) return;
  int32_t eff = int32_t(image_->GetEffWidth());
  // A negative or too large count means the whole row; GetRow differs and copies nothing for a
  // negative one.
  if (n < 0 || n > eff) n = eff;
  std::memcpy(rowPointer_, source, size_t(n));
}

void ImageRowCursor::GetRow(uint8_t* target, int32_t n) const {
  if (!target || n <= 0 || !rowPointer_) return;
  std::memcpy(target, rowPointer_, size_t(std::min(n, int32_t(image_->GetEffWidth()))));
}

bool ImageRowCursor::IsInside() const {
  return image_ && image_->IsInside(column_, row_);
}
