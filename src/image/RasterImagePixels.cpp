// Single pixels, the palette and the alpha plane.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "RasterImage.h"

// ---------------------------------------------------------------------------------------------
// Palette

RGBQUAD* RasterImage::GetPalette() const {
  // A zero biClrUsed marks an image without a palette, so the null result doubles as the test for
  // direct colour. Otherwise the entries sit right behind the info header inside the DIB block.
  // The pointer aliases the image, so writing through it changes the palette even though the
  // method is const.
  if (!dib_ || header_.biClrUsed == 0) return nullptr;
  return reinterpret_cast<RGBQUAD*>(dib_ + kBitmapInfoHeaderSize);
}

// An index past biClrUsed, or an image without a palette, gives black with rgbReserved 0, so a
// caller who must tell this from real black needs the bool overload.
RGBQUAD RasterImage::GetPaletteColor(uint8_t index) const {
  RGBQUAD c = {0, 0, 0, 0};
  RGBQUAD* pal = GetPalette();
  if (pal && index < header_.biClrUsed) c = pal[index];
  return c;
}

// Null output pointers skip that channel. On false the outputs keep their former values.
bool RasterImage::GetPaletteColor(uint8_t index, uint8_t* r, uint8_t* g, uint8_t* b) const {
  RGBQUAD* pal = GetPalette();
  if (!pal || index >= header_.biClrUsed) return false;
  if (r) *r = pal[index].rgbRed;
  if (g) *g = pal[index].rgbGreen;
  if (b) *b = pal[index].rgbBlue;
  return true;
}

void RasterImage::SetPaletteColor(uint8_t index, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha) {
  RGBQUAD* pal = GetPalette();
  if (!pal || index >= header_.biClrUsed) return;
  pal[index] = RGBQUAD{b, g, r, alpha};
  // GetNearestIndex remembers its last answer. Once an entry changes, that answer may be wrong, so
  // the palette writers here drop it.
  info_.cacheValid = false;
}

void RasterImage::SetPaletteColor(uint8_t index, RGBQUAD color) {
  RGBQUAD* pal = GetPalette();
  if (!pal || index >= header_.biClrUsed) return;
  pal[index] = color;
  info_.cacheValid = false;
}

void RasterImage::SetPaletteColor(uint8_t index, COLORREF color) {
  // A COLORREF carries no alpha, so this overload also resets the palette alpha of the entry to 0.
  SetPaletteColor(index, RasterGetR(color), RasterGetG(color), RasterGetB(color), 0);
}

void RasterImage::SetPalette(const RGBQUAD* palette, uint32_t count) {
  RGBQUAD* pal = GetPalette();
  if (!palette || !pal) return;
  // Copies whole entries, rgbReserved included, and stops at the smaller of the two palettes. The
  // product is 64-bit so that a huge count can't wrap to a small size. Entries beyond count keep
  // their colours.
  std::memcpy(pal, palette, std::min<uint64_t>(GetPaletteSize(), uint64_t(count) * 4));
  info_.cacheValid = false;
}

// Takes packed red, green, blue triples. The rgbReserved byte of each entry stays as it was, so
// palette alpha survives a change of colours.
void RasterImage::SetPalette(const uint8_t* rgb, uint32_t count) {
  RGBQUAD* pal = GetPalette();
  if (!rgb || !pal) return;
  uint32_t n = std::min(count, header_.biClrUsed);
  for (uint32_t i = 0; i < n; ++i) {
    pal[i].rgbRed = rgb[3 * i];
    pal[i].rgbGreen = rgb[3 * i + 1];
    pal[i].rgbBlue = rgb[3 * i + 2];
  }
  info_.cacheValid = false;
}

void RasterImage::SetPalette(uint32_t count, const uint8_t* r, const uint8_t* g, const uint8_t* b) {
  RGBQUAD* pal = GetPalette();
  if (!r || !pal) return;
  // Missing planes fall back in order: green takes red, then blue takes the green just settled.
  // Passing r alone therefore builds a gray palette.
  if (!g) g = r;
  if (!b) b = g;
  uint32_t n = std::min(count, header_.biClrUsed);
  for (uint32_t i = 0; i < n; ++i) {
    pal[i].rgbRed = r[i];
    pal[i].rgbGreen = g[i];
    pal[i].rgbBlue = b[i];
  }
  info_.cacheValid = false;
}

