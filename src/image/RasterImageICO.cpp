#include "RasterImageICO.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "MemStream.h"
#include "RasterDataBounds.h"

namespace {

constexpr uint32_t kEntrySize = 16;
const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool ReadBytes(ByteStream* file, void* buffer, size_t n) { return n == 0 || file->Read(buffer, 1, n) == n; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Decoding

bool RasterImageICO::DecodePng(ByteStream* file, bool headerOnly) {
  RasterImage png;
  if (headerOnly) png.SetEscape(-1);
  int32_t frames = info_.frameCount, frame = info_.frame;
  if (!png.Decode(file, RASTER_FORMAT_PNG)) {
    SetLastError(png.GetLastError());
    return false;
  }
  Transfer(png, true);
  info_.frameCount = frames;
  info_.frame = frame;
  info_.escape = headerOnly ? -1 : 0;
  info_.type = RASTER_FORMAT_ICO;
  return true;
}

bool RasterImageICO::Fail(const char* message) {
  SetLastError(message);
  return false;
}

bool RasterImageICO::Decode(ByteStream* file) {
  if (!file) return false;
  int32_t start = file->Tell();
  uint8_t head[6];
  if (!ReadBytes(file, head, 6)) return Fail("ICO: not an icon file");
  uint16_t reserved = ReadLE16(head), type = ReadLE16(head + 2), count = ReadLE16(head + 4);
  if (reserved != 0 || (type != 1 && type != 2) || count == 0) return Fail("ICO: not an icon file");
  info_.frameCount = count;
  if (!RasterStreamHolds(file, uint64_t(count) * kEntrySize)) return Fail("ICO: icon directory truncated");
  std::vector<uint8_t> raw(size_t(count) * kEntrySize);
  if (!ReadBytes(file, raw.data(), raw.size())) return Fail("ICO: icon directory truncated");
  if (info_.frame < 0 || info_.frame >= count) return Fail("ICO: image not present in file");
  const uint8_t* e = raw.data() + size_t(info_.frame) * kEntrySize;
  Entry entry{e[0], e[1], e[2], e[3], ReadLE16(e + 4), ReadLE16(e + 6), ReadLE32(e + 8), ReadLE32(e + 12)};
  if (uint64_t(start) + entry.imageOffset > INT32_MAX || !file->Seek(int32_t(start + int64_t(entry.imageOffset)), 0))
    return Fail("ICO: image offset outside the file");
  // The body says what it is: a PNG stream, or a bitmap header.
  uint8_t signature[8];
  bool isPng = ReadBytes(file, signature, 8) && std::memcmp(signature, kPngSignature, 8) == 0;
  file->Seek(int32_t(start + int64_t(entry.imageOffset)), 0);
  if (info_.escape == -1) {
    if (isPng) return DecodePng(file, true);
    header_.biWidth = entry.width ? entry.width : 256;
    header_.biHeight = entry.height ? entry.height : 256;
    info_.type = RASTER_FORMAT_ICO;
    return true;
  }
  if (isPng) return DecodePng(file, false);
  return DecodeBitmap(file, entry);
}

bool RasterImageICO::DecodeBitmap(ByteStream* file, const Entry& entry) {
  uint8_t raw[kBitmapInfoHeaderSize];
  if (!ReadBytes(file, raw, sizeof(raw))) return Fail("ICO: image data truncated");
  BITMAPINFOHEADER bi = ReadBitmapInfoHeader(raw);
  uint32_t c = bi.biBitCount;
  // Sizes come from the directory (0 means 256) and must agree with the bitmap header before
  // anything is copied; layouts other than these are refused.
  uint32_t w = entry.width ? entry.width : 256, h = entry.height ? entry.height : 256;
  if (bi.biSize < kBitmapInfoHeaderSize || uint32_t(bi.biWidth) != w || uint32_t(bi.biHeight) != 2 * h ||
      bi.biCompression != 0 || (c != 1 && c != 4 && c != 8 && c != 24 && c != 32))
    return Fail("ICO: unsupported or damaged bitmap header");
  if (bi.biSize > kBitmapInfoHeaderSize && (bi.biSize > 4096 || !file->Seek(int32_t(bi.biSize - kBitmapInfoHeaderSize), 1)))
    return Fail("ICO: unsupported or damaged bitmap header");
  uint32_t colours = bi.biClrUsed ? bi.biClrUsed : (c <= 8 ? 1u << c : 0);
  if (colours > 65536) return Fail("ICO: unsupported or damaged bitmap header");
  // The colour table and the pixels must be in the file before the picture is made.
  uint64_t pixelBytes = c <= 24 ? ((uint64_t(w) * c + 31) / 32) * 4 * h : uint64_t(w) * h * 4;
  if (!RasterStreamHolds(file, uint64_t(colours) * 4 + pixelBytes)) return Fail("ICO: image data truncated");
  if (!Create(w, h, c, RASTER_FORMAT_ICO)) return false;

  std::vector<uint8_t> table(size_t(colours) * 4);
  if (!ReadBytes(file, table.data(), table.size())) return Fail("ICO: image data truncated");
  if (IsIndexed()) {
    uint32_t kept = std::min({colours, 256u, GetNumColors()});
    RGBQUAD* pal = GetPalette();
    for (uint32_t i = 0; i < kept; ++i) pal[i] = RGBQUAD{table[4 * i], table[4 * i + 1], table[4 * i + 2], 0};
  }

  if (c <= 24) {
    if (!ReadBytes(file, info_.pixels, header_.biSizeImage)) return Fail("ICO: image data truncated");
  } else {
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    if (!ReadBytes(file, pixels.data(), pixels.size())) return Fail("ICO: image data truncated");
    if (!AlphaCreate()) return Fail("ICO: can't allocate memory");
    for (uint32_t y = 0; y < h; ++y) {
      uint8_t* dst = RowPointer(int32_t(y));
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* p = pixels.data() + (size_t(y) * w + x) * 4;
        dst[3 * x] = p[0];
        dst[3 * x + 1] = p[1];
        dst[3 * x + 2] = p[2];
        alpha_[size_t(y) * w + x] = p[3];
      }
    }
  }

  uint32_t maskRow = ((w + 31) / 32) * 4;
  std::vector<uint8_t> mask(size_t(maskRow) * h);
  if (!ReadBytes(file, mask.data(), mask.size())) return true;
  ApplyMask(mask.data(), maskRow, c);
  return true;
}

void RasterImageICO::ApplyMask(const uint8_t* mask, uint32_t maskRow, uint32_t c) {
  uint32_t w = GetWidth(), h = GetHeight();
  size_t size = size_t(maskRow) * h;
  if (std::all_of(mask, mask + size, [](uint8_t b) { return b == 255; })) {
    info_.backgroundIndex = 0;
    Negative();
    return;
  }
  MaskTest masked = [&](uint32_t x, uint32_t y) { return ((mask[size_t(y) * maskRow + x / 8] >> (7 - x % 8)) & 1) != 0; };
  if (!AlphaCreate()) return;
  bool any = false;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      if (masked(x, y)) {
        alpha_[size_t(y) * w + x] = 0;
        any = true;
      }
  if (!any) {
    if (c != 32) AlphaDelete();
    return;
  }
  // A 32-bit icon says its transparency in its own alpha bytes.
  if (c == 32) return;
  if (TakeMaskedValueAsTransparent(masked)) return;
  if (c <= 8) GiveMaskedPixelsAFreeIndex(masked);
  // Otherwise the alpha plane says which pixels are transparent.
}

bool RasterImageICO::TakeMaskedValueAsTransparent(const MaskTest& masked) {
  // The masked pixels' one index (palette) or colour (true colour) becomes the transparent one,
  // but only when no visible pixel shares it: those would vanish with them.
  uint32_t w = GetWidth(), h = GetHeight();
  bool indexed = IsIndexed();
  auto valueAt = [&](uint32_t x, uint32_t y) {
    if (indexed) return RGBQUAD{GetPixelIndex(int32_t(x), int32_t(y)), 0, 0, 0};
    return GetPixelColor(int32_t(x), int32_t(y), false);
  };
  bool found = false;
  RGBQUAD value{0, 0, 0, 0};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      if (!masked(x, y)) continue;
      RGBQUAD v = valueAt(x, y);
      if (!found) {
        value = v;
        found = true;
      } else if (!(v == value)) {
        return false;
      }
    }
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      if (!masked(x, y) && valueAt(x, y) == value) return false;
  if (indexed) {
    info_.backgroundIndex = value.rgbBlue;
    info_.backgroundColor = GetPaletteColor(value.rgbBlue);
    info_.backgroundColor.rgbReserved = 0;
  } else {
    info_.backgroundColor = value;
    info_.backgroundIndex = 0;
  }
  AlphaDelete();
  return true;
}

