// Conversions between RGB and HSL, YUV, YIQ and CIE XYZ, whole-picture conversion, channel
// pictures (split) and building a picture from channel pictures (combine).
#include <algorithm>
#include <cstdint>

#include "RasterImage.h"

namespace {

// Component byte of a float sum: truncated toward zero, clamped to 0..255.
uint8_t ClampByte(long double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return uint8_t(int32_t(v));
}

using Converter = RGBQUAD (*)(RGBQUAD);

// Converter from RGB to a space (toRgb false) or from it to RGB; RGB itself leaves the colour.
RGBQUAD Identity(RGBQUAD c) { return c; }

Converter ConverterFor(int32_t space, bool toRgb) {
  switch (space) {
    case 0: return Identity;
    case 1: return toRgb ? static_cast<Converter>(RasterImage::HSLtoRGB) : RasterImage::RGBtoHSL;
    case 2: return toRgb ? RasterImage::YUVtoRGB : RasterImage::RGBtoYUV;
    case 3: return toRgb ? RasterImage::YIQtoRGB : RasterImage::RGBtoYIQ;
    case 4: return toRgb ? RasterImage::XYZtoRGB : RasterImage::RGBtoXYZ;
    default: return nullptr;
  }
}

}  // namespace

RGBQUAD RasterImage::RGBtoHSL(RGBQUAD color) {
  int32_t r = color.rgbRed, g = color.rgbGreen, b = color.rgbBlue;
  int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
  int32_t l = ((mx + mn) * 255 + 255) / 510;
  int32_t h, s;
  if (mx == mn) {
    s = 0;
    h = 170;
  } else {
    int32_t sum = mx + mn, diff = mx - mn;
    if (l <= 127)
      s = (diff * 255 + sum / 2) / sum;
    else
      s = (diff * 255 + (510 - sum) / 2) / (510 - sum);
    int32_t rd = ((mx - r) * 42 + diff / 2) / diff;
    int32_t gd = ((mx - g) * 42 + diff / 2) / diff;
    int32_t bd = ((mx - b) * 42 + diff / 2) / diff;
    if (r == mx)
      h = bd - gd;
    else if (g == mx)
      h = 85 + rd - bd;
    else
      h = 170 + gd - rd;
    h &= 0xFF;
  }
  return RGBQUAD{uint8_t(l), uint8_t(s), uint8_t(h), 0};
}

float RasterImage::HueToRGB(float lo, float hi, float hue) {
  if (hue > 360) hue -= 360;
  if (hue < 0) hue += 360;
  const float sixtieth = 0.016666668f;
  if (hue < 60) return float(lo + (hi - lo) * hue * sixtieth);
  if (hue < 180) return hi;
  if (hue < 240) return float(lo + (hi - lo) * (240 - hue) * sixtieth);
  return lo;
}

RGBQUAD RasterImage::HSLtoRGB(COLORREF color) { return HSLtoRGB(RGBtoRGBQUAD(color)); }

RGBQUAD RasterImage::HSLtoRGB(RGBQUAD hsl) {
  // Products in extended precision; HueToRGB takes its arguments as floats.
  long double h = hsl.rgbRed * static_cast<long double>(1.4117647f);
  long double s = hsl.rgbGreen * static_cast<long double>(0.003921569f);
  long double l = hsl.rgbBlue * static_cast<long double>(0.003921569f);
  if (s == 0) {
    uint8_t v = ClampByte(l * 255);
    return RGBQUAD{v, v, v, 0};
  }
  long double hi = l > 0.5L ? l + s - l * s : l * (1 + s);
  long double lo = 2 * l - hi;
  uint8_t r = ClampByte(255.0L * HueToRGB(float(lo), float(hi), float(h + 120)));
  uint8_t g = ClampByte(255.0L * HueToRGB(float(lo), float(hi), float(h)));
  uint8_t b = ClampByte(255.0L * HueToRGB(float(lo), float(hi), float(h - 120)));
  return RGBQUAD{b, g, r, 0};
}

