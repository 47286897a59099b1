#include "Type3GlyphNaming.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "GlyphIdentificationCandidates.h"

namespace {

constexpr double kPixelsPerEm = 48;
constexpr double kShifts[] = {0, -0.25, 0.25};
// Pictures larger than this are no glyphs the templates could name; they are not resampled.
constexpr int32_t kLargestPicture = 2048;

// The unit square of the picture, through the glyph's matrix and the font matrix, in grid pixels.
struct Placement {
  double a, b, c, d, h, v;
};

Placement UnitSquareToGrid(const Type3Picture& picture) {
  const ASFixedMatrix& i = picture.bitmap.matrix;
  const ASFixedMatrix& f = picture.fontMatrix;
  const double ia = FixedToDouble(i.a), ib = FixedToDouble(i.b), ic = FixedToDouble(i.c);
  const double id = FixedToDouble(i.d), ih = FixedToDouble(i.h), iv = FixedToDouble(i.v);
  const double fa = FixedToDouble(f.a), fb = FixedToDouble(f.b), fc = FixedToDouble(f.c);
  const double fd = FixedToDouble(f.d), fh = FixedToDouble(f.h), fv = FixedToDouble(f.v);
  const double k = kPixelsPerEm;
  return {k * (ia * fa + ib * fc), k * (ia * fb + ib * fd), k * (ic * fa + id * fc),
          k * (ic * fb + id * fd), k * (ih * fa + iv * fc + fh), k * (ih * fb + iv * fd + fv)};
}

bool Ink(const Type3GlyphBitmap& bitmap, int32_t row, int32_t column) {
  if (row < 0 || row >= bitmap.height || column < 0 || column >= bitmap.width) return false;
  const size_t rowBytes = (size_t(bitmap.width) + 7) / 8;
  return (bitmap.bits[size_t(row) * rowBytes + size_t(column / 8)] >> (7 - column % 8)) & 1;
}

// Share of the picture's ink in a rectangle of its own pixel space (columns x0..x1, rows y0..y1).
double InkShare(const Type3GlyphBitmap& bitmap, double x0, double x1, double y0, double y1) {
  double ink = 0;
  const int32_t firstRow = static_cast<int32_t>(std::floor(y0)), lastRow = static_cast<int32_t>(std::ceil(y1));
  const int32_t firstColumn = static_cast<int32_t>(std::floor(x0)), lastColumn = static_cast<int32_t>(std::ceil(x1));
  for (int32_t row = std::max(firstRow, 0); row < std::min(lastRow, bitmap.height); ++row) {
    const double height = std::min(y1, row + 1.0) - std::max(y0, double(row));
    for (int32_t column = std::max(firstColumn, 0); column < std::min(lastColumn, bitmap.width); ++column)
      if (Ink(bitmap, row, column)) ink += height * (std::min(x1, column + 1.0) - std::max(x0, double(column)));
  }
  return ink / ((x1 - x0) * (y1 - y0));
}

}  // namespace