void RasterImage::SetGrayPalette() {
  RGBQUAD* pal = GetPalette();
  if (!pal) return;
  // A one-entry palette (only an adopted DIB has one) is plain black.
  uint32_t step = header_.biClrUsed > 1 ? 255 / (header_.biClrUsed - 1) : 0;
  // The ramp spreads over the palette: 2 entries give 0 and 255, 16 entries step by 17 up to 15 *
  // 17 = 255, and 256 entries step by 1 so that index and level are equal. Palette alpha is not
  // touched.
  for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
    uint8_t v = uint8_t(i * step);
    pal[i].rgbBlue = pal[i].rgbGreen = pal[i].rgbRed = v;
  }
  info_.cacheValid = false;
}

namespace {

// The 16 colours of the standard 4-bit palette as blue, green, red.
const uint8_t kStd16[16][3] = {
    {0, 0, 0},       {0, 0, 128},     {0, 128, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
    {128, 128, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},     {255, 0, 255},   {255, 255, 0}, {255, 255, 255}};

// Base colours of the 18 hues of the standard 8-bit palette as red, green, blue.
const uint8_t kHueBase[18][3] = {
    {255, 170, 0}, {255, 85, 0},  {254, 0, 0},    {255, 0, 85},   {255, 0, 170}, {254, 0, 254},
    {170, 0, 255}, {85, 0, 255},  {0, 0, 254},    {0, 85, 255},   {0, 170, 255}, {0, 254, 254},
    {0, 255, 170}, {0, 255, 85},  {0, 254, 0},    {85, 255, 0},   {170, 255, 0}, {254, 254, 0}};

// Gives one channel of a hue at shade k, which must lie in 0 to 11. Step 6 is the base value
// itself, lower steps lighten it and higher steps darken it. Bases 254 and 255 share their shades
// except at step 6, where each returns its own value.
uint8_t HueSeries(uint8_t base, int k) {
  static const uint8_t s0[12] = {212, 177, 142, 107, 72, 37, 0, 0, 0, 0, 0, 0};
  static const uint8_t s85[12] = {227, 199, 171, 143, 115, 87, 85, 73, 61, 49, 37, 25};
  static const uint8_t s170[12] = {240, 226, 212, 198, 184, 170, 170, 146, 122, 98, 74, 50};
  static const uint8_t s255[12] = {255, 255, 255, 255, 255, 255, 255, 220, 185, 150, 115, 80};
  static const uint8_t s254[12] = {255, 255, 255, 255, 255, 255, 254, 220, 185, 150, 115, 80};
  switch (base) {
    case 0: return s0[k];
    case 85: return s85[k];
    case 170: return s170[k];
    case 254: return s254[k];
    default: return s255[k];
  }
}

}  // namespace

void RasterImage::SetStdPalette() {
  RGBQUAD* pal = GetPalette();
  if (!pal) return;
  auto set = [&](int i, uint8_t b, uint8_t g, uint8_t r) { pal[i] = RGBQUAD{b, g, r, 0}; };
  switch (header_.biBitCount) {
    case 1:
      set(0, 0, 0, 0);
      set(1, 255, 255, 255);
      break;
    case 4:
      for (int i = 0; i < 16; ++i) set(i, kStd16[i][0], kStd16[i][1], kStd16[i][2]);
      break;
    case 8: {
      // The 8-bit layout fills all 256 slots: 0 to 7 dark standard colours, 8 and 9 two extras, 10
      // to 225 the hues, 226 to 245 grays, 246 to 248 three singles, 249 to 255 bright standard
      // colours.
      for (int i = 0; i < 8; ++i) set(i, kStd16[i][0], kStd16[i][1], kStd16[i][2]);
      set(8, 192, 220, 192);
      set(9, 240, 202, 166);
      // Each hue owns 12 neighbouring slots. Hue 2 starts at 10 + 24 = 34, so its base colour,
      // step 6, lands at index 40 as red 254, green 0, blue 0.
      for (int h = 0; h < 18; ++h)
        for (int k = 0; k < 12; ++k)
          set(10 + 12 * h + k, HueSeries(kHueBase[h][2], k), HueSeries(kHueBase[h][1], k),
              HueSeries(kHueBase[h][0], k));
      // Grays run from light to dark: 242 at index 226 down to 242 - 12 * 19 = 14 at index 245.
      for (int i = 0; i < 20; ++i) {
        uint8_t v = uint8_t(242 - 12 * i);
        set(226 + i, v, v, v);
      }
      set(246, 240, 251, 255);
      set(247, 164, 160, 160);
      set(248, 128, 128, 128);
      for (int i = 0; i < 7; ++i) set(249 + i, kStd16[9 + i][0], kStd16[9 + i][1], kStd16[9 + i][2]);
      break;
    }
    default:
      return;
  }
  info_.cacheValid = false;
}

// Mixes every entry towards the colour. 0 percent leaves the palette as it is and 100 replaces it.
// At 25 percent a channel of 100 mixed with 200 becomes (200 * 25 + 100 * 75) / 100 = 125. Palette
// alpha is kept.
void RasterImage::BlendPalette(COLORREF color, uint32_t percent) {
  RGBQUAD* pal = GetPalette();
  if (!pal) return;
  // Without the cap, 100 - percent would wrap around in unsigned arithmetic.
  if (percent > 100) percent = 100;
  uint32_t r = RasterGetR(color), g = RasterGetG(color), b = RasterGetB(color);
  for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
    pal[i].rgbBlue = uint8_t((b * percent + pal[i].rgbBlue * (100 - percent)) / 100);
    pal[i].rgbGreen = uint8_t((g * percent + pal[i].rgbGreen * (100 - percent)) / 100);
    pal[i].rgbRed = uint8_t((r * percent + pal[i].rgbRed * (100 - percent)) / 100);
  }
  info_.cacheValid = false;
}

