// The selection mask with its bounding box, and the layer list.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "RasterImage.h"

namespace {

// Limits v to 0 through n, with n itself allowed because the results also serve as exclusive ends.
// The 64-bit parameter lets callers add 1 to a coordinate without overflow.
int32_t Clamp(int64_t v, int32_t n) { return v < 0 ? 0 : v > n ? n : int32_t(v); }

// Truncation toward zero that stays defined for values no int64 can hold.
int64_t TruncToInt(float v) {
  // Written as a negated comparison so that NaN, which fails every ordering test, also enters this
  // branch and becomes 0.
  if (!(v > -1e18f)) return v != v ? 0 : int64_t(-1e18);
  if (v > 1e18f) return int64_t(1e18);
  return int64_t(v);
}

}  // namespace

// Starts from a zeroed mask, meaning nothing selected, with the empty box that SelectionDelete
// leaves. An existing mask is discarded even if the new allocation fails.
bool RasterImage::SelectionCreate() {
  SelectionDelete();
  if (!dib_) return false;
  selection_ = static_cast<uint8_t*>(std::calloc(size_t(GetWidth()) * GetHeight(), 1));
  return selection_ != nullptr;
}

// Leaves the box inverted, with left and bottom at the far ends and right and top at 0, so that
// the first shape added replaces all four sides. In this box bottom is the lowest row and top is
// one past the highest.
bool RasterImage::SelectionDelete() {
  std::free(selection_);
  selection_ = nullptr;
  info_.selectionBox.left = header_.biWidth;
  info_.selectionBox.bottom = header_.biHeight;
  info_.selectionBox.right = 0;
  info_.selectionBox.top = 0;
  return true;
}

// Sets the whole mask to one level and needs an existing mask. Any non-zero level makes the box
// cover the full picture; zero makes it the inverted empty box.
bool RasterImage::SelectionClear(uint8_t level) {
  if (!selection_) return false;
  std::memset(selection_, level, size_t(GetWidth()) * GetHeight());
  if (level) {
    // The initialisers run left, top, right, bottom, so the height goes into top and 0 into
    // bottom.
    info_.selectionBox = RECT{0, header_.biHeight, header_.biWidth, 0};
  } else {
    info_.selectionBox = RECT{header_.biWidth, 0, 0, header_.biHeight};
  }
  return true;
}

// Returns true even when there is no mask, so the result does not tell whether a selection exists.
bool RasterImage::SelectionGetBox(RECT& r) const {
  r = info_.selectionBox;
  return true;
}

// Both pictures must have the same size. A new mask needs no zeroing because the copy overwrites
// all of it, and the box is taken over unchanged.
bool RasterImage::SelectionCopy(const RasterImage& from) {
  if (!from.selection_ || from.GetWidth() != GetWidth() || from.GetHeight() != GetHeight())
    return false;
  size_t n = size_t(GetWidth()) * GetHeight();
  if (!selection_) {
    selection_ = static_cast<uint8_t*>(std::malloc(n));
    if (!selection_) return false;
  }
  std::memcpy(selection_, from.selection_, n);
  info_.selectionBox = from.info_.selectionBox;
  return true;
}

// Without a mask the whole picture counts as selected; with one, any non-zero level does.
bool RasterImage::SelectionIsInside(int32_t x, int32_t y) const {
  if (!IsInside(x, y)) return false;
  return !selection_ || selection_[size_t(y) * GetWidth() + x] != 0;
}

// Does no bounds test, so the caller must pass coordinates inside the picture.
bool RasterImage::BlindSelectionIsInside(int32_t x, int32_t y) const {
  return !selection_ || selection_[size_t(y) * GetWidth() + x] != 0;
}

