// Colour depth: gray, negative, fewer and more bits per pixel, dithering to black and white.
#include <algorithm>
#include <cstring>

#include "RasterImage.h"
#include "RasterNearestColor.h"

namespace {

uint8_t ClampChannel(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// One neighbour of an error-diffusion kernel: offset and weight.
struct Spread {
  int32_t dx;
  int32_t dy;
  int32_t weight;
};

struct DiffusionKernel {
  int32_t divisor;
  std::initializer_list<Spread> spreads;
};

const DiffusionKernel& KernelFor(int32_t method) {
  static const DiffusionKernel burkes{32, {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8},
                                           {1, 1, 4}, {2, 1, 2}}};
  static const DiffusionKernel stucki{42, {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8},
                                           {1, 1, 4}, {2, 1, 2}, {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4},
                                           {1, 2, 2}, {2, 2, 1}}};
  static const DiffusionKernel jarvis{48, {{1, 0, 7}, {2, 0, 5}, {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7},
                                           {1, 1, 5}, {2, 1, 3}, {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5},
                                           {1, 2, 3}, {2, 2, 1}}};
  static const DiffusionKernel sierra{32, {{1, 0, 5}, {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5},
                                           {1, 1, 4}, {2, 1, 2}, {-1, 2, 2}, {0, 2, 3}, {1, 2, 2}}};
  static const DiffusionKernel stevenson{200, {{2, 0, 32}, {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30},
                                               {3, 1, 16}, {-2, 2, 12}, {0, 2, 26}, {2, 2, 12},
                                               {-3, 3, 5}, {-1, 3, 12}, {1, 3, 12}, {3, 3, 5}}};
  static const DiffusionKernel floyd{16, {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}};
  switch (method) {
    case 2: return burkes;
    case 3: return stucki;
    case 4: return jarvis;
    case 5: return sierra;
    case 6: return stevenson;
    default: return floyd;
  }
}

}  // namespace

bool RasterImage::PrepareGray8(RasterImage& tmp) {
  tmp.CopyInfo(*this);
  if (!tmp.Create(GetWidth(), GetHeight(), 8, info_.type)) {
    SetLastError(tmp.GetLastError());
    return false;
  }
  tmp.SetGrayPalette();
  tmp.SelectionCopy(*this);
  tmp.AlphaCopy(*this);
  return true;
}

bool RasterImage::GrayScale() {
  if (!dib_) return false;
  int32_t w = header_.biWidth, h = header_.biHeight;
  if (header_.biBitCount > 8) {
    RasterImage tmp;
    if (!PrepareGray8(tmp)) return false;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* src = RowPointer(y);
      uint8_t* dst = tmp.RowPointer(y);
      for (int32_t x = 0; x < w; ++x, src += 3) dst[x] = Luminance(src[2], src[1], src[0]);
    }
    Transfer(tmp, true);
    return true;
  }
  RGBQUAD* pal = GetPalette();
  if (!pal) return false;
  for (uint32_t i = 0; i < header_.biClrUsed; ++i)
    pal[i].rgbBlue = Luminance(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue);
  if (info_.backgroundIndex >= 0 && uint32_t(info_.backgroundIndex) < header_.biClrUsed)
    info_.backgroundIndex = pal[info_.backgroundIndex].rgbBlue;
  info_.cacheValid = false;
  if (header_.biBitCount == 8) {
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = RowPointer(y);
      for (int32_t x = 0; x < w; ++x) row[x] = pal[row[x]].rgbBlue;
    }
    SetGrayPalette();
    return true;
  }
  RasterImage tmp;
  if (!PrepareGray8(tmp)) return false;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* dst = tmp.RowPointer(y);
    for (int32_t x = 0; x < w; ++x) dst[x] = pal[BlindGetPixelIndex(x, y)].rgbBlue;
  }
  Transfer(tmp, true);
  return true;
}

