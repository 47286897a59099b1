// Colour sampling at real-valued coordinates: overflow methods, interpolation kernels, area
// averaging.
#include <algorithm>
#include <cmath>

#include "RasterImage.h"
#include "RasterSampling.h"

namespace {

constexpr float kPiF = 3.1415927f;

RGBQUAD White() { return RGBQUAD{255, 255, 255, 0}; }

uint8_t ClampByte(float v) { return v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(v); }

}  // namespace

int32_t RasterTruncToInt(double v) {
  // Far outside any picture; keeps later arithmetic away from overflow.
  constexpr double kLimit = 1e9;
  if (!(v > -kLimit)) return v != v ? -int32_t(kLimit) : -int32_t(kLimit);
  if (v > kLimit) return int32_t(kLimit);
  return int32_t(v);
}

RasterKernel RasterKernelForMethod(int32_t method) {
  switch (method) {
    case 3: return [](float x) { return RasterImage::KernelBSpline(x); };
    case 4: return [](float x) { return RasterImage::KernelCubic(x); };
    case 5: return [](float x) { return RasterImage::KernelGeneralizedCubic(x, -0.5f); };
    case 6: return [](float x) { return RasterImage::KernelLanczosSinc(x, 6.0f); };
    case 7: return [](float x) { return RasterImage::KernelBox(x); };
    case 8: return [](float x) { return RasterImage::KernelHermite(x); };
    case 9: return [](float x) { return RasterImage::KernelHamming(x); };
    case 10: return [](float x) { return RasterImage::KernelSinc(x); };
    case 11: return [](float x) { return RasterImage::KernelBlackman(x); };
    case 12: return [](float x) { return RasterImage::KernelBessel(x); };
    case 13: return [](float x) { return RasterImage::KernelGaussian(x); };
    case 14: return [](float x) { return RasterImage::KernelQuadratic(x); };
    case 15: return [](float x) { return RasterImage::KernelMitchell(x); };
    case 16: return [](float x) { return RasterImage::KernelCatrom(x); };
    case 17: return [](float x) { return RasterImage::KernelHanning(x); };
    case 18: return [](float x) { return RasterImage::KernelPower(x, 2.0f); };
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Overflow

void RasterImage::OverflowCoordinates(int32_t& x, int32_t& y, int32_t overflow) const {
  int64_t W = header_.biWidth, H = header_.biHeight;
  if (W <= 0 || H <= 0 || IsInside(x, y)) return;
  int64_t px = x, py = y;
  switch (overflow) {
    case 4:
      px %= W;
      py %= H;
      if (px < 0) px += W;
      if (py < 0) py += H;
      break;
    case 5:
      px = std::clamp<int64_t>(px, 0, W - 1);
      py = std::clamp<int64_t>(py, 0, H - 1);
      break;
    case 6:
      if (px < 0) px = (-px) % W;
      else if (px >= W) px = W - (px % W) - 1;
      if (py < 0) py = (-py) % H;
      else if (py >= H) py = H - (py % H) - 1;
      break;
    default:
      return;
  }
  x = int32_t(px);
  y = int32_t(py);
}

void RasterImage::OverflowCoordinates(float& x, float& y, int32_t overflow) const {
  float W = float(header_.biWidth), H = float(header_.biHeight);
  if (W <= 0 || H <= 0) return;
  if (x >= 0 && x < W && y >= 0 && y < H) return;
  switch (overflow) {
    case 4:
      x = std::fmod(x, W);
      y = std::fmod(y, H);
      if (x < 0) x += W;
      if (y < 0) y += H;
      break;
    case 5:
      x = std::clamp(x, 0.0f, W - 1);
      y = std::clamp(y, 0.0f, H - 1);
      break;
    case 6:
      if (x < 0) x = std::fmod(-x, W);
      else if (x >= W) x = W - (std::fmod(x, W) + 1);
      if (y < 0) y = std::fmod(-y, H);
      else if (y >= H) y = H - (std::fmod(y, H) + 1);
      break;
    default:
      break;
  }
}

RGBQUAD RasterImage::GetPixelColorWithOverflow(int32_t x, int32_t y, int32_t overflow,
                                               const RGBQUAD* replacement) const {
  if (dib_ && IsInside(x, y)) return BlindGetPixelColor(x, y, true);
  RGBQUAD color = replacement ? *replacement : White();
  if (!dib_) return color;
  switch (overflow) {
    case 2:
      if (info_.backgroundIndex >= 0)
        color = header_.biBitCount == 24 ? info_.backgroundColor
                                         : GetPaletteColor(uint8_t(info_.backgroundIndex));
      break;
    case 3:
      if (alpha_)
        color.rgbReserved = 0;
      else if (info_.backgroundIndex >= 0)
        color = GetTransColor();
      break;
    case 4:
    case 5:
    case 6:
      OverflowCoordinates(x, y, overflow);
      if (IsInside(x, y)) return BlindGetPixelColor(x, y, true);
      break;
    default:
      break;
  }
  return color;
}

// ---------------------------------------------------------------------------------------------
// Interpolation

namespace {

int32_t FloorBase(float v) {
  int32_t i = RasterTruncToInt(v);
  return v < 0 ? i - 1 : i;
}

}  // namespace

RGBQUAD RasterImage::GetPixelColorInterpolated(float x, float y, int32_t method, int32_t overflow,
                                               const RGBQUAD* replacement) const {
  int32_t W = header_.biWidth, H = header_.biHeight;
  int32_t xi = FloorBase(x), yi = FloorBase(y);
  bool outsideColourMethod = overflow >= 1 && overflow <= 3;

  if (method == 1)
    return GetPixelColorWithOverflow(RasterTruncToInt(x + 0.5f), RasterTruncToInt(y + 0.5f),
                                     overflow, replacement);

  RasterKernel kernel = RasterKernelForMethod(method);
  if (kernel) {
    // A window of 4 x 4 pixels, or 12 x 12 for Lanczos.
    int32_t before = method == 6 ? 5 : 1, after = method == 6 ? 6 : 2;
    int32_t n = before + after + 1;
    if (int64_t(xi) + after < 0 || int64_t(xi) - before >= W || int64_t(yi) + after < 0 ||
        int64_t(yi) - before >= H) {
      if (outsideColourMethod) return GetPixelColorWithOverflow(-999, -999, overflow, replacement);
      OverflowCoordinates(x, y, overflow);
      xi = FloorBase(x);
      yi = FloorBase(y);
    }
    float kx[12], ky[12];
    for (int32_t i = 0; i < n; ++i) {
      if (method == 6) {
        kx[i] = kernel(float(xi - before + i) - x);
        ky[i] = kernel(float(yi - before + i) - y);
      } else {
        kx[i] = kernel(float(xi - 1 + i) - x);
        ky[i] = kernel(float(yi - 1 + i) - y);
      }
    }
    float r = 0, g = 0, b = 0, a = 0;
    bool direct = xi - before >= 0 && int64_t(xi) + after < W && yi - before >= 0 &&
                  int64_t(yi) + after < H && header_.biClrUsed == 0;
    for (int32_t j = 0; j < n; ++j) {
      int32_t py = yi - before + j;
      float wy = ky[j];
      if (direct) {
        const uint8_t* p = RowPointer(py) + 3 * size_t(xi - before);
        const uint8_t* ap = alpha_ ? alpha_ + size_t(py) * W + (xi - before) : nullptr;
        for (int32_t i = 0; i < n; ++i, p += 3) {
          float w = wy * kx[i];
          b += w * p[0];
          g += w * p[1];
          r += w * p[2];
          if (ap) a += w * ap[i];
        }
      } else {
        for (int32_t i = 0; i < n; ++i) {
          RGBQUAD c = GetPixelColorWithOverflow(xi - before + i, py, overflow, replacement);
          float w = wy * kx[i];
          b += w * c.rgbBlue;
          g += w * c.rgbGreen;
          r += w * c.rgbRed;
          a += w * c.rgbReserved;
        }
      }
    }
    return RGBQUAD{ClampByte(b), ClampByte(g), ClampByte(r), alpha_ ? ClampByte(a) : uint8_t(0)};
  }

  // Bilinear: method 2 and every other value.
  if (xi < -1 || xi >= W || yi < -1 || yi >= H) {
    if (outsideColourMethod) return GetPixelColorWithOverflow(-999, -999, overflow, replacement);
    OverflowCoordinates(x, y, overflow);
    xi = FloorBase(x);
    yi = FloorBase(y);
  }
  if (xi >= 0 && xi + 1 < W && yi >= 0 && yi + 1 < H && header_.biClrUsed == 0) {
    uint32_t wt1 = uint16_t(int32_t((x - float(xi)) * 256));
    uint32_t wt2 = uint16_t(int32_t((y - float(yi)) * 256));
    uint32_t wd = (wt1 * wt2) >> 8;
    uint32_t wd1 = wt1 - wd, wd2 = wt2 - wd, wd3 = 256 - wt1 - wt2 + wd;
    const uint8_t* p0 = RowPointer(yi) + 3 * size_t(xi);
    const uint8_t* p1 = RowPointer(yi + 1) + 3 * size_t(xi);
    RGBQUAD c;
    c.rgbBlue = uint8_t((wd3 * p0[0] + wd1 * p0[3] + wd2 * p1[0] + wd * p1[3]) >> 8);
    c.rgbGreen = uint8_t((wd3 * p0[1] + wd1 * p0[4] + wd2 * p1[1] + wd * p1[4]) >> 8);
    c.rgbRed = uint8_t((wd3 * p0[2] + wd1 * p0[5] + wd2 * p1[2] + wd * p1[5]) >> 8);
    c.rgbReserved = 0;
    if (alpha_) {
      const uint8_t* a0 = alpha_ + size_t(yi) * W + xi;
      const uint8_t* a1 = a0 + W;
      c.rgbReserved = uint8_t((wd3 * a0[0] + wd1 * a0[1] + wd2 * a1[0] + wd * a1[1]) >> 8);
    }
    return c;
  }
  float t1 = x - float(xi), t2 = y - float(yi);
  RGBQUAD c00 = GetPixelColorWithOverflow(xi, yi, overflow, replacement);
  RGBQUAD c10 = GetPixelColorWithOverflow(xi + 1, yi, overflow, replacement);
  RGBQUAD c01 = GetPixelColorWithOverflow(xi, yi + 1, overflow, replacement);
  RGBQUAD c11 = GetPixelColorWithOverflow(xi + 1, yi + 1, overflow, replacement);
  float w00 = 1 - t1 - t2 + t1 * t2, w10 = t1 - t1 * t2, w01 = t2 - t1 * t2, w11 = t1 * t2;
  auto mix = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return ClampByte(float(int32_t(w00 * a + w10 * b + w01 * c + w11 * d)));
  };
  RGBQUAD c;
  c.rgbBlue = mix(c00.rgbBlue, c10.rgbBlue, c01.rgbBlue, c11.rgbBlue);
  c.rgbGreen = mix(c00.rgbGreen, c10.rgbGreen, c01.rgbGreen, c11.rgbGreen);
  c.rgbRed = mix(c00.rgbRed, c10.rgbRed, c01.rgbRed, c11.rgbRed);
  c.rgbReserved = alpha_ ? mix(c00.rgbReserved, c10.rgbReserved, c01.rgbReserved, c11.rgbReserved) : 0;
  return c;
}

void RasterImage::AddAveragingCont(RGBQUAD color, float surface, float& r, float& g, float& b,
                                   float& a) {
  r += color.rgbRed * surface;
  g += color.rgbGreen * surface;
  b += color.rgbBlue * surface;
  a += color.rgbReserved * surface;
}

RGBQUAD RasterImage::GetAreaColorInterpolated(float xc, float yc, float w, float h, int32_t method,
                                              int32_t overflow, const RGBQUAD* replacement) const {
  if (w <= 1 && h <= 1) return GetPixelColorInterpolated(xc, yc, method, overflow, replacement);
  RasterRect2 area(xc - w / 2, yc - h / 2, xc + w / 2, yc + h / 2);
  int32_t xi1 = RasterTruncToInt(area.botLeft.x + 0.5f), yi1 = RasterTruncToInt(area.botLeft.y + 0.5f);
  int32_t xi2 = RasterTruncToInt(area.topRight.x + 0.5f), yi2 = RasterTruncToInt(area.topRight.y + 0.5f);
  float r = 0, g = 0, b = 0, a = 0;
  auto pixelSquare = [](int32_t x, int32_t y) {
    return RasterRect2(float(x) - 0.5f, float(y) - 0.5f, float(x) + 0.5f, float(y) + 0.5f);
  };
  // Pixels of a picture of 256 colours inside it are read here, as GetPixelColorWithOverflow reads
  // them, without a call for each (a page shrunk for a book reads millions).
  const RGBQUAD* palette = header_.biBitCount == 8 ? GetPalette() : nullptr;
  auto add = [&](int32_t x, int32_t y, float weight) {
    if (palette == nullptr || !IsInside(x, y)) {
      AddAveragingCont(GetPixelColorWithOverflow(x, y, overflow, replacement), weight, r, g, b, a);
      return;
    }
    const uint8_t index = RowPointer(y)[x];
    RGBQUAD c = index < header_.biClrUsed ? palette[index] : RGBQUAD{0, 0, 0, 0};
    if (alpha_) c.rgbReserved = alpha_[size_t(y) * header_.biWidth + x];
    AddAveragingCont(c, weight, r, g, b, a);
  };
  if (w > 1 && h > 1) {
    RasterRect2 bl = area.CrossSection(pixelSquare(xi1, yi1));
    RasterRect2 tr = area.CrossSection(pixelSquare(xi2, yi2));
    float wBL = bl.Width(), hBL = bl.Height(), wTR = tr.Width(), hTR = tr.Height();
    add(xi1, yi1, wBL * hBL);
    add(xi2, yi1, wTR * hBL);
    add(xi1, yi2, wBL * hTR);
    add(xi2, yi2, wTR * hTR);
    for (int32_t x = xi1 + 1; x < xi2; ++x) {
      add(x, yi1, hBL);
      add(x, yi2, hTR);
    }
    for (int32_t y = yi1 + 1; y < yi2; ++y) {
      add(xi1, y, wBL);
      add(xi2, y, wTR);
    }
    for (int32_t y = yi1 + 1; y < yi2; ++y) {
      if (header_.biClrUsed == 0 && y >= 0 && y < header_.biHeight && xi1 + 1 >= 0 &&
          xi2 <= header_.biWidth) {
        // Inner pixels inside the picture, read straight from the row.
        const uint8_t* p = RowPointer(y) + 3 * size_t(xi1 + 1);
        const uint8_t* ap = alpha_ ? alpha_ + size_t(y) * header_.biWidth + (xi1 + 1) : nullptr;
        for (int32_t x = xi1 + 1; x < xi2; ++x, p += 3) {
          b += p[0];
          g += p[1];
          r += p[2];
          if (ap) a += *ap++;
        }
      } else {
        for (int32_t x = xi1 + 1; x < xi2; ++x) add(x, y, 1.0f);
      }
    }
  } else {
    for (int32_t y = yi1; y <= yi2; ++y)
      for (int32_t x = xi1; x <= xi2; ++x) {
        RasterRect2 part = area.CrossSection(pixelSquare(x, y));
        float s = part.Surface();
        RasterPoint2 c = part.Center();
        AddAveragingCont(GetPixelColorInterpolated(c.x, c.y, method, overflow, replacement), s, r,
                         g, b, a);
      }
  }
  float surface = area.Surface();
  if (surface <= 0) return GetPixelColorInterpolated(xc, yc, method, overflow, replacement);
  RGBQUAD c;
  c.rgbRed = ClampByte(r / surface);
  c.rgbGreen = ClampByte(g / surface);
  c.rgbBlue = ClampByte(b / surface);
  c.rgbReserved = alpha_ ? ClampByte(a / surface) : uint8_t(0);
  return c;
}

// ---------------------------------------------------------------------------------------------
// Kernels

float RasterImage::KernelBSpline(float x) {
  if (x > 2.0f) return 0.0f;
  auto p = [](float t) { return t > 0 ? t : 0.0f; };
  float a = p(x + 2), b = p(x + 1), c = p(x), d = p(x - 1);
  return (a * a * a - 4 * b * b * b + 6 * c * c * c - 4 * d * d * d) / 6.0f;
}

float RasterImage::KernelLinear(float x) {
  if (x < -1.0f) return 0.0f;
  if (x < 0.0f) return x + 1.0f;
  if (x < 1.0f) return 1.0f - x;
  return 0.0f;
}

float RasterImage::KernelCubic(float x) {
  float ax = std::fabs(x);
  if (ax < 1) return 1 - 2 * x * x + ax * ax * ax;
  if (ax < 2) return 4 - 8 * ax + 5 * x * x - ax * ax * ax;
  return 0;
}

float RasterImage::KernelGeneralizedCubic(float x, float a) {
  float ax = std::fabs(x);
  if (ax < 1) return (a + 2) * ax * ax * ax - (a + 3) * x * x + 1;
  if (ax < 2) return a * ax * ax * ax - 5 * a * x * x + 8 * a * ax - 4 * a;
  return 0;
}

float RasterImage::KernelLanczosSinc(float x, float r) {
  if (x == 0) return 1;
  float ax = std::fabs(x);
  if (ax > r) return 0;
  float px = kPiF * x;
  float pxr = px / r;
  return (std::sin(px) / px) * (std::sin(pxr) / pxr);
}

float RasterImage::KernelBox(float x) { return x >= -0.5f && x < 0.5f ? 1.0f : 0.0f; }

float RasterImage::KernelHermite(float x) {
  if (x < -1.0f || x >= 1.0f) return 0.0f;
  float ax = std::fabs(x);
  return 2 * ax * ax * ax - 3 * x * x + 1;
}

float RasterImage::KernelHamming(float x) {
  if (x < -1.0f || x >= 1.0f) return 0.0f;
  float ax = std::fabs(x);
  return 0.92f * (2 * ax * ax * ax - 3 * x * x) + 1;
}

float RasterImage::KernelSinc(float x) {
  if (x == 0) return 1;
  return std::sin(kPiF * x) / (kPiF * x);
}

float RasterImage::KernelBlackman(float x) {
  return 0.42f + 0.5f * std::cos(kPiF * x) + 0.08f * std::cos(2 * kPiF * x);
}

float RasterImage::KernelBessel(float x) {
  if (x == 0) return 0.7853982f;
  double px = double(kPiF) * double(x);
  double j1 = std::cyl_bessel_j(1.0, std::fabs(px));
  if (px < 0) j1 = -j1;
  return float(j1 / (2.0 * double(x)));
}

float RasterImage::KernelGaussian(float x) { return std::exp(-2.0f * x * x) * 0.7978846f; }

float RasterImage::KernelQuadratic(float x) {
  if (x < -1.5f) return 0.0f;
  if (x < -0.5f) return 0.5f * (x + 1.5f) * (x + 1.5f);
  if (x < 0.5f) return 0.75f - x * x;
  if (x < 1.5f) return 0.5f * (x - 1.5f) * (x - 1.5f);
  return 0.0f;
}

float RasterImage::KernelMitchell(float x) {
  float ax = std::fabs(x);
  if (ax < 1) return 1.1666666f * ax * ax * ax - 2 * x * x + 0.8888889f;
  if (ax < 2) return -0.3888889f * ax * ax * ax + 2 * x * x - 3.3333333f * ax + 1.7777778f;
  return 0;
}

float RasterImage::KernelCatrom(float x) {
  float ax = std::fabs(x);
  if (ax < 1) return 0.5f * (3 * ax * ax * ax - 5 * x * x + 2);
  if (ax < 2) return 0.5f * (-ax * ax * ax + 5 * x * x - 8 * ax + 4);
  return 0;
}

float RasterImage::KernelHanning(float x) {
  if (x == 0) return 1;
  float ax = std::fabs(x);
  if (ax > 1) return 0;
  return (std::sin(kPiF * x) / (kPiF * x)) * (0.5f + 0.5f * std::cos(kPiF * x));
}

float RasterImage::KernelPower(float x, float a) {
  float ax = std::fabs(x);
  if (ax > 1) return 0;
  return 1.0f - std::fabs(std::pow(x, a));
}
