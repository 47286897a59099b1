// Changing a picture's width and height.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "RasterImage.h"
#include "RasterNearestColor.h"
#include "RasterSampling.h"

namespace {

// Maps a destination coordinate to the source pixel it falls in: for 10 pixels shrunk to 4 the
// scale is 2.5, so x = 3 gives 7.5 and takes pixel 7. The clamp catches a float product that
// rounds up to limit; limit must be at least 1.
int32_t NearestSource(int32_t x, float scale, int32_t limit) {
  int32_t s = RasterTruncToInt(float(x) * scale);
  return std::clamp(s, 0, limit - 1);
}

// Cuts the fraction off instead of rounding, so 254.9 becomes 254. The range tests come first
// because converting an out-of-range float to uint8_t is undefined.
uint8_t TruncByte(float v) { return v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(v); }

}  // namespace

// Builds the result in tmp and hands it over at the end. Mode 1 copies the nearest pixel and mode
// 2 weighs a 4 by 4 B-spline window; other modes average areas when a 24-bit picture shrinks both
// ways and interpolate bilinearly otherwise. Setting info_.escape ends the loops early, yet the
// rows done so far are still transferred and the return value is true.
bool RasterImage::Resample(int32_t newWidth, int32_t newHeight, int32_t mode, RasterImage* dst) {
  if (newWidth <= 0 || newHeight <= 0 || !dib_) return false;
  int32_t W = header_.biWidth, H = header_.biHeight;
  if (newWidth == W && newHeight == H) {
    CopyToDst(dst);
    return true;
  }
  // Source pixels per destination pixel: above 1 the axis shrinks, below 1 it grows.
  float xScale = float(W) / float(newWidth), yScale = float(H) / float(newHeight);
  RasterImage tmp;
  if (!PrepareTemporary(tmp, uint32_t(newWidth), uint32_t(newHeight), header_.biBitCount))
    return false;
  bool indexed = IsIndexed();

  if (mode == 1) {
    // The source column depends on x alone, so it is worked out once here and reused for each row.
    std::vector<int32_t> sxs(static_cast<size_t>(newWidth));
    for (int32_t x = 0; x < newWidth; ++x) sxs[size_t(x)] = NearestSource(x, xScale, W);
    for (int32_t y = 0; y < newHeight; ++y) {
      if (info_.escape) break;
      // 100LL makes the product 64-bit, so tall pictures cannot overflow it; y stays below
      // newHeight, which keeps the value within 0 to 99.
      info_.progress = int32_t(100LL * y / newHeight);
      int32_t sy = NearestSource(y, yScale, H);
      if (!indexed) {
        const uint8_t* src = RowPointer(sy);
        uint8_t* row = tmp.RowPointer(y);
        for (int32_t x = 0; x < newWidth; ++x)
          std::memcpy(row + 3 * size_t(x), src + 3 * size_t(sxs[size_t(x)]), 3);
      } else {
        for (int32_t x = 0; x < newWidth; ++x)
          tmp.BlindSetPixelColor(x, y, BlindGetPixelColor(sxs[size_t(x)], sy, true), false);
      }
    }
  } else if (mode == 2) {
    for (int32_t y = 0; y < newHeight; ++y) {
      if (info_.escape) break;
      info_.progress = int32_t(100LL * y / newHeight);
      float fy = float(y) * yScale - 0.5f;
      // floor rather than a cast, because the first rows can lie below zero: fy = -0.5 must give
      // iy = -1 and a = 0.5, while truncation would give 0 and a negative fraction.
      int32_t iy = int32_t(std::floor(fy));
      float a = fy - float(iy);
      uint8_t* row = tmp.RowPointer(y);
      for (int32_t x = 0; x < newWidth; ++x) {
        float fx = float(x) * xScale - 0.5f;
        int32_t ix = int32_t(std::floor(fx));
        float b = fx - float(ix);
        float rr = 0, gg = 0, bb = 0;
        for (int32_t m = -1; m <= 2; ++m) {
          float r1 = KernelBSpline(float(m) - a);
          // Window rows beyond the picture repeat the edge row. With iy = -1 the four rows -2, -1,
          // 0 and 1 are read as 0, 0, 0 and 1.
          int32_t sy = std::clamp(iy + m, 0, H - 1);
          for (int32_t n = -1; n <= 2; ++n) {
            // The weight is the product of a row and a column factor. The offset has the opposite
            // sign to the one used for r1, which makes no difference as long as the kernel is
            // symmetric.
            float weight = r1 * KernelBSpline(b - float(n));
            int32_t sx = std::clamp(ix + n, 0, W - 1);
            RGBQUAD c;
            if (indexed) {
              // Palette indices cannot be averaged, so the colour behind each index is what enters
              // the sums.
              c = GetPaletteColor(BlindGetPixelIndex(sx, sy));
            } else {
              const uint8_t* p = RowPointer(sy) + 3 * size_t(sx);
              c = RGBQUAD{p[0], p[1], p[2], 0};
            }
            rr += weight * c.rgbRed;
            gg += weight * c.rgbGreen;
            bb += weight * c.rgbBlue;
          }
        }
        RGBQUAD c{TruncByte(bb), TruncByte(gg), TruncByte(rr), 0};
        if (indexed) {
          tmp.BlindSetPixelColor(x, y, c, false);
        } else {
          row[3 * size_t(x)] = c.rgbBlue;
          row[3 * size_t(x) + 1] = c.rgbGreen;
          row[3 * size_t(x) + 2] = c.rgbRed;
        }
      }
    }
  } else if (newWidth < W && newHeight < H && header_.biBitCount == 24) {
    // Both scales are above 1 here. The averaging relies on that, because it lets a source pixel
    // cross at most one destination boundary per axis.
    AreaAveragingShrink(tmp, newWidth, newHeight, xScale, yScale);
  } else {
    for (int32_t y = 0; y < newHeight; ++y) {
      if (info_.escape) break;
      info_.progress = int32_t(100LL * y / newHeight);
      float fy = float(y) * yScale;
      // On the last row iy1 equals iy, so the blend has two equal ends and dy has no effect; the
      // columns below work the same way.
      int32_t iy = std::min(int32_t(fy), H - 1), iy1 = std::min(H - 1, iy + 1);
      float dy = fy - float(iy);
      for (int32_t x = 0; x < newWidth; ++x) {
        float fx = float(x) * xScale;
        int32_t ix = std::min(int32_t(fx), W - 1), ix1 = std::min(W - 1, ix + 1);
        float dx = fx - float(ix);
        RGBQUAD c1 = BlindGetPixelColor(ix, iy, false), c2 = BlindGetPixelColor(ix1, iy, false);
        RGBQUAD c3 = BlindGetPixelColor(ix, iy1, false), c4 = BlindGetPixelColor(ix1, iy1, false);
        // Blends down the left column (v1, v3) and the right column (v2, v4) by dy, then across by
        // dx. With 0, 100, 100, 200, dy = 0.5 and dx = 0.25, low is 50, high is 150 and the result
        // is 75.
        auto lerp = [&](uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4) {
          float low = v1 + (float(v3) - v1) * dy;
          float high = v2 + (float(v4) - v2) * dy;
          return TruncByte(low + (high - low) * dx);
        };
        RGBQUAD c{lerp(c1.rgbBlue, c2.rgbBlue, c3.rgbBlue, c4.rgbBlue),
                  lerp(c1.rgbGreen, c2.rgbGreen, c3.rgbGreen, c4.rgbGreen),
                  lerp(c1.rgbRed, c2.rgbRed, c3.rgbRed, c4.rgbRed), 0};
        tmp.BlindSetPixelColor(x, y, c, false);
      }
    }
  }

  // Alpha is taken from the nearest source pixel whatever the mode. If its plane cannot be
  // allocated, the picture is still delivered without these values.
  if (alpha_ && tmp.AlphaCreate()) {
    for (int32_t y = 0; y < newHeight; ++y) {
      int32_t sy = NearestSource(y, yScale, H);
      for (int32_t x = 0; x < newWidth; ++x)
        tmp.alpha_[size_t(y) * newWidth + x] = alpha_[size_t(sy) * W + NearestSource(x, xScale, W)];
    }
  }
  // The steps above still read this picture's pixels and alpha, so the hand-over has to come last.
  TransferResult(tmp, dst);
  return true;
}

