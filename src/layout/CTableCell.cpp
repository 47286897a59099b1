/*
 * Holds one table cell's borders, content and place in the grid, and works out the cell's
 * rectangles from the borders. Each setter keeps its own copy of a border and raises a flag, and
 * the readers test that flag before they use the border. GetBorderBounds is the base: the centre
 * and inner rectangles start from it and replace each side that has a border, and GetCellInfo
 * builds on the centre one. Order matters when filling a cell: SetBottomBorder can only trim a top
 * border that is already set, and CloseBottomBorder needs the left and top ones.
 */
#include "CTableCell.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "LayoutRect.h"
#include "MSWordTableCell.h"

namespace {

// A border record as a cell keeps it: geometry and colour; no links, and no source segments
// (they belong to shapes that the cell outlives).
tHVLine BorderCopy(const tHVLine& line) {
  tHVLine copy = line;
  copy.prev = copy.next = nullptr;
  copy.left = copy.right = copy.above = copy.below = nullptr;
  copy.sources.clear();
  return copy;
}

}  // namespace

CTableCell::CTableCell(int32_t row, int32_t indexInRow) : row_(row), indexInRow_(indexInRow) {}

// One flag covers both, so they are set together. BordersMeet expects the first to be the piece
// above the left border and the second the piece before the top border.
void CTableCell::SetExtraBorders(const tHVLine& a, const tHVLine& b) {
  extraBorder1_ = BorderCopy(a);
  extraBorder2_ = BorderCopy(b);
  hasExtraBorders_ = true;
}

void CTableCell::SetTopBorder(const tHVLine& line) {
  topBorder_ = BorderCopy(line);
  hasTop_ = true;
}

void CTableCell::SetLeftBorder(const tHVLine& line) {
  leftBorder_ = BorderCopy(line);
  hasLeft_ = true;
}

void CTableCell::SetRightBorder(const tHVLine& line) {
  rightBorder_ = BorderCopy(line);
  hasRight_ = true;
}

// A top border reaching down to the bottom one is cut to end 30 above it: top y 100 and height 500
// with bottom y 400 gives 400 - 100 - 30 = 270. If that leaves nothing, the height stays as it
// was.
void CTableCell::SetBottomBorder(const tHVLine& line) {
  bottomBorder_ = BorderCopy(line);
  if (hasTop_ && static_cast<int64_t>(topBorder_.y) + topBorder_.height >= bottomBorder_.y) {
    const int64_t shortened = static_cast<int64_t>(bottomBorder_.y) - topBorder_.y - 30;
    if (shortened > 0) topBorder_.height = static_cast<int32_t>(shortened);
  }
  hasBottom_ = true;
}

// Makes up a missing bottom border from the other two, starting at the left border's lower right
// corner and as wide as the top border. A left border 10 by 300 at (100,200) puts it at (110,500).
// Does nothing when a bottom exists or when left or top is missing.
void CTableCell::CloseBottomBorder(int32_t height, int32_t colour) {
  if (hasBottom_ || !hasLeft_ || !hasTop_) return;
  tHVLine bottom;
  bottom.id = 0;
  bottom.colour = colour;
  bottom.x = leftBorder_.x + leftBorder_.width;
  bottom.y = leftBorder_.y + leftBorder_.height;
  bottom.width = topBorder_.width;
  bottom.height = height;
  bottomBorder_ = bottom;
  hasBottom_ = true;
}

// True when the extra borders continue the cell's own: the second ends within 1 of where the top
// border starts, at the same y and colour, and the first ends within 1 of where the left border
// starts, with the same x, width and colour. Any missing border gives false.
bool CTableCell::BordersMeet() const {
  if (!hasLeft_ || !hasTop_ || !hasExtraBorders_) return false;
  const tHVLine& corner = extraBorder2_;
  const bool topMeets = corner.y == topBorder_.y && std::llabs(int64_t(corner.x) + corner.width - topBorder_.x) <= 1 &&
                        corner.colour == topBorder_.colour;
  const tHVLine& upper = extraBorder1_;
  const bool leftMeets = upper.width == leftBorder_.width && upper.x == leftBorder_.x &&
                         std::llabs(int64_t(upper.y) + upper.height - leftBorder_.y) <= 1 &&
                         upper.colour == leftBorder_.colour;
  return topMeets && leftMeets;
}

// The extra borders count too, so the bounds can reach beyond the cell's own four sides. With no
// border at all it returns false and leaves the empty extent in out.
bool CTableCell::GetBorderBounds(PDFRect* out) const {
  PDFRect r = EmptyExtent();
  bool any = false;
  auto add = [&](const tHVLine& l) {
    ExtendRect(r, PDFRect{l.x, l.y, l.Right(), l.Bottom()});
    any = true;
  };
  if (hasExtraBorders_) {
    add(extraBorder1_);
    add(extraBorder2_);
  }
  if (hasLeft_) add(leftBorder_);
  if (hasTop_) add(topBorder_);
  if (hasRight_) add(rightBorder_);
  if (hasBottom_) add(bottomBorder_);
  *out = r;
  return any;
}

