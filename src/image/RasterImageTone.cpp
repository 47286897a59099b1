// Tone and colour operations (lookup tables, brightness and contrast, gamma, colorising,
// saturation, solarising), mixing another picture in, and flood fill.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "RasterImage.h"
#include "RasterOps.h"

namespace {

uint8_t Clamp255(int64_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Truncation toward zero clamped to a byte; NaN gives 0.
uint8_t TruncByte(long double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return uint8_t(int32_t(v));
}

uint8_t Solarized(uint8_t v, uint8_t level) { return v > level ? uint8_t(255 - v) : v; }

void SolarizeColor(RGBQUAD& c, uint8_t level, bool linked) {
  if (linked) {
    if (RasterImage::Luminance(c.rgbRed, c.rgbGreen, c.rgbBlue) > level) {
      c.rgbBlue = uint8_t(255 - c.rgbBlue);
      c.rgbGreen = uint8_t(255 - c.rgbGreen);
      c.rgbRed = uint8_t(255 - c.rgbRed);
    }
  } else {
    c.rgbBlue = Solarized(c.rgbBlue, level);
    c.rgbGreen = Solarized(c.rgbGreen, level);
    c.rgbRed = Solarized(c.rgbRed, level);
  }
}

}  // namespace

bool RasterImage::Lut(const uint8_t* table) {
  if (!dib_ || !table) return false;
  if (header_.biClrUsed) {
    if (selection_ && header_.biBitCount == 8 && IsGrayScale()) {
      RECT box = WorkingRegion();
      if (RasterBoxIsEmpty(box)) return false;
      RasterForEachSelected(*this, box, [&](int32_t x, int32_t y) {
        uint8_t* p = RowPointer(y) + x;
        *p = table[*p];
      });
      return true;
    }
    bool gray = IsGrayScale();
    RGBQUAD* pal = GetPalette();
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
      pal[i].rgbBlue = table[pal[i].rgbBlue];
      pal[i].rgbGreen = table[pal[i].rgbGreen];
      pal[i].rgbRed = table[pal[i].rgbRed];
    }
    info_.cacheValid = false;
    if (gray) GrayScale();
    return true;
  }
  if (selection_) {
    RECT box = WorkingRegion();
    if (RasterBoxIsEmpty(box)) return false;
    RasterForEachSelected(*this, box, [&](int32_t x, int32_t y) {
      uint8_t* p = RowPointer(y) + 3 * x;
      p[0] = table[p[0]];
      p[1] = table[p[1]];
      p[2] = table[p[2]];
    });
    return true;
  }
  uint8_t* p = info_.pixels;
  size_t size = size_t(info_.effWidth) * GetHeight();
  for (size_t i = 0; i < size; ++i) p[i] = table[p[i]];
  return true;
}

bool RasterImage::LutRGB(const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                         const uint8_t* alpha) {
  if (!dib_ || !red || !green || !blue) return false;
  if (header_.biClrUsed) {
    bool gray = IsGrayScale();
    RGBQUAD* pal = GetPalette();
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
      pal[i].rgbBlue = blue[pal[i].rgbBlue];
      pal[i].rgbGreen = green[pal[i].rgbGreen];
      pal[i].rgbRed = red[pal[i].rgbRed];
    }
    info_.cacheValid = false;
    if (gray) GrayScale();
    return true;
  }
  RECT box = WorkingRegion();
  if (RasterBoxIsEmpty(box)) return false;
  RasterRecolorSelected(*this, box, true, [&](RGBQUAD c) {
    c.rgbBlue = blue[c.rgbBlue];
    c.rgbGreen = green[c.rgbGreen];
    c.rgbRed = red[c.rgbRed];
    if (alpha) c.rgbReserved = alpha[c.rgbReserved];
    return c;
  });
  return true;
}

bool RasterImage::Light(int32_t brightness, int32_t contrast) {
  if (!dib_) return false;
  long double c = (contrast + 100) * static_cast<long double>(0.01f);
  uint8_t table[256];
  for (int32_t k = 0; k < 256; ++k) {
    long double v = c * (k - 128) + (brightness + 128) + 0.5L;
    int64_t t = std::isfinite(double(v)) ? int64_t(std::clamp(v, -1e6L, 1e6L)) : 0;
    table[k] = Clamp255(t);
  }
  return Lut(table);
}

