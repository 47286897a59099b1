#include "PDFMap.h"

#include <algorithm>
#include <cstring>

#include "DocumentContext.h"
#include "ObjectStatistics.h"
#include "PDFObject.h"
#include "PDFTextRun.h"

namespace {

// A page of 4096 x 4096 points is far beyond any page the reader lets through.
constexpr int64_t kMaxCells = 4096 * 4096;

bool IsEmptyEntry(const PDFRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

PDFRect WidenedCells(PDFRect r) {
  if (r.right == r.left) ++r.right;
  if (r.bottom == r.top) ++r.bottom;
  return r;
}

bool SameRect(const PDFRect& a, const PDFRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The first cell of row[from, to) that is not empty, else to; eight cells at a time where they
// are all empty, as most of a page is.
int FirstFilled(const uint8_t* row, int from, int to) {
  static_assert(kMapEmpty == 0);
  int x = from;
  for (uint64_t eight = 0; x + 8 <= to; x += 8) {
    std::memcpy(&eight, row + x, sizeof eight);
    if (eight != 0) break;
  }
  for (; x < to; ++x)
    if (row[x] != kMapEmpty) return x;
  return to;
}

// The last cell of row[from, to) that is not empty, else from - 1.
int LastFilled(const uint8_t* row, int from, int to) {
  int x = to;
  for (uint64_t eight = 0; x - 8 >= from; x -= 8) {
    std::memcpy(&eight, row + x - 8, sizeof eight);
    if (eight != 0) break;
  }
  for (; x > from; --x)
    if (row[x - 1] != kMapEmpty) return x - 1;
  return from - 1;
}

// The grid of the last map this thread dropped: the next map (the next page's, mostly) takes it
// rather than allocating and faulting in a fresh half megabyte. Grids of huge pages are not kept.
constexpr size_t kMaxSpareCells = size_t{1} << 21;

std::vector<uint8_t>& SpareGrid() {
  thread_local std::vector<uint8_t> spare;
  return spare;
}

}  // namespace

PDFMap::~PDFMap() {
  std::vector<uint8_t>& spare = SpareGrid();
  if (grid_.capacity() > spare.capacity() && grid_.capacity() <= kMaxSpareCells) spare.swap(grid_);
}

bool PDFMap::Create(int widthTwips, int heightTwips) {
  if (grid_.capacity() == 0) grid_.swap(SpareGrid());
  grid_.clear();
  textHeld_ = false;
  width_ = height_ = 0;
  textSizeSum_ = textCharCount_ = 0;
  ruleConflicts_ = 0;
  const int64_t w = (static_cast<int64_t>(widthTwips) + 19) / 20;
  const int64_t h = (static_cast<int64_t>(heightTwips) + 19) / 20;
  if (w <= 0 || h <= 0 || w * h > kMaxCells) return false;
  try {
    grid_.assign(static_cast<size_t>(w * h), kMapEmpty);
  } catch (const std::exception&) {
    return false;
  }
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  return true;
}

uint8_t PDFMap::GetCell(int x, int y) const {
  if (textHeld_ && Inside(x, y) && x >= text_.left && x <= text_.right && y >= text_.top && y <= text_.bottom)
    return kMapContent;
  return FilledCell(x, y);
}

bool PDFMap::GetRegionRect(int i, PDFRect* rect) const {
  if (i < 0 || i >= GetRegionCount()) return false;
  const PDFRect& r = regions_[i];
  *rect = PDFRect{r.left * 20, r.top * 20, r.right * 20 + 20, r.bottom * 20 + 20};
  return true;
}

void PDFMap::SetDomainMode(int a, int b, DomainFill fill) {
  domainMode_ = true;
  domainParameterA_ = a;
  domainParameterB_ = b;
  domainFill_ = fill;
}

void PDFMap::FillCells(int x0, int y0, int x1, int y1, uint8_t value) {
  FillText();
  const int left = std::max(x0, 0);
  const int right = std::min(x1, width_ - 1);
  for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1) && left <= right; ++y) {
    uint8_t* row = &Cell(left, y);
    uint8_t* const end = row + (right - left + 1);
    if (value == kMapEmpty) {
      for (; row != end; ++row)
        if (*row != 255) ++*row;
    } else if (value >= kMapSingleColumnDomain && value <= kMapFlowingDomain) {
      for (; row != end; ++row)
        if (*row != kMapDot && *row != kMapOtherDomain) *row = value;
    } else {
      std::fill(row, end, value);
    }
  }
  if (value < kMapSingleColumnDomain || value > kMapFlowingDomain) return;
  // A dotted border: every odd row of the two side columns, every odd column of the two end rows.
  for (int y = y0; y <= y1; ++y) {
    if (y % 2 == 0) continue;
    for (int x : {x0, x1}) {
      if (Inside(x, y)) Cell(x, y) = kMapDot;
    }
  }
  for (int x = x0; x <= x1; ++x) {
    if (x % 2 == 0) continue;
    for (int y : {y0, y1}) {
      if (Inside(x, y)) Cell(x, y) = kMapDot;
    }
  }
}

