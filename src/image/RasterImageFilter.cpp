// Neighbourhood filters: convolution, morphology, median, noise, jitter, the separable Gaussian
// blur and the operations built on it, text-edge softening and the curvature repair filter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "RasterImage.h"
#include "RasterOps.h"

namespace {

// Longest Gaussian kernel accepted; a larger radius would only ask for gigabytes of tables.
constexpr int32_t kMaxKernelLength = 4097;

// The pixels of a picture as channel bytes: 24-bit rows and gray-ramp 8-bit rows are read in
// place, other pictures are expanded to blue, green, red once.
class ChannelView {
 public:
  // In-place views hold a pointer into the picture, so the picture must outlive the view and keep
  // its pixel buffer. The filters below therefore read through the view, write to a separate copy,
  // and call Transfer only after the last read.
  explicit ChannelView(const RasterImage& img)
      : w_(int32_t(img.GetWidth())), h_(int32_t(img.GetHeight())) {
    if (img.GetBpp() == 24) {
      kind_ = kTrue;
      channels_ = 3;
    } else if (img.GetBpp() == 8 && img.IsGrayScale()) {
      kind_ = kGray;
      channels_ = 1;
    } else {
      kind_ = kOther;
      channels_ = 3;
      own_.resize(size_t(w_) * h_ * 3);
      for (int32_t y = 0; y < h_; ++y)
        for (int32_t x = 0; x < w_; ++x) {
          RGBQUAD c = img.BlindGetPixelColor(x, y, false);
          uint8_t* p = own_.data() + (size_t(y) * w_ + x) * 3;
          p[0] = c.rgbBlue;
          p[1] = c.rgbGreen;
          p[2] = c.rgbRed;
        }
    }
    // For expanded pictures base_ points into own_, so a copied ChannelView would still point at
    // the buffer of the view it was copied from.
    base_ = kind_ == kOther ? own_.data() : img.GetBits(0);
    stride_ = kind_ == kOther ? size_t(w_) * 3 : img.GetEffWidth();
  }
  int32_t Channels() const { return channels_; }
  // Does no bounds check; callers clip their windows to the picture first. The result points at
  // one gray byte or at blue, green, red.
  const uint8_t* At(int32_t x, int32_t y) const { return base_ + size_t(y) * stride_ + size_t(x) * channels_; }
  // Stores channel values at (x, y) of a picture laid out like the viewed one.
  void Store(RasterImage& dst, int32_t x, int32_t y, const uint8_t* v) const {
    if (kind_ == kOther) {
      dst.BlindSetPixelColor(x, y, RGBQUAD{v[0], v[1], v[2], 0}, false);
    } else {
      // Writes raw channel bytes, which is right only if dst has the depth of the viewed picture.
      // The filters meet this by storing into a work copy of the same picture.
      uint8_t* p = dst.GetBits(uint32_t(y)) + size_t(x) * channels_;
      for (int32_t c = 0; c < channels_; ++c) p[c] = v[c];
    }
  }