namespace {

void GammaTable(double gamma, uint8_t* table) {
  double inv = 1.0 / gamma;
  double scale = std::pow(255.0, inv) / 255.0;
  for (int32_t k = 0; k < 256; ++k) table[k] = TruncByte(std::pow(double(k), inv) / scale);
}

}  // namespace

bool RasterImage::Gamma(float gamma) {
  if (!dib_ || !(gamma > 0)) return false;
  uint8_t table[256];
  GammaTable(gamma, table);
  return Lut(table);
}

bool RasterImage::GammaRGB(float red, float green, float blue) {
  if (!dib_ || !(red > 0) || !(green > 0) || !(blue > 0)) return false;
  uint8_t r[256], g[256], b[256];
  GammaTable(red, r);
  GammaTable(green, g);
  GammaTable(blue, b);
  return LutRGB(r, g, b, nullptr);
}

bool RasterImage::ShiftRGB(int32_t r, int32_t g, int32_t b) {
  if (!dib_) return false;
  auto shift = [&](RGBQUAD& c) {
    c.rgbRed = Clamp255(int64_t(c.rgbRed) + r);
    c.rgbGreen = Clamp255(int64_t(c.rgbGreen) + g);
    c.rgbBlue = Clamp255(int64_t(c.rgbBlue) + b);
  };
  if (header_.biClrUsed) {
    RGBQUAD* pal = GetPalette();
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) shift(pal[i]);
    info_.cacheValid = false;
    return true;
  }
  RECT box = WorkingRegion();
  RasterRecolorSelected(*this, box, true, [&](RGBQUAD c) {
    shift(c);
    return c;
  });
  return true;
}

bool RasterImage::Colorize(uint8_t hue, uint8_t saturation, float blend) {
  if (!dib_) return false;
  if (!(blend >= 0)) blend = 0;
  if (blend > 1) blend = 1;
  int32_t a = int32_t(blend * 256);
  bool full = blend > 0.999f;
  auto colorizeFull = [&](RGBQUAD c) {
    RGBQUAD hsl = RGBtoHSL(c);
    hsl.rgbRed = hue;
    hsl.rgbGreen = saturation;
    return HSLtoRGB(hsl);
  };
  if (header_.biClrUsed) {
    RGBQUAD* pal = GetPalette();
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
      RGBQUAD c = pal[i];
      RGBQUAD n;
      if (full) {
        n = colorizeFull(c);
      } else {
        RGBQUAD t = HSLtoRGB(RGBQUAD{Luminance(c.rgbRed, c.rgbGreen, c.rgbBlue), saturation, hue, 0});
        n.rgbBlue = TruncByte((1 - blend) * c.rgbBlue + blend * t.rgbBlue);
        n.rgbGreen = TruncByte((1 - blend) * c.rgbGreen + blend * t.rgbGreen);
        n.rgbRed = TruncByte((1 - blend) * c.rgbRed + blend * t.rgbRed);
      }
      n.rgbReserved = c.rgbReserved;
      pal[i] = n;
    }
    info_.cacheValid = false;
    return true;
  }
  RECT box = WorkingRegion();
  RasterRecolorSelected(*this, box, false, [&](RGBQUAD c) {
    if (full) return colorizeFull(c);
    RGBQUAD t = HSLtoRGB(RGBQUAD{Luminance(c.rgbRed, c.rgbGreen, c.rgbBlue), saturation, hue, 0});
    RGBQUAD n;
    n.rgbBlue = uint8_t((c.rgbBlue * (256 - a) + t.rgbBlue * a) >> 8);
    n.rgbGreen = uint8_t((c.rgbGreen * (256 - a) + t.rgbGreen * a) >> 8);
    n.rgbRed = uint8_t((c.rgbRed * (256 - a) + t.rgbRed * a) >> 8);
    n.rgbReserved = 0;
    return n;
  });
  return true;
}