RGBQUAD RasterImage::RGBtoYUV(RGBQUAD c) {
  long double r = c.rgbRed, g = c.rgbGreen, b = c.rgbBlue;
  int32_t y = int32_t(0.299f * r + 0.587f * g + 0.114f * b);
  uint8_t u = ClampByte((b - y) * 0.565f + 128);
  uint8_t v = ClampByte((r - y) * 0.713f + 128);
  return RGBQUAD{v, u, ClampByte(y), 0};
}

RGBQUAD RasterImage::YUVtoRGB(RGBQUAD c) {
  long double y = c.rgbRed, u = c.rgbGreen - 128, v = c.rgbBlue - 128;
  uint8_t r = ClampByte(y + 1.403f * v);
  uint8_t g = ClampByte(y - 0.344f * u - 0.714f * v);
  uint8_t b = ClampByte(y + 1.770f * u);
  return RGBQUAD{b, g, r, 0};
}

RGBQUAD RasterImage::RGBtoYIQ(RGBQUAD c) {
  long double r = c.rgbRed, g = c.rgbGreen, b = c.rgbBlue;
  uint8_t y = ClampByte(0.2992f * r + 0.5868f * g + 0.114f * b);
  uint8_t i = ClampByte(0.596f * r - 0.2742f * g - 0.3219f * b + 128);
  uint8_t q = ClampByte(0.2109f * r - 0.5229f * g + 0.312f * b + 128);
  return RGBQUAD{q, i, y, 0};
}

RGBQUAD RasterImage::YIQtoRGB(RGBQUAD c) {
  long double y = c.rgbRed, i = c.rgbGreen - 128, q = c.rgbBlue - 128;
  uint8_t r = ClampByte(y + 0.956f * i + 0.621f * q);
  uint8_t g = ClampByte(y - 0.273f * i - 0.647f * q);
  uint8_t b = ClampByte(y - 1.104f * i + 1.701f * q);
  return RGBQUAD{b, g, r, 0};
}

RGBQUAD RasterImage::RGBtoXYZ(RGBQUAD c) {
  long double r = c.rgbRed, g = c.rgbGreen, b = c.rgbBlue;
  uint8_t x = ClampByte(0.412453f * r + 0.35758f * g + 0.180423f * b);
  uint8_t y = ClampByte(0.212671f * r + 0.71516f * g + 0.072169f * b);
  uint8_t z = ClampByte((0.019334f * r + 0.119193f * g + 0.950227f * b) * 0.9184837f);
  return RGBQUAD{z, y, x, 0};
}

RGBQUAD RasterImage::XYZtoRGB(RGBQUAD c) {
  long double x = c.rgbRed, y = c.rgbGreen, z = c.rgbBlue;
  const long double k = 1.088751;
  uint8_t r = ClampByte(3.240479f * x - 1.53715f * y - 0.498535f * k * z);
  uint8_t g = ClampByte(-0.969256f * x + 1.875992f * y + 0.041556f * k * z);
  uint8_t b = ClampByte(0.055648f * x - 0.204043f * y + 1.057311f * k * z);
  return RGBQUAD{b, g, r, 0};
}

bool RasterImage::ConvertColorSpace(int32_t destination, int32_t source) {
  if (!dib_) return false;
  if (destination == source || header_.biHeight == 0) return true;
  Converter from = ConverterFor(source, true);
  if (!from) {
    SetLastError("ConvertColorSpace: unknown source colorspace");
    return false;
  }
  Converter to = ConverterFor(destination, false);
  if (!to) {
    SetLastError("ConvertColorSpace: unknown destination colorspace");
    return false;
  }
  int32_t w = header_.biWidth, h = header_.biHeight;
  for (int32_t y = 0; y < h; ++y) {
    info_.progress = int32_t(100LL * y / h);
    if (info_.escape) break;
    for (int32_t x = 0; x < w; ++x)
      BlindSetPixelColor(x, y, to(from(BlindGetPixelColor(x, y))), false);
  }
  return true;
}

