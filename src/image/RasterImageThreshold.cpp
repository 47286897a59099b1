// Binarising: at a fixed gray level, against a threshold picture, by colour replacement, and by
// thresholds computed from the gray histogram (globally or per box).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "RasterImage.h"
#include "RasterOps.h"

namespace {

bool IsGrayMaskFor(const RasterImage* mask, const RasterImage& image) {
  return mask->IsValid() && mask->IsGrayScale() && mask->GetWidth() == image.GetWidth() &&
         mask->GetHeight() == image.GetHeight();
}

}  // namespace

bool RasterImage::ThresholdBy(int32_t level, const RasterImage* mask) {
  if (!GrayScale()) return false;
  uint32_t w = GetWidth(), h = GetHeight();
  RasterImage result(w, h, 1, 0);
  if (!result.IsValid()) {
    SetLastError(result.GetLastError());
    return false;
  }
  for (uint32_t y = 0; y < h; ++y) {
    info_.progress = int32_t(100LL * y / h);
    if (info_.escape) break;
    const uint8_t* row = RowPointer(int32_t(y));
    for (uint32_t x = 0; x < w; ++x) {
      int32_t limit = mask ? mask->BlindGetPixelIndex(int32_t(x), int32_t(y)) : level;
      result.BlindSetPixelIndex(int32_t(x), int32_t(y), row[x] > limit ? 1 : 0);
    }
  }
  result.SetPaletteColor(0, 0, 0, 0, 0);
  result.SetPaletteColor(1, 255, 255, 255, 0);
  Transfer(result, true);
  return true;
}

bool RasterImage::Threshold(uint8_t level) {
  if (!dib_) return false;
  if (header_.biBitCount == 1) return true;
  return ThresholdBy(level, nullptr);
}

bool RasterImage::Threshold(const RasterImage* mask) {
  if (!dib_) return false;
  if (header_.biBitCount == 1) return true;
  if (!mask) return false;
  if (!IsGrayMaskFor(mask, *this)) {
    SetLastError("invalid ThresholdMask");
    return false;
  }
  return ThresholdBy(0, mask);
}

bool RasterImage::Threshold2(uint8_t level, bool direction, RGBQUAD color, bool setAlpha) {
  if (!dib_) return false;
  if (header_.biBitCount == 1) return true;
  RasterImage gray(*this, true, false, false);
  if (!gray.IsValid() || !gray.GrayScale()) {
    SetLastError(gray.GetLastError());
    return false;
  }
  RECT box = WorkingRegion();
  RasterForEachSelected(*this, box, [&](int32_t x, int32_t y) {
    bool below = gray.RowPointer(y)[x] < level;
    if (direction ? !below : below) BlindSetPixelColor(x, y, color, setAlpha);
  });
  return true;
}

