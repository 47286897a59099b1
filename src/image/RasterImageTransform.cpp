// Geometric transforms: flips, quarter and free rotations, crops, shear, margins, thumbnails.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "RasterImage.h"

namespace {

constexpr double kPi = 3.14159265358979323846;  // 2 * acos(0)

// Truncation toward zero that stays defined for any float.
int64_t Trunc(double v) {
  // The test is written as a negation so that NaN, which fails every comparison, lands here too
  // and becomes 0. Casting NaN or a value outside the int64_t range would be undefined behaviour.
  if (!(v > -1e15)) return v != v ? 0 : int64_t(-1e15);
  if (v > 1e15) return int64_t(1e15);
  return int64_t(v);
}

// The result may equal n itself, because callers use it as an exclusive edge: a right edge of W
// means up to and including column W - 1.
int32_t ClampTo(int64_t v, int32_t n) { return v < 0 ? 0 : v > n ? n : int32_t(v); }

}  // namespace

// Swaps whole rows from the outside in, so one spare row is all the memory it needs. With 5 rows
// the pairs are 0 and 4, then 1 and 3, while row 2 stays where it is. The selection and the alpha
// plane turn only when the caller asks for it.
bool RasterImage::Flip(bool flipSelection, bool flipAlpha) {
  if (!dib_) return false;
  uint32_t eff = info_.effWidth;
  uint8_t* row = static_cast<uint8_t*>(std::malloc(eff));
  if (!row) return false;
  int32_t h = header_.biHeight;
  for (int32_t i = 0; i < h / 2; ++i) {
    uint8_t* a = RowPointer(i);
    uint8_t* b = RowPointer(h - 1 - i);
    std::memcpy(row, a, eff);
    std::memcpy(a, b, eff);
    std::memcpy(b, row, eff);
  }
  std::free(row);
  if (flipSelection) SelectionFlip();
  if (flipAlpha) AlphaFlip();
  return true;
}

bool RasterImage::Mirror(bool mirrorSelection, bool mirrorAlpha) {
  if (!dib_) return false;
  // The reversed rows are written to a second image, so source pixels are still intact when they
  // are read. Transfer then moves the finished result into this object, and a failure before that
  // leaves the picture as it was.
  RasterImage tmp(*this, false, true, true);
  if (!tmp.IsValid()) {
    SetLastError(tmp.GetLastError());
    return false;
  }
  int32_t w = header_.biWidth, h = header_.biHeight;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = RowPointer(y);
    uint8_t* dst = tmp.RowPointer(y);
    switch (header_.biBitCount) {
      case 8:
        for (int32_t x = 0; x < w; ++x) dst[x] = src[w - 1 - x];
        break;
      case 24:
        for (int32_t x = 0; x < w; ++x) std::memcpy(dst + 3 * size_t(x), src + 3 * size_t(w - 1 - x), 3);
        break;
      // Pixels of fewer than 8 bits share bytes, so they have to be moved one at a time through
      // the index accessors.
      default:
        for (int32_t x = 0; x < w; ++x) tmp.BlindSetPixelIndex(x, y, BlindGetPixelIndex(w - 1 - x, y));
        break;
    }
  }
  if (mirrorSelection) tmp.SelectionMirror();
  if (mirrorAlpha) tmp.AlphaMirror();
  Transfer(tmp, true);
  return true;
}

bool RasterImage::RotateLeft(RasterImage* dst) { return TurnQuarter(dst, true); }

bool RasterImage::RotateRight(RasterImage* dst) { return TurnQuarter(dst, false); }