// Reads each source row once and spreads its pixels over the destination cells they cover. cur
// gathers the destination row in progress and carry the share that already belongs to the next
// one; a cell is written as soon as its last contribution is in.
bool RasterImage::AreaAveragingShrink(RasterImage& tmp, int32_t nw, int32_t nh, float xScale,
                                      float yScale) {
  // Fixed point with accuracy A; 64-bit sums so that large pictures cannot overflow them.
  constexpr int64_t A = 1000;
  int32_t W = header_.biWidth, H = header_.biHeight;
  // Total weight of one destination cell, the divisor in emit. At 2.5 by 2.5 source pixels per
  // cell it is 6250.
  int64_t scale = int64_t(float(A) * xScale * yScale);
  if (scale <= 0) scale = 1;
  // One spare cell follows the last one, so the share pushed to i + 3 from the last real cell
  // still lands inside the buffer.
  size_t cells = 3 * size_t(nw) + 3;
  std::vector<int64_t> bufferA(cells, 0), bufferB(cells, 0);
  int64_t* cur = bufferA.data();
  int64_t* carry = bufferB.data();
  int32_t v = 0;
  uint8_t* out = tmp.RowPointer(0);
  int32_t written = 0;  // destination pixels of the current row
  // A source row below endY lies wholly in the current destination row. With yScale = 2.5 endY is
  // 1.5: rows 0 and 1 count in full and row 2 is split in halves.
  float endY = yScale - 1;
  // The clamp absorbs small excesses from rounded weights, and the bounds test drops values past
  // the end of the row or picture.
  auto emit = [&](int64_t value) {
    if (v < nh && written < 3 * nw) out[written++] = uint8_t(std::clamp<int64_t>(value / scale, 0, 255));
  };
  for (int32_t y = 0; y < H; ++y) {
    if (info_.escape) break;
    info_.progress = int32_t(100LL * y / H);
    const uint8_t* src = RowPointer(y);
    size_t i = 0;
    float endX = xScale - 1;
    if (float(y) < endY) {
      for (int32_t x = 0; x < W; ++x, src += 3) {
        // The second test holds once i has reached the spare cell. Further pixels then pile up
        // there and i stays put, so i + 3 cannot leave the buffer.
        if (float(x) < endX || i + 6 > cells) {
          for (int k = 0; k < 3; ++k) cur[i + k] += int64_t(src[k]) * A;
        } else {
          // Share of this pixel, in thousandths, that lies beyond the cell's right edge and goes
          // to the next cell.
          int64_t wx = int64_t((float(x) - endX) * float(A));
          for (int k = 0; k < 3; ++k) {
            cur[i + k] += (A - wx) * src[k];
            cur[i + 3 + k] += wx * src[k];
          }
          i += 3;
          endX += xScale;
        }
      }
    } else {
      int64_t wy = int64_t((float(y) - endY) * float(A));
      written = 0;
      for (int32_t x = 0; x < W; ++x, src += 3) {
        if (float(x) < endX || i + 6 > cells) {
          for (int k = 0; k < 3; ++k) {
            cur[i + k] += (A - wy) * src[k];
            carry[i + k] += wy * src[k];
          }
        } else {
          int64_t wx = int64_t((float(x) - endX) * float(A));
          // i advances together with k, so it stands on the next cell when the loop ends. emit
          // must follow the addition to cur[i], which is the last one that cell receives.
          for (int k = 0; k < 3; ++k, ++i) {
            int64_t ch = src[k];
            cur[i] += (A - wy) * (A - wx) * ch / A;
            emit(cur[i]);
            carry[i] += wy * (A - wx) * ch / A;
            cur[i + 3] += (A - wy) * wx * ch / A;
            // Assigned, not added: after a swap this buffer still holds old sums beyond its first
            // cell, and this is the first write to the cell for the new row.
            carry[i + 3] = wy * wx * ch / A;
          }
          endX += xScale;
        }
      }
      // If rounding kept endX just past the last pixel, the final cell was not closed in the loop
      // and is written here. Otherwise written is already 3 * nw and nothing happens.
      if (written < 3 * nw && i + 2 < cells)
        for (int k = 0; k < 3; ++k) emit(cur[i + k]);
      std::swap(cur, carry);
      // Only the first cell needs clearing, as the later ones are overwritten at their first use.
      carry[0] = carry[1] = carry[2] = 0;
      ++v;
      written = 0;
      if (v < nh) out = tmp.RowPointer(v);
      endY += yScale;
    }
  }
  // Writes the last row when rounding kept endY from being reached, and also the unfinished row
  // after an early stop.
  if (v < nh)
    for (size_t k = 0; k < 3 * size_t(nw); ++k) emit(cur[k]);
  return true;
}