// Sides run through the middle of their borders, halves rounded down: x 100 and width 11 give 105.
// A side without a border keeps the edge of the overall bounds.
bool CTableCell::GetCentreRect(PDFRect* out) const {
  const bool any = GetBorderBounds(out);
  if (hasLeft_) out->left = leftBorder_.x + leftBorder_.width / 2;
  if (hasRight_) out->right = rightBorder_.x + rightBorder_.width / 2;
  if (hasTop_) out->top = topBorder_.y + topBorder_.height / 2;
  if (hasBottom_) out->bottom = bottomBorder_.y + bottomBorder_.height / 2;
  return any;
}

// The space between the borders: a left border at 100 that is 10 wide gives 110, while a right
// border gives its own x. Missing sides fall back to the bounds.
bool CTableCell::GetInnerRect(PDFRect* out) const {
  const bool any = GetBorderBounds(out);
  if (hasLeft_) out->left = leftBorder_.x + leftBorder_.width;
  if (hasRight_) out->right = rightBorder_.x;
  if (hasTop_) out->top = topBorder_.y + topBorder_.height;
  if (hasBottom_) out->bottom = bottomBorder_.y;
  return any;
}

// On false, x and y are left untouched.
bool CTableCell::GetOrigin(int32_t* x, int32_t* y) const {
  if (!hasLeft_ || !hasTop_) return false;
  *x = leftBorder_.x;
  *y = topBorder_.y;
  return true;
}

// Measured from the top border's upper edge to the bottom border's upper edge, so it includes the
// top border's thickness but not the bottom's. The difference is clamped in 64 bits before it is
// narrowed.
int32_t CTableCell::GetHeight() const {
  PDFRect bounds;
  GetBorderBounds(&bounds);
  const int32_t bottom = hasBottom_ ? bottomBorder_.y : bounds.bottom;
  const int32_t top = hasTop_ ? topBorder_.y : bounds.top;
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(bottom) - top, INT32_MIN, INT32_MAX));
}

void CTableCell::SetDocument(DocumentContext* document) {
  document_ = document;
  content_.SetDocument(document);
}

void CTableCell::GetCellInfo(MSWordTableCell* out) const {
  *out = MSWordTableCell{};
  // Centre lines are used so that two neighbours holding the same border report the same x for it.
  PDFRect centre;
  GetCentreRect(&centre);
  out->left = centre.left;
  out->right = centre.right;
  out->shading = content_.GetFillColor();
  out->hasLeft = hasLeft_;
  out->hasTop = hasTop_;
  out->hasRight = hasRight_;
  out->hasBottom = hasBottom_;
  // Thickness is the width of an upright border and the height of a level one. A missing border
  // gives 0 for both thickness and colour, so the flags above must be read to tell it from a real
  // colour of 0.
  out->leftWidth = hasLeft_ ? leftBorder_.width : 0;
  out->topWidth = hasTop_ ? topBorder_.height : 0;
  out->rightWidth = hasRight_ ? rightBorder_.width : 0;
  out->bottomWidth = hasBottom_ ? bottomBorder_.height : 0;
  out->leftColor = hasLeft_ ? leftBorder_.colour : 0;
  out->topColor = hasTop_ ? topBorder_.colour : 0;
  out->rightColor = hasRight_ ? rightBorder_.colour : 0;
  out->bottomColor = hasBottom_ ? bottomBorder_.colour : 0;
  out->rowSpan = rowSpan_;
  out->columnSpan = columnSpan_;
  out->mergeContinuation = mergeContinuation_;
}

// The caller owns the copy. Returns null when memory runs out or the content cannot be copied,
// after freeing the half-made cell. Fields are copied by hand, so a new member must be added here
// as well.
CTableCell* CTableCell::Clone() const {
  auto* copy = new (std::nothrow) CTableCell(row_, indexInRow_);
  if (copy == nullptr) return nullptr;
  copy->extraBorder1_ = extraBorder1_;
  copy->extraBorder2_ = extraBorder2_;
  copy->leftBorder_ = leftBorder_;
  copy->topBorder_ = topBorder_;
  copy->rightBorder_ = rightBorder_;
  copy->bottomBorder_ = bottomBorder_;
  copy->hasExtraBorders_ = hasExtraBorders_;
  copy->hasTop_ = hasTop_;
  copy->hasLeft_ = hasLeft_;
  copy->hasRight_ = hasRight_;
  copy->hasBottom_ = hasBottom_;
  if (!copy->content_.Copy(content_)) {
    delete copy;
    return nullptr;
  }
  copy->document_ = document_;
  copy->gridRow_ = gridRow_;
  copy->gridColumn_ = gridColumn_;
  copy->rowSpan_ = rowSpan_;
  copy->columnSpan_ = columnSpan_;
  copy->mergeContinuation_ = mergeContinuation_;
  return copy;
}