// Takes the corners in any order and includes both: x from 2 to 5 fills four columns, x0 = 2 up to
// x1 = 6. The box only ever grows here, even when level is 0 and pixels are being deselected.
bool RasterImage::SelectionAddRect(RECT r, uint8_t level) {
  if (!selection_ && !SelectionCreate()) return false;
  int32_t w = header_.biWidth, h = header_.biHeight;
  int32_t left = std::min(r.left, r.right), right = std::max(r.left, r.right);
  int32_t bottom = std::min(r.top, r.bottom), top = std::max(r.top, r.bottom);
  RECT& box = info_.selectionBox;
  if (top >= box.top) box.top = Clamp(int64_t(top) + 1, h);
  if (left < box.left) box.left = Clamp(left, w);
  if (right >= box.right) box.right = Clamp(int64_t(right) + 1, w);
  if (bottom < box.bottom) box.bottom = Clamp(bottom, h);
  // A rectangle wholly outside clamps to an empty range, for example x0 = x1 = w, and writes
  // nothing.
  int32_t y0 = Clamp(bottom, h), y1 = Clamp(int64_t(top) + 1, h);
  int32_t x0 = Clamp(left, w), x1 = Clamp(int64_t(right) + 1, w);
  for (int32_t y = y0; y < y1; ++y)
    if (x1 > x0) std::memset(selection_ + size_t(y) * w + x0, level, size_t(x1 - x0));
  return true;
}

// Fills the ellipse inscribed in r, column by column. A rectangle less than 2 wide or high has a
// zero half axis and is refused, though a missing mask has been created by then.
bool RasterImage::SelectionAddEllipse(RECT r, uint8_t level) {
  if (!selection_ && !SelectionCreate()) return false;
  int32_t w = header_.biWidth, h = header_.biHeight;
  // Widened before subtracting, because the difference of two 32-bit coordinates may not fit in 32
  // bits.
  int64_t a = std::abs(int64_t(r.right) - r.left) / 2, b = std::abs(int64_t(r.top) - r.bottom) / 2;
  if (a == 0 || b == 0) return false;
  int64_t xc = (int64_t(r.left) + r.right) / 2, yc = (int64_t(r.top) + r.bottom) / 2;
  RECT& box = info_.selectionBox;
  if (yc + b >= box.top) box.top = Clamp(yc + b + 1, h);
  if (xc - a < box.left) box.left = Clamp(xc - a, w);
  if (xc + a >= box.right) box.right = Clamp(xc + a + 1, w);
  if (yc - b < box.bottom) box.bottom = Clamp(yc - b, h);
  int32_t xmin = Clamp(xc - a, w), xmax = Clamp(xc + a + 1, w);
  int32_t ymin = Clamp(yc - b, h), ymax = Clamp(yc + b + 1, h);
  float fa = float(a);
  for (int32_t x = xmin; x < xmax; ++x) {
    float t = float(x - xc) / fa;
    // Half height of the ellipse in this column: with a = b = 5 and x three from the centre, t =
    // 0.6 and d = 4. The max keeps a rounding error from putting a negative number under the root.
    float d = float(b) * std::sqrt(std::max(0.0f, 1.0f - t * t));
    int64_t yLow = int64_t(float(yc) - d), yHigh = int64_t(float(yc) + d);
    // The lower half stops before yc and the upper half starts at it. The limits themselves are
    // left out: yc = 10 and d = 4 give yLow = 6 and yHigh = 14, so rows 7 to 13 are set.
    for (int64_t y = ymin; y < std::min<int64_t>(yc, ymax); ++y)
      if (yLow < y) selection_[size_t(y) * w + x] = level;
    for (int64_t y = std::max<int64_t>(yc, 0); y < ymax; ++y)
      if (yHigh > y) selection_[size_t(y) * w + x] = level;
  }
  return true;
}