namespace {

// Separable window interpolation for 24-bit pictures whose outside pixels repeat the edge: the
// sum over the window is taken along rows first, then along columns, which gives the same
// result as the per-pixel window sum at a fraction of the work.
class SeparableWindow {
 public:
  // Precomputes, for each destination coordinate, the first source index of its window and the
  // weight of each tap. Indices may be negative or run past the end; the caller clamps them.
  // Weights are used as the kernel returns them, without dividing by their sum.
  SeparableWindow(RasterKernel kernel, int32_t method, int32_t size, int32_t newSize, float scale)
      : taps_(method == 6 ? 12 : 4), before_(method == 6 ? 5 : 1) {
    first_.resize(size_t(newSize));
    weights_.resize(size_t(newSize) * taps_);
    for (int32_t d = 0; d < newSize; ++d) {
      // Maps pixel centres onto pixel centres: at scale 0.5, d = 0 gives s = -0.25.
      float s = (float(d) + 0.5f) * scale - 0.5f;
      int32_t base = RasterTruncToInt(s);
      // Truncation would turn -0.25 into 0. Since s stays above -0.5, this one step gives the
      // floor, -1.
      if (s < 0) --base;
      first_[size_t(d)] = base - before_;
      for (int32_t i = 0; i < taps_; ++i) {
        // Signed distance from s to the tap. For s = 2.25 with four taps the offsets are -1.25,
        // -0.25, 0.75 and 1.75.
        float offset = method == 6 ? float(base - before_ + i) - s : float(base - 1 + i) - s;
        weights_[size_t(d) * taps_ + i] = kernel(offset);
      }
    }
    (void)size;
  }
  int32_t taps() const { return taps_; }
  int32_t First(int32_t d) const { return first_[size_t(d)]; }
  const float* Weights(int32_t d) const { return &weights_[size_t(d) * taps_]; }