// Shared by both quarter turns. Width and height change places, and the destination is filled by
// looking up the source pixel for each position. The result is handed over only at the end, so a
// failed allocation changes neither this picture's pixels nor dst.
bool RasterImage::TurnQuarter(RasterImage* dst, bool left) {
  if (!dib_) return false;
  int32_t W = header_.biWidth, H = header_.biHeight;
  RasterImage tmp;
  if (!PrepareTemporary(tmp, uint32_t(H), uint32_t(W), header_.biBitCount)) return false;
  if (alpha_ && !tmp.AlphaCreate()) return false;
  if (selection_ && !tmp.SelectionCreate()) return false;
  int32_t newW = H, newH = W;
  // Destination (x, y) takes source (sx, sy).
  auto source = [&](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
    // Row 0 is the bottom row. For a left turn of a 3 x 2 picture, destination (0, 0) takes source
    // (0, 1), so the top left corner arrives at the bottom left. For a right turn it takes (2, 0),
    // the bottom right corner.
    if (left) {
      sx = y;
      sy = H - 1 - x;
    } else {
      sx = W - 1 - y;
      sy = x;
    }
  };
  // A walk along a destination row is a walk down a source column. Working in tiles of 64 x 64
  // keeps the touched source rows few enough to stay in the processor cache. The tile size has no
  // effect on the result.
  constexpr int32_t kBlock = 64;
  for (int32_t bx = 0; bx < newW; bx += kBlock) {
    for (int32_t by = 0; by < newH; by += kBlock) {
      int32_t xEnd = std::min(bx + kBlock, newW), yEnd = std::min(by + kBlock, newH);
      for (int32_t y = by; y < yEnd; ++y) {
        uint8_t* dstRow = tmp.RowPointer(y);
        for (int32_t x = bx; x < xEnd; ++x) {
          int32_t sx, sy;
          source(x, y, sx, sy);
          if (header_.biBitCount == 24)
            std::memcpy(dstRow + 3 * size_t(x), RowPointer(sy) + 3 * size_t(sx), 3);
          else
            tmp.BlindSetPixelIndex(x, y, BlindGetPixelIndex(sx, sy));
          // Alpha and selection hold one byte per pixel with no row padding, so they are indexed
          // by the plain width, unlike the pixel rows, which need RowPointer.
          if (alpha_) tmp.alpha_[size_t(y) * newW + x] = alpha_[size_t(sy) * W + sx];
          if (selection_) tmp.selection_[size_t(y) * newW + x] = selection_[size_t(sy) * W + sx];
        }
      }
    }
    info_.progress = int32_t(100LL * bx / newW);
  }
  // The box's right and top edges are exclusive, so edges are subtracted from the size without the
  // -1 used for pixels. In a left turn with H = 10, rows 2 to 4 (bottom 2, top 5) become columns 5
  // to 7, and the formulas give left 5 and right 8.
  if (selection_) {
    const RECT& old = info_.selectionBox;
    RECT& box = tmp.info_.selectionBox;
    if (left) {
      box.left = newW - old.top;
      box.right = newW - old.bottom;
      box.bottom = old.left;
      box.top = old.right;
    } else {
      box.left = old.bottom;
      box.right = old.top;
      box.bottom = newH - old.right;
      box.top = newH - old.left;
    }
  }
  TransferResult(tmp, dst);
  return true;
}

bool RasterImage::Rotate180(RasterImage* dst) {
  if (!dib_) return false;
  int32_t W = header_.biWidth, H = header_.biHeight;
  RasterImage tmp;
  if (!PrepareTemporary(tmp, uint32_t(W), uint32_t(H), header_.biBitCount)) return false;
  if (alpha_ && !tmp.AlphaCreate()) return false;
  for (int32_t y = 0; y < H; ++y) {
    for (int32_t x = 0; x < W; ++x) {
      // Both coordinates are reversed: in a picture 4 wide and 3 high, (0, 0) goes to (3, 2). The
      // mapping is one to one, so every destination pixel is written exactly once.
      int32_t dx = W - 1 - x, dy = H - 1 - y;
      if (header_.biBitCount == 24)
        std::memcpy(tmp.RowPointer(dy) + 3 * size_t(dx), RowPointer(y) + 3 * size_t(x), 3);
      else
        tmp.BlindSetPixelIndex(dx, dy, BlindGetPixelIndex(x, y));
      if (alpha_) tmp.alpha_[size_t(dy) * W + dx] = alpha_[size_t(y) * W + x];
    }
    info_.progress = int32_t(100LL * y / H);
  }
  TransferResult(tmp, dst);
  return true;
}

