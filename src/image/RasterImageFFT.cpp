// Two-dimensional discrete Fourier transform of a pair of gray pictures (real and imaginary
// parts), forward or inverse; radix-2 for power-of-two lines, a direct transform otherwise.
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "RasterImage.h"

// Counts 1 as a power of two and rejects zero and negatives. The 64-bit p can double past the
// largest int32_t without overflow, so the loop ends for any n.
bool RasterImage::IsPowerOf2(int32_t n) {
  if (n <= 0) return false;
  int64_t p = 1;
  while (p < n) p <<= 1;
  return p == n;
}

// Transforms 2^m values in place: a bit-reversal reordering, then m butterfly stages of doubling
// span. Direction 1 uses the negative exponent and divides by n; other values take the opposite
// sign and leave the sums unscaled.
bool RasterImage::FFT(int32_t dir, int32_t m, double* x, double* y) {
  int64_t n = int64_t(1) << m;
  int64_t j = 0;
  // j is i with its bits reversed; for n = 8 it runs 0, 4, 2, 6, 1, 5, 3, and swapping only when i
  // < j keeps a pair from being swapped back. The last index maps to itself and must stay out of
  // the loop, since k would drop to 0 and the inner loop would not end.
  for (int64_t i = 0; i < n - 1; ++i) {
    if (i < j) {
      std::swap(x[i], x[j]);
      std::swap(y[i], y[j]);
    }
    int64_t k = n / 2;
    while (k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
  // Cosine and sine of the stage's step angle, starting at half a turn. The half-angle formulas
  // below halve it after each stage; c2 has to be computed first because both formulas need the
  // old c1.
  double c1 = -1.0, c2 = 0.0;
  int64_t l2 = 1;
  for (int32_t stage = 0; stage < m; ++stage) {
    int64_t l1 = l2;
    l2 <<= 1;
    double u1 = 1.0, u2 = 0.0;
    for (int64_t jj = 0; jj < l1; ++jj) {
      for (int64_t i = jj; i < n; i += l2) {
        int64_t i1 = i + l1;
        double t1 = u1 * x[i1] - u2 * y[i1];
        double t2 = u1 * y[i1] + u2 * x[i1];
        x[i1] = x[i] - t1;
        y[i1] = y[i] - t2;
        x[i] += t1;
        y[i] += t2;
      }
      double z = u1 * c1 - u2 * c2;
      u2 = u1 * c2 + u2 * c1;
      u1 = z;
    }
    c2 = std::sqrt((1.0 - c1) / 2.0);
    if (dir == 1) c2 = -c2;
    c1 = std::sqrt((1.0 + c1) / 2.0);
  }
  if (dir == 1) {
    for (int64_t i = 0; i < n; ++i) {
      x[i] /= double(n);
      y[i] /= double(n);
    }
  }
  return true;
}

// Direct sum for line lengths that are not powers of two, at a cost of n squared. Sign and scaling
// match FFT, so FFT2 can choose either one per axis. Results collect in x2 and y2 because every
// output still reads all the inputs.
bool RasterImage::DFT(int32_t dir, int32_t n, double* x, double* y) {
  std::vector<double> x2(static_cast<size_t>(n)), y2(static_cast<size_t>(n));
  const double twoPi = 6.2831855f;
  for (int32_t i = 0; i < n; ++i) {
    double a = -dir * twoPi * double(i) / double(n);
    double sx = 0, sy = 0;
    for (int32_t k = 0; k < n; ++k) {
      double c = std::cos(k * a), s = std::sin(k * a);
      sx += c * x[k] - s * y[k];
      sy += s * x[k] + c * y[k];
    }
    x2[size_t(i)] = sx;
    y2[size_t(i)] = sy;
  }
  for (int32_t i = 0; i < n; ++i) {
    x[i] = dir == 1 ? x2[size_t(i)] / n : x2[size_t(i)];
    y[i] = dir == 1 ? y2[size_t(i)] / n : y2[size_t(i)];
  }
  return true;
}

namespace {

int32_t Log2(int32_t n) {
  int32_t m = 0;
  while ((int64_t(1) << m) < n) ++m;
  return m;
}

int32_t NextPowerOf2(int32_t n) { return int32_t(int64_t(1) << Log2(n)); }

uint8_t ClampTrunc(double v) {
  // Written as a negated test so that NaN also ends up as 0.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return uint8_t(v);
}

// The picture a part of the transform is read from and written to.
RasterImage* WorkingPart(RasterImage* source, RasterImage* destination,
                         std::unique_ptr<RasterImage>& temporary, int32_t w, int32_t h) {
  // Without a destination, the source itself becomes the work picture and is overwritten with the
  // result.
  RasterImage* work = destination ? destination : source;
  if (destination && source && destination != source) destination->Copy(*source, true, false, false);
  if (work) {
    if (work->IsValid() && !(work->GetBpp() == 8 && work->IsGrayScale())) work->GrayScale();
    return work;
  }
  temporary = std::make_unique<RasterImage>();
  if (temporary->Create(uint32_t(w), uint32_t(h), 8, 0)) {
    temporary->SetGrayPalette();
    temporary->Clear(0);
  }
  return temporary.get();
}

}  // namespace

bool RasterImage::FFT2(RasterImage* srcReal, RasterImage* srcImag, RasterImage* dstReal,
                       RasterImage* dstImag, int32_t direction, bool forcePowerOf2, bool magnitude) {
  RasterImage* sizer = srcReal ? srcReal : srcImag;
  if (!sizer || !sizer->IsValid()) return false;
  int32_t w = int32_t(sizer->GetWidth()), h = int32_t(sizer->GetHeight());
  bool rowsFast = IsPowerOf2(w), colsFast = IsPowerOf2(h);
  if (forcePowerOf2 && !(rowsFast && colsFast)) {
    w = NextPowerOf2(w);
    h = NextPowerOf2(h);
    rowsFast = colsFast = true;
  }
  std::unique_ptr<RasterImage> tmpReal, tmpImag;
  RasterImage* real = WorkingPart(srcReal, dstReal, tmpReal, w, h);
  RasterImage* imag = WorkingPart(srcImag, dstImag, tmpImag, w, h);
  if (!real->IsValid() || !imag->IsValid()) return false;
  // Resampling keeps the palette; a picture that was not 8-bit gray was made so above.
  if (!real->Resample(w, h, 0) || !imag->Resample(w, h, 0)) return false;
  if (real->GetBpp() != 8 || imag->GetBpp() != 8) return false;

  std::vector<double> re, im;
  try {
    re.resize(size_t(w) * h);
    im.resize(size_t(w) * h);
  } catch (const std::bad_alloc&) {
    SetLastError("FFT2: not enough memory");
    return false;
  }
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* rr = real->GetBits(uint32_t(y));
    const uint8_t* ir = imag->GetBits(uint32_t(y));
    for (int32_t x = 0; x < w; ++x) {
      re[size_t(y) * w + x] = rr[x] - 128.0;
      im[size_t(y) * w + x] = ir[x] - 128.0;
    }
  }
  for (int32_t y = 0; y < h; ++y) {
    double* xr = re.data() + size_t(y) * w;
    double* xi = im.data() + size_t(y) * w;
    if (rowsFast)
      FFT(direction, Log2(w), xr, xi);
    else
      DFT(direction, w, xr, xi);
  }
  // FFT and DFT need adjacent values, so each column is gathered here, transformed and scattered
  // back.
  std::vector<double> cr(static_cast<size_t>(h)), ci(static_cast<size_t>(h));
  for (int32_t x = 0; x < w; ++x) {
    for (int32_t y = 0; y < h; ++y) {
      cr[size_t(y)] = re[size_t(y) * w + x];
      ci[size_t(y)] = im[size_t(y) * w + x];
    }
    if (colsFast)
      FFT(direction, Log2(h), cr.data(), ci.data());
    else
      DFT(direction, h, cr.data(), ci.data());
    for (int32_t y = 0; y < h; ++y) {
      re[size_t(y) * w + x] = cr[size_t(y)];
      im[size_t(y) * w + x] = ci[size_t(y)];
    }
  }
  // Equals the longer side divided by 16: a side of 256 gives 16 forward and 1/16 inverse.
  double f = std::pow(2.0, std::log(double(std::max(w, h))) / std::log(2.0) - 4.0);
  if (direction == -1) f = 1.0 / f;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* rr = real->GetBits(uint32_t(y));
    uint8_t* ir = imag->GetBits(uint32_t(y));
    for (int32_t x = 0; x < w; ++x) {
      double vr = re[size_t(y) * w + x], vi = im[size_t(y) * w + x];
      if (magnitude) {
        double a = 4 * f, mag = std::sqrt(vr * vr + vi * vi);
        // Logarithmic scale: with a side of 256, a is 64 and a magnitude of 1 becomes 64 * 3 =
        // 192. Zero is caught first because its logarithm is minus infinity.
        rr[x] = mag > 0 ? ClampTrunc(a * (std::log(mag) + 3)) : 0;
        ir[x] = ClampTrunc(a * (vr != 0 ? std::atan(vi / vr) : std::atan(vi * 1e10)) + 128);
      } else {
        rr[x] = ClampTrunc(f * vr + 128);
        ir[x] = ClampTrunc(f * vi + 128);
      }
    }
  }
  return true;
}