// The cells a box of twips touches: from the cell of its start to the cell that holds its end.
void PDFMap::MarkBoxCells(const PDFRect& box, uint8_t value) {
  FillCells(box.left / 20, box.top / 20, (box.right + 19) / 20, (box.bottom + 19) / 20, value);
}

void PDFMap::AddObject(PDFObject* object) {
  if (object == nullptr || grid_.empty()) return;
  const PDF_OBJECT_TYPE type = object->GetType();
  if (imageMode_) {
    if (type != PDFOBJ_IMAGE) return;
    for (int i = 0; i < 4; ++i) {
      const PDFPoint& p = object->Quad()[i];
      if (Inside(p.x / 20, p.y / 20)) Cell(p.x / 20, p.y / 20) = kMapContent;
    }
    return;
  }
  if (domainMode_) {
    if (type != PDFOBJ_DOMAIN) return;
    const PDFPoint* q = object->Quad();
    const PDFRect rect{q[0].x, q[0].y, q[1].x, q[2].y};
    MarkBoxCells(rect, domainFill_ != nullptr ? domainFill_(object) : kMapOtherDomain);
    return;
  }
  if (type != PDFOBJ_TEXTRUN) return;
  auto* run = static_cast<PDFTextRun*>(object);
  if (run->IsOversized() || (!run->isProtected && run->IsWhitespace())) return;
  PDFRect box;
  GetQuadRect(run->hasRotatedQuad ? run->rotatedQuad : run->Quad(), &box);
  MarkText(box, run->fontSizeTwips, run->CharacterCount());
}

void PDFMap::MarkText(const PDFRect& box, int fontSizeTwips, int length) {
  const PDFRect cells{box.left / 20, box.top / 20, (box.right + 19) / 20, (box.bottom + 19) / 20};
  // Boxes on the same rows that meet or overlap fill their union.
  if (textHeld_ && cells.top == text_.top && cells.bottom == text_.bottom && int64_t{cells.left} <= int64_t{text_.right} + 1 &&
      int64_t{text_.left} <= int64_t{cells.right} + 1) {
    text_.left = std::min(text_.left, cells.left);
    text_.right = std::max(text_.right, cells.right);
  } else {
    FillText();
    text_ = cells;
    textHeld_ = true;
  }
  textSizeSum_ += static_cast<int64_t>(fontSizeTwips) * length;
  textCharCount_ += length;
}

void PDFMap::FillText() {
  if (!textHeld_) return;
  textHeld_ = false;
  FillCells(text_.left, text_.top, text_.right, text_.bottom, kMapContent);
}

void PDFMap::AddRule(int x, int y, int w, int h) {
  if (imageMode_ || grid_.empty()) return;
  FillText();
  const int64_t lw = w;
  const int64_t lh = h;
  const bool thin = lw >= 2 * lh || lh >= 2 * lw;
  if (!thin || (w > 40 && h > 40)) return;
  const int x0 = x / 20;
  const int y0 = y / 20;
  const int x1 = static_cast<int>((static_cast<int64_t>(x) + w - 1) / 20);
  const int y1 = static_cast<int>((static_cast<int64_t>(y) + h - 1) / 20);
  for (int cy = std::max(y0, 0); cy <= std::min(y1, height_ - 1); ++cy) {
    for (int cx = std::max(x0, 0); cx <= std::min(x1, width_ - 1); ++cx) {
      const uint8_t c = Cell(cx, cy);
      if (c != kMapEmpty && c != kMapRule) {
        ++ruleConflicts_;
        return;
      }
    }
  }
  FillCells(x0, y0, x1, y1, kMapRule);
}