void RasterImageICO::GiveMaskedPixelsAFreeIndex(const MaskTest& masked) {
  // Best an index no pixel uses; else one that only masked pixels use.
  uint32_t w = GetWidth(), h = GetHeight();
  std::vector<bool> used(256, false), visible(256, false);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t index = GetPixelIndex(int32_t(x), int32_t(y));
      used[index] = true;
      if (!masked(x, y)) visible[index] = true;
    }
  int32_t free = -1;
  for (int32_t i = int32_t(GetNumColors()) - 1; i >= 0 && free < 0; --i)
    if (!used[size_t(i)]) free = i;
  for (int32_t i = int32_t(GetNumColors()) - 1; i >= 0 && free < 0; --i)
    if (!visible[size_t(i)]) free = i;
  if (free < 0) return;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      if (masked(x, y)) SetPixelIndex(int32_t(x), int32_t(y), uint8_t(free));
  info_.backgroundIndex = free;
  AlphaDelete();
}

// ---------------------------------------------------------------------------------------------
// Encoding

bool RasterImageICO::Encode(ByteStream* file, bool append, int32_t pageCount) {
  if (EncodeSafeCheck(file)) return false;
  if (GetBpp() <= 8 && !GetPalette()) return false;
  uint32_t w = GetWidth(), h = GetHeight();
  uint32_t maskRow = ((w + 31) / 32) * 4;
  uint32_t maskSize = maskRow * h;
  uint32_t bitCount = GetBpp();
  uint32_t imageSize = header_.biSizeImage;
  bool alpha32 = bitCount == 24 && AlphaIsValid();
  if (alpha32) {
    bitCount = 32;
    imageSize = w * h * 4;
  }
  int32_t pages = std::max(pageCount, 1);
  if (!append) nextImageOffset_ = 6 + kEntrySize * uint32_t(pages);

  uint8_t entry[kEntrySize];
  entry[0] = uint8_t(w);
  entry[1] = uint8_t(h);
  entry[2] = uint8_t(GetNumColors());
  entry[3] = 0;
  WriteLE16(entry + 4, 0);
  WriteLE16(entry + 6, uint16_t(bitCount));
  uint32_t bytesInRes = 40 + GetNumColors() * 4 + imageSize + maskSize;
  std::vector<uint8_t> png;
  if (w > 255 || h > 255) {
    entry[0] = entry[1] = 0;
    RasterImage copy(*this, true, true, true);
    uint8_t* buffer = nullptr;
    int32_t size = 0;
    if (!copy.Encode(buffer, size, RASTER_FORMAT_PNG)) {
      SetLastError(copy.GetLastError());
      return false;
    }
    png.assign(buffer, buffer + size);
    RasterImage::FreeMemory(buffer);
    bytesInRes = uint32_t(png.size());
  }
  WriteLE32(entry + 8, bytesInRes);
  WriteLE32(entry + 12, nextImageOffset_);

  bool ok = true;
  if (!append) {
    uint8_t head[6];
    WriteLE16(head, 0);
    WriteLE16(head + 2, 1);
    WriteLE16(head + 4, uint16_t(pages));
    ok = file->Write(head, 6, 1) == 1;
  }
  if ((append && pageCount == info_.frameCount) || (!append && pageCount == 0)) {
    ok = ok && file->Write(entry, kEntrySize, 1) == 1;
    nextImageOffset_ += bytesInRes;
  }
  if ((append && pageCount < info_.frameCount) || (!append && pageCount == 0)) {
    if (!png.empty()) {
      ok = ok && file->Write(png.data(), png.size(), 1) == 1;
    } else {
      BITMAPINFOHEADER bi{};
      bi.biSize = 40;
      bi.biWidth = int32_t(w);
      bi.biHeight = int32_t(h * 2);
      bi.biPlanes = 1;
      bi.biBitCount = uint16_t(bitCount);
      bi.biSizeImage = imageSize;
      uint8_t raw[40];
      WriteBitmapInfoHeader(raw, bi);
      ok = ok && file->Write(raw, 40, 1) == 1;
      for (uint32_t i = 0; ok && i < GetNumColors(); ++i) {
        RGBQUAD col = GetPaletteColor(uint8_t(i));
        if (int32_t(i) == info_.backgroundIndex) col = RGBQUAD{0, 0, 0, 0};
        uint8_t q[4] = {col.rgbBlue, col.rgbGreen, col.rgbRed, col.rgbReserved};
        ok = file->Write(q, 4, 1) == 1;
      }
      if (alpha32) {
        std::vector<uint8_t> row(size_t(w) * 4);
        for (uint32_t y = 0; ok && y < h; ++y) {
          for (uint32_t x = 0; x < w; ++x) {
            RGBQUAD p = BlindGetPixelColor(int32_t(x), int32_t(y), false);
            row[4 * x] = p.rgbBlue;
            row[4 * x + 1] = p.rgbGreen;
            row[4 * x + 2] = p.rgbRed;
            row[4 * x + 3] = BlindAlphaGet(int32_t(x), int32_t(y));
          }
          ok = file->Write(row.data(), row.size(), 1) == 1;
        }
      } else {
        ok = ok && file->Write(info_.pixels, imageSize, 1) == 1;
      }
      std::vector<uint8_t> mask;
      try {
        mask.assign(maskSize, 0);
      } catch (const std::bad_alloc&) {
        return false;
      }
      RGBQUAD trans = GetTransColor();
      bool paletteAlpha = AlphaPaletteIsEnabled() && IsIndexed();
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          bool transparent = AlphaIsValid() && BlindAlphaGet(int32_t(x), int32_t(y)) == 0;
          RGBQUAD p = BlindGetPixelColor(int32_t(x), int32_t(y), false);
          if (paletteAlpha && GetPaletteColor(BlindGetPixelIndex(int32_t(x), int32_t(y))).rgbReserved == 0)
            transparent = true;
          if (info_.backgroundIndex >= 0 && p.rgbRed == trans.rgbRed && p.rgbGreen == trans.rgbGreen &&
              p.rgbBlue == trans.rgbBlue)
            transparent = true;
          if (transparent) mask[size_t(y) * maskRow + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
      ok = ok && file->Write(mask.data(), mask.size(), 1) == 1;
    }
  }
  if (!ok) {
    SetLastError("Error writing ICO file");
    return false;
  }
  return append || EncodeFinish(file);
}

bool RasterImageICO::Encode(ByteStream* file, RasterImage** pages, int32_t count) {
  if (!CheckEncodePages(file, pages, count, "multipage ICO, no images!")) return false;
  RasterImageICO writer;
  for (int32_t i = 0; i < count; ++i) {
    writer.Ghost(pages[i]);
    writer.info_.frameCount = count;
    if (i == 0 && !writer.Encode(file, false, count)) {
      SetLastError("Error writing ICO file header");
      return false;
    }
    if (!writer.Encode(file, true, count)) {
      SetLastError("Error saving ICO image header");
      return false;
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    writer.Ghost(pages[i]);
    writer.info_.frameCount = count;
    if (!writer.Encode(file, true, i)) {
      SetLastError("Error saving ICO body");
      return false;
    }
  }
  if (!EncodeFinish(file)) return false;
  return true;
}