 private:
  int32_t taps_;
  int32_t before_;
  std::vector<int32_t> first_;
  // taps_ consecutive weights per destination coordinate, so entry d * taps_ + i belongs to tap i
  // of d.
  std::vector<float> weights_;
};

}  // namespace

// Interpolates when neither axis shrinks or when disableAveraging is set, and averages source
// areas otherwise. Kernel methods on direct-colour pictures with overflow 5 take the separable
// two-pass route; the rest is computed pixel by pixel. An early stop through info_.escape still
// transfers tmp and returns true.
bool RasterImage::Resample2(int32_t newWidth, int32_t newHeight, int32_t method, int32_t overflow,
                            RasterImage* dst, bool disableAveraging) {
  if (newWidth < 1 || newHeight <= 0 || !dib_) return false;
  int32_t W = header_.biWidth, H = header_.biHeight;
  if (newWidth == W && newHeight == H) {
    CopyToDst(dst);
    return true;
  }
  float xScale = float(W) / float(newWidth), yScale = float(H) / float(newHeight);
  RasterImage tmp;
  if (!PrepareTemporary(tmp, uint32_t(newWidth), uint32_t(newHeight), header_.biBitCount))
    return false;
  // The loops below write straight into tmp.alpha_, so the plane must exist before they start.
  if (alpha_ && !tmp.AlphaCreate()) {
    SetLastError("RasterImage::Create can't allocate memory");
    return false;
  }
  // One shrinking axis is enough to select averaging: 100 by 100 to 200 by 50 has yScale = 2.
  bool enlarging = (xScale <= 1 && yScale <= 1) || disableAveraging;
  bool alphaWritten = false;
  RasterKernel kernel = RasterKernelForMethod(method);

  // The separable pass clamps rows and columns to the edge, so it can stand in only for the
  // overflow mode that does the same. Methods without a kernel function go to the other branch.
  if (enlarging && !IsIndexed() && kernel && overflow == 5) {
    SeparableWindow cols(kernel, method, W, newWidth, xScale);
    SeparableWindow rows(kernel, method, H, newHeight, yScale);
    int32_t taps = cols.taps();
    int32_t channels = alpha_ ? 4 : 3;
    size_t rowFloats = size_t(newWidth) * channels;
    // Ring of horizontally filtered source rows; a window spans at most 12 consecutive rows.
    constexpr int32_t kRing = 16;
    std::vector<float> ring(rowFloats * kRing);
    // Source row held by each ring slot. -1 marks an empty slot and cannot match, because
    // requested rows are clamped to 0 or more.
    std::array<int32_t, kRing> tags;
    tags.fill(-1);
    // The source column of every tap, the edge repeated beyond the picture.
    std::vector<int32_t> sourceColumns(size_t(newWidth) * taps);
    for (int32_t x = 0; x < newWidth; ++x)
      for (int32_t i = 0; i < taps; ++i)
        sourceColumns[size_t(x) * taps + i] = std::clamp(cols.First(x) + i, 0, W - 1);
    // Returns source row sy filtered horizontally, computing it only if its slot holds another
    // row. The slot is sy modulo 16, so the 12 rows 20 to 31 use slots 4 to 15 without evicting
    // each other. The pointer is good until a row with the same slot is requested.
    auto filteredRow = [&](int32_t sy) -> const float* {
      float* out = &ring[rowFloats * size_t(sy & (kRing - 1))];
      if (tags[size_t(sy & (kRing - 1))] == sy) return out;
      tags[size_t(sy & (kRing - 1))] = sy;
      const uint8_t* src = RowPointer(sy);
      const uint8_t* asrc = alpha_ ? alpha_ + size_t(sy) * W : nullptr;
      for (int32_t x = 0; x < newWidth; ++x) {
        const float* w = cols.Weights(x);
        const int32_t* columns = &sourceColumns[size_t(x) * taps];
        float b = 0, g = 0, r = 0, a = 0;
        for (int32_t i = 0; i < taps; ++i) {
          int32_t sx = columns[i];
          const uint8_t* p = src + 3 * size_t(sx);
          b += w[i] * p[0];
          g += w[i] * p[1];
          r += w[i] * p[2];
          if (asrc) a += w[i] * asrc[sx];
        }
        float* o = out + size_t(x) * channels;
        // Stored as unclamped floats: cutting values to bytes before the vertical pass would
        // change the final sums.
        o[0] = b;
        o[1] = g;
        o[2] = r;
        if (asrc) o[3] = a;
      }
      return out;
    };
    std::vector<float> acc(rowFloats);
    for (int32_t y = 0; y < newHeight; ++y) {
      if (info_.escape) break;
      info_.progress = int32_t(100LL * y / newHeight);
      const float* w = rows.Weights(y);
      int32_t first = rows.First(y);
      // Column sums a whole row at a time, so that the inner loop runs over contiguous floats.
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (int32_t j = 0; j < taps; ++j) {
        // Rows beyond the top or bottom clamp to the edge row, which is then served from the ring
        // again without being refiltered.
        const float* p = filteredRow(std::clamp(first + j, 0, H - 1));
        float wj = w[j];
        float* a = acc.data();
        for (size_t i = 0; i < rowFloats; ++i) a[i] += wj * p[i];
      }
      uint8_t* out = tmp.RowPointer(y);
      uint8_t* aout = alpha_ ? tmp.alpha_ + size_t(y) * newWidth : nullptr;
      const float* a = acc.data();
      for (int32_t x = 0; x < newWidth; ++x, a += channels) {
        out[3 * size_t(x)] = TruncByte(a[0]);
        out[3 * size_t(x) + 1] = TruncByte(a[1]);
        out[3 * size_t(x) + 2] = TruncByte(a[2]);
        if (aout) aout[x] = TruncByte(a[3]);
      }
    }
    // Keeps the nearest-pixel loop below from replacing the filtered alpha.
    alphaWritten = true;
  } else {
    // Averages of a grey picture are greys; the nearest palette entry of each grey is searched for
    // once (the palette does not change here) rather than once a pixel.
    // Other colours go through a search by green with recent answers kept.
    std::array<int16_t, 256> greyIndex;
    greyIndex.fill(-1);
    std::optional<RasterNearestColor> nearest;
    if (tmp.IsIndexed()) {
      // A non-zero important count limits the search to the leading palette entries, but not
      // beyond the number of colours present.
      const uint32_t searched = tmp.GetClrImportant() ? std::min(tmp.GetClrImportant(), tmp.GetNumColors())
                                                      : tmp.GetNumColors();
      // The last argument becomes true from 65536 destination pixels, such as 256 by 256; the cast
      // keeps the product from overflowing 32 bits.
      nearest.emplace(tmp.GetPalette(), searched, uint64_t(newWidth) * newHeight >= (1u << 16));
    }
    // Stores a colour in tmp, directly or as a palette index. nearest is only filled for an
    // indexed tmp, so the direct-colour case has to return before it is used.
    auto setColour = [&](int32_t x, int32_t y, RGBQUAD c) {
      if (!tmp.IsIndexed()) {
        tmp.BlindSetPixelColor(x, y, c, alpha_ != nullptr);
        return;
      }
      if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue) {
        tmp.BlindSetPixelIndex(x, y, nearest->Find(c));
        if (alpha_) tmp.AlphaSet(x, y, c.rgbReserved);
        return;
      }
      // A reference into the cache, so the index found on a miss is kept for later pixels of the
      // same grey.
      int16_t& index = greyIndex[c.rgbRed];
      if (index < 0) index = tmp.GetNearestIndex(c);
      tmp.BlindSetPixelIndex(x, y, uint8_t(index));
      if (alpha_) tmp.AlphaSet(x, y, c.rgbReserved);
    };
    for (int32_t y = 0; y < newHeight; ++y) {
      if (info_.escape) break;
      info_.progress = int32_t(100LL * y / newHeight);
      // Uses pixel centres as SeparableWindow does: halving a picture gives 0.5 for y = 0, midway
      // between source rows 0 and 1.
      float sy = (float(y) + 0.5f) * yScale - 0.5f;
      uint8_t* row = tmp.RowPointer(y);
      for (int32_t x = 0; x < newWidth; ++x) {
        float sx = (float(x) + 0.5f) * xScale - 0.5f;
        if (enlarging) {
          RGBQUAD c = GetPixelColorInterpolated(sx, sy, method, overflow, nullptr);
          if (IsIndexed()) {
            setColour(x, y, c);
          } else {
            row[3 * size_t(x)] = c.rgbBlue;
            row[3 * size_t(x) + 1] = c.rgbGreen;
            row[3 * size_t(x) + 2] = c.rgbRed;
            if (alpha_) tmp.alpha_[size_t(y) * newWidth + x] = c.rgbReserved;
          }
        } else {
          setColour(x, y, GetAreaColorInterpolated(sx, sy, xScale, yScale, method, overflow, nullptr));
        }
      }
    }
    // For indexed or averaged output this stays false, so the loop below sets the final alpha from
    // the nearest source pixel, over what setColour stored.
    alphaWritten = enlarging && !IsIndexed();
  }
  if (alpha_ && !alphaWritten) {
    for (int32_t y = 0; y < newHeight; ++y) {
      int32_t sy = NearestSource(y, yScale, H);
      for (int32_t x = 0; x < newWidth; ++x)
        tmp.alpha_[size_t(y) * newWidth + x] = alpha_[size_t(sy) * W + NearestSource(x, xScale, W)];
    }
  }
  TransferResult(tmp, dst);
  return true;
}