 private:
  enum Kind { kTrue, kGray, kOther };
  int32_t w_, h_;
  Kind kind_;
  int32_t channels_;
  // Holds the expanded pixels of kOther pictures and stays empty for the two kinds read in place.
  std::vector<uint8_t> own_;
  const uint8_t* base_;
  // Bytes from one row to the next: the picture's own row width when read in place, exactly three
  // per pixel in own_.
  size_t stride_;
};

uint8_t ClampInt(int64_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Colour pixels are stored blue first, so the indexes run backwards to hand Luminance red, green,
// blue.
int32_t GrayOf(const uint8_t* p, int32_t channels) {
  return channels == 1 ? p[0] : RasterImage::Luminance(p[2], p[1], p[0]);
}

}  // namespace

// Gives a filter its output picture, so that neighbours are still read unmodified from this one.
// On failure the copy's own message is passed on, or a general one if it has none.
bool RasterImage::MakeWorkCopy(RasterImage& copy) {
  copy.Copy(*this, true, true, true);
  if (!copy.IsValid()) {
    SetLastError(copy.GetLastError()[0] ? copy.GetLastError() : "not enough memory");
    return false;
  }
  return true;
}

// Weights each pixel's n by n neighbourhood with the row-major kernel, which must hold n * n
// entries. An even n reaches one pixel further towards lower coordinates: n = 4 covers offsets -2
// to 1. A divisor of 0 means no division.
bool RasterImage::Filter(const int32_t* kernel, int32_t n, int32_t divisor, int32_t offset) {
  if (!dib_ || !kernel || n <= 0) return false;
  RasterImage copy;
  if (!MakeWorkCopy(copy)) return false;
  ChannelView view(*this);
  int32_t ch = view.Channels(), w = int32_t(GetWidth()), h = int32_t(GetHeight());
  int32_t k2 = n / 2, kmax = n - k2;
  int64_t total = 0;
  for (int32_t i = 0; i < n * n; ++i) total += kernel[i];
  RECT box = WorkingRegion();
  RasterForEachSelected(*this, box, [&](int32_t x, int32_t y) {
    // used adds up the weights of the taps that fell inside the picture; comparing it with total
    // shows whether the border cut away any weight.
    int64_t sum[3] = {0, 0, 0}, used = 0;
    for (int32_t j = -k2; j < kmax; ++j) {
      int32_t yy = y + j;
      if (yy < 0 || yy >= h) continue;
      for (int32_t i = -k2; i < kmax; ++i) {
        int32_t xx = x + i;
        if (xx < 0 || xx >= w) continue;
        int64_t weight = kernel[(j + k2) * n + (i + k2)];
        const uint8_t* p = view.At(xx, yy);
        for (int32_t c = 0; c < ch; ++c) sum[c] += weight * p[c];
        used += weight;
      }
    }
    uint8_t out[3];
    for (int32_t c = 0; c < ch; ++c) {
      int64_t v;
      // Near the border the sum is scaled by total / used to make up for missing taps. With a 3 by
      // 3 kernel of ones, divisor 9 and a flat value of 90, a corner has four taps: 360 * 9 / (9 *
      // 4) = 90, the same as inside. The first branch also keeps used = 0 out of the division.
      if (divisor == 0 || used == 0)
        v = sum[c] + offset;
      else if (used == total)
        v = sum[c] / divisor + offset;
      else
        v = sum[c] * total / (int64_t(divisor) * used) + offset;
      out[c] = ClampInt(v);
    }
    view.Store(copy, x, y, out);
  });
  Transfer(copy, true);
  return true;
}

// Shared scan behind Erode, Dilate and Edge: finds the lowest and highest value of each channel in
// the window and lets kind pick the output. The window is clipped to the picture but still
// contains the pixel itself, so the starting extremes are replaced in every channel in use.
bool RasterImage::WindowMinMax(int32_t n, int32_t kind) {
  if (!dib_ || n <= 0) return false;
  RasterImage copy;
  if (!MakeWorkCopy(copy)) return false;
  ChannelView view(*this);
  int32_t ch = view.Channels(), w = int32_t(GetWidth()), h = int32_t(GetHeight());
  int32_t k2 = n / 2, kmax = n - k2;
  RECT box = WorkingRegion();
  RasterForEachSelected(*this, box, [&](int32_t x, int32_t y) {
    uint8_t mn[3] = {255, 255, 255}, mx[3] = {0, 0, 0};
    for (int32_t yy = std::max(0, y - k2); yy < std::min(h, y + kmax); ++yy)
      for (int32_t xx = std::max(0, x - k2); xx < std::min(w, x + kmax); ++xx) {
        const uint8_t* p = view.At(xx, yy);
        for (int32_t c = 0; c < ch; ++c) {
          mn[c] = std::min(mn[c], p[c]);
          mx[c] = std::max(mx[c], p[c]);
        }
      }
    uint8_t out[3];
    // Any kind other than 0 and 1 gives the inverted range: a flat window yields 255, while values
    // from 40 to 200 yield 95.
    for (int32_t c = 0; c < ch; ++c)
      out[c] = kind == 0 ? mn[c] : (kind == 1 ? mx[c] : uint8_t(255 - (mx[c] - mn[c])));
    view.Store(copy, x, y, out);
  });
  Transfer(copy, true);
  return true;
}

// Channels are treated separately, so in a colour picture the result may be a colour that no pixel
// in the window had. The same holds for Dilate.
bool RasterImage::Erode(int32_t n) { return WindowMinMax(n, 0); }
bool RasterImage::Dilate(int32_t n) { return WindowMinMax(n, 1); }
bool RasterImage::Edge(int32_t n) { return WindowMinMax(n, 2); }

bool RasterImage::Contour() {
  if (!dib_) return false;
  RasterImage copy;
  if (!MakeWorkCopy(copy)) return false;
  ChannelView view(*this);
  int32_t ch = view.Channels(), w = int32_t(GetWidth()), h = int32_t(GetHeight());
  RECT box = WorkingRegion();
  RasterForEachSelected(*this, box, [&](int32_t x, int32_t y) {
    const uint8_t* centre = view.At(x, y);
    int32_t m[3] = {0, 0, 0};
    for (int32_t xx = std::max(0, x - 1); xx < std::min(w, x + 2); ++xx)
      for (int32_t yy = std::max(0, y - 1); yy < std::min(h, y + 2); ++yy) {
        const uint8_t* p = view.At(xx, yy);
        for (int32_t c = 0; c < ch; ++c)
          if (p[c] - centre[c] > m[c]) m[c] = p[c];
      }
    uint8_t out[3];
    // A pixel with no brighter neighbour keeps m at 0 and comes out as 255.
    for (int32_t c = 0; c < ch; ++c) out[c] = uint8_t(255 - m[c]);
    view.Store(copy, x, y, out);
  });
  Transfer(copy, true);
  return true;
}

// Ranks the window by gray value but stores the whole pixel found in the middle, so colours are
// taken from the window and not mixed channel by channel.
bool RasterImage::Median(int32_t n) {
  if (!dib_ || n <= 0) return false;
  RasterImage copy;
  if (!MakeWorkCopy(copy)) return false;
  ChannelView view(*this);
  int32_t ch = view.Channels(), w = int32_t(GetWidth()), h = int32_t(GetHeight());
  int32_t k2 = n / 2, kmax = n - k2;
  // Window entries as (gray << 24 | x << 12 ... ) would limit sizes; keep gray and pointer pairs.
  std::vector<std::pair<int32_t, const uint8_t*>> window;
  try {
    // Reserving the largest possible window here keeps emplace_back from allocating during the
    // scan, where a bad_alloc would not be caught.
    window.reserve(size_t(n) * n);
  } catch (const std::bad_alloc&) {
    SetLastError("Median: not enough memory");
    return false;
  }
  RECT box = WorkingRegion();
  RasterForEachSelected(*this, box, [&](int32_t x, int32_t y) {
    window.clear();
    for (int32_t xx = std::max(0, x - k2); xx < std::min(w, x + kmax); ++xx)
      for (int32_t yy = std::max(0, y - k2); yy < std::min(h, y + kmax); ++yy) {
        const uint8_t* p = view.At(xx, yy);
        window.emplace_back(GrayOf(p, ch), p);
      }
    // The window shrinks at the borders and may hold an even number of pixels; the upper of the
    // two middle ones is then taken, index 2 of 4. A partial ordering by nth_element is enough for
    // that.
    auto mid = window.begin() + ptrdiff_t(window.size() / 2);
    std::nth_element(window.begin(), mid, window.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    view.Store(copy, x, y, mid->second);
  });
  Transfer(copy, true);
  return true;
}

bool RasterImage::Noise(int32_t level) {
  if (!dib_) return false;
  RECT box = WorkingRegion();
  const float scale = 0.00003051851f;
  RasterRecolorSelected(*this, box, false, [&](RGBQUAD c) {
    uint8_t* channels[3] = {&c.rgbRed, &c.rgbGreen, &c.rgbBlue};
    for (uint8_t* v : channels) {
      // Maps rand() values of 0 to 32767 onto about -level/2 to +level/2, so level 20 shifts a
      // channel by at most about 10. Each channel draws its own number, which also changes the
      // hue.
      int64_t delta = int64_t((std::rand() * static_cast<long double>(scale) - 0.5L) * level);
      *v = ClampInt(int64_t(*v) + delta);
    }
    return c;
  });
  return true;
}

bool RasterImage::Jitter(int32_t radius) {
  if (!dib_) return false;
  RasterImage copy;
  if (!MakeWorkCopy(copy)) return false;
  const long double scale = 0.00003051851f;
  RECT box = WorkingRegion();
  RasterForEachSelected(*this, box, [&](int32_t x, int32_t y) {
    long double r1 = std::rand(), r2 = std::rand();
    // The offset runs from about -radius to +radius on each axis for rand() values of 0 to 32767.
    // Positions that land outside the picture are replaced by the pixel's own, so nothing beyond
    // the border is addressed.
    int64_t nx = x + int64_t((r1 * scale - 0.5L) * 2 * radius);
    int64_t ny = y + int64_t((r2 * scale - 0.5L) * 2 * radius);
    if (nx < 0 || ny < 0 || nx >= header_.biWidth || ny >= header_.biHeight) {
      nx = x;
      ny = y;
    }
    CopyPixelTo(copy, x, y, int32_t(nx), int32_t(ny));
  });
  Transfer(copy, true);
  return true;
}

// Builds a normalised kernel of odd length and returns that length; the caller owns the array and
// must release it with delete[]. On failure it returns 0 and leaves the pointer null. Radius 5
// gives sigma 2.75, r 5.5, half 5 and length 11; radius 0 gives the single tap 1, which changes
// nothing.
int32_t RasterImage::MakeGaussianKernel(float radius, float** kernel) {
  *kernel = nullptr;
  float sigma = std::fabs(radius / 2) + 0.25f;
  float r = 2 * sigma;
  // NaN and infinity have to go before the length is computed, and half stays a double until the
  // limit is checked, because converting an oversized value to int32_t is undefined.
  if (!std::isfinite(r)) return 0;
  double half = std::ceil(double(r) - 0.5);
  if (half * 2 + 1 > kMaxKernelLength) return 0;
  int32_t length = std::max(1, 2 * int32_t(half) + 1);
  float* k = new (std::nothrow) float[size_t(length)];
  if (!k) return 0;
  double twoSigma2 = 2.0 * sigma * sigma;
  int32_t centre = length / 2;
  for (int32_t i = centre + 1; i < length; ++i) {
    // A tap is the curve integrated over one pixel's width in 50 steps of 0.02, cut off beyond r.
    // The tap next to the centre covers distances 0.52 to 1.5.
    double base = i - centre - 0.5;
    double sum = 0;
    for (int32_t j = 1; j <= 50; ++j) {
      double u = base + 0.02 * j;
      if (u <= r) sum += std::exp(-u * u / twoSigma2);
    }
    k[i] = float(0.02 * sum);
  }
  // Only the right half was computed; the curve is symmetric, so the left half mirrors it.
  for (int32_t i = 0; i < centre; ++i) k[i] = k[length - 1 - i];
  double centreSum = 0;
  for (int32_t j = 0; j <= 50; ++j) {
    double u = 0.5 + 0.02 * j;
    centreSum += std::exp(-u * u / twoSigma2);
  }
  k[centre] = float(centreSum / 51);
  double total = 0;
  // Scaling the taps to a sum of 1 keeps the brightness of flat areas.
  for (int32_t i = 0; i < length; ++i) total += k[i];
  for (int32_t i = 0; i < length; ++i) k[i] = float(k[i] / total);
  *kernel = k;
  return length;
}

// Precomputes tap times byte value, 256 entries per tap, so that BlurLine's inner loop only adds.
// The caller owns the table and releases it with delete[].
float* RasterImage::MakeKernelLookup(const float* kernel, int32_t length) {
  float* lookup = new (std::nothrow) float[size_t(length) * 256];
  if (!lookup) return nullptr;
  for (int32_t i = 0; i < length; ++i)
    for (int32_t v = 0; v < 256; ++v) lookup[size_t(i) * 256 + v] = float(v) * kernel[i];
  return lookup;
}

// Blurs one line of n pixels with interleaved channels. Source and destination must be different
// buffers, since later positions still read earlier source pixels. The table serves positions
// where the whole kernel fits; the rest go through partial.
void RasterImage::BlurLine(const float* lookup, const float* kernel, int32_t length,
                           const uint8_t* source, uint8_t* destination, int32_t n, int32_t bytes) {
  int32_t h = length / 2;
  // An edge position: the kernel taps whose source lies inside the line, renormalised.
  auto partial = [&](int32_t p) {
    // Keeps p - h + j between 0 and n - 1. With length 11 and a line of 100, position 2 uses taps
    // 3 to 10. Dividing by the weight of just those taps stops the ends of the line from
    // darkening.
    int32_t j0 = std::max(0, h - p), j1 = std::min(length - 1, h + n - 1 - p);
    float scale = 0;
    for (int32_t j = j0; j <= j1; ++j) scale += kernel[j];
    for (int32_t c = 0; c < bytes; ++c) {
      float sum = 0;
      for (int32_t j = j0; j <= j1; ++j) sum += source[size_t(p - h + j) * bytes + c] * kernel[j];
      destination[size_t(p) * bytes + c] = uint8_t(int32_t(sum / scale + 0.5f));
    }
  };
  // When the line is shorter than the kernel, no position has all its taps, so the table loop is
  // skipped altogether.
  if (n < length) {
    for (int32_t p = 0; p < n; ++p) partial(p);
    return;
  }
  for (int32_t p = 0; p < h; ++p) partial(p);
  for (int32_t p = h; p < n - h; ++p) {
    const uint8_t* s = source + size_t(p - h) * bytes;
    for (int32_t c = 0; c < bytes; ++c) {
      float sum = 0;
      const uint8_t* q = s + c;
      for (int32_t j = 0; j < length; ++j, q += bytes) sum += lookup[size_t(j) * 256 + *q];
      // Capped before the conversion, because a value past 255 would wrap to a dark byte.
      destination[size_t(p) * bytes + c] = uint8_t(int32_t(std::min(255.0f, sum + 0.5f)));
    }
  }
  for (int32_t p = std::max(h, n - h); p < n; ++p) partial(p);
}

// Averaging palette indexes would be meaningless, so anything but 24-bit and gray-ramp 8-bit is
// converted to 24-bit, in this picture itself. The palette is saved before that conversion; oldBpp
// and keptPalette are what NarrowAfterBlur needs to go back.
bool RasterImage::WidenForBlur(std::vector<RGBQUAD>& keptPalette, uint32_t& oldBpp) {
  oldBpp = header_.biBitCount;
  keptPalette.clear();
  if (oldBpp == 24 || (oldBpp == 8 && IsGrayScale())) return true;
  RGBQUAD* pal = GetPalette();
  if (pal) keptPalette.assign(pal, pal + header_.biClrUsed);
  return IncreaseBpp(24);
}

bool RasterImage::NarrowAfterBlur(RasterImage& img, const std::vector<RGBQUAD>& keptPalette,
                                  uint32_t oldBpp, bool errorDiffusion) {
  // An equal depth means WidenForBlur changed nothing, so there is nothing to reduce.
  if (img.GetBpp() == oldBpp) return true;
  return img.DecreaseBpp(oldBpp, errorDiffusion, keptPalette.empty() ? nullptr : keptPalette.data(),
                         uint32_t(keptPalette.size()));
}

// A two-dimensional Gaussian splits into two one-dimensional passes: rows go from this picture
// into x, then columns from x into out. The result replaces this picture, or goes to dst if one is
// given.
bool RasterImage::GaussianBlur(float radius, RasterImage* dst) {
  if (!dib_) return false;
  std::vector<RGBQUAD> keptPalette;
  uint32_t oldBpp;
  if (!WidenForBlur(keptPalette, oldBpp)) return false;
  float* kernelRaw = nullptr;
  int32_t length = MakeGaussianKernel(radius, &kernelRaw);
  std::unique_ptr<float[]> kernel(kernelRaw);
  // A length of 0 skips the table, so the single test below covers both a rejected radius and a
  // failed allocation.
  std::unique_ptr<float[]> lookup(length ? MakeKernelLookup(kernelRaw, length) : nullptr);
  if (!lookup) {
    SetLastError("GaussianBlur: radius out of range or not enough memory");
    return false;
  }
  RasterImage x(*this, false, true, true);
  if (!x.IsValid()) {
    SetLastError(x.GetLastError());
    return false;
  }
  int32_t w = int32_t(GetWidth()), h = int32_t(GetHeight()), bytes = int32_t(GetBpp() / 8);
  for (int32_t y = 0; y < h; ++y) {
    info_.progress = int32_t(int64_t(y) * 50 / h);
    if (info_.escape) break;
    BlurLine(lookup.get(), kernel.get(), length, GetBits(uint32_t(y)), x.GetBits(uint32_t(y)), w, bytes);
  }
  RasterImage out(x, false, true, true);
  if (!out.IsValid()) {
    SetLastError(out.GetLastError());
    return false;
  }
  // BlurLine expects neighbouring pixels side by side, so each column is packed into one buffer,
  // blurred into the other and written back.
  std::vector<uint8_t> column(size_t(h) * bytes), blurred(size_t(h) * bytes);
  size_t stride = x.GetEffWidth();
  for (int32_t cx = 0; cx < w; ++cx) {
    info_.progress = 50 + int32_t(int64_t(cx) * 50 / w);
    if (info_.escape) break;
    const uint8_t* src = x.GetBits(0) + size_t(cx) * bytes;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t c = 0; c < bytes; ++c) column[size_t(y) * bytes + c] = src[size_t(y) * stride + c];
    BlurLine(lookup.get(), kernel.get(), length, column.data(), blurred.data(), h, bytes);
    uint8_t* d = out.GetBits(0) + size_t(cx) * bytes;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t c = 0; c < bytes; ++c) d[size_t(y) * stride + c] = blurred[size_t(y) * bytes + c];
  }
  // The passes covered the whole picture so that selected pixels could blend with their
  // surroundings. Unselected pixels are now put back from this picture, which has not been
  // overwritten yet.
  if (selection_) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t cx = 0; cx < w; ++cx)
        if (!BlindSelectionIsInside(cx, y)) out.BlindSetPixelColor(cx, y, BlindGetPixelColor(cx, y, false), false);
  }
  if (!NarrowAfterBlur(out, keptPalette, oldBpp, false)) {
    SetLastError(out.GetLastError());
    return false;
  }
  // With a separate destination this picture was widened only for reading and returns to its old
  // depth; otherwise the result replaces it.
  if (dst && dst != this) NarrowAfterBlur(*this, keptPalette, oldBpp, false);
  TransferResult(out, dst == this ? nullptr : dst);
  return true;
}