bool RasterImage::Saturate(int32_t amount, int32_t colorSpace) {
  if (!dib_) return false;
  RECT box = WorkingRegion();
  if (RasterBoxIsEmpty(box)) return false;
  uint8_t table[256];
  if (colorSpace == 1) {
    for (int32_t k = 0; k < 256; ++k) table[k] = Clamp255(int64_t(k) + amount);
  } else if (colorSpace == 2) {
    for (int32_t k = 0; k < 256; ++k) {
      long double v = (int64_t(k - 128) * (int64_t(amount) + 100)) * static_cast<long double>(0.01f) + 128.5L;
      table[k] = v > 255 ? 255 : (v < 0 ? 0 : uint8_t(int32_t(v)));
    }
  } else {
    SetLastError("Saturate: wrong colorspace");
    return false;
  }
  RasterRecolorSelected(*this, box, false, [&](RGBQUAD c) {
    if (colorSpace == 1) {
      c = RGBtoHSL(c);
      c.rgbGreen = table[c.rgbGreen];
      return HSLtoRGB(c);
    }
    c = RGBtoYUV(c);
    c.rgbGreen = table[c.rgbGreen];
    c.rgbBlue = table[c.rgbBlue];
    return YUVtoRGB(c);
  });
  return true;
}

bool RasterImage::Solarize(uint8_t level, bool linked) {
  if (!dib_) return false;
  RECT box = WorkingRegion();
  bool gray = header_.biClrUsed && IsGrayScale();
  if (header_.biBitCount > 8) {
    RasterRecolorSelected(*this, box, true, [&](RGBQUAD c) {
      SolarizeColor(c, level, linked);
      return c;
    });
  } else if (gray) {
    uint8_t top = uint8_t((1u << header_.biBitCount) - 1);
    RasterForEachSelected(*this, box, [&](int32_t x, int32_t y) {
      uint8_t index = BlindGetPixelIndex(x, y);
      RGBQUAD c = GetPaletteColor(index);
      if (Luminance(c.rgbRed, c.rgbGreen, c.rgbBlue) > level) BlindSetPixelIndex(x, y, uint8_t(top - index));
    });
  } else {
    RGBQUAD* pal = GetPalette();
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) SolarizeColor(pal[i], level, linked);
    info_.cacheValid = false;
  }
  if (!(selection_ && (gray || header_.biBitCount > 8)))
    SolarizeColor(info_.backgroundColor, level, linked);
  return true;
}

void RasterImage::HuePalette(float correction) {
  if (!dib_ || !header_.biClrUsed) return;
  RGBQUAD* pal = GetPalette();
  uint32_t n = header_.biClrUsed;
  // A one-entry palette has no spread of hues; avoid dividing by zero.
  int32_t step = n > 1 ? int32_t(255 / (n - 1)) : 0;
  for (uint32_t i = 0; i < n; ++i) {
    // Hue is cyclic: a corrected hue beyond 255 wraps round as a byte.
    double h = double(correction) * step * i;
    uint8_t hue = std::isfinite(h) && std::fabs(h) < 1e9 ? uint8_t(int64_t(h) & 0xFF) : 0;
    RGBQUAD c = HSLtoRGB(RGBQUAD{120, 240, hue, 0});
    c.rgbReserved = pal[i].rgbReserved;
    pal[i] = c;
  }
  info_.cacheValid = false;
}

bool RasterImage::RedEyeRemove(float /*strength*/) {
  if (!dib_) return false;
  RECT box = WorkingRegion();
  if (RasterBoxIsEmpty(box)) return false;
  float xc = float(box.left + box.right) / 2, yc = float(box.bottom + box.top) / 2;
  float area = float(box.right - box.left) * float(box.top - box.bottom);
  RasterForEachSelected(*this, box, [&](int32_t x, int32_t y) {
    float dx = float(x) - xc, dy = float(y) - yc;
    float a = 1 - 5 * (dx * dx + dy * dy) / area;
    if (a < 0) a = 0;
    RGBQUAD c = BlindGetPixelColor(x, y, true);
    c.rgbRed = TruncByte((1 - a) * c.rgbRed + a * std::min(c.rgbGreen, c.rgbBlue));
    BlindSetPixelColor(x, y, c, true);
  });
  return true;
}