void PDFMap::MarkMargins() {
  FillText();
  // The first and last columns holding anything, found row by row: each row is looked at only
  // outside the columns the rows above already reached.
  int first = width_;
  int last = -1;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = &Cell(0, y);
    first = FirstFilled(row, 0, first);
    last = std::max(last, LastFilled(row, last + 1, width_));
  }
  if (first == width_) {
    FillCells(0, 0, width_ - 1, height_ - 1, kMapMargin);
    used_ = PDFRect{0, 0, 0, height_ - 1};
    return;
  }
  FillCells(0, 0, first - 1, height_ - 1, kMapMargin);
  FillCells(last + 1, 0, width_ - 1, height_ - 1, kMapMargin);
  auto rowEmpty = [&](int y) { return FirstFilled(&Cell(0, y), first, last + 1) > last; };
  int top = 0;
  while (rowEmpty(top)) ++top;  // some column holds something: the loop ends inside the grid
  int bottom = height_ - 1;
  while (rowEmpty(bottom)) --bottom;
  FillCells(0, 0, width_ - 1, top - 1, kMapMargin);
  FillCells(0, bottom + 1, width_ - 1, height_ - 1, kMapMargin);
  used_ = PDFRect{first, top, last, height_ - 1};
}

void PDFMap::ChooseGap(DocumentContext* owner) {
  if (textCharCount_ <= 0) return;
  const int64_t gap = (textSizeSum_ * 6 / textCharCount_ + 120) / 240;
  gap_ = static_cast<int>(std::clamp<int64_t>(gap, 2, 12));
  if (gap < 2) CountStatistic(owner, kStatMapGapClampedLow);
  if (gap > 12) CountStatistic(owner, kStatMapGapClampedHigh);
  if (gap_ != 6) CountStatistic(owner, kStatMapGapNotDefault);
}

void PDFMap::FindRegions(DocumentContext* owner) {
  if (owner != nullptr) owner->Statistics()[kStatMapRuleConflicts] += ruleConflicts_;
  ChooseGap(owner);
  if (grid_.empty()) return;
  FillText();
  MarkMargins();
  DebugDump(1);
  if (used_.right > used_.left && used_.bottom > used_.top) {
    // Each region found paints its cells, so the search goes on from the next cell of the row.
    for (int y = used_.top; y <= used_.bottom; ++y) {
      const uint8_t* row = &Cell(0, y);
      for (int x = used_.left; x <= used_.right; ++x) {
        const void* hit = std::memchr(row + x, kMapContent, static_cast<size_t>(used_.right - x + 1));
        if (hit == nullptr) break;
        x = static_cast<int>(static_cast<const uint8_t*>(hit) - row);
        GrowRegion(x, y);
      }
    }
  }
  MergeRegions();
}

// One pass over the four directions; true when the rectangle grew. Across empty cells a region
// reaches gap columns sideways but only two rows up or down.
bool PDFMap::GrowOnce(PDFRect& r) {
  bool grew = false;
  // The first cell that is not empty along one column (rows first..last) or one row (columns
  // first..last), the grid read directly: a region grows many times and each time looks along all
  // its sides. Cells off the grid are empty. -1 when every cell is empty.
  auto firstFilled = [&](int line, int first, int last, bool columns) -> int {
    if (columns) {
      if (line < 0 || line >= width_) return -1;
      const int from = std::max(first, 0), to = std::min(last, height_ - 1);
      const uint8_t* cell = grid_.data() + static_cast<size_t>(from) * width_ + line;
      for (int k = from; k <= to; ++k, cell += width_)
        if (*cell != kMapEmpty) return k;
      return -1;
    }
    if (line < 0 || line >= height_) return -1;
    const int from = std::max(first, 0), to = std::min(last, width_ - 1);
    const int k = FirstFilled(grid_.data() + static_cast<size_t>(line) * width_, from, to + 1);
    return k <= to ? k : -1;
  };
  auto look = [&](int from, int to, int step, bool columns) {
    for (int line = from; line != to + step; line += step) {
      const int k = firstFilled(line, columns ? r.top : r.left, columns ? r.bottom : r.right, columns);
      if (k < 0) continue;
      const int x = columns ? line : k;
      const int y = columns ? k : line;
      if (FilledCell(x, y) != kMapContent) return;
      // Out to the end of the unbroken run of content in that direction.
      int ex = x;
      int ey = y;
      while (FilledCell(columns ? ex + step : ex, columns ? ey : ey + step) == kMapContent) {
        if (columns) ex += step; else ey += step;
      }
      if (columns) {
        (step < 0 ? r.left : r.right) = ex;
      } else {
        (step < 0 ? r.top : r.bottom) = ey;
      }
      grew = true;
      return;
    }
  };
  look(r.left - 1, r.left - gap_, -1, true);
  look(r.right + 1, r.right + gap_, 1, true);
  look(r.top - 1, r.top - 2, -1, false);
  look(r.bottom + 1, r.bottom + 2, 1, false);
  return grew;
}