// Blurs smooth areas and spares detail. A high-pass copy t shows where neighbours differ strongly,
// those pixels are taken out of its selection, and the remaining selection steers GaussianBlur on
// d.
bool RasterImage::SelectiveBlur(float radius, uint8_t threshold, RasterImage* dst) {
  if (!dib_) return false;
  RasterImage t(*this, true, true, true);
  if (!t.IsValid()) {
    SetLastError(t.GetLastError());
    return false;
  }
  std::vector<RGBQUAD> keptPalette;
  uint32_t oldBpp;
  if (!t.WidenForBlur(keptPalette, oldBpp)) {
    SetLastError(t.GetLastError());
    return false;
  }
  // Has to be taken before the filter below turns t into a detail map; d keeps the real pixels.
  RasterImage d(t, true, true, true);
  if (!d.IsValid()) {
    SetLastError(d.GetLastError());
    return false;
  }
  int32_t low = std::max(0, 128 - threshold), high = std::min(255, 128 + threshold);
  // The weights add up to 1 and are divided by 800, so flat areas land on about 128. A pixel of
  // 120 among neighbours of 100 gives 16120 / 800 + 128 = 148, which a threshold of 10 (118 to
  // 138) counts as detail.
  int32_t kernel[9] = {-100, -100, -100, -100, 801, -100, -100, -100, -100};
  if (!t.Filter(kernel, 3, 800, 128)) {
    SetLastError(t.GetLastError());
    return false;
  }
  // Pixels can only be taken out of an existing selection, so a picture without one starts fully
  // selected.
  if (!t.SelectionIsValid()) {
    if (!t.SelectionCreate()) {
      SetLastError("SelectiveBlur: not enough memory");
      return false;
    }
    t.SelectionClear(255);
  }
  RECT box = t.info_.selectionBox;
  for (int32_t y = std::max(0, box.bottom); y < std::min(int32_t(t.GetHeight()), box.top); ++y) {
    RasterProgressRow(*this, box, y);
    if (info_.escape) break;
    for (int32_t x = std::max(0, box.left); x < std::min(int32_t(t.GetWidth()), box.right); ++x) {
      if (!t.BlindSelectionIsInside(x, y)) continue;
      RGBQUAD c = t.BlindGetPixelColor(x, y, false);
      auto out = [&](int32_t v) { return v < low || v > high; };
      if (out(c.rgbRed) || out(c.rgbGreen) || out(c.rgbBlue)) t.SelectionSet(x, y, 0);
    }
  }
  // Makes GaussianBlur put the original pixels back wherever detail was found.
  d.SelectionCopy(t);
  if (!d.GaussianBlur(radius)) {
    SetLastError(d.GetLastError());
    return false;
  }
  // The detail mask was only a tool; the result must carry the caller's selection, or none if
  // there was none.
  if (selection_)
    d.SelectionCopy(*this);
  else
    d.SelectionDelete();
  if (!NarrowAfterBlur(d, keptPalette, oldBpp, false)) {
    SetLastError(d.GetLastError());
    return false;
  }
  TransferResult(d, dst == this ? nullptr : dst);
  return true;
}