float RasterImage::Mean() {
  if (!dib_) return 0;
  RasterImage gray(*this, true, true, true);
  if (!gray.IsValid() || !gray.GrayScale()) {
    SetLastError(gray.GetLastError());
    return 0;
  }
  RECT box = WorkingRegion();
  if (RasterBoxIsEmpty(box)) return 0;
  double sum = 0;
  for (int32_t y = box.bottom; y < box.top; ++y) {
    const uint8_t* row = gray.RowPointer(y);
    for (int32_t x = box.left; x < box.right; ++x) sum += row[x];
  }
  return float(sum / (box.right - box.left) / (box.top - box.bottom));
}

void RasterImage::MixFrom(RasterImage& source, int32_t dx, int32_t dy) {
  if (!source.IsValid()) return;
  int32_t w = int32_t(source.GetWidth()), h = int32_t(source.GetHeight());
  bool transparent = source.IsTransparent();
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) {
      if (transparent && source.IsTransparent(x, y)) continue;
      SetPixelColor(x + dx, y + dy, source.BlindGetPixelColor(x, y, false), false);
    }
}

void RasterImage::Mix(RasterImage& source, int32_t op, int32_t dx, int32_t dy, bool mixAlpha) {
  if (!dib_ || !source.IsValid()) return;
  int32_t width = std::min(int32_t(GetWidth()), int32_t(source.GetWidth()) - dx);
  int32_t height = std::min(int32_t(GetHeight()), int32_t(source.GetHeight()) - dy);
  mixAlpha = mixAlpha && source.AlphaIsValid();
  if (mixAlpha && !alpha_ && !AlphaCreate()) mixAlpha = false;
  RGBQUAD bg = GetTransColor();
  int32_t h = int32_t(GetHeight());
  for (int32_t y = 0; y < height; ++y) {
    info_.progress = h ? int32_t(100LL * y / h) : 100;
    if (info_.escape) break;
    for (int32_t x = 0; x < width; ++x) {
      if (!SelectionIsInside(x, y) || !source.SelectionIsInside(x + dx, y + dy)) continue;
      RGBQUAD a = BlindGetPixelColor(x, y, true);
      RGBQUAD b = source.BlindGetPixelColor(x + dx, y + dy, true);
      RGBQUAD d;
      switch (op) {
        case 0:  // add
          d.rgbBlue = uint8_t(std::min(255, a.rgbBlue + b.rgbBlue));
          d.rgbGreen = uint8_t(std::min(255, a.rgbGreen + b.rgbGreen));
          d.rgbRed = uint8_t(std::min(255, a.rgbRed + b.rgbRed));
          d.rgbReserved = mixAlpha ? uint8_t(std::min(255, a.rgbReserved + b.rgbReserved)) : a.rgbReserved;
          break;
        case 1:  // and
          d = RGBQUAD{uint8_t(a.rgbBlue & b.rgbBlue), uint8_t(a.rgbGreen & b.rgbGreen),
                      uint8_t(a.rgbRed & b.rgbRed),
                      mixAlpha ? uint8_t(a.rgbReserved & b.rgbReserved) : a.rgbReserved};
          break;
        case 2:  // xor
          d = RGBQUAD{uint8_t(a.rgbBlue ^ b.rgbBlue), uint8_t(a.rgbGreen ^ b.rgbGreen),
                      uint8_t(a.rgbRed ^ b.rgbRed), uint8_t(a.rgbReserved ^ b.rgbReserved)};
          break;
        case 3:  // or
          d = RGBQUAD{uint8_t(a.rgbBlue | b.rgbBlue), uint8_t(a.rgbGreen | b.rgbGreen),
                      uint8_t(a.rgbRed | b.rgbRed), uint8_t(a.rgbReserved | b.rgbReserved)};
          break;
        case 4:  // mask
          d = (b.rgbBlue || b.rgbGreen || b.rgbRed) ? a : bg;
          break;
        case 5:  // source copy
          d = IsTransparent(x, y) ? b : a;
          break;
        case 6:  // destination copy
          d = source.IsTransparent(x + dx, y + dy) ? a : b;
          break;
        case 7:  // subtract
          d.rgbBlue = uint8_t(std::max(0, a.rgbBlue - b.rgbBlue));
          d.rgbGreen = uint8_t(std::max(0, a.rgbGreen - b.rgbGreen));
          d.rgbRed = uint8_t(std::max(0, a.rgbRed - b.rgbRed));
          d.rgbReserved = mixAlpha ? uint8_t(std::max(0, a.rgbReserved - b.rgbReserved)) : a.rgbReserved;
          break;
        case 8: {  // source blend
          if (IsTransparent(x, y)) {
            d = b;
            break;
          }
          int32_t t = (std::abs(a.rgbBlue - bg.rgbBlue) + std::abs(a.rgbGreen - bg.rgbGreen) +
                       std::abs(a.rgbRed - bg.rgbRed)) / 3;
          if (t >= 17) {
            d = a;
            break;
          }
          float k = float(t) / 16, rest = float(16 - t) / 16 * b.rgbBlue;
          d.rgbBlue = TruncByte(a.rgbBlue * k + rest);
          d.rgbGreen = TruncByte(a.rgbGreen * k + rest);
          d.rgbRed = TruncByte(a.rgbRed * k + rest);
          d.rgbReserved = a.rgbReserved;
          break;
        }
        case 9: {  // blend by source alpha
          int32_t f = 0;
          if (!source.IsTransparent(x + dx, y + dy))
            f = source.AlphaIsValid() ? source.AlphaGetMax() * b.rgbReserved / 255 : 255;
          if (f == 0) {
            d = a;
          } else if (f == 255) {
            d = b;
          } else {
            d.rgbBlue = uint8_t((b.rgbBlue * f + a.rgbBlue * (255 - f)) / 255);
            d.rgbGreen = uint8_t((b.rgbGreen * f + a.rgbGreen * (255 - f)) / 255);
            d.rgbRed = uint8_t((b.rgbRed * f + a.rgbRed * (255 - f)) / 255);
            d.rgbReserved = a.rgbReserved;
          }
          if (mixAlpha) d.rgbReserved = uint8_t(f * a.rgbReserved / 255);
          break;
        }
        case 10:  // average
          d.rgbBlue = uint8_t((a.rgbBlue + b.rgbBlue) >> 1);
          d.rgbGreen = uint8_t((a.rgbGreen + b.rgbGreen) >> 1);
          d.rgbRed = uint8_t((a.rgbRed + b.rgbRed) >> 1);
          d.rgbReserved = mixAlpha ? uint8_t((a.rgbReserved + b.rgbReserved) >> 1) : a.rgbReserved;
          break;
        default:
          return;
      }
      SetPixelColor(x, y, d, mixAlpha);
    }
  }
}