// Shrinks with integer sums only: each source pixel goes whole into one cell, and a cell becomes
// the truncated mean of its pixels. With changeTo24 the means are stored as 24-bit colour rather
// than in the source's depth.
bool RasterImage::QIShrink(int32_t newWidth, int32_t newHeight, RasterImage* dst, bool changeTo24) {
  if (!dib_) return false;
  int32_t W = header_.biWidth, H = header_.biHeight;
  if (newWidth > W || newHeight > H) {
    SetLastError("QIShrink can't enlarge image");
    return false;
  }
  if (newWidth <= 0 || newHeight <= 0) return false;
  if (newWidth == W && newHeight == H) {
    CopyToDst(dst);
    return true;
  }
  RasterImage tmp;
  if (!PrepareTemporary(tmp, uint32_t(newWidth), uint32_t(newHeight),
                        changeTo24 ? 24 : header_.biBitCount))
    return false;
  if (alpha_ && !tmp.AlphaCreate()) return false;
  // Blue, green, red, count, alpha per cell; 64-bit so that no picture size overflows them.
  constexpr int kFields = 5;
  std::vector<uint64_t> cells(size_t(newWidth) * kFields, 0);
  int64_t sy = 0;
  int32_t v = 0;
  bool indexed = IsIndexed();
  for (int32_t y = 0; y < H; ++y) {
    if (info_.escape) break;
    info_.progress = int32_t(100LL * y / H);
    int64_t sx = 0;
    size_t cell = 0;
    for (int32_t x = 0; x < W; ++x) {
      RGBQUAD c = indexed ? GetPixelColor(x, y, true) : BlindGetPixelColor(x, y, true);
      uint64_t* p = &cells[cell * kFields];
      p[0] += c.rgbBlue;
      p[1] += c.rgbGreen;
      p[2] += c.rgbRed;
      p[3] += 1;
      p[4] += c.rgbReserved;
      // Integer stepping without fractions: the pixel is counted first, then the cell may advance.
      // For 5 columns to 2, sx runs 2, 4, 6 (over 5, so 1 remains), 3, 5, which puts three pixels
      // in cell 0 and two in cell 1.
      sx += newWidth;
      if (sx > W) {
        sx -= W;
        if (cell + 1 < size_t(newWidth)) ++cell;
      }
    }
    sy += newHeight;
    // The equality matters: the last source row brings sy to exactly H, and that flushes the last
    // output row. As newHeight is at most H, one source row completes no more than one output row.
    if (sy >= H) {
      sy -= H;
      if (v < newHeight) {
        for (int32_t x = 0; x < newWidth; ++x) {
          uint64_t* p = &cells[size_t(x) * kFields];
          // Avoids a division by zero for a cell that received no pixel.
          uint64_t n = p[3] ? p[3] : 1;
          RGBQUAD c{uint8_t(p[0] / n), uint8_t(p[1] / n), uint8_t(p[2] / n), uint8_t(p[4] / n)};
          if (tmp.IsIndexed()) {
            tmp.BlindSetPixelColor(x, v, c, alpha_ != nullptr);
          } else {
            uint8_t* q = tmp.RowPointer(v) + 3 * size_t(x);
            q[0] = c.rgbBlue;
            q[1] = c.rgbGreen;
            q[2] = c.rgbRed;
            if (alpha_) tmp.alpha_[size_t(v) * newWidth + x] = c.rgbReserved;
          }
        }
      }
      ++v;
      // The cells are shared by all output rows, so the sums and counts must start again from
      // zero.
      std::fill(cells.begin(), cells.end(), 0);
    }
  }
  TransferResult(tmp, dst);
  return true;
}