// Sharpens by adding amount times the difference between the original and its blurred copy: 120
// over a blurred 100 with amount 0.5 becomes 130. The result is built inside the blurred picture,
// reading each byte just before overwriting it.
bool RasterImage::UnsharpMask(float radius, float amount, int32_t threshold) {
  if (!dib_) return false;
  std::vector<RGBQUAD> keptPalette;
  uint32_t oldBpp;
  if (!WidenForBlur(keptPalette, oldBpp)) return false;
  RasterImage blurred;
  // This picture is already 24-bit or gray here, so the blur leaves its depth alone.
  if (!GaussianBlur(radius, &blurred)) return false;
  RECT box = WorkingRegion();
  if (RasterBoxIsEmpty(box)) return false;
  int32_t bytes = int32_t(GetBpp() / 8);
  RasterForEachSelected(*this, box, [&](int32_t x, int32_t y) {
    const uint8_t* a = GetBits(uint32_t(y)) + size_t(x) * bytes;
    uint8_t* b = blurred.GetBits(uint32_t(y)) + size_t(x) * bytes;
    for (int32_t c = 0; c < bytes; ++c) {
      int32_t diff = a[c] - b[c];
      // Small differences take the original value, not the blurred one, so faint texture is
      // neither sharpened nor softened.
      if (std::abs(diff) < threshold)
        b[c] = a[c];
      else
        b[c] = ClampInt(int64_t(diff * amount + a[c]));
    }
  });
  if (!NarrowAfterBlur(blurred, keptPalette, oldBpp, false)) {
    SetLastError(blurred.GetLastError());
    return false;
  }
  Transfer(blurred, true);
  return true;
}