// Turns by an angle in degrees, clockwise when positive, taking one source pixel per destination
// pixel without blending. The new size is the bounding box of the four turned corners. An escape
// only ends the loop: the rows finished so far are still handed over and the result is true.
bool RasterImage::Rotate(float angle, RasterImage* dst) {
  if (!dib_ || !std::isfinite(angle)) return false;
  int32_t W = header_.biWidth, H = header_.biHeight;
  double a = -double(angle) * kPi / 180.0;
  double c = std::cos(a), s = std::sin(a);
  double xs[4] = {0, double(W), 0, double(W)}, ys[4] = {0, 0, double(H), double(H)};
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (int i = 0; i < 4; ++i) {
    // Rounding to float removes the tiny residue of sine and cosine. A corner at
    // -49.99999999999999 becomes -50, where the truncation of minX below would otherwise give -49
    // and shift the picture by a column.
    double x = float(xs[i] * c - ys[i] * s), y = float(xs[i] * s + ys[i] * c);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  int64_t newW = Trunc(std::floor(0.5 + maxX - minX)), newH = Trunc(std::floor(0.5 + maxY - minY));
  RasterImage tmp;
  tmp.CopyInfo(*this);
  // The size is checked as 64-bit before it is narrowed, because a wrapped value could pass for a
  // small valid one.
  if (newW <= 0 || newH <= 0 || newW > INT32_MAX || newH > INT32_MAX ||
      !tmp.Create(uint32_t(newW), uint32_t(newH), header_.biBitCount, info_.type)) {
    SetLastError(tmp.GetLastError());
    return false;
  }
  tmp.CopyPaletteFrom(*this);
  if (alpha_) {
    if (!tmp.AlphaCreate()) return false;
    tmp.AlphaClear();
  }
  int64_t y0 = Trunc(minY), y1 = Trunc(maxY), x0 = Trunc(minX), x1 = Trunc(maxX);
  for (int64_t y = y0, dy = 0; y <= y1 && dy < newH; ++y, ++dy) {
    if (info_.escape) break;
    info_.progress = int32_t(100 * dy / newH);
    for (int64_t x = x0, dx = 0; x <= x1 && dx < newW; ++x, ++dx) {
      // This is the inverse turn, from destination back to source. Going this way leaves no holes,
      // which pushing source pixels forward would do wherever two of them round to the same place.
      int32_t sx = int32_t(Trunc(double(x) * c + double(y) * s + 0.5));
      int32_t sy = int32_t(Trunc(double(y) * c - double(x) * s + 0.5));
      if (IsIndexed())
        tmp.SetPixelIndex(int32_t(dx), int32_t(dy), GetPixelIndex(sx, sy));
      else
        tmp.SetPixelColor(int32_t(dx), int32_t(dy), GetPixelColor(sx, sy, false), false);
      if (alpha_) tmp.AlphaSet(int32_t(dx), int32_t(dy), AlphaGet(sx, sy));
    }
  }
  TransferResult(tmp, dst);
  return true;
}

// Like Rotate, but samples through GetPixelColorInterpolated and can keep the original size. The
// shortcuts apply only when the size may change, since a quarter turn swaps width and height.
bool RasterImage::Rotate2(float angle, RasterImage* dst, int32_t interpolation, int32_t overflow,
                          const RGBQUAD* replacement, bool rightAngleShortcuts, bool keepSize) {
  if (!dib_ || !std::isfinite(angle)) return false;
  int32_t W = header_.biWidth, H = header_.biHeight;
  double a = -double(angle) * kPi / 180.0;
  float c = float(std::cos(a)), s = float(std::sin(a));
  // Pixel centres lie on whole coordinates, so the picture's outer edges are half a pixel beyond
  // the first and last centres. A width of 100 spans -0.5 to 99.5.
  RasterPoint2 p[4] = {RasterPoint2(-0.5f, -0.5f), RasterPoint2(W - 0.5f, -0.5f),
                       RasterPoint2(-0.5f, H - 0.5f), RasterPoint2(W - 0.5f, H - 0.5f)};
  // The unturned far corner is kept because the loop below overwrites p, and the check for a full
  // turn needs it.
  RasterPoint2 p3 = p[3];
  if (!keepSize) {
    for (RasterPoint2& q : p) q = RasterPoint2(q.x * c - q.y * s, q.x * s + q.y * c);
    // The far corner is compared with where an exact turn would put it, and a match is done
    // without resampling. The tolerance is a distance in pixels, not an angle: in a 10 x 10
    // picture a turn of 1 degree moves that corner by about 0.23, so the picture is copied
    // unchanged.
    if (rightAngleShortcuts) {
      const RasterPoint2& q = p[3];
      if (q.Distance(H - 0.5f, 0.5f - W) < 0.25f) return RotateRight(dst);
      if (q.Distance(0.5f - H, W - 0.5f) < 0.25f) return RotateLeft(dst);
      if (q.Distance(0.5f - W, 0.5f - H) < 0.25f) return Rotate180(dst);
      if (q.Distance(p3) < 0.25f) {
        CopyToDst(dst);
        return true;
      }
    }
  }
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const RasterPoint2& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  int64_t newW = Trunc(std::floor(maxX - minX + 0.5f)), newH = Trunc(std::floor(maxY - minY + 0.5f));
  // Centres the grid of destination pixels within the bounds. A 10 x 10 picture turned by 45
  // degrees spans 14.14, which gives 14 columns and leaves about 0.07 over on each side.
  float startX = (maxX + minX - float(newW - 1)) / 2.0f;
  float startY = (maxY + minY - float(newH - 1)) / 2.0f;
  // With the size kept, the corners were not turned and the start is 0. Moving it back by half the
  // size, then adding that half again after the turn, makes the picture's middle the centre of
  // rotation instead of the origin.
  if (keepSize) {
    startX -= float(W) / 2.0f;
    startY -= float(H) / 2.0f;
  }
  RasterImage tmp;
  tmp.CopyInfo(*this);
  if (newW <= 0 || newH <= 0 || newW > INT32_MAX || newH > INT32_MAX ||
      !tmp.Create(uint32_t(newW), uint32_t(newH), header_.biBitCount, info_.type)) {
    SetLastError(tmp.GetLastError());
    return false;
  }
  tmp.CopyPaletteFrom(*this);
  if (alpha_ && !tmp.AlphaCreate()) return false;
  // Without a replacement the fill is white with an alpha of 0, and rgbReserved is what ends up in
  // the alpha plane below.
  RGBQUAD fill = replacement ? *replacement : RGBQUAD{255, 255, 255, 0};
  for (int32_t j = 0; j < int32_t(newH); ++j) {
    if (info_.escape) break;
    info_.progress = int32_t(100LL * j / newH);
    uint8_t* row = tmp.RowPointer(j);
    for (int32_t i = 0; i < int32_t(newW); ++i) {
      float u = startX + float(i), v = startY + float(j);
      float sx = u * c + v * s, sy = v * c - u * s;
      if (keepSize) {
        sx += float(newW) / 2.0f;
        sy += float(newH) / 2.0f;
      }
      RGBQUAD color = GetPixelColorInterpolated(sx, sy, interpolation, overflow, &fill);
      // A blended colour has no palette index of its own, so indexed pictures go through
      // SetPixelColor. Otherwise the three bytes are written directly in blue, green, red order.
      if (IsIndexed()) {
        tmp.SetPixelColor(i, j, color, alpha_ != nullptr);
      } else {
        row[3 * size_t(i)] = color.rgbBlue;
        row[3 * size_t(i) + 1] = color.rgbGreen;
        row[3 * size_t(i) + 2] = color.rgbRed;
        if (alpha_) tmp.alpha_[size_t(j) * newW + i] = color.rgbReserved;
      }
    }
  }
  TransferResult(tmp, dst);
  return true;
}

// Takes edges measured from the top, with right and bottom exclusive. They are clamped to the
// picture, and a rectangle that is empty after that is refused.
bool RasterImage::Crop(int32_t left, int32_t top, int32_t right, int32_t bottom, RasterImage* dst) {
  if (!dib_) return false;
  int32_t W = header_.biWidth, H = header_.biHeight;
  int32_t startX = ClampTo(left, W), endX = ClampTo(right, W);
  // Rows are stored bottom first, so the vertical edges are turned round. With H = 100, top 10 and
  // bottom 30 become rows 70 up to 90.
  int32_t startY = H - ClampTo(bottom, H), endY = H - ClampTo(top, H);
  // Edges given in reverse order are accepted. CropRotatedRectangle relies on this when it passes
  // the larger vertical edge as top.
  if (startX > endX) std::swap(startX, endX);
  if (startY > endY) std::swap(startY, endY);
  if (startX == endX || startY == endY) return false;
  int32_t newW = endX - startX, newH = endY - startY;
  RasterImage tmp;
  if (!PrepareTemporary(tmp, uint32_t(newW), uint32_t(newH), header_.biBitCount)) return false;
  uint32_t bpp = header_.biBitCount;
  // The left edge may fall in the middle of a byte at these depths, so whole bytes cannot be
  // copied. At 8 and 24 bits each pixel starts on a byte: column 10 at 24 bits is offset 30.
  if (bpp == 1 || bpp == 4) {
    for (int32_t y = 0; y < newH; ++y)
      for (int32_t x = 0; x < newW; ++x)
        tmp.BlindSetPixelIndex(x, y, BlindGetPixelIndex(startX + x, startY + y));
  } else {
    size_t bytes = size_t(newW) * bpp / 8, offset = size_t(startX) * bpp / 8;
    for (int32_t y = 0; y < newH; ++y)
      std::memcpy(tmp.RowPointer(y), RowPointer(startY + y) + offset, bytes);
  }
  if (alpha_) {
    if (!tmp.AlphaCreate()) return false;
    for (int32_t y = 0; y < newH; ++y)
      std::memcpy(tmp.alpha_ + size_t(y) * newW, alpha_ + size_t(startY + y) * W + startX, size_t(newW));
  }
  TransferResult(tmp, dst);
  return true;
}

bool RasterImage::Crop(const RECT& rect, RasterImage* dst) {
  return Crop(rect.left, rect.top, rect.right, rect.bottom, dst);
}

// Cuts out a tilted rectangle in three steps: crop to its surroundings, turn that part upright,
// then crop the middle to width x height. The angle is in radians here, while Rotate takes
// degrees. The steps run on a copy, so a failure midway leaves this picture's pixels alone.
bool RasterImage::CropRotatedRectangle(int32_t left, int32_t top, int32_t width, int32_t height,
                                       float angle, RasterImage* dst) {
  if (!dib_ || !std::isfinite(angle)) return false;
  if (std::fabs(angle) < 0.0002f)
    return Crop(left, top, int32_t(int64_t(left) + width), int32_t(int64_t(top) + height), dst);
  double c = std::cos(double(angle)), s = std::sin(double(angle));
  // With left 100, width 200, height 100 and an angle of 0.5236 (sine 0.5, cosine 0.866), the
  // columns run from 50 to 273 and the rows from top to top + 186.
  int64_t startX = std::min<int64_t>(left, left - Trunc(height * s));
  int64_t endX = left + Trunc(width * c);
  int64_t endY = top + Trunc(width * s + height * c);
  // Clamping before the cast matters: a coordinate that wrapped round could appear to lie inside
  // the picture.
  if (!IsInside(int32_t(std::clamp<int64_t>(startX, INT32_MIN, INT32_MAX)), top) ||
      !IsInside(int32_t(std::clamp<int64_t>(endX, INT32_MIN, INT32_MAX)),
                int32_t(std::clamp<int64_t>(endY, INT32_MIN, INT32_MAX))))
    return false;
  RasterImage work(*this, true, false, true);
  if (!work.IsValid()) {
    SetLastError(work.GetLastError());
    return false;
  }
  if (!work.Crop(int32_t(startX), top, int32_t(endX), int32_t(endY))) return false;
  if (!work.Rotate(float(-angle * 57.29577951308232))) return false;
  int32_t W2 = int32_t(work.GetWidth()), H2 = int32_t(work.GetHeight());
  // The upright rectangle sits in the middle of the turned picture. With W2 = 301 and width 200
  // the edges are 50 and 250. Both divisions round down alike, so the width comes out exact even
  // when the difference is odd.
  if (!work.Crop((W2 - width) / 2, (H2 + height) / 2, (width + W2) / 2, (H2 - height) / 2))
    return false;
  TransferResult(work, dst);
  return true;
}

// Shears by looking up, for each selected pixel, the position it takes its colour from. Reads come
// from this picture and writes go to a full copy, so moved pixels are not read again and
// unselected ones keep their colour.
bool RasterImage::Skew(float xGain, float yGain, int32_t xPivot, int32_t yPivot, bool interpolate) {
  if (!dib_) return false;
  RasterImage tmp(*this, true, true, true);
  if (!tmp.IsValid()) {
    SetLastError(tmp.GetLastError());
    return false;
  }
  RECT region = WorkingRegion();
  int32_t x0 = region.left, x1 = region.right, y0 = region.bottom, y1 = region.top;
  for (int32_t y = y0; y < y1; ++y) {
    if (info_.escape) break;
    info_.progress = y1 > y0 ? int32_t(100LL * (y - y0) / (y1 - y0)) : 100;
    for (int32_t x = x0; x < x1; ++x) {
      if (!SelectionIsInside(x, y)) continue;
      // The shift grows with the distance from the pivot row. With xGain 0.5 and yPivot 10, row 14
      // reads two columns further right, so its content moves left by 2, while row 10 has no
      // horizontal shift.
      float nx = float(x) + xGain * float(y - yPivot);
      float ny = float(y) + yGain * float(x - xPivot);
      if (interpolate) {
        tmp.SetPixelColor(x, y, GetPixelColorInterpolated(nx, ny, 2, 2), true);
      } else {
        CopyPixelTo(tmp, x, y, int32_t(Trunc(nx)), int32_t(Trunc(ny)));
      }
    }
  }
  Transfer(tmp, true);
  return true;
}

bool RasterImage::Expand(int32_t left, int32_t top, int32_t right, int32_t bottom,
                         RGBQUAD canvasColor, RasterImage* dst) {
  if (!dib_ || left < 0 || top < 0 || right < 0 || bottom < 0) return false;
  int32_t W = header_.biWidth, H = header_.biHeight;
  // Summed in 64 bits because two large margins could overflow int32_t.
  int64_t newW64 = int64_t(W) + left + right, newH64 = int64_t(H) + top + bottom;
  RasterImage tmp;
  tmp.CopyInfo(*this);
  if (newW64 > INT32_MAX || newH64 > INT32_MAX ||
      !tmp.Create(uint32_t(newW64), uint32_t(newH64), header_.biBitCount, info_.type)) {
    SetLastError(newW64 > INT32_MAX || newH64 > INT32_MAX ? "RASTER_MAX_MEMORY exceeded"
                                                          : tmp.GetLastError());
    return false;
  }
  // The palette has to be in place before GetNearestIndex is asked for the canvas colour below.
  tmp.CopyPaletteFrom(*this);
  int32_t newW = int32_t(newW64), newH = int32_t(newH64);
  uint32_t bpp = header_.biBitCount;
  if (bpp == 1 || bpp == 4) {
    uint8_t canvas = tmp.GetNearestIndex(canvasColor);
    for (int32_t y = 0; y < newH; ++y)
      for (int32_t x = 0; x < newW; ++x) {
        // Rows count from the bottom, so it is the bottom margin, not the top one, that offsets y
        // here and in the copies below.
        if (y < bottom || y > H + bottom - 1 || x < left || x > W + left - 1)
          tmp.BlindSetPixelIndex(x, y, canvas);
        else
          tmp.BlindSetPixelIndex(x, y, BlindGetPixelIndex(x - left, y - bottom));
      }
  } else {
    if (bpp == 8) {
      // The canvas is painted over the entire picture first, and the old rows are then copied on
      // top.
      std::memset(tmp.info_.pixels, tmp.GetNearestIndex(canvasColor), tmp.header_.biSizeImage);
    } else {
      for (int32_t y = 0; y < newH; ++y) {
        uint8_t* row = tmp.RowPointer(y);
        for (int32_t x = 0; x < newW; ++x) {
          row[3 * size_t(x)] = canvasColor.rgbBlue;
          row[3 * size_t(x) + 1] = canvasColor.rgbGreen;
          row[3 * size_t(x) + 2] = canvasColor.rgbRed;
        }
      }
    }
    size_t bytes = size_t(W) * bpp / 8, offset = size_t(left) * bpp / 8;
    for (int32_t y = 0; y < H; ++y) std::memcpy(tmp.RowPointer(y + bottom) + offset, RowPointer(y), bytes);
  }
  if (selection_) {
    if (!tmp.SelectionCreate()) return false;
    for (int32_t y = 0; y < H; ++y)
      std::memcpy(tmp.selection_ + size_t(y + bottom) * newW + left, selection_ + size_t(y) * W, size_t(W));
    tmp.info_.selectionBox = info_.selectionBox;
    tmp.info_.selectionBox.left += left;
    tmp.info_.selectionBox.right += left;
    tmp.info_.selectionBox.top += bottom;
    tmp.info_.selectionBox.bottom += bottom;
  }
  if (alpha_) {
    if (!tmp.AlphaCreate()) return false;
    // The margins take their alpha from the canvas colour, after which the old plane is copied
    // over the middle.
    tmp.AlphaSet(canvasColor.rgbReserved);
    for (int32_t y = 0; y < H; ++y)
      std::memcpy(tmp.alpha_ + size_t(y + bottom) * newW + left, alpha_ + size_t(y) * W, size_t(W));
  }
  TransferResult(tmp, dst);
  return true;
}

bool RasterImage::Expand(int32_t newWidth, int32_t newHeight, RGBQUAD canvasColor, RasterImage* dst) {
  if (!dib_ || newWidth < header_.biWidth || newHeight < header_.biHeight) return false;
  int32_t dx = newWidth - header_.biWidth, dy = newHeight - header_.biHeight;
  // An odd remainder goes to the right and the bottom: widening from 10 to 15 adds 2 columns on
  // the left and 3 on the right.
  return Expand(dx / 2, dy / 2, dx - dx / 2, dy - dy / 2, canvasColor, dst);
}

// Fits the picture into a frame and centres it on the canvas colour. A picture that already fits
// is not enlarged. Shrinking has to come first, because Expand refuses a frame smaller than the
// picture.
bool RasterImage::Thumbnail(int32_t frameWidth, int32_t frameHeight, RGBQUAD canvasColor,
                            RasterImage* dst) {
  if (!dib_ || frameWidth < 1 || frameHeight < 1) return false;
  RasterImage work(*this, true, true, true);
  if (!work.IsValid()) {
    SetLastError(work.GetLastError());
    return false;
  }
  int32_t W = header_.biWidth, H = header_.biHeight;
  if (W > frameWidth || H > frameHeight) {
    float fw = float(frameWidth), fh = float(frameHeight);
    // The side that fills the frame first sets the scale. For 400 x 300 in a 100 x 100 frame, 300
    // is not above 400, so the width decides: 0.25 gives 100 x 75, and Expand adds 12 rows above
    // and 13 below.
    float scale = float(H) * (fw / fh) > float(W) ? fh / float(H) : fw / float(W);
    int32_t nw = std::max<int32_t>(1, int32_t(float(W) * scale));
    // A very flat picture could shrink to nothing: 1000 x 2 in the same frame gives a height of
    // 0.2, which is raised to 1.
    int32_t nh = std::max<int32_t>(1, int32_t(float(H) * scale));
    if (!work.Resample(nw, nh, 0)) {
      SetLastError(work.GetLastError());
      return false;
    }
  }
  if (!work.Expand(frameWidth, frameHeight, canvasColor)) {
    SetLastError(work.GetLastError());
    return false;
  }
  TransferResult(work, dst);
  return true;
}

bool RasterImage::CircleTransform(int32_t kind, int32_t radius, float factor) {
  if (!dib_) return false;
  RasterImage tmp(*this, true, true, true);
  if (!tmp.IsValid()) {
    SetLastError(tmp.GetLastError());
    return false;
  }
  RECT region = WorkingRegion();
  int32_t x0 = region.left, x1 = region.right, y0 = region.bottom, y1 = region.top;
  // The centre is that of the whole picture, even when only a smaller region is worked on.
  int32_t xm = header_.biWidth / 2, ym = header_.biHeight / 2;
  // A radius of 0 is replaced by the distance from the centre to the region's lower left corner.
  // For a whole picture of 100 x 80 that is 64.
  if (radius == 0)
    radius = int32_t(std::sqrt(double(ym - y0) * (ym - y0) + double(xm - x0) * (xm - x0)));
  // The twist below divides by the factor.
  if (factor == 0) factor = 1;
  for (int32_t y = y0; y < y1; ++y) {
    if (info_.escape) break;
    info_.progress = y1 > y0 ? int32_t(100LL * (y - y0) / (y1 - y0)) : 100;
    for (int32_t x = x0; x < x1; ++x) {
      if (!SelectionIsInside(x, y)) continue;
      double dx = xm - x, dy = ym - y;
      double r = std::sqrt(dx * dx + dy * dy);
      // Pixels at or beyond the radius keep this position outside the picture, and CopyPixelTo
      // decides what they receive.
      int64_t sx = -1, sy = -1;
      if (r < radius) {
        double angle = std::atan2(dy, dx);
        double nr = r;
        // The distance to read from is bent while the rim stays fixed. With radius 100 and r = 50,
        // kind 0 reads at 25 and so enlarges the middle, while kind 1 reads at 70.7 and shrinks
        // it. Kind 2 keeps the distance and adds an angle that grows outward.
        if (kind == 0) {
          nr = r * r / radius;
        } else if (kind == 1) {
          nr = std::sqrt(r * radius);
        } else if (kind == 2) {
          angle += r / factor;
        }
        if (kind <= 2) {
          sx = xm + Trunc(nr * std::cos(angle));
          sy = ym - Trunc(nr * std::sin(angle));
        } else if (kind == 3) {
          sx = Trunc(std::fabs(angle * x1 * 0.15915494580678602));
          sy = Trunc(std::fabs(double(y1) * r / radius));
        } else {
          // Works in strips of 32 columns, each reading every second column of a wider stretch:
          // columns 32 to 63 read from 16 to 78.
          sx = x + (x % 32) - 16;
          sy = y;
        }
      }
      int32_t px = int32_t(std::clamp<int64_t>(sx, INT32_MIN, INT32_MAX));
      int32_t py = int32_t(std::clamp<int64_t>(sy, INT32_MIN, INT32_MAX));
      CopyPixelTo(tmp, x, y, px, py);
    }
  }
  Transfer(tmp, true);
  return true;
}