bool RasterImage::SplitChannels(RasterImage* first, RasterImage* second, RasterImage* third,
                                RasterImage* fourth, int32_t space) {
  if (!dib_) return false;
  if (!first && !second && !third && !fourth) return false;
  uint32_t w = GetWidth(), h = GetHeight();
  RasterImage planes[4];
  RasterImage* outputs[4] = {first, second, third, fourth};
  int32_t count = space == 5 ? 4 : 3;
  for (int32_t i = 0; i < count; ++i) {
    // A plane that cannot be made fails the whole split before any output changes.
    if (!planes[i].Create(w, h, 8, 0)) {
      SetLastError(planes[i].GetLastError());
      return false;
    }
  }
  Converter to = space == 5 ? Identity : ConverterFor(space, false);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* rows[4];
    for (int32_t i = 0; i < count; ++i) rows[i] = planes[i].GetBits(y);
    for (uint32_t x = 0; x < w; ++x) {
      RGBQUAD c = to(BlindGetPixelColor(int32_t(x), int32_t(y), true));
      if (space == 5) {
        rows[0][x] = uint8_t(255 - c.rgbRed);
        rows[1][x] = uint8_t(255 - c.rgbGreen);
        rows[2][x] = uint8_t(255 - c.rgbBlue);
        rows[3][x] = Luminance(c.rgbRed, c.rgbGreen, c.rgbBlue);
      } else {
        rows[0][x] = c.rgbRed;
        rows[1][x] = c.rgbGreen;
        rows[2][x] = c.rgbBlue;
      }
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    planes[i].SetGrayPalette();
    if (outputs[i]) outputs[i]->Transfer(planes[i], true);
  }
  return true;
}

bool RasterImage::SplitRGB(RasterImage* r, RasterImage* g, RasterImage* b) {
  return SplitChannels(r, g, b, nullptr, 0);
}
bool RasterImage::SplitHSL(RasterImage* h, RasterImage* s, RasterImage* l) {
  return SplitChannels(h, s, l, nullptr, 1);
}
bool RasterImage::SplitYUV(RasterImage* y, RasterImage* u, RasterImage* v) {
  return SplitChannels(y, u, v, nullptr, 2);
}
bool RasterImage::SplitYIQ(RasterImage* y, RasterImage* i, RasterImage* q) {
  return SplitChannels(y, i, q, nullptr, 3);
}
bool RasterImage::SplitXYZ(RasterImage* x, RasterImage* y, RasterImage* z) {
  return SplitChannels(x, y, z, nullptr, 4);
}
bool RasterImage::SplitCMYK(RasterImage* c, RasterImage* m, RasterImage* y, RasterImage* k) {
  return SplitChannels(c, m, y, k, 5);
}

bool RasterImage::Combine(RasterImage* r, RasterImage* g, RasterImage* b, RasterImage* a,
                          int32_t space) {
  if (!r || !g || !b || !r->IsValid() || !g->IsValid() || !b->IsValid()) return false;
  if (a && !a->IsValid()) a = nullptr;
  uint32_t w = r->GetWidth(), h = r->GetHeight();
  if (!Create(w, h, 24, 0)) return false;
  if (g->GetWidth() != w || g->GetHeight() != h) g->Resample(int32_t(w), int32_t(h), 1);
  if (b->GetWidth() != w || b->GetHeight() != h) b->Resample(int32_t(w), int32_t(h), 1);
  if (a) {
    if (a->GetWidth() != w || a->GetHeight() != h) a->Resample(int32_t(w), int32_t(h), 1);
    if (!AlphaCreate()) return false;
  }
  // A channel picture that could not be brought to size would be read out of bounds.
  for (RasterImage* p : {g, b, a})
    if (p && (p->GetWidth() != w || p->GetHeight() != h)) {
      SetLastError("Combine: channel pictures differ in size");
      return false;
    }
  Converter from = (space >= 1 && space <= 4) ? ConverterFor(space, true) : Identity;
  for (uint32_t y = 0; y < h; ++y) {
    info_.progress = int32_t(100LL * y / h);
    for (uint32_t x = 0; x < w; ++x) {
      int32_t px = int32_t(x), py = int32_t(y);
      RGBQUAD c{b->GetPixelIndex(px, py), g->GetPixelIndex(px, py), r->GetPixelIndex(px, py), 0};
      BlindSetPixelColor(px, py, from(c), false);
      if (a) AlphaSet(px, py, a->GetPixelIndex(px, py));
    }
  }
  return true;
}