// Softens stair steps in near-horizontal edges. Where a row jumps from dark to light and exactly
// one neighbouring row shows the matching corner, the light run along that step becomes a ramp.
// Detection reads source only, while ramps go to destination, which should start as a copy of it.
void RasterImage::BlurTextEdges(uint8_t threshold, uint8_t decay, uint8_t maxDepth,
                                RasterImage& source, RasterImage& destination, int32_t bytes) {
  int32_t w = int32_t(source.GetWidth()), h = int32_t(source.GetHeight());
  if (w == 0 || h == 0 || bytes <= 0) return;
  if (destination.GetWidth() != source.GetWidth() || destination.GetHeight() != source.GetHeight())
    return;
  // Here stride counts pixel bytes only, without row padding, so the scans stop at the last real
  // pixel. A maxDepth of 0 or 1 leaves the picture unchanged, because ramps need at least two
  // steps.
  int32_t stride = bytes * w, depth = maxDepth ? maxDepth : 1, t = threshold;
  // Turns the run length into a number of ramp steps: with decay 2 a span of 4 gives 3, and below
  // 2 the full span is used.
  auto steps = [&](int32_t span) {
    int32_t k = decay < 2 ? span : span / decay + 1;
    return std::min(k, depth);
  };
  for (int32_t c = 0; c < bytes; ++c) {
    // The first and last rows are left out because both neighbouring rows are read.
    for (int32_t y = 1; y < h - 1; ++y) {
      info_.progress = int32_t(int64_t(y) * (c + 1) * 100 / h / bytes);
      if (info_.escape) break;
      const uint8_t* cur = source.GetBits(uint32_t(y));
      const uint8_t* up = source.GetBits(uint32_t(y + 1));
      const uint8_t* down = source.GetBits(uint32_t(y - 1));
      uint8_t* out = destination.GetBits(uint32_t(y));
      for (int32_t v = c; v + bytes < stride; v += bytes) {
        int32_t p = v + bytes, a = cur[p] - t;
        if (cur[v] >= a) continue;
        const uint8_t* side = nullptr;
        if (up[p] < a && down[v] >= a)
          side = up;
        else if (down[p] < a && up[v] >= a)
          side = down;
        if (!side) continue;
        int32_t e = p;
        while (e + bytes < stride && side[e] < cur[p] && cur[e] >= cur[p]) e += bytes;
        int32_t k = steps((e - v) / bytes);
        if (k <= 1) continue;
        // For a jump from 0 to 200 and k = 4, s is 40 and the three pixels after v become 80, 120
        // and 160.
        int32_t s = (cur[p] - cur[v]) / (k + 1);
        for (int32_t i = k - 1; i >= 1; --i) out[v + bytes * i] = ClampInt(out[v] + s * (i + 1));
      }
      // The mirrored scan, for jumps that get lighter towards the left. It starts at the row's
      // last byte, so it handles channel bytes - 1 - c; over the outer loop each channel still
      // gets one pass in each direction.
      for (int32_t p = stride - 1 - c; p - bytes >= 0; p -= bytes) {
        int32_t q = p - bytes, a = cur[q] - t;
        if (cur[p] >= a) continue;
        const uint8_t* side = nullptr;
        if (up[q] < a && down[p] >= a)
          side = up;
        else if (down[q] < a && up[p] >= a)
          side = down;
        if (!side) continue;
        int32_t e = q;
        while (e - bytes >= 0 && side[e] < cur[q] && cur[e] >= cur[q]) e -= bytes;
        int32_t k = steps((p - e) / bytes);
        if (k <= 1) continue;
        int32_t s = (cur[q] - cur[p]) / (k + 1);
        for (int32_t i = k - 1; i >= 1; --i) out[p - bytes * i] = ClampInt(out[p] + s * (i + 1));
      }
    }
  }
}