bool RasterImage::Negative() {
  if (!dib_) return false;
  int32_t w = header_.biWidth, h = header_.biHeight;
  if (header_.biBitCount > 8) {
    if (selection_) {
      const RECT& box = info_.selectionBox;
      for (int32_t y = std::max(0, box.bottom); y < std::min(h, box.top); ++y)
        for (int32_t x = std::max(0, box.left); x < std::min(w, box.right); ++x)
          if (BlindSelectionIsInside(x, y)) {
            uint8_t* p = RowPointer(y) + 3 * size_t(x);
            p[0] = uint8_t(255 - p[0]);
            p[1] = uint8_t(255 - p[1]);
            p[2] = uint8_t(255 - p[2]);
          }
    } else {
      for (uint32_t i = 0; i < header_.biSizeImage; ++i) info_.pixels[i] = uint8_t(~info_.pixels[i]);
    }
    RGBQUAD& bg = info_.backgroundColor;
    bg.rgbBlue = uint8_t(255 - bg.rgbBlue);
    bg.rgbGreen = uint8_t(255 - bg.rgbGreen);
    bg.rgbRed = uint8_t(255 - bg.rgbRed);
    return true;
  }
  if (!IsGrayScale()) {
    RGBQUAD* pal = GetPalette();
    for (uint32_t i = 0; pal && i < header_.biClrUsed; ++i) {
      pal[i].rgbBlue = uint8_t(255 - pal[i].rgbBlue);
      pal[i].rgbGreen = uint8_t(255 - pal[i].rgbGreen);
      pal[i].rgbRed = uint8_t(255 - pal[i].rgbRed);
    }
    info_.cacheValid = false;
    return true;
  }
  if (selection_) {
    uint8_t mask = uint8_t((1u << header_.biBitCount) - 1);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (BlindSelectionIsInside(x, y))
          BlindSetPixelIndex(x, y, uint8_t(~BlindGetPixelIndex(x, y) & mask));
  } else {
    for (uint32_t i = 0; i < header_.biSizeImage; ++i) info_.pixels[i] = uint8_t(~info_.pixels[i]);
  }
  return true;
}

bool RasterImage::DecreaseBpp(uint32_t bits, bool errorDiffusion, const RGBQUAD* palette,
                              uint32_t colors) {
  if (!dib_) return false;
  if (header_.biBitCount < bits) {
    SetLastError("DecreaseBpp: target BPP greater than source BPP");
    return false;
  }
  if (header_.biBitCount == bits) {
    if (colors == 0 || (header_.biClrImportant && header_.biClrImportant < colors)) return true;
  }
  RasterImage tmp;
  tmp.CopyInfo(*this);
  if (!tmp.Create(GetWidth(), GetHeight(), bits, info_.type)) {
    SetLastError(tmp.GetLastError());
    return false;
  }
  if (colors) tmp.SetClrImportant(colors);
  tmp.SelectionCopy(*this);
  tmp.AlphaCopy(*this);
  if (palette)
    tmp.SetPalette(palette, colors ? colors : (1u << tmp.GetBpp()));
  else
    tmp.SetStdPalette();
  int32_t w = header_.biWidth, h = header_.biHeight;
  uint32_t searched = tmp.GetClrImportant() ? std::min(tmp.GetClrImportant(), tmp.GetNumColors())
                                            : tmp.GetNumColors();
  RasterNearestColor nearest(tmp.GetPalette(), searched, uint64_t(w) * h >= (1u << 16));
  for (int32_t y = 0; y < h; ++y) {
    if (info_.escape) break;
    info_.progress = int32_t(100LL * y / h);
    for (int32_t x = 0; x < w; ++x) {
      RGBQUAD c = BlindGetPixelColor(x, y, true);
      tmp.BlindSetPixelIndex(x, y, nearest.Find(c));
      if (!errorDiffusion) continue;
      RGBQUAD t = tmp.BlindGetPixelColor(x, y, false);
      int32_t er = int32_t(c.rgbRed) - t.rgbRed;
      int32_t eg = int32_t(c.rgbGreen) - t.rgbGreen;
      int32_t eb = int32_t(c.rgbBlue) - t.rgbBlue;
      static const Spread kSpreads[] = {{1, 0, 7}, {-1, 1, 2}, {0, 1, 4}, {1, 1, 1}};
      for (const Spread& s : kSpreads) {
        int32_t nx = x + s.dx, ny = y + s.dy;
        if (!IsInside(nx, ny)) continue;
        RGBQUAD n = BlindGetPixelColor(nx, ny, true);
        n.rgbRed = ClampChannel(n.rgbRed + er * s.weight / 16);
        n.rgbGreen = ClampChannel(n.rgbGreen + eg * s.weight / 16);
        n.rgbBlue = ClampChannel(n.rgbBlue + eb * s.weight / 16);
        SetPixelColor(nx, ny, n, false);
      }
    }
  }
  Transfer(tmp, true);
  return true;
}