// Stricter than "all entries are gray": entry i must be exactly level i, so that a pixel's index
// can be used directly as its brightness. A 16-entry ramp from SetGrayPalette fails, because its
// entry 1 is 17.
bool RasterImage::IsGrayScale() const {
  RGBQUAD* pal = GetPalette();
  if (!pal) return false;
  for (uint32_t i = 0; i < header_.biClrUsed; ++i)
    if (pal[i].rgbBlue != i || pal[i].rgbGreen != i || pal[i].rgbRed != i) return false;
  return true;
}

bool RasterImage::IsSamePalette(const RasterImage& other, bool checkAlpha) const {
  // Two images without palettes do not count as having the same one.
  if (header_.biClrUsed != other.header_.biClrUsed || header_.biClrUsed == 0) return false;
  RGBQUAD* a = GetPalette();
  RGBQUAD* b = other.GetPalette();
  if (!a || !b) return false;
  for (uint32_t i = 0; i < header_.biClrUsed; ++i) {
    if (a[i].rgbRed != b[i].rgbRed || a[i].rgbGreen != b[i].rgbGreen ||
        a[i].rgbBlue != b[i].rgbBlue)
      return false;
    if (checkAlpha && a[i].rgbReserved != b[i].rgbReserved) return false;
  }
  return true;
}

// Exchanges two palette entries and renumbers the pixels to match, so with both indexes inside the
// palette the picture looks the same afterwards.
void RasterImage::SwapIndex(uint8_t index1, uint8_t index2) {
  RGBQUAD* pal = GetPalette();
  if (!pal) return;
  if (index1 < header_.biClrUsed && index2 < header_.biClrUsed) std::swap(pal[index1], pal[index2]);
  info_.cacheValid = false;
  for (int32_t y = 0; y < header_.biHeight; ++y)
    for (int32_t x = 0; x < header_.biWidth; ++x) {
      uint8_t i = BlindGetPixelIndex(x, y);
      // The else matters: a pixel just changed to index2 must not be tested again and turned back.
      if (i == index1)
        BlindSetPixelIndex(x, y, index2);
      else if (i == index2)
        BlindSetPixelIndex(x, y, index1);
    }
}

void RasterImage::SwapRGB2BGR() {
  if (!dib_) return;
  // For an indexed image it is enough to swap the channels of the palette, since the pixels hold
  // only indexes.
  if (RGBQUAD* pal = GetPalette()) {
    for (uint32_t i = 0; i < header_.biClrUsed; ++i) std::swap(pal[i].rgbBlue, pal[i].rgbRed);
    info_.cacheValid = false;
    return;
  }
  // Passing the full stored row length is fine, because RGBtoBGR cuts it down to the real pixels
  // and leaves row padding alone.
  for (int32_t y = 0; y < header_.biHeight; ++y) RGBtoBGR(RowPointer(y), int32_t(info_.effWidth));
}

// Swaps the first and third byte of each pixel in one row, and does nothing for indexed images.
void RasterImage::RGBtoBGR(uint8_t* buffer, int32_t length) {
  if (!buffer || header_.biClrUsed != 0 || length <= 0) return;
  int64_t n = std::min<int64_t>({length, int64_t(info_.effWidth), 3 * int64_t(header_.biWidth)});
  // A trailing partial pixel is left alone: with n = 8 the swaps happen at 0 and 3, and bytes 6
  // and 7 stay.
  for (int64_t i = 0; i + 2 < n; i += 3) std::swap(buffer[i], buffer[i + 2]);
}