bool RasterImage::TextBlur(uint8_t threshold, uint8_t decay, uint8_t maxDepth, bool horizontal,
                           bool vertical, RasterImage* dst) {
  if (!dib_) return false;
  std::vector<RGBQUAD> keptPalette;
  uint32_t oldBpp;
  if (!WidenForBlur(keptPalette, oldBpp)) return false;
  RasterImage t(*this, true, true, true);
  if (!t.IsValid()) {
    SetLastError(t.GetLastError());
    return false;
  }
  int32_t bytes = int32_t(GetBpp() / 8);
  if (horizontal) BlurTextEdges(threshold, decay, maxDepth, *this, t, bytes);
  if (vertical) {
    // The edge routine works along rows only, so vertical edges are handled by turning both
    // pictures. t turns along with r to keep the horizontal result and matching sizes, and is
    // turned back afterwards.
    RasterImage r(*this, true, true, true);
    if (!r.IsValid() || !r.RotateLeft() || !t.RotateLeft()) {
      SetLastError("TextBlur: not enough memory");
      return false;
    }
    BlurTextEdges(threshold, decay, maxDepth, r, t, bytes);
    if (!t.RotateRight()) {
      SetLastError(t.GetLastError());
      return false;
    }
  }
  if (selection_) {
    int32_t w = int32_t(GetWidth()), h = int32_t(GetHeight());
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (!BlindSelectionIsInside(x, y)) t.BlindSetPixelColor(x, y, BlindGetPixelColor(x, y, false), false);
  }
  if (!NarrowAfterBlur(t, keptPalette, oldBpp, true)) {
    SetLastError(t.GetLastError());
    return false;
  }
  TransferResult(t, dst == this ? nullptr : dst);
  return true;
}