bool RasterImage::IncreaseBpp(uint32_t bits) {
  if (!dib_) return false;
  uint32_t current = header_.biBitCount;
  if (bits != 4 && bits != 8 && bits != 24) return false;
  if (current == bits) return true;
  if (current > bits) return false;
  RasterImage tmp;
  tmp.CopyInfo(*this);
  if (!tmp.Create(GetWidth(), GetHeight(), bits, info_.type)) {
    SetLastError(tmp.GetLastError());
    return false;
  }
  tmp.SelectionCopy(*this);
  tmp.AlphaCopy(*this);
  int32_t w = header_.biWidth, h = header_.biHeight;
  if (bits < 24) {
    tmp.SetPalette(GetPalette(), GetNumColors());
    for (int32_t y = 0; y < h && !info_.escape; ++y)
      for (int32_t x = 0; x < w; ++x) tmp.BlindSetPixelIndex(x, y, BlindGetPixelIndex(x, y));
  } else {
    if (info_.backgroundIndex >= 0) tmp.info_.backgroundColor = GetPaletteColor(uint8_t(info_.backgroundIndex));
    if (!alpha_ && AlphaPaletteIsValid()) tmp.AlphaCreate();
    for (int32_t y = 0; y < h && !info_.escape; ++y)
      for (int32_t x = 0; x < w; ++x) {
        RGBQUAD c = BlindGetPixelColor(x, y, true);
        tmp.BlindSetPixelColor(x, y, c, tmp.AlphaIsValid());
      }
  }
  Transfer(tmp, true);
  return true;
}

bool RasterImage::Dither(int32_t method) {
  if (!dib_) return false;
  if (header_.biBitCount == 1) return true;
  if (!GrayScale()) return false;
  RasterImage tmp;
  tmp.CopyInfo(*this);
  if (!tmp.Create(GetWidth(), GetHeight(), 1, info_.type)) {
    SetLastError(tmp.GetLastError());
    return false;
  }
  tmp.SelectionCopy(*this);
  tmp.AlphaCopy(*this);
  int32_t w = header_.biWidth, h = header_.biHeight;
  if (method == 1) {
    static const int32_t M[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int32_t y = 0; y < h && !info_.escape; ++y) {
      info_.progress = int32_t(100LL * y / h);
      const uint8_t* row = RowPointer(y);
      for (int32_t x = 0; x < w; ++x) {
        int32_t level = row[x] * 16 / 255;
        int32_t t = M[y % 4][x % 4];
        tmp.BlindSetPixelIndex(x, y, (level == 16 || t < level % 16) ? 1 : 0);
      }
    }
  } else if (method == 7) {
    uint8_t bayer[256];
    for (int32_t i = 0; i < 256; ++i) {
      int32_t bx = i / 4, by = i % 4, d = 0;
      for (int k = 0; k < 4; ++k) {
        d = (((d << 1) | ((bx ^ by) & 1)) << 1) | (by & 1);
        bx >>= 1;
        by >>= 1;
      }
      bayer[i] = uint8_t(d);
    }
    for (int32_t y = 0; y < h && !info_.escape; ++y) {
      info_.progress = int32_t(100LL * y / h);
      const uint8_t* row = RowPointer(y);
      for (int32_t x = 0; x < w; ++x)
        tmp.BlindSetPixelIndex(x, y, row[x] > bayer[(y % 4) * 4 + (x % 4)] ? 1 : 0);
    }
  } else {
    const DiffusionKernel& kernel = KernelFor(method);
    for (int32_t y = 0; y < h && !info_.escape; ++y) {
      info_.progress = int32_t(100LL * y / h);
      for (int32_t x = 0; x < w; ++x) {
        int32_t v = RowPointer(y)[x];
        int32_t e;
        if (v < 129) {
          tmp.BlindSetPixelIndex(x, y, 0);
          e = v;
        } else {
          tmp.BlindSetPixelIndex(x, y, 1);
          e = v - 255;
        }
        for (const Spread& s : kernel.spreads) {
          int32_t nx = x + s.dx, ny = y + s.dy;
          if (!IsInside(nx, ny)) continue;
          uint8_t& n = RowPointer(ny)[nx];
          n = ClampChannel(n + e * s.weight / kernel.divisor);
        }
      }
    }
  }
  tmp.SetPaletteColor(0, RGBQUAD{0, 0, 0, 0});
  tmp.SetPaletteColor(1, RGBQUAD{255, 255, 255, 0});
  Transfer(tmp, true);
  return true;
}