// Sets how many leading palette entries GetNearestIndex may choose from. Zero, or anything above
// 256, lifts the limit. Other values are capped at the number of colours the depth can address,
// and for depths without a palette they are ignored.
void RasterImage::SetClrImportant(uint32_t colors) {
  if (colors == 0 || colors > 256) {
    header_.biClrImportant = 0;
  } else {
    switch (header_.biBitCount) {
      case 1: header_.biClrImportant = std::min(colors, 2u); break;
      case 4: header_.biClrImportant = std::min(colors, 16u); break;
      case 8: header_.biClrImportant = colors; break;
      default: return;
    }
  }
  // The header exists twice, as header_ and as raw bytes in the DIB, and both must agree. Byte 36
  // is where biClrImportant sits in a BITMAPINFOHEADER.
  if (dib_) WriteLE32(dib_ + 36, header_.biClrImportant);
  info_.cacheValid = false;
}

RGBQUAD RasterImage::RGBtoRGBQUAD(COLORREF color) {
  return RGBQUAD{RasterGetB(color), RasterGetG(color), RasterGetR(color), 0};
}

COLORREF RasterImage::RGBQUADtoRGB(RGBQUAD color) {
  return RasterRGB(color.rgbRed, color.rgbGreen, color.rgbBlue);
}

// ---------------------------------------------------------------------------------------------
// Pixels

uint8_t RasterImage::GetPixelIndex(int32_t x, int32_t y) const {
  if (!dib_ || header_.biClrUsed == 0) return 0;
  if (!IsInside(x, y)) {
    if (info_.backgroundIndex >= 0) return uint8_t(info_.backgroundIndex);
    return *info_.pixels;
  }
  return BlindGetPixelIndex(x, y);
}

// Does no checks: the image must exist and x and y must lie inside it.
uint8_t RasterImage::BlindGetPixelIndex(int32_t x, int32_t y) const {
  const uint8_t* row = RowPointer(y);
  switch (header_.biBitCount) {
    case 8: return row[x];
    // The left pixel of a pair is in the high nibble. For x = 5 the index is the low nibble of
    // byte 2.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : uint8_t(row[x >> 1] >> 4);
    // The leftmost pixel is the top bit. For x = 10 this reads byte 1 shifted right by 5.
    case 1: return uint8_t((row[x >> 3] >> (7 - (x & 7))) & 1);
    default: return 0;
  }
}

RGBQUAD RasterImage::GetPixelColor(int32_t x, int32_t y, bool getAlpha) const {
  // Starting from the background colour matters for 24-bit pixels: without an alpha read,
  // rgbReserved stays that of the background. IsTransparent compares such a result with
  // backgroundColor, so only blue, green and red can make the two differ.
  RGBQUAD c = info_.backgroundColor;
  if (!dib_ || !IsInside(x, y)) {
    if (info_.backgroundIndex >= 0) {
      if (header_.biBitCount < 24) return GetPaletteColor(uint8_t(info_.backgroundIndex));
      return info_.backgroundColor;
    }
    // With no background set, points outside take the colour of pixel (0, 0).
    if (dib_) return GetPixelColor(0, 0, true);
    return c;
  }
  if (header_.biClrUsed) {
    c = GetPaletteColor(BlindGetPixelIndex(x, y));
  } else {
    const uint8_t* p = RowPointer(y) + size_t(x) * 3;
    c.rgbBlue = p[0];
    c.rgbGreen = p[1];
    c.rgbRed = p[2];
  }
  // The alpha plane takes precedence over the alpha that came with the palette entry.
  if (getAlpha && alpha_) c.rgbReserved = BlindAlphaGet(x, y);
  return c;
}

// Needs an existing image and coordinates inside it. Unlike GetPixelColor, a 24-bit pixel gets
// rgbReserved 0 here when no plane is read.
RGBQUAD RasterImage::BlindGetPixelColor(int32_t x, int32_t y, bool getAlpha) const {
  RGBQUAD c;
  if (header_.biClrUsed) {
    c = GetPaletteColor(BlindGetPixelIndex(x, y));
  } else {
    const uint8_t* p = RowPointer(y) + size_t(x) * 3;
    c = RGBQUAD{p[0], p[1], p[2], 0};
  }
  if (getAlpha && alpha_) c.rgbReserved = BlindAlphaGet(x, y);
  return c;
}