bool PlaceType3GlyphOnTemplateGrid(const Type3Picture& picture, double dx, double dy, RenderedGlyph* glyph) {
  *glyph = RenderedGlyph{};
  const Type3GlyphBitmap& bitmap = picture.bitmap;
  Placement m = UnitSquareToGrid(picture);
  m.h += dx;
  m.v += dy;
  const double scale = std::max(std::fabs(m.a), std::fabs(m.d));
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > kLargestPicture || bitmap.height > kLargestPicture ||
      bitmap.bits.size() < (size_t(bitmap.width) + 7) / 8 * size_t(bitmap.height) || std::fabs(m.a) < 1e-6 || std::fabs(m.d) < 1e-6 ||
      std::fabs(m.b) > scale * 1e-3 || std::fabs(m.c) > scale * 1e-3)
    return false;
  const double left = std::min(m.h, m.h + m.a), right = std::max(m.h, m.h + m.a);
  const double bottom = std::min(m.v, m.v + m.d), top = std::max(m.v, m.v + m.d);
  if (right - left > 255 || top - bottom > 255 || left < -128 || right > 383 || bottom < -383 || top > 127)
    return false;
  const double advance = std::round(picture.wx * FixedToDouble(picture.fontMatrix.a) * kPixelsPerEm * 64);
  if (!(std::fabs(advance) <= INT16_MAX)) return false;

  // Every grid pixel the picture touches: its ink share over one half makes it ink.
  const int32_t gridLeft = static_cast<int32_t>(std::floor(left)), gridRight = static_cast<int32_t>(std::ceil(right));
  const int32_t gridBottom = static_cast<int32_t>(std::floor(bottom)), gridTop = static_cast<int32_t>(std::ceil(top));
  std::vector<std::pair<int32_t, int32_t>> inked;  // (x, y of the pixel's top edge)
  for (int32_t y = gridTop; y > gridBottom; --y) {
    for (int32_t x = gridLeft; x < gridRight; ++x) {
      // The grid pixel [x, x + 1] x [y - 1, y] in the picture's columns and rows (row 0 at v = 1).
      const double u0 = (x - m.h) / m.a, u1 = (x + 1 - m.h) / m.a;
      const double v0 = (y - 1 - m.v) / m.d, v1 = (y - m.v) / m.d;
      const double c0 = std::min(u0, u1) * bitmap.width, c1 = std::max(u0, u1) * bitmap.width;
      const double r0 = (1 - std::max(v0, v1)) * bitmap.height, r1 = (1 - std::min(v0, v1)) * bitmap.height;
      if (InkShare(bitmap, c0, c1, r0, r1) > 0.5) inked.emplace_back(x, y);
    }
  }
  glyph->advance = static_cast<int32_t>(advance);
  if (inked.empty()) return true;
  int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
  for (auto [x, y] : inked) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  glyph->left = minX;
  glyph->top = maxY;
  glyph->width = maxX - minX + 1;
  glyph->height = maxY - minY + 1;
  const int32_t rowBytes = GlyphBitmapRowBytes(glyph->width);
  glyph->bits.assign(size_t(rowBytes) * size_t(glyph->height), 0);
  for (auto [x, y] : inked) {
    const int32_t row = maxY - y, column = x - minX;
    glyph->bits[size_t(row) * size_t(rowBytes) + size_t(column / 8)] |= static_cast<uint8_t>(0x80 >> (column % 8));
  }
  return true;
}

namespace {

struct FontVotes {
  GLYPH_FONT_KEY glyphFontKey;
  int32_t votes, differenceSum, exactMatches;
};

struct PictureMatch {
  GLYPH_FONT_KEY fontKey;
  const char* name;
  int32_t difference;
  int32_t code;
};

// The templates a picture matches at any of the shifts, in the order first found, each with its
// smallest difference.
std::vector<PictureMatch> MatchesOfPicture(const Type3Picture& picture, int32_t divisor) {
  std::vector<PictureMatch> matches;
  std::map<std::pair<GLYPH_FONT_KEY, const char*>, size_t> seen;
  for (double dx : kShifts) {
    for (double dy : kShifts) {
      RenderedGlyph glyph;
      if (!PlaceType3GlyphOnTemplateGrid(picture, dx, dy, &glyph) || glyph.bits.empty()) continue;
      ForEachTemplateMatch(glyph, divisor, [&](const char* name, GLYPH_FONT_KEY fontKey, int32_t code, int32_t difference) {
        const auto [it, added] = seen.emplace(std::pair{fontKey, name}, matches.size());
        if (added) {
          matches.push_back({fontKey, name, difference, code});
        } else if (difference < matches[it->second].difference) {
          matches[it->second].difference = difference;
          matches[it->second].code = code;
        }
      });
    }
  }
  return matches;
}

}  // namespace

std::vector<const char*> NameType3Glyphs(const std::vector<Type3Picture>& pictures) {
  std::vector<FontVotes> votes;
  int32_t attempts = 0;
  for (const Type3Picture& picture : pictures) {
    ++attempts;
    for (const PictureMatch& match : MatchesOfPicture(picture, 8)) AddFontVote(votes, match.fontKey, match.difference);
  }
  const GLYPH_FONT_KEY font = FontVoteWinner(votes, attempts);
  std::vector<const char*> names;
  for (const Type3Picture& picture : pictures) {
    GlyphCandidateList candidates;
    for (const PictureMatch& match : MatchesOfPicture(picture, font < 0 ? 8 : 5))
      candidates.Add(match.name, match.fontKey, match.difference, match.code);
    if (font >= 0) candidates.PreferWhenAny([&](const GlyphCandidate& c) { return c.fontKey == font; });
    names.push_back(candidates.ChooseBest());
  }
  return names;
}
