#include "DrawnLeaders.h"

#include <algorithm>
#include <cstdlib>

#include "LayoutRect.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"

namespace {

// A leader shows three marks at least, as one of dot characters does.
constexpr int kFewestMarks = 3;

}  // namespace

DrawnLeaders::DrawnLeaders(const std::vector<PDFObject*>& objects) {
  for (PDFObject* o : objects) {
    if (!IsLiveOfType(o, PDFOBJ_SHAPE) || static_cast<PDFShape*>(o)->GetFillImage() != nullptr) continue;
    const PDFRect r = QuadBox(o->Quad());
    if (IsValidRect(r)) marks_.push_back(r);
  }
  std::sort(marks_.begin(), marks_.end(), [](const PDFRect& a, const PDFRect& b) { return a.left < b.left; });
}

int32_t DrawnLeaders::Reach(const PDFRect& line) const {
  // Measured in the line's height: a mark is a dot or a short dash, far smaller than a letter,
  // standing in the lower half of the line or just under it; the first begins within a word space
  // or two of the line's end, and each next within a dot's white of the one before.
  const int64_t height = int64_t{line.bottom} - line.top;
  if (height <= 0 || marks_.empty()) return line.right;
  const int64_t middle = int64_t{line.top} + height / 2, lowest = int64_t{line.bottom} + height / 4;
  const int64_t firstGap = height, nextGap = height / 2;
  auto small = [&](const PDFRect& m) {
    const int64_t centre = (int64_t{m.top} + m.bottom) / 2;
    return 4 * (int64_t{m.bottom} - m.top) <= height && 2 * (int64_t{m.right} - m.left) <= height &&
           centre >= middle && centre <= lowest;
  };
  auto it = std::lower_bound(marks_.begin(), marks_.end(), int64_t{line.right} - height / 4,
                             [](const PDFRect& m, int64_t x) { return m.left < x; });
  int64_t reach = line.right, row = 0, white = 0;
  int marks = 0;
  for (; it != marks_.end() && it->left <= reach + (marks == 0 ? firstGap : nextGap); ++it) {
    if (!small(*it)) continue;
    const int64_t centre = (int64_t{it->top} + it->bottom) / 2;
    if (marks == 0) row = centre, white = std::max<int64_t>(0, int64_t{it->left} - line.right);
    // The marks of one leader stand on one level.
    else if (std::llabs(centre - row) > int64_t{it->bottom} - it->top) continue;
    reach = std::max<int64_t>(reach, it->right);
    ++marks;
  }
  // A leader stands as far from the figure as from the title (a border of the white between them,
  // its margins alike): the line reaches that far past its last mark.
  return marks >= kFewestMarks ? static_cast<int32_t>(std::min<int64_t>(reach + white, INT32_MAX)) : line.right;
}