// One smoothing step driven by surface curvature, computed from central differences. A lone 110
// among 100s has ixx and iyy of -20, so corr is -40 and radius 0.1 brings it down to 106; flat
// areas stay as they are. Reads come from channel and writes go to copy, so no pixel sees an
// already repaired neighbour.
bool RasterImage::RepairChannel(RasterImage* channel, float radius) {
  if (!channel || !channel->IsValid()) return false;
  RasterImage copy(*channel, true, true, true);
  if (!copy.IsValid()) {
    SetLastError(copy.GetLastError());
    return false;
  }
  int32_t w = int32_t(channel->GetWidth()), h = int32_t(channel->GetHeight());
  auto repair = [&](int32_t x, int32_t y, auto&& at) {
    double i0 = at(x, y);
    double ix = (at(x + 1, y) - at(x - 1, y)) / 2.0, iy = (at(x, y + 1) - at(x, y - 1)) / 2.0;
    double ixx = at(x + 1, y) - 2 * i0 + at(x - 1, y), iyy = at(x, y + 1) - 2 * i0 + at(x, y - 1);
    double ixy = (at(x + 1, y + 1) + at(x - 1, y - 1) - at(x - 1, y + 1) - at(x + 1, y - 1)) / 4.0;
    double corr = ((1 + iy * iy) * ixx - ix * iy * ixy + (1 + ix * ix) * iyy) / (1 + ix * ix + iy * iy);
    double v = std::clamp(i0 + radius * corr + 0.5, 0.0, 255.0);
    // std::clamp lets NaN through, so in that case the old value is kept.
    copy.BlindSetPixelIndex(x, y, std::isfinite(v) ? uint8_t(v) : uint8_t(i0));
  };
  auto inside = [&](int32_t x, int32_t y) -> int32_t { return channel->BlindGetPixelIndex(x, y); };
  // Border pixels ask for neighbours one step outside the picture, so they must not use the
  // unchecked Blind read.
  auto edge = [&](int32_t x, int32_t y) -> int32_t { return channel->GetPixelIndex(x, y); };
  for (int32_t y = 1; y < h - 1; ++y)
    for (int32_t x = 1; x < w - 1; ++x) repair(x, y, inside);
  // These rows include the corners, so the column loop below leaves them out. The size tests avoid
  // repairing the same line twice when the picture is one pixel high or wide.
  for (int32_t x = 0; x < w; ++x) {
    repair(x, 0, edge);
    if (h > 1) repair(x, h - 1, edge);
  }
  for (int32_t y = 1; y < h - 1; ++y) {
    repair(0, y, edge);
    if (w > 1) repair(w - 1, y, edge);
  }
  channel->Transfer(copy, true);
  return true;
}

// Splits the picture into three planes, repairs each one repeatedly and combines them again. An
// unknown colour space counts as 0. A failed step returns before Combine, and Combine must get the
// same space that was used for the split.
bool RasterImage::Repair(float radius, int32_t iterations, int32_t colorSpace) {
  if (!dib_) return false;
  int32_t space = (colorSpace >= 1 && colorSpace <= 4) ? colorSpace : 0;
  RasterImage planes[3];
  if (!SplitChannels(&planes[0], &planes[1], &planes[2], nullptr, space)) return false;
  for (RasterImage& plane : planes)
    for (int32_t i = 0; i < iterations; ++i)
      if (!RepairChannel(&plane, radius)) return false;
  RasterImage alpha;
  // The split above leaves alpha out, so it is extracted separately; if that fails, the planes are
  // combined without it.
  bool withAlpha = alpha_ && AlphaSplit(&alpha);
  return Combine(&planes[0], &planes[1], &planes[2], withAlpha ? &alpha : nullptr, space);
}