int32_t RasterImage::OptimalThreshold(int32_t method, const RECT* box, const RasterImage* mask) {
  if (!dib_) return 0;
  if (header_.biBitCount != 8) {
    SetLastError("OptimalThreshold works only on 8 bit images");
    return -1;
  }
  if (mask && !IsGrayMaskFor(mask, *this)) {
    SetLastError("OptimalThreshold invalid ContrastMask");
    return -1;
  }
  int32_t w = int32_t(GetWidth()), h = int32_t(GetHeight());
  int32_t x0 = 0, x1 = w, y0 = 0, y1 = h;
  if (box) {
    x0 = std::max(0, box->left);
    x1 = std::min(w, box->right);
    y0 = std::max(0, box->bottom);
    y1 = std::min(h, box->top);
  }
  if (x0 >= x1 || y0 >= y1) return -1;
  double hist[256] = {};
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* row = RowPointer(y);
    const uint8_t* mrow = mask ? mask->GetBits(uint32_t(y)) : nullptr;
    for (int32_t x = x0; x < x1; ++x)
      if (!mrow || mrow[x]) hist[row[x]] += 1;
  }
  int32_t gmin = 255, gmax = 0;
  for (int32_t k = 0; k < 256; ++k)
    if (hist[k] > 0) {
      gmin = std::min(gmin, k);
      gmax = std::max(gmax, k);
    }
  if (gmax < gmin) return -1;
  if (gmin == gmax) return gmin == 0 ? 0 : gmax - 1;

  double wt = 0, mt = 0, st = 0;
  for (int32_t k = gmin; k <= gmax; ++k) {
    wt += hist[k];
    mt += k * hist[k];
    st += double(k) * k * hist[k];
  }
  double best[5];
  int32_t winner[5] = {-1, -1, -1, -1, -1};
  double w1 = 0, m1 = 0, s1 = 0;
  for (int32_t l = gmin; l < gmax; ++l) {
    w1 += hist[l];
    m1 += l * hist[l];
    s1 += double(l) * l * hist[l];
    double w2 = wt - w1, m2 = mt - m1, s2 = st - s1;
    double score[5];
    bool has[5] = {false, false, false, false, false};
    // Empty classes have no variance; they cannot win.
    if (w1 > 0 && w2 > 0) {
      double v1 = s1 / w1 - (m1 / w1) * (m1 / w1), v2 = s2 / w2 - (m2 / w2) * (m2 / w2);
      score[1] = -(w2 * v2 + w1 * v1);
      has[1] = true;
      if (v1 > 0 && v2 > 0) {
        score[2] = w1 * std::log(w1 / std::sqrt(v1)) + w2 * std::log(w2 / std::sqrt(v2));
        has[2] = true;
      }
      double e = 0;
      for (int32_t k = gmin; k <= l; ++k)
        if (hist[k] > 0) e -= hist[k] / w1 * std::log(hist[k] / w1);
      for (int32_t k = l + 1; k <= gmax; ++k)
        if (hist[k] > 0) e -= hist[k] / w2 * std::log(hist[k] / w2);
      score[3] = e;
      has[3] = true;
    }
    double a = 0, b = 0;
    for (int32_t k = gmin; k <= l; ++k) a += double(l - k) * (l - k) * hist[k];
    for (int32_t k = l + 1; k <= gmax; ++k) b += double(k - l) * (k - l) * hist[k];
    score[4] = a + b == 0 ? 0 : -std::fabs((a - b) / (a + b));
    has[4] = true;
    for (int32_t c = 1; c <= 4; ++c)
      if (has[c] && (winner[c] < 0 || score[c] > best[c])) {
        best[c] = score[c];
        winner[c] = l;
      }
  }
  int32_t result;
  if (method >= 1 && method <= 4) {
    result = winner[method];  // no winner (-1) falls to the middle below
  } else {
    int32_t sum = 0, count = 0;
    for (int32_t c = 1; c <= 4; ++c)
      if (winner[c] >= 0) {
        sum += winner[c];
        ++count;
      }
    result = count ? sum / count : (gmin + gmax) / 2;
  }
  if (result <= gmin || result >= gmax) result = (gmin + gmax) / 2;
  return result;
}

bool RasterImage::AdaptiveThreshold(int32_t method, int32_t boxSize, const RasterImage* mask,
                                    int32_t bias, float balance) {
  if (!dib_) return false;
  if (mask && !IsGrayMaskFor(mask, *this)) {
    SetLastError("AdaptiveThreshold invalid ContrastMask");
    return false;
  }
  if (boxSize < 8) boxSize = 8;
  if (!(balance > 0)) balance = 0;
  if (balance > 1) balance = 1;
  int32_t w = int32_t(GetWidth()), h = int32_t(GetHeight());
  int32_t mw = (w + boxSize - 1) / boxSize, mh = (h + boxSize - 1) / boxSize;
  RasterImage thresholds(uint32_t(mw), uint32_t(mh), 8, 0);
  if (!thresholds.IsValid()) {
    SetLastError(thresholds.GetLastError());
    return false;
  }
  if (!thresholds.GrayScale() || !GrayScale()) return false;
  int32_t global = OptimalThreshold(method, nullptr, mask);
  if (global < 0) return false;
  for (int32_t y = 0; y < mh; ++y) {
    info_.progress = int32_t(100LL * y / mh);
    for (int32_t x = 0; x < mw; ++x) {
      RECT r{x * boxSize, (y + 1) * boxSize, (x + 1) * boxSize, y * boxSize};
      int32_t local = OptimalThreshold(method, &r, mask);
      if (local < 0) return false;
      float v = (1 - balance) * float(local) + balance * float(global) + float(bias);
      thresholds.BlindSetPixelIndex(x, y, uint8_t(std::clamp(v, 0.0f, 255.0f)));
    }
  }
  if (!thresholds.Resample(boxSize * mw, boxSize * mh, 0)) return false;
  if (!thresholds.Crop(0, h, w, 0)) return false;
  return Threshold(&thresholds);
}