// A region next to an earlier one takes one more cell towards it on that side.
bool PDFMap::JoinEarlierRegions(PDFRect& r) {
  auto firstNonEmpty = [&](int x0, int y0, int dx, int dy, int n) -> uint8_t {
    for (int i = 0; i < n; ++i) {
      const uint8_t c = FilledCell(x0 + i * dx, y0 + i * dy);
      if (c != kMapEmpty) return c;
    }
    return kMapEmpty;
  };
  const int rows = r.bottom - r.top + 1;
  const int columns = r.right - r.left + 1;
  bool moved = false;
  if (r.left > 0 && firstNonEmpty(r.left - 1, r.top, 0, 1, rows) == kMapRegion) --r.left, moved = true;
  if (r.right < width_ - 1 && firstNonEmpty(r.right + 1, r.top, 0, 1, rows) == kMapRegion) ++r.right, moved = true;
  if (r.top > 0 && firstNonEmpty(r.left, r.top - 1, 1, 0, columns) == kMapRegion) --r.top, moved = true;
  if (r.bottom < height_ - 1 && firstNonEmpty(r.left, r.bottom + 1, 1, 0, columns) == kMapRegion) ++r.bottom, moved = true;
  return moved;
}

void PDFMap::GrowRegion(int x, int y) {
  FillText();
  PDFRect r{x, y, x, y};
  do {
    while (GrowOnce(r)) {
    }
  } while (JoinEarlierRegions(r));
  FillCells(r.left, r.top, r.right, r.bottom, kMapRegion);
  regions_.push_back(r);
}

bool PDFMap::AddRegion(int left, int top, int right, int bottom) {
  try {
    regions_.push_back(PDFRect{left, top, right, bottom});
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Regions that overlap merge: one inside the other is dropped, others become their union.
void PDFMap::MergeRegions() {
  auto usable = [](const PDFRect& r) { return !IsEmptyEntry(r) && r.right >= r.left && r.bottom >= r.top; };
  for (PDFRect& b : regions_) {
    for (PDFRect& e : regions_) {
      if (&b == &e || !usable(b) || !usable(e)) continue;
      const PDFRect wb = WidenedCells(b);
      const PDFRect we = WidenedCells(e);
      const bool overlap = SameRect(b, e) ||
                           (wb.left < we.right && wb.top < we.bottom && we.left < wb.right && we.top < wb.bottom);
      if (!overlap) continue;
      const PDFRect i{std::max(wb.left, we.left), std::max(wb.top, we.top), std::min(wb.right, we.right),
                      std::min(wb.bottom, we.bottom)};
      if (SameRect(i, wb)) {
        b = PDFRect{};
      } else if (SameRect(i, we)) {
        e = PDFRect{};
      } else {
        b = PDFRect{std::min(b.left, e.left), std::min(b.top, e.top), std::max(b.right, e.right),
                    std::max(b.bottom, e.bottom)};
        e = PDFRect{};
      }
    }
  }
  std::erase_if(regions_, IsEmptyEntry);
}

void PDFMap::ExtendRuleDown(int x, int y) {
  FillText();
  if (FilledCell(x, y + 1) != kMapEmpty) return;
  for (int row = y + 1; row <= used_.bottom; ++row) {
    const uint8_t c = FilledCell(x, row);
    if (c == kMapRule) {
      FillCells(x, y, x, row - 1, kMapDot);
      return;
    }
    if (c != kMapEmpty) return;
  }
}
