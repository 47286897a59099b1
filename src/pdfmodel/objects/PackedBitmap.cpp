#include "PackedBitmap.h"

#include <cstdlib>

static_assert(sizeof(BITMAPINFOHEADER) == 40, "the header is stored as it is");

namespace {

// Beyond this a page model picture is not worth making (and sizes stay far from overflowing).
constexpr int64_t kMaxBitmapBytes = int64_t{1} << 30;

int64_t PaletteBytes(int bitsPerPixel) { return bitsPerPixel == 8 ? 256 * 4 : 0; }

}  // namespace

BITMAPINFOHEADER* newdib(int width, int height, int bitsPerPixel, int* stride) {
  if (width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel > 32) return nullptr;
  const int64_t rowBytes = ((static_cast<int64_t>(bitsPerPixel) * width + 7) / 8 + 3) / 4 * 4;
  const int64_t imageBytes = rowBytes * height;
  const int64_t total = static_cast<int64_t>(sizeof(BITMAPINFOHEADER)) + PaletteBytes(bitsPerPixel) + imageBytes;
  if (rowBytes > INT32_MAX || total > kMaxBitmapBytes) return nullptr;
  auto* dib = static_cast<BITMAPINFOHEADER*>(std::calloc(1, static_cast<size_t>(total)));
  if (dib == nullptr) return nullptr;
  dib->biSize = 40;
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biPlanes = 1;
  dib->biBitCount = static_cast<uint16_t>(bitsPerPixel);
  dib->biCompression = 0;
  dib->biSizeImage = static_cast<uint32_t>(imageBytes);
  dib->biXPelsPerMeter = 2834;  // 72 dpi
  dib->biYPelsPerMeter = 2834;
  dib->biClrUsed = bitsPerPixel == 8 ? 256 : 0;
  dib->biClrImportant = 0;
  if (bitsPerPixel == 8) {
    uint8_t* palette = reinterpret_cast<uint8_t*>(dib + 1);
    for (int i = 0; i < 256; ++i) {
      palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<uint8_t>(i);
    }
  }
  if (stride != nullptr) *stride = static_cast<int>(rowBytes);
  return dib;
}

uint8_t* DibPixels(BITMAPINFOHEADER* dib) {
  return reinterpret_cast<uint8_t*>(dib + 1) + PaletteBytes(dib->biBitCount);
}