// Draws the outlines into a scratch map, floods the outside from the border of a surrounding box
// and selects what the flood did not reach. A point with x = -1 separates outlines. An outline
// nested in another cuts no hole, as the flood cannot get to it.
bool RasterImage::SelectionAddPolygon(const POINT* points, int32_t count, uint8_t level) {
  if (!points || count < 3) return false;
  if (!selection_ && !SelectionCreate()) return false;
  int32_t w = header_.biWidth, h = header_.biHeight;
  std::vector<uint8_t> map;
  try {
    map.assign(size_t(w) * h, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Drops points outside the picture, so the walks below may step one past each edge.
  auto mark = [&](int64_t x, int64_t y) {
    if (x >= 0 && x < w && y >= 0 && y < h) map[size_t(y) * w + size_t(x)] = 255;
  };
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  int32_t first = 0;
  for (int32_t i = 0; i < count; ++i) {
    const POINT& p = points[i];
    // The next outline starts after the separator, and first remembers where, for closing it. A
    // real vertex therefore cannot have x = -1.
    if (p.x == -1) {
      first = i + 1;
      continue;
    }
    // The last vertex of an outline connects back to its first: in A, B, C, separator, D, E, F the
    // closing edges are C to A and F to D. The count test must come first to keep points[i + 1] in
    // range.
    bool last = i + 1 >= count || points[i + 1].x == -1;
    const POINT& q = last ? points[first] : points[i + 1];
    for (const POINT* e : {&p, &q}) {
      minX = std::min<int64_t>(minX, e->x);
      maxX = std::max<int64_t>(maxX, e->x);
      minY = std::min<int64_t>(minY, e->y);
      maxY = std::max<int64_t>(maxY, e->y);
    }
    // Only the part of a segment that can land inside the picture is walked.
    if (p.x != q.x) {
      float slope = float(int64_t(q.y) - p.y) / float(int64_t(q.x) - p.x);
      int64_t lo = std::max<int64_t>(std::min(p.x, q.x), -1);
      int64_t hi = std::min<int64_t>(std::max(p.x, q.x), w);
      for (int64_t x = lo; x <= hi; ++x) mark(x, TruncToInt(slope * float(x - p.x) + float(p.y)));
    }
    if (p.y != q.y) {
      float slope = float(int64_t(q.x) - p.x) / float(int64_t(q.y) - p.y);
      int64_t lo = std::max<int64_t>(std::min(p.y, q.y), -1);
      int64_t hi = std::min<int64_t>(std::max(p.y, q.y), h);
      for (int64_t y = lo; y <= hi; ++y) mark(TruncToInt(slope * float(y - p.y) + float(p.x)), y);
    }
  }
  // The limits are still reversed when the input held nothing but separators.
  if (minX > maxX) return false;
  // One pixel of margin around the outline gives the flood a way round it, except where the
  // picture's edge cuts the margin off.
  int32_t bx0 = int32_t(std::clamp<int64_t>(minX - 1, 0, w - 1));
  int32_t bx1 = int32_t(std::clamp<int64_t>(maxX + 1, 0, w - 1));
  int32_t by0 = int32_t(std::clamp<int64_t>(minY - 1, 0, h - 1));
  int32_t by1 = int32_t(std::clamp<int64_t>(maxY + 1, 0, h - 1));
  // Everything reachable from the box border without crossing the outline is outside.
  std::deque<POINT> queue;
  auto seed = [&](int32_t x, int32_t y) {
    if (map[size_t(y) * w + x] == 0) queue.push_back(POINT{x, y});
  };
  for (int32_t x = bx0; x <= bx1; ++x) {
    seed(x, by0);
    seed(x, by1);
  }
  for (int32_t y = by0; y <= by1; ++y) {
    seed(bx0, y);
    seed(bx1, y);
  }
  while (!queue.empty()) {
    POINT p = queue.front();
    queue.pop_front();
    uint8_t* row = &map[size_t(p.y) * w];
    // A pixel can be queued several times before it is filled, so later copies are dropped here.
    if (row[p.x] != 0) continue;
    int32_t l = p.x, r = p.x;
    while (l > bx0 && row[l - 1] == 0) --l;
    while (r < bx1 && row[r + 1] == 0) ++r;
    // Fills the whole run and queues unmarked pixels directly above and below. Diagonal neighbours
    // are not followed, so the flood does not slip through the diagonal steps of an outline.
    for (int32_t x = l; x <= r; ++x) {
      row[x] = 1;
      if (p.y > by0 && map[size_t(p.y - 1) * w + x] == 0) queue.push_back(POINT{x, p.y - 1});
      if (p.y < by1 && map[size_t(p.y + 1) * w + x] == 0) queue.push_back(POINT{x, p.y + 1});
    }
  }
  // By now 1 means outside, 255 outline and 0 enclosed, so testing for anything but 1 selects the
  // outline together with its interior.
  for (int32_t y = by0; y <= by1; ++y)
    for (int32_t x = bx0; x <= bx1; ++x)
      if (map[size_t(y) * w + x] != 1) selection_[size_t(y) * w + x] = level;
  // Grown from the widened limits, so the box may exceed the polygon by a pixel on each side.
  RECT& box = info_.selectionBox;
  if (by1 >= box.top) box.top = std::min(h, by1 + 1);
  if (bx0 < box.left) box.left = std::min(w, bx0);
  if (bx1 >= box.right) box.right = std::min(w, bx1 + 1);
  if (by0 < box.bottom) box.bottom = std::min(h, by0);
  return true;
}

// Selects pixels whose blue, green and red match exactly; rgbReserved takes no part in the
// comparison.
bool RasterImage::SelectionAddColor(RGBQUAD c, uint8_t level) {
  if (!selection_ && !SelectionCreate()) return false;
  int32_t w = header_.biWidth, h = header_.biHeight;
  int32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      RGBQUAD p = BlindGetPixelColor(x, y, false);
      if (p.rgbBlue == c.rgbBlue && p.rgbGreen == c.rgbGreen && p.rgbRed == c.rgbRed) {
        selection_[size_t(y) * w + x] = level;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  RECT& box = info_.selectionBox;
  if (y1 >= box.top) box.top = y1 + 1;
  if (x0 < box.left) box.left = x0;
  if (x1 >= box.right) box.right = x1 + 1;
  if (y0 < box.bottom) box.bottom = y0;
  return true;
}

// Sets one pixel and stretches the box to hold it. In an empty 10 by 10 selection, pixel (3,4)
// gives left 3, right 4, bottom 4 and top 5.
bool RasterImage::SelectionAddPixel(int32_t x, int32_t y, uint8_t level) {
  if (!selection_ && !SelectionCreate()) return false;
  if (!IsInside(x, y)) return false;
  selection_[size_t(y) * GetWidth() + x] = level;
  RECT& box = info_.selectionBox;
  if (y >= box.top) box.top = y + 1;
  if (x < box.left) box.left = x;
  if (x >= box.right) box.right = x + 1;
  if (y < box.bottom) box.bottom = y;
  return true;
}

// Levels turn into 255 minus themselves, so a partial 100 becomes 155 and stays selected; only 255
// drops to 0. The box can move either way, hence the full rebuild.
bool RasterImage::SelectionInvert() {
  if (!selection_) return false;
  size_t n = size_t(GetWidth()) * GetHeight();
  for (size_t i = 0; i < n; ++i) selection_[i] = uint8_t(~selection_[i]);
  SelectionRebuildBox();
  return true;
}

// Uses the pixel bytes of an 8-bit grey picture of the same size as levels.
bool RasterImage::SelectionSet(const RasterImage& from) {
  if (!from.IsGrayScale() || from.GetBpp() != 8 || from.GetWidth() != GetWidth() ||
      from.GetHeight() != GetHeight()) {
    SetLastError("RasterImage::SelectionSet: wrong width or height, or image is not gray scale");
    return false;
  }
  // Plain malloc is enough because each row is overwritten below.
  if (!selection_ && dib_)
    selection_ = static_cast<uint8_t*>(std::malloc(size_t(GetWidth()) * GetHeight()));
  if (!selection_ || !from.dib_) {
    SetLastError("RasterImage::SelectionSet: null pointer");
    return false;
  }
  // Copied row by row because the mask is packed at exactly width bytes per row, while picture
  // rows are reached through RowPointer.
  for (int32_t y = 0; y < header_.biHeight; ++y)
    std::memcpy(selection_ + size_t(y) * GetWidth(), from.RowPointer(y), GetWidth());
  SelectionRebuildBox();
  return true;
}

// Changes the level only: unlike SelectionAddPixel it creates no mask and leaves the box as it
// was.
bool RasterImage::SelectionSet(int32_t x, int32_t y, uint8_t level) {
  if (!selection_ || !IsInside(x, y)) return false;
  selection_[size_t(y) * GetWidth() + x] = level;
  return true;
}

// Gives 0 when there is no mask, whereas SelectionIsInside treats that case as selected.
uint8_t RasterImage::SelectionGet(int32_t x, int32_t y) const {
  if (!selection_ || !IsInside(x, y)) return 0;
  return selection_[size_t(y) * GetWidth() + x];
}

// Requires both an existing mask and coordinates inside it, since neither is tested.
uint8_t RasterImage::BlindSelectionGet(int32_t x, int32_t y) const {
  return selection_[size_t(y) * GetWidth() + x];
}

// Points into the live mask, so it dangles once SelectionDelete, SelectionCreate or
// SelectionMirror frees that buffer. Writing through it does not update the box.
uint8_t* RasterImage::SelectionGetPointer(int32_t x, int32_t y) const {
  if (!selection_ || !IsInside(x, y)) return nullptr;
  return selection_ + size_t(y) * GetWidth() + x;
}

// Scans for non-zero levels and computes the tightest box, with right and top one past the last
// selected pixel. With no mask or nothing selected, the inverted empty box remains.
void RasterImage::SelectionRebuildBox() {
  int32_t w = header_.biWidth, h = header_.biHeight;
  RECT box{w, 0, 0, h};
  if (selection_) {
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = selection_ + size_t(y) * w;
      for (int32_t x = 0; x < w; ++x) {
        if (!row[x]) continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::min(box.bottom, y);
        box.top = std::max(box.top, y + 1);
      }
    }
  }
  info_.selectionBox = box;
}

bool RasterImage::SelectionFlip() {
  if (!selection_) return false;
  uint32_t w = GetWidth();
  int32_t h = header_.biHeight;
  std::vector<uint8_t> row(w);
  // Swaps rows from both ends towards the middle; with an odd height the middle row stays in
  // place.
  for (int32_t y = 0; y < h / 2; ++y) {
    uint8_t* a = selection_ + size_t(y) * w;
    uint8_t* b = selection_ + size_t(h - 1 - y) * w;
    std::memcpy(row.data(), a, w);
    std::memcpy(a, b, w);
    std::memcpy(b, row.data(), w);
  }
  RECT& box = info_.selectionBox;
  int32_t oldTop = box.top;
  // The inclusive and exclusive ends trade places: with h = 10, rows 2 to 4 (bottom 2, top 5)
  // become rows 5 to 7 (bottom 5, top 8). An empty box stays empty.
  box.top = h - box.bottom;
  box.bottom = h - oldTop;
  return true;
}

bool RasterImage::SelectionMirror() {
  if (!selection_) return false;
  uint32_t w = GetWidth();
  // Mirrored into a new buffer, so a failed allocation leaves the mask and box untouched.
  uint8_t* mirrored = static_cast<uint8_t*>(std::malloc(size_t(w) * GetHeight()));
  if (!mirrored) return false;
  for (int32_t y = 0; y < header_.biHeight; ++y) {
    const uint8_t* src = selection_ + size_t(y) * w;
    uint8_t* dst = mirrored + size_t(y) * w;
    for (uint32_t x = 0; x < w; ++x) dst[x] = src[w - 1 - x];
  }
  std::free(selection_);
  selection_ = mirrored;
  RECT& box = info_.selectionBox;
  int32_t oldLeft = box.left;
  // Same exchange as in SelectionFlip: with w = 10, left 2 and right 5 become left 5 and right 8.
  box.left = int32_t(w) - box.right;
  box.right = int32_t(w) - oldLeft;
  return true;
}

// Delivers the mask as an 8-bit picture with a grey palette, one level per pixel. This picture
// keeps its own selection, and dest is not touched if the scratch picture cannot be created.
bool RasterImage::SelectionSplit(RasterImage* dest) {
  if (!selection_ || !dest) return false;
  RasterImage mask;
  if (!mask.Create(GetWidth(), GetHeight(), 8, 0)) {
    SetLastError(mask.GetLastError());
    return false;
  }
  mask.SetGrayPalette();
  for (int32_t y = 0; y < header_.biHeight; ++y)
    std::memcpy(mask.RowPointer(y), selection_ + size_t(y) * GetWidth(), GetWidth());
  dest->Transfer(mask, true);
  return true;
}

// Appends one rectangle, one row high, for each run of selected pixels, without clearing what the
// region already holds. Levels 0, 0, 9, 9, 9, 0 yield left 2 and right 5.
bool RasterImage::SelectionToHRGN(RasterRegion* region) const {
  if (!selection_ || !region) return false;
  int32_t w = header_.biWidth;
  for (int32_t y = 0; y < header_.biHeight; ++y) {
    const uint8_t* row = selection_ + size_t(y) * w;
    for (int32_t x = 0; x < w;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      int32_t a = x;
      while (x < w && row[x]) ++x;
      // Here top is the smaller row number and bottom the larger, the reverse of the selection
      // box.
      region->rects.push_back(RECT{a, y, x, y + 1});
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Layers

bool RasterImage::LayerCreate(int32_t position) {
  int32_t count = info_.layerCount;
  // A negative position or one past the end appends the layer.
  if (position < 0 || position > count) position = count;
  // Both allocations are done before the list is changed, so a failure leaves it as it was.
  RasterImage** grown = new (std::nothrow) RasterImage*[size_t(count) + 1];
  if (!grown) return false;
  RasterImage* layer = new (std::nothrow) RasterImage(0u);
  if (!layer) {
    delete[] grown;
    return false;
  }
  // j moves only when an old entry is copied: two layers with position 1 become old 0, new, old 1.
  // With an empty list position is 0, so layers_ is not read.
  for (int32_t i = 0, j = 0; i <= count; ++i) grown[i] = i == position ? layer : layers_[j++];
  layer->info_.parent = this;
  delete[] layers_;
  layers_ = grown;
  info_.layerCount = count + 1;
  return true;
}

// Deletes the layer object as well as its entry, since the list owns its layers. A negative
// position means the last layer.
bool RasterImage::LayerDelete(int32_t position) {
  int32_t count = info_.layerCount;
  if (position >= count) return false;
  if (position < 0) {
    if (count <= 0) return false;
    position = count - 1;
  }
  // Removing the only layer sets layers_ back to null rather than keeping an empty array.
  if (count == 1) {
    delete layers_[0];
    delete[] layers_;
    layers_ = nullptr;
    info_.layerCount = 0;
    return true;
  }
  // Allocated before anything is deleted, so on failure the list is still intact.
  RasterImage** shrunk = new (std::nothrow) RasterImage*[size_t(count) - 1];
  if (!shrunk) return false;
  for (int32_t i = 0, j = 0; i < count; ++i)
    if (i != position) shrunk[j++] = layers_[i];
  delete layers_[position];
  delete[] layers_;
  layers_ = shrunk;
  info_.layerCount = count - 1;
  return true;
}

void RasterImage::LayerDeleteAll() {
  if (!layers_) return;
  for (int32_t i = 0; i < info_.layerCount; ++i) delete layers_[i];
  delete[] layers_;
  // Resetting the pointer and the count makes a second call return at once.
  layers_ = nullptr;
  info_.layerCount = 0;
}

// A negative position gives the last layer and one past the end gives null. The list still owns
// the returned layer, so the pointer is good only until that layer is deleted.
RasterImage* RasterImage::GetLayer(int32_t position) const {
  if (!layers_ || info_.layerCount == 0 || position >= info_.layerCount) return nullptr;
  if (position < 0) return layers_[info_.layerCount - 1];
  return layers_[position];
}
