// Matching rendered glyphs against the templates.
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "GlyphTemplateStore.h"

namespace {

struct GlyphBits {
  const uint8_t* bits;
  int32_t left, top, width, height;

  int32_t RowBytes() const { return GlyphBitmapRowBytes(width); }
  // Pixel at bitmap row `row`, column `column`; blank outside the bitmap.
  bool Ink(int32_t row, int32_t column) const {
    if (row < 0 || row >= height || column < 0 || column >= width) return false;
    return (bits[size_t(row) * size_t(RowBytes()) + size_t(column / 8)] >> (7 - column % 8)) & 1;
  }
};

bool SameGeometry(const GlyphBits& a, const GlyphBits& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

bool NearGeometry(const GlyphBits& a, const GlyphBits& b) {
  return std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && std::abs(a.width - b.width) <= 1 &&
         std::abs(a.height - b.height) <= 1;
}

int32_t XorInk(const GlyphBits& a, const GlyphBits& b) {
  int32_t difference = 0;
  const size_t size = size_t(a.RowBytes()) * size_t(a.height);
  for (size_t i = 0; i < size; ++i) difference += std::popcount(static_cast<uint8_t>(a.bits[i] ^ b.bits[i]));
  return difference;
}

// Lays both bitmaps on one grid aligned by their origins and counts the cells where they differ,
// giving up once the count passes the tolerance.
bool CompareOnCommonGrid(const GlyphBits& a, const GlyphBits& b, int32_t tolerance, int32_t* difference) {
  const int32_t minLeft = std::min(a.left, b.left);
  const int32_t maxTop = std::max(a.top, b.top);
  const int32_t rows = std::max(maxTop - a.top + a.height, maxTop - b.top + b.height);
  const int32_t columns = std::max(a.left + a.width - minLeft, b.left + b.width - minLeft);
  int32_t count = 0;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      const bool inkA = a.Ink(i + a.top - maxTop, j + minLeft - a.left);
      const bool inkB = b.Ink(i + b.top - maxTop, j + minLeft - b.left);
      if (inkA != inkB && ++count > tolerance) {
        *difference = count;
        return false;
      }
    }
  }
  *difference = count;
  return true;
}

bool Compare(const GlyphBits& a, const GlyphBits& b, int32_t tolerance, int32_t* difference) {
  *difference = 0;
  if (SameGeometry(a, b)) {
    *difference = XorInk(a, b);
    return *difference <= tolerance;
  }
  if (!NearGeometry(a, b)) return false;
  return CompareOnCommonGrid(a, b, tolerance, difference);
}

bool Usable(const GlyphBits& g) { return g.width >= 0 && g.height >= 0 && (g.bits != nullptr || g.width * g.height == 0); }

// First record whose advance key is at least `low` (records are sorted by advance).
uint32_t FirstAtLeast(const GlyphTemplateStore& store, int32_t low) {
  uint32_t first = 0, last = store.count;
  while (first < last) {
    const uint32_t middle = first + (last - first) / 2;
    if (store.Record(middle).advance < low) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return first;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

const char* NoMatch(int32_t* cursor) {
  *cursor = -1;
  return nullptr;
}

}  // namespace

bool glyphbitscompare(const uint8_t* bits1, int32_t left1, int32_t top1, int32_t width1, int32_t height1,
                      const uint8_t* bits2, int32_t left2, int32_t top2, int32_t width2, int32_t height2,
                      int32_t tolerance, int32_t* difference) {
  int32_t ignored = 0;
  if (difference == nullptr) difference = &ignored;
  *difference = 0;
  const GlyphBits a{bits1, left1, top1, width1, height1};
  const GlyphBits b{bits2, left2, top2, width2, height2};
  if (!Usable(a) || !Usable(b)) return false;
  return Compare(a, b, tolerance, difference);
}

const char* glyphmatch(const uint8_t* bitmap, size_t bitmapSize, int32_t advance, int32_t left, int32_t top,
                       int32_t width, int32_t height, GLYPH_FONT_KEY* fontKey, int32_t* code, int32_t* cursor,
                       int32_t* difference, int32_t divisor) {
  if (fontKey == nullptr || code == nullptr || cursor == nullptr || difference == nullptr) return nullptr;
  GlyphTemplateStore& store = GlyphTemplates();
  std::lock_guard guard(store.lock);
  if (bitmap == nullptr || bitmapSize == 0 || !GlyphTemplatesEnsureLoaded(store)) return NoMatch(cursor);
  if (*cursor < 0 || static_cast<uint32_t>(*cursor) >= store.count) return NoMatch(cursor);
  if (!InRange(left, -128, 127) || !InRange(top, -128, 127) || !InRange(width, 0, 255) || !InRange(height, 0, 255))
    return NoMatch(cursor);
  // A bitmap shorter than its geometry, or a divisor that would divide by zero, matches nothing.
  const int32_t rowBytes = GlyphBitmapRowBytes(width);
  if (bitmapSize < size_t(rowBytes) * size_t(height) || divisor < 1) return NoMatch(cursor);

  const int32_t low = advance - advance * 5 / 100;
  const int32_t high = advance + advance * 5 / 100;
  if (*cursor == 0) *cursor = static_cast<int32_t>(FirstAtLeast(store, low));

  const int32_t ink = GlyphBitmapInk(bitmap, rowBytes, height);
  if (ink == 0) return NoMatch(cursor);
  const int32_t tolerance = ink / divisor;
  const GlyphBits glyph{bitmap, left, top, width, height};

  for (uint32_t i = static_cast<uint32_t>(*cursor); i < store.count; ++i) {
    const GLYPH_TEMPLATE record = store.Record(i);
    if (record.advance > high) break;
    if (!InRange(store.pixelCounts[i], ink - tolerance, ink + tolerance)) continue;
    if (*fontKey != -1 && record.fontKey != *fontKey) continue;
    const GlyphBits candidate{store.Bitmap(record), record.left, record.top, record.width, record.height};
    if (!Compare(glyph, candidate, tolerance, difference)) continue;
    *cursor = static_cast<int32_t>(i + 1);
    *fontKey = record.fontKey;
    *code = static_cast<uint16_t>(record.code);
    return store.Name(record);
  }
  return NoMatch(cursor);
}