uint8_t RasterImage::GetPixelGray(int32_t x, int32_t y) const {
  RGBQUAD c = GetPixelColor(x, y);
  return Luminance(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

void RasterImage::SetPixelIndex(int32_t x, int32_t y, uint8_t index) {
  if (!dib_ || header_.biClrUsed == 0 || !IsInside(x, y)) return;
  BlindSetPixelIndex(x, y, index);
}

// Changes only the bits of this pixel and keeps its neighbours in the same byte. Index bits beyond
// the depth are dropped: at 1 bit, index 2 clears the pixel. Coordinates are not checked.
void RasterImage::BlindSetPixelIndex(int32_t x, int32_t y, uint8_t index) {
  uint8_t* row = RowPointer(y);
  switch (header_.biBitCount) {
    case 8:
      row[x] = index;
      break;
    case 4: {
      uint8_t& b = row[x >> 1];
      if (x & 1)
        b = uint8_t((b & 0xF0) | (index & 0x0F));
      else
        b = uint8_t((b & 0x0F) | ((index & 0x0F) << 4));
      break;
    }
    case 1: {
      uint8_t mask = uint8_t(0x80 >> (x & 7));
      if (index & 1)
        row[x >> 3] |= mask;
      else
        row[x >> 3] &= uint8_t(~mask);
      break;
    }
    default:
      break;
  }
}

void RasterImage::SetPixelColor(int32_t x, int32_t y, RGBQUAD color, bool setAlpha) {
  if (!dib_ || !IsInside(x, y)) return;
  BlindSetPixelColor(x, y, color, setAlpha);
}

void RasterImage::SetPixelColor(int32_t x, int32_t y, COLORREF color) {
  SetPixelColor(x, y, RGBtoRGBQUAD(color), false);
}

void RasterImage::BlindSetPixelColor(int32_t x, int32_t y, RGBQUAD color, bool setAlpha) {
  if (header_.biClrUsed) {
    // An indexed image can't store a new colour, so the pixel gets the closest palette entry and
    // the result may differ from the request.
    BlindSetPixelIndex(x, y, GetNearestIndex(color));
  } else {
    uint8_t* p = RowPointer(y) + size_t(x) * 3;
    p[0] = color.rgbBlue;
    p[1] = color.rgbGreen;
    p[2] = color.rgbRed;
  }
  // AlphaSet ignores the call when there is no plane, so setting a pixel does not create one.
  if (setAlpha) AlphaSet(x, y, color.rgbReserved);
}

void RasterImage::CopyPixelTo(RasterImage& dst, int32_t x, int32_t y, int32_t sx, int32_t sy) const {
  // Between indexed images the raw index is copied without colour matching, so the colour is kept
  // only if both palettes agree.
  if (IsIndexed())
    dst.SetPixelIndex(x, y, GetPixelIndex(sx, sy));
  else
    dst.SetPixelColor(x, y, GetPixelColor(sx, sy, false), false);
  if (alpha_) dst.AlphaSet(x, y, AlphaGet(sx, sy));
}

void RasterImage::BlendPixelColor(int32_t x, int32_t y, RGBQUAD c, float blend, bool setAlpha) {
  if (!dib_ || !IsInside(x, y)) return;
  // The weight is in 256ths, so blend should lie between 0 and 1. A blend of 0.5 gives 128, and a
  // channel of 200 over 100 becomes (200 * 128 + 100 * 128) >> 8 = 150. A blend of 1 gives 256 and
  // replaces the pixel fully.
  int32_t w = int32_t(256 * blend);
  RGBQUAD cur = BlindGetPixelColor(x, y);
  cur.rgbRed = uint8_t((c.rgbRed * w + cur.rgbRed * (256 - w)) >> 8);
  cur.rgbGreen = uint8_t((c.rgbGreen * w + cur.rgbGreen * (256 - w)) >> 8);
  cur.rgbBlue = uint8_t((c.rgbBlue * w + cur.rgbBlue * (256 - w)) >> 8);
  if (header_.biClrUsed) {
    BlindSetPixelIndex(x, y, GetNearestIndex(cur));
  } else {
    uint8_t* p = RowPointer(y) + size_t(x) * 3;
    p[0] = cur.rgbBlue;
    p[1] = cur.rgbGreen;
    p[2] = cur.rgbRed;
    if (setAlpha) AlphaSet(x, y, c.rgbReserved);
  }
}

// Finds the palette entry with the smallest squared distance in blue, green and red. The last
// colour and its answer are cached, which pays off when runs of pixels share a colour. On a tie
// the lower index wins.
uint8_t RasterImage::GetNearestIndex(RGBQUAD c) {
  RGBQUAD* pal = GetPalette();
  if (!pal) return 0;
  if (info_.cacheValid && info_.cacheColor == c) return info_.cacheIndex;
  info_.cacheColor = c;
  info_.cacheValid = true;
  uint32_t m = header_.biClrImportant ? std::min(header_.biClrImportant, header_.biClrUsed)
                                      : header_.biClrUsed;
  int32_t best = 0;
  // Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry checked
  // is accepted.
  int64_t bestDistance = 200000;
  for (uint32_t i = 0; i < m; ++i) {
    int32_t db = int32_t(pal[i].rgbBlue) - c.rgbBlue;
    int32_t dg = int32_t(pal[i].rgbGreen) - c.rgbGreen;
    int32_t dr = int32_t(pal[i].rgbRed) - c.rgbRed;
    int64_t d = int64_t(db) * db + int64_t(dg) * dg + int64_t(dr) * dr;
    if (d == 0) {
      best = int32_t(i);
      break;
    }
    if (d < bestDistance) {
      bestDistance = d;
      best = int32_t(i);
    }
  }
  info_.cacheIndex = uint8_t(best);
  return uint8_t(best);
}

// Gives direct access to the three bytes of a pixel, blue first, and null for indexed images. The
// coordinates are not checked.
uint8_t* RasterImage::GetPixelPointer(int32_t x, int32_t y) const {
  if (!dib_ || header_.biClrUsed) return nullptr;
  return RowPointer(y) + size_t(x) * 3;
}

bool RasterImage::IsTransparent(int32_t x, int32_t y) const {
  if (!dib_) return false;
  // A backgroundIndex of 0 or more also serves as the switch for 24-bit images, where the colour
  // is compared instead of the index.
  if (info_.backgroundIndex >= 0) {
    if (header_.biClrUsed) {
      if (GetPixelIndex(x, y) == info_.backgroundIndex) return true;
    } else {
      if (GetPixelColor(x, y, false) == info_.backgroundColor) return true;
    }
  }
  // AlphaGet returns 0 outside the image, so with a plane present outside points count as
  // transparent.
  if (alpha_) return AlphaGet(x, y) == 0;
  return false;
}

bool RasterImage::GetTransparentMask(RasterImage* target) {
  if (!dib_) return false;
  // The mask is built in a separate image because the source must stay readable until the last
  // pixel is tested, even when the result replaces it.
  RasterImage mask;
  if (!mask.Create(GetWidth(), GetHeight(), 1, info_.type)) {
    SetLastError(mask.GetLastError());
    return false;
  }
  mask.SetStdPalette();
  mask.Clear(0);
  for (int32_t y = 0; y < header_.biHeight; ++y)
    for (int32_t x = 0; x < header_.biWidth; ++x)
      if (IsTransparent(x, y)) mask.BlindSetPixelIndex(x, y, 1);
  // In the mask, 1 (white) marks transparent pixels and 0 the rest. Without a target, this image
  // itself becomes the mask.
  if (target)
    target->Transfer(mask, true);
  else
    Transfer(mask, true);
  return true;
}

// Mind the argument order: both x values come first, then both y values. Both end points are
// drawn, and parts outside the image are dropped by SetPixelColor.
void RasterImage::DrawLine(int32_t x1, int32_t x2, int32_t y1, int32_t y2, RGBQUAD color,
                           bool setAlpha) {
  if (!dib_) return;
  // The differences are taken in 64 bits because two distant int32_t coordinates can be further
  // apart than int32_t can hold.
  int64_t dx = std::abs(int64_t(x2) - x1), dy = std::abs(int64_t(y2) - y1);
  int32_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  int64_t x = x1, y = y1;
  // Steps along the longer axis so that the line has no gaps; num collects the shorter distance
  // and moves the other axis whenever it reaches the longer one. From (0, 0) to (4, 2) it starts
  // at 2 and draws (0,0), (1,1), (2,1), (3,2), (4,2).
  if (dx >= dy) {
    int64_t num = dx / 2;
    for (int64_t i = 0; i <= dx; ++i) {
      SetPixelColor(int32_t(x), int32_t(y), color, setAlpha);
      num += dy;
      if (num >= dx) {
        num -= dx;
        y += sy;
      }
      x += sx;
    }
  } else {
    int64_t num = dy / 2;
    for (int64_t i = 0; i <= dy; ++i) {
      SetPixelColor(int32_t(x), int32_t(y), color, setAlpha);
      num += dx;
      if (num >= dy) {
        num -= dy;
        x += sx;
      }
      y += sy;
    }
  }
}

void RasterImage::DrawLine(int32_t x1, int32_t x2, int32_t y1, int32_t y2, COLORREF color) {
  DrawLine(x1, x2, y1, y2, RGBtoRGBQUAD(color), false);
}

// ---------------------------------------------------------------------------------------------
// Alpha plane

bool RasterImage::AlphaCreate() {
  // An existing plane is kept with its levels. A new one holds one byte per pixel, without row
  // padding, and starts fully opaque.
  if (!alpha_ && dib_) {
    size_t n = size_t(GetWidth()) * GetHeight();
    alpha_ = static_cast<uint8_t*>(std::malloc(n));
    if (alpha_) std::memset(alpha_, 255, n);
  }
  return alpha_ != nullptr;
}

void RasterImage::AlphaDelete() {
  std::free(alpha_);
  alpha_ = nullptr;
}

// Makes every pixel fully transparent but keeps the plane, while AlphaDelete removes it.
void RasterImage::AlphaClear() { AlphaSet(uint8_t(0)); }

void RasterImage::AlphaSet(uint8_t level) {
  if (alpha_) std::memset(alpha_, level, size_t(GetWidth()) * GetHeight());
}

void RasterImage::AlphaSet(int32_t x, int32_t y, uint8_t level) {
  if (alpha_ && IsInside(x, y)) alpha_[size_t(y) * GetWidth() + x] = level;
}

bool RasterImage::AlphaSet(const RasterImage& from) {
  // The source must be 8-bit with index equal to level, because its pixel bytes are copied as
  // alpha levels without a palette lookup.
  if (!from.IsGrayScale() || from.GetBpp() != 8 || from.GetWidth() != GetWidth() ||
      from.GetHeight() != GetHeight())
    return false;
  if (!AlphaCreate()) return false;
  // Goes row by row because the rows of the plane are packed, while DIB rows can carry padding.
  for (int32_t y = 0; y < header_.biHeight; ++y)
    std::memcpy(alpha_ + size_t(y) * GetWidth(), from.RowPointer(y), GetWidth());
  return true;
}

// A missing plane and an outside point also give 0, the same as full transparency. AlphaGetPointer
// tells these cases apart by returning null.
uint8_t RasterImage::AlphaGet(int32_t x, int32_t y) const {
  if (alpha_ && IsInside(x, y)) return alpha_[size_t(y) * GetWidth() + x];
  return 0;
}

uint8_t* RasterImage::AlphaGetPointer(int32_t x, int32_t y) const {
  if (alpha_ && IsInside(x, y)) return alpha_ + size_t(y) * GetWidth() + x;
  return nullptr;
}

// Callers must have checked that the plane exists and that the point is inside.
uint8_t RasterImage::BlindAlphaGet(int32_t x, int32_t y) const {
  return alpha_[size_t(y) * GetWidth() + x];
}

void RasterImage::AlphaInvert() {
  if (!alpha_) return;
  size_t n = size_t(GetWidth()) * GetHeight();
  for (size_t i = 0; i < n; ++i) alpha_[i] = uint8_t(255 - alpha_[i]);
}

bool RasterImage::AlphaCopy(const RasterImage& from) {
  if (!from.alpha_ || from.GetWidth() != GetWidth() || from.GetHeight() != GetHeight()) return false;
  if (!alpha_) {
    alpha_ = static_cast<uint8_t*>(std::malloc(size_t(GetWidth()) * GetHeight()));
    if (!alpha_) return false;
  }
  std::memcpy(alpha_, from.alpha_, size_t(GetWidth()) * GetHeight());
  // AlphaStrip scales the plane by alphaMax, so the levels mean the same here only if it is copied
  // with them.
  info_.alphaMax = from.info_.alphaMax;
  return true;
}

bool RasterImage::AlphaFlip() {
  if (!alpha_) return false;
  uint32_t w = GetWidth();
  std::vector<uint8_t> row(w);
  // Swaps rows from the outside in. With an odd height the middle row stays where it is.
  for (int32_t y = 0; y < header_.biHeight / 2; ++y) {
    uint8_t* a = alpha_ + size_t(y) * w;
    uint8_t* b = alpha_ + size_t(header_.biHeight - 1 - y) * w;
    std::memcpy(row.data(), a, w);
    std::memcpy(a, b, w);
    std::memcpy(b, row.data(), w);
  }
  return true;
}

bool RasterImage::AlphaMirror() {
  if (!alpha_) return false;
  uint32_t w = GetWidth();
  // Mirrors into a new buffer and frees the old plane only afterwards, so a failed allocation
  // leaves the image unchanged.
  uint8_t* mirrored = static_cast<uint8_t*>(std::malloc(size_t(w) * GetHeight()));
  if (!mirrored) return false;
  for (int32_t y = 0; y < header_.biHeight; ++y) {
    const uint8_t* src = alpha_ + size_t(y) * w;
    uint8_t* dst = mirrored + size_t(y) * w;
    for (uint32_t x = 0; x < w; ++x) dst[x] = src[w - 1 - x];
  }
  std::free(alpha_);
  alpha_ = mirrored;
  return true;
}

bool RasterImage::AlphaSplit(RasterImage* target) {
  if (!alpha_ || !target) return false;
  RasterImage plane;
  if (!plane.Create(GetWidth(), GetHeight(), 8, 0)) {
    SetLastError(plane.GetLastError());
    return false;
  }
  // The gray ramp makes index and level the same, so the plane's bytes can be stored as pixels and
  // show as brightness.
  plane.SetGrayPalette();
  for (int32_t y = 0; y < header_.biHeight; ++y)
    std::memcpy(plane.RowPointer(y), alpha_ + size_t(y) * GetWidth(), GetWidth());
  target->Transfer(plane, true);
  return true;
}

bool RasterImage::AlphaPaletteSplit(RasterImage* target) {
  if (!AlphaPaletteIsValid() || !target) return false;
  RasterImage plane;
  if (!plane.Create(GetWidth(), GetHeight(), 8, 0)) {
    SetLastError(plane.GetLastError());
    return false;
  }
  plane.SetGrayPalette();
  for (int32_t y = 0; y < header_.biHeight; ++y)
    for (int32_t x = 0; x < header_.biWidth; ++x)
      plane.BlindSetPixelIndex(x, y, BlindGetPixelColor(x, y, true).rgbReserved);
  target->Transfer(plane, true);
  return true;
}

void RasterImage::AlphaStrip() {
  bool paletteAlpha = AlphaPaletteIsValid();
  bool plane = AlphaIsValid();
  if (!(paletteAlpha || plane) || !dib_) return;
  RGBQUAD bg = info_.backgroundColor;
  auto blend = [&](RGBQUAD c, int32_t x, int32_t y) {
    // Opacity is the plane's level scaled by alphaMax, or alphaMax alone without a plane. With
    // alphaMax 128, a level of 255 gives 128, and a channel of 200 over a background of 100
    // becomes 150.
    int32_t o = plane ? BlindAlphaGet(x, y) * info_.alphaMax / 255 : info_.alphaMax;
    if (header_.biClrUsed && paletteAlpha) o = o * c.rgbReserved / 255;
    RGBQUAD r;
    r.rgbBlue = uint8_t((c.rgbBlue * o + bg.rgbBlue * (256 - o)) >> 8);
    r.rgbGreen = uint8_t((c.rgbGreen * o + bg.rgbGreen * (256 - o)) >> 8);
    r.rgbRed = uint8_t((c.rgbRed * o + bg.rgbRed * (256 - o)) >> 8);
    r.rgbReserved = 0;
    return r;
  };
  // Direct colour can be blended in place, as each result depends only on its own pixel. The plane
  // must go afterwards, or the transparency would be applied twice.
  if (header_.biClrUsed == 0) {
    for (int32_t y = 0; y < header_.biHeight; ++y)
      for (int32_t x = 0; x < header_.biWidth; ++x)
        BlindSetPixelColor(x, y, blend(BlindGetPixelColor(x, y, true), x, y), false);
    AlphaDelete();
    return;
  }
  // Blended colours need not exist in the palette, so an indexed image is rebuilt at 24 bits and
  // then replaced.
  RasterImage rgb;
  if (!rgb.Create(GetWidth(), GetHeight(), 24, 0)) {
    SetLastError(rgb.GetLastError());
    return;
  }
  for (int32_t y = 0; y < header_.biHeight; ++y)
    for (int32_t x = 0; x < header_.biWidth; ++x)
      rgb.BlindSetPixelColor(x, y, blend(BlindGetPixelColor(x, y, true), x, y), false);
  Transfer(rgb, true);
}

bool RasterImage::AlphaFromTransparency() {
  if (!dib_ || info_.backgroundIndex < 0) return false;
  if (!AlphaCreate()) return false;
  // This reset must come before the loop. IsTransparent also reports pixels whose level is 0, so
  // levels left from an older plane would be taken for background matches. Earlier alpha is lost.
  AlphaSet(uint8_t(255));
  for (int32_t y = 0; y < header_.biHeight; ++y)
    for (int32_t x = 0; x < header_.biWidth; ++x)
      if (IsTransparent(x, y)) AlphaSet(x, y, 0);
  return true;
}

void RasterImage::AlphaPaletteClear() {
  RGBQUAD* pal = GetPalette();
  if (!pal) return;
  // Zero in every entry is what AlphaPaletteIsValid reads as no palette alpha, so this turns
  // palette transparency off and keeps the colours.
  for (uint32_t i = 0; i < header_.biClrUsed; ++i) pal[i].rgbReserved = 0;
  info_.cacheValid = false;
}

bool RasterImage::AlphaPaletteIsValid() const {
  RGBQUAD* pal = GetPalette();
  if (!pal) return false;
  // One nonzero rgbReserved is enough. A palette meant to be fully transparent, with 0 everywhere,
  // can't be told from one without alpha.
  for (uint32_t i = 0; i < header_.biClrUsed; ++i)
    if (pal[i].rgbReserved) return true;
  return false;
}