bool RasterImage::FloodFill(int32_t x, int32_t y, RGBQUAD fill, uint8_t tolerance,
                            uint8_t opacity, bool selectFilledArea, uint8_t selectionLevel) {
  if (!dib_) return false;
  if (!IsInside(x, y) || !SelectionIsInside(x, y)) return true;
  bool gray = header_.biClrUsed && IsGrayScale();
  uint32_t oldBpp = header_.biBitCount;
  std::vector<RGBQUAD> keptPalette;
  if ((tolerance != 0 || opacity != 255) && oldBpp != 24 && !gray) {
    RGBQUAD* pal = GetPalette();
    if (pal) keptPalette.assign(pal, pal + header_.biClrUsed);
    if (!IncreaseBpp(24)) return false;
  }
  int32_t w = int32_t(GetWidth()), h = int32_t(GetHeight());
  std::vector<uint8_t> visited;
  try {
    visited.assign(size_t(w) * size_t(h), 0);
  } catch (...) {
    SetLastError("FloodFill: not enough memory");
    return false;
  }
  // A heap queue keeps the stack flat however large the region is.
  std::deque<POINT> queue;
  queue.push_back(POINT{x, y});
  bool indexed = header_.biClrUsed != 0;
  const int32_t nx[4] = {-1, 0, 1, 0}, ny[4] = {0, -1, 0, 1};
  auto paintColor = [&](RGBQUAD old) {
    if (opacity == 255) return RGBQUAD{fill.rgbBlue, fill.rgbGreen, fill.rgbRed, old.rgbReserved};
    return RGBQUAD{uint8_t((fill.rgbBlue * opacity + old.rgbBlue * (255 - opacity)) >> 8),
                   uint8_t((fill.rgbGreen * opacity + old.rgbGreen * (255 - opacity)) >> 8),
                   uint8_t((fill.rgbRed * opacity + old.rgbRed * (255 - opacity)) >> 8),
                   old.rgbReserved};
  };
  if (indexed) {
    int32_t r = BlindGetPixelIndex(x, y);
    uint8_t f = GetNearestIndex(fill);
    int32_t lo = std::max(0, r - tolerance), hi = std::min(255, r + tolerance);
    while (!queue.empty()) {
      POINT p = queue.front();
      queue.pop_front();
      for (int32_t k = 0; k < 4; ++k) {
        int32_t qx = p.x + nx[k], qy = p.y + ny[k];
        if (!IsInside(qx, qy) || !BlindSelectionIsInside(qx, qy)) continue;
        uint8_t& seen = visited[size_t(qy) * w + qx];
        if (seen) continue;
        int32_t index = BlindGetPixelIndex(qx, qy);
        if (index < lo || index > hi) continue;
        if (opacity != 0)
          BlindSetPixelIndex(qx, qy, opacity == 255 ? f
                                                    : uint8_t(((255 - opacity) * index + f * opacity) >> 8));
        queue.push_back(POINT{qx, qy});
        seen = 1;
      }
    }
  } else {
    RGBQUAD c = BlindGetPixelColor(x, y, false);
    int32_t lo[3] = {std::max(0, c.rgbBlue - tolerance), std::max(0, c.rgbGreen - tolerance),
                     std::max(0, c.rgbRed - tolerance)};
    int32_t hi[3] = {std::min(255, c.rgbBlue + tolerance), std::min(255, c.rgbGreen + tolerance),
                     std::min(255, c.rgbRed + tolerance)};
    while (!queue.empty()) {
      POINT p = queue.front();
      queue.pop_front();
      for (int32_t k = 0; k < 4; ++k) {
        int32_t qx = p.x + nx[k], qy = p.y + ny[k];
        if (!IsInside(qx, qy) || !BlindSelectionIsInside(qx, qy)) continue;
        uint8_t& seen = visited[size_t(qy) * w + qx];
        if (seen) continue;
        RGBQUAD q = BlindGetPixelColor(qx, qy, true);
        if (q.rgbBlue < lo[0] || q.rgbBlue > hi[0] || q.rgbGreen < lo[1] || q.rgbGreen > hi[1] ||
            q.rgbRed < lo[2] || q.rgbRed > hi[2])
          continue;
        if (opacity != 0) BlindSetPixelColor(qx, qy, paintColor(q), false);
        queue.push_back(POINT{qx, qy});
        seen = 1;
      }
    }
  }
  uint8_t& start = visited[size_t(y) * w + x];
  if (!start && opacity != 0) BlindSetPixelColor(x, y, paintColor(BlindGetPixelColor(x, y, true)), false);
  start = 1;
  if (!keptPalette.empty() &&
      !DecreaseBpp(oldBpp, false, keptPalette.data(), uint32_t(keptPalette.size())))
    return false;
  if (selectFilledArea) {
    if (!selection_) {
      if (!SelectionCreate()) return false;
      info_.selectionBox = RECT{0, h, w, 0};
    }
    RECT box = info_.selectionBox;
    for (int32_t yy = std::max(0, box.bottom); yy < std::min(h, box.top); ++yy)
      for (int32_t xx = std::max(0, box.left); xx < std::min(w, box.right); ++xx)
        if (visited[size_t(yy) * w + xx]) selection_[size_t(yy) * w + xx] = selectionLevel;
    SelectionRebuildBox();
  }
  return true;
}
