#include "RasterImageBMP.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kOs2HeaderSize = 64;
constexpr uint32_t kMaxHeaderSize = 4096;
// Header sizes from which the alpha mask follows the three colour masks inside the header.
constexpr uint32_t kAlphaMaskHeaderSize = 56;
constexpr uint64_t kRlePixelsPerByte = 128;

// Stored row size of a file row of this width and bit count.
uint64_t FileRowBytes(uint64_t width, uint64_t bpp) { return ((bpp * width + 31) / 32) * 4; }

// Headers longer than 40 bytes written by current tools (V2, V3, V4, V5).
bool IsKnownLongHeader(uint32_t size) {
  return size == 52 || size == 56 || size == 108 || size == 124;
}

struct Failure {
  const char* message;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Encoding

bool RasterImageBMP::Encode(ByteStream* file) {
  if (EncodeSafeCheck(file)) return false;
  BITMAPFILEHEADER bf;
  bf.bfType = kBmpSignature;
  bf.bfSize = GetSize() + kBitmapFileHeaderSize;
  bf.bfReserved1 = 0;
  bf.bfReserved2 = 0;
  bf.bfOffBits = GetPaletteSize() + kBitmapInfoHeaderSize + kBitmapFileHeaderSize;
  uint8_t fileHeader[kBitmapFileHeaderSize];
  bool written = true;

  if (IsIndexed() || !AlphaIsValid()) {
    WriteBitmapFileHeader(fileHeader, bf);
    WriteBitmapInfoHeader(dib_, header_);
    written = file->Write(fileHeader, kBitmapFileHeaderSize, 1) == 1 &&
              file->Write(dib_, GetSize(), 1) == 1;
  } else {
    // True colour with an alpha plane: a 32-bit bitmap whose fourth byte is the alpha.
    BITMAPINFOHEADER h = header_;
    uint32_t w = GetWidth(), ht = GetHeight();
    h.biBitCount = 32;
    h.biCompression = 0;
    h.biSizeImage = w * 4 * ht;
    bf.bfSize = h.biSizeImage + kBitmapInfoHeaderSize + kBitmapFileHeaderSize;
    uint8_t infoHeader[kBitmapInfoHeaderSize];
    WriteBitmapFileHeader(fileHeader, bf);
    WriteBitmapInfoHeader(infoHeader, h);
    written = file->Write(fileHeader, kBitmapFileHeaderSize, 1) == 1 &&
              file->Write(infoHeader, kBitmapInfoHeaderSize, 1) == 1;
    std::vector<uint8_t> row(size_t(w) * 4);
    for (uint32_t y = 0; written && y < ht; ++y) {
      const uint8_t* src = RowPointer(int32_t(y));
      const uint8_t* a = alpha_ + size_t(y) * w;
      for (uint32_t x = 0; x < w; ++x) {
        row[4 * x] = src[3 * x];
        row[4 * x + 1] = src[3 * x + 1];
        row[4 * x + 2] = src[3 * x + 2];
        row[4 * x + 3] = a[x];
      }
      written = file->Write(row.data(), row.size(), 1) == 1;
    }
  }
  if (!written) {
    SetLastError("Encode: write error");
    return false;
  }
  return EncodeFinish(file);
}

// ---------------------------------------------------------------------------------------------
// Decoding

bool RasterImageBMP::ReadExactly(ByteStream* file, void* buffer, size_t n) {
  return n == 0 || file->Read(buffer, 1, n) == n;
}

bool RasterImageBMP::DibReadBitmapInfo(ByteStream* file, BITMAPINFOHEADER* header) {
  if (!file || !header) return false;
  uint8_t raw[kBitmapInfoHeaderSize];
  size_t got = file->Read(raw, 1, kBitmapInfoHeaderSize);
  if (got < 4) return false;
  uint32_t size = ReadLE32(raw);
  if (size == kCoreHeaderSize) {
    if (got < kCoreHeaderSize) return false;
    BITMAPINFOHEADER h;
    std::memset(&h, 0, sizeof(h));
    h.biSize = kCoreHeaderSize;
    h.biWidth = ReadLE16(raw + 4);
    h.biHeight = ReadLE16(raw + 6);
    h.biPlanes = ReadLE16(raw + 8);
    h.biBitCount = ReadLE16(raw + 10);
    *header = h;
    // Back to just after the 12 bytes.
    file->Seek(-int32_t(got - kCoreHeaderSize), 1);
  } else {
    if (got < kBitmapInfoHeaderSize) return false;
    *header = ReadBitmapInfoHeader(raw);
    BITMAPINFOHEADER& h = *header;
    if (size == kOs2HeaderSize) {
      uint8_t skip[kOs2HeaderSize - kBitmapInfoHeaderSize];
      if (!ReadExactly(file, skip, sizeof(skip))) return false;
    } else if (size != kBitmapInfoHeaderSize) {
      uint64_t minimum = FileRowBytes(uint32_t(std::abs(int64_t(h.biWidth))), h.biBitCount) *
                         uint64_t(std::abs(int64_t(h.biHeight)));
      bool plausible = size > kBitmapInfoHeaderSize && size <= kMaxHeaderSize && h.biPlanes == 1 &&
                       (IsKnownLongHeader(size) || (h.biSizeImage >= minimum && h.biClrUsed == 0));
      if (!plausible) return false;
      // Bit-field headers keep their masks right after the first 40 bytes; the decoder reads
      // them from there. Every other header is skipped whole, so the palette follows.
      if (h.biCompression != 3) {
        if (!file->Seek(int32_t(size - kBitmapInfoHeaderSize), 1)) return false;
      }
    }
  }
  BITMAPINFOHEADER& h = *header;
  if (h.biSizeImage == 0)
    h.biSizeImage = uint32_t(std::min<uint64_t>(
        FileRowBytes(uint32_t(std::abs(int64_t(h.biWidth))), h.biBitCount) *
            uint64_t(std::abs(int64_t(h.biHeight))),
        UINT32_MAX));
  if (h.biClrUsed == 0) h.biClrUsed = h.biBitCount <= 8 ? (1u << h.biBitCount) : 0;
  return true;
}

bool RasterImageBMP::Decode(ByteStream* file) {
  if (!file) return false;
  try {
    int64_t start = file->Tell();
    uint8_t raw[kBitmapFileHeaderSize];
    if (file->Read(raw, kBitmapFileHeaderSize, 1) == 0) throw Failure{"Not a BMP"};
    BITMAPFILEHEADER bf = ReadBitmapFileHeader(raw);
    if (bf.bfType != kBmpSignature) {
      // A bare DIB: the information header comes first.
      bf.bfOffBits = 0;
      file->Seek(int32_t(start), 0);
    }
    BITMAPINFOHEADER bi;
    if (!DibReadBitmapInfo(file, &bi)) throw Failure{"Error reading BMP info"};
    // Dimensions the file cannot mean: no width, no height, a height with no absolute value.
    if (bi.biWidth <= 0 || bi.biHeight == 0 || bi.biHeight == INT32_MIN)
      throw Failure{"Error reading BMP info"};
    bool topDown = bi.biHeight < 0;
    if (topDown) bi.biHeight = -bi.biHeight;

    if (info_.escape == -1) {
      header_.biWidth = bi.biWidth;
      header_.biHeight = bi.biHeight;
      info_.type = RASTER_FORMAT_BMP;
      SetLastError("output dimensions returned");
      return true;
    }

    // The pixels must be in the file before memory is set aside for them; a bit count without
    // a pixel layout has none to read.
    uint16_t bpp = bi.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
      throw Failure{"BMP: unsupported bit count"};
    int64_t dataStart = bf.bfOffBits ? start + int64_t(bf.bfOffBits) : file->Tell();
    int64_t total = file->Size();
    uint64_t dataBytes = total > dataStart ? uint64_t(total - dataStart) : 0;
    uint64_t pixels = uint64_t(bi.biWidth) * uint64_t(bi.biHeight);
    bool uncompressed = bi.biCompression == 0 || bi.biCompression == 3;
    bool runLength = bi.biCompression == 1 || bi.biCompression == 2;
    if (total >= 0 && uncompressed && dataBytes < FileRowBytes(uint32_t(bi.biWidth), bpp) * uint64_t(bi.biHeight))
      throw Failure{"BMP pixel data truncated"};
    // A run of run-length data paints at most 255 pixels with two bytes.
    if (total >= 0 && runLength && pixels > dataBytes * kRlePixelsPerByte)
      throw Failure{"BMP: image data too short for the picture's size"};

    if (!Create(uint32_t(bi.biWidth), uint32_t(bi.biHeight), bpp, RASTER_FORMAT_BMP)) return false;
    SetXDPI(int32_t(std::floor(bi.biXPelsPerMeter * 0.0254 + 0.5)));
    SetYDPI(int32_t(std::floor(bi.biYPelsPerMeter * 0.0254 + 0.5)));
    if (info_.escape) throw Failure{"Cancelled"};

    if (!ReadPalette(file, bi)) throw Failure{"Error reading BMP info"};
    if (info_.escape) throw Failure{"Cancelled"};

    int64_t pixelStart = bf.bfOffBits ? start + int64_t(bf.bfOffBits) : -1;
    if (!DecodePixels(file, bi, pixelStart)) return false;
    if (topDown) Flip(false, true);
    return true;
  } catch (const Failure& failure) {
    SetLastError(failure.message);
    return false;
  }
}

bool RasterImageBMP::ReadPalette(ByteStream* file, const BITMAPINFOHEADER& bi) {
  uint32_t entrySize = bi.biSize == kCoreHeaderSize ? 3 : 4;
  if (IsIndexed()) {
    uint32_t kept = std::min(bi.biClrUsed, GetNumColors());
    RGBQUAD* pal = GetPalette();
    for (uint32_t i = 0; i < kept; ++i) {
      uint8_t e[4];
      if (!ReadExactly(file, e, entrySize)) return false;
      pal[i] = RGBQUAD{e[0], e[1], e[2], 0};
    }
    info_.cacheValid = false;
    uint64_t rest = uint64_t(bi.biClrUsed - kept) * entrySize;
    if (rest > INT32_MAX || (rest && !file->Seek(int32_t(rest), 1))) return false;
  } else if (bi.biClrUsed && bi.biCompression != 3) {
    // A colour table beside true-colour pixels only helps old displays; step over it.
    uint64_t rest = uint64_t(bi.biClrUsed) * entrySize;
    if (rest > INT32_MAX || !file->Seek(int32_t(rest), 1)) return false;
  }
  return true;
}

bool RasterImageBMP::ReadMasks(ByteStream* file, const BITMAPINFOHEADER& bi, uint32_t masks[4]) {
  // Red, green and blue follow the first 40 bytes; headers of 56 bytes and more hold the alpha
  // mask next.
  bool withAlpha = bi.biSize >= kAlphaMaskHeaderSize && bi.biSize <= kMaxHeaderSize;
  uint32_t count = withAlpha ? 4 : 3;
  uint8_t raw[16];
  if (!ReadExactly(file, raw, 4 * count)) return false;
  for (uint32_t i = 0; i < count; ++i) masks[i] = ReadLE32(raw + 4 * i);
  masks[3] = withAlpha ? masks[3] : 0;
  // A longer header goes on after its masks.
  uint32_t used = kBitmapInfoHeaderSize + 4 * count;
  if (bi.biSize > used && bi.biSize <= kMaxHeaderSize) return file->Seek(int32_t(bi.biSize - used), 1);
  return true;
}

bool RasterImageBMP::DecodePixels(ByteStream* file, const BITMAPINFOHEADER& bi, int64_t pixelStart) {
  auto seekToPixels = [&]() {
    if (pixelStart < 0) return true;
    if (pixelStart > INT32_MAX || !file->Seek(int32_t(pixelStart), 0)) return false;
    return true;
  };
  auto fail = [&](const char* message) {
    SetLastError(message);
    return false;
  };
  uint32_t w = GetWidth(), h = GetHeight();
  switch (bi.biBitCount) {
    case 1:
    case 4:
    case 8:
      if (!seekToPixels()) return fail("BMP pixel data truncated");
      switch (bi.biCompression) {
        case 0:
          if (!ReadExactly(file, info_.pixels, header_.biSizeImage))
            return fail("BMP pixel data truncated");
          return true;
        // Run-length pixels are bytes (RLE8) or nibbles (RLE4); any other pairing is damage.
        case 1:
          if (bi.biBitCount != 8) return fail("compression type not supported");
          DecodeRle(file, false);
          return true;
        case 2:
          if (bi.biBitCount != 4) return fail("compression type not supported");
          DecodeRle(file, true);
          return true;
        default:
          return fail("compression type not supported");
      }
    case 16: {
      uint32_t masks[4] = {0x7C00, 0x3E0, 0x1F, 0};
      if (bi.biCompression == 3) {
        if (!ReadMasks(file, bi, masks)) return fail("Error reading BMP info");
      } else if (bi.biCompression != 0) {
        return fail("unknown compression");
      }
      if (!seekToPixels()) return fail("BMP pixel data truncated");
      size_t n = size_t(h) * ((w + 1) / 2) * 4;
      if (!ReadExactly(file, info_.pixels, n)) return fail("BMP pixel data truncated");
      if (masks[3] && !AlphaCreate()) return fail("can't allocate memory");
      Bitfield2RGB(info_.pixels, masks[0], masks[1], masks[2], 16, masks[3]);
      OpaqueWhenAlphaAllZero();
      return true;
    }
    case 24:
      if (bi.biCompression != 0) return fail("unknown compression");
      if (!seekToPixels()) return fail("BMP pixel data truncated");
      if (!ReadExactly(file, info_.pixels, header_.biSizeImage))
        return fail("BMP pixel data truncated");
      return true;
    case 32: {
      uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0};
      if (bi.biCompression == 3) {
        if (!ReadMasks(file, bi, masks)) return fail("Error reading BMP info");
      } else if (bi.biCompression != 0) {
        return fail("unknown compression");
      }
      if (!seekToPixels()) return fail("BMP pixel data truncated");
      size_t n = size_t(w) * h * 4;
      std::unique_ptr<uint8_t, decltype(&std::free)> buffer(static_cast<uint8_t*>(std::malloc(n)),
                                                           &std::free);
      if (!buffer) return fail("can't allocate memory");
      if (!ReadExactly(file, buffer.get(), n)) return fail("BMP pixel data truncated");
      // Without masks the fourth byte is the alpha.
      if (bi.biCompression == 0) masks[3] = 0xFF000000;
      if (masks[3] && !AlphaCreate()) return fail("can't allocate memory");
      Bitfield2RGB(buffer.get(), masks[0], masks[1], masks[2], 32, masks[3]);
      OpaqueWhenAlphaAllZero();
      return true;
    }
    default:
      return fail("BMP: unsupported bit count");
  }
}

// Run-length data of 8-bit (bytes) or 4-bit (nibbles) pictures; both share the commands: end of
// line, end of bitmap, delta, and literal runs padded to whole 16-bit words.
void RasterImageBMP::DecodeRle(ByteStream* file, bool nibbles) {
  int32_t w = header_.biWidth, h = header_.biHeight;
  int64_t row = 0, col = 0;  // col counts pixels
  auto put = [&](uint8_t v) {
    if (row >= 0 && row < h && col < w) {
      uint8_t* line = RowPointer(int32_t(row));
      if (!nibbles)
        line[col] = v;
      else if (col & 1)
        line[col >> 1] = uint8_t((line[col >> 1] & 0xF0) | (v & 0x0F));
      else
        line[col >> 1] = uint8_t(v << 4);
    }
    ++col;
  };
  for (;;) {
    int32_t count = file->GetC();
    int32_t value = file->GetC();
    if (count < 0 || value < 0) return;
    if (count > 0) {
      for (int32_t i = 0; i < count; ++i) {
        if (col >= w) break;
        put(!nibbles ? uint8_t(value) : uint8_t((i & 1) ? (value & 0x0F) : (value >> 4)));
      }
      continue;
    }
    switch (value) {
      case 0:
        col = 0;
        ++row;
        break;
      case 1:
        return;
      case 2: {
        int32_t dx = file->GetC(), dy = file->GetC();
        if (dx < 0 || dy < 0) return;
        col += nibbles ? (dx / 2) * 2 : dx;
        row += dy;
        break;
      }
      default: {
        int32_t bytes = nibbles ? (value + 1) / 2 : value;
        for (int32_t i = 0; i < bytes; ++i) {
          int32_t v = file->GetC();
          if (v < 0) return;
          if (!nibbles) {
            put(uint8_t(v));
          } else {
            put(uint8_t(v >> 4));
            if (2 * i + 1 < value) put(uint8_t(v & 0x0F));
          }
        }
        if (bytes & 1) file->GetC();
        break;
      }
    }
    if (row >= h) return;
  }
}

// ---------------------------------------------------------------------------------------------
// Bit fields

void RasterImageBMP::OpaqueWhenAlphaAllZero() {
  // Many writers leave the alpha bits 0: such a picture is opaque, not invisible.
  if (!alpha_) return;
  size_t n = size_t(GetWidth()) * GetHeight();
  if (std::all_of(alpha_, alpha_ + n, [](uint8_t a) { return a == 0; })) AlphaInvert();
}

namespace {

// One channel of a bit-field pixel: where its bits lie and how many there are.
struct BitField {
  uint32_t mask;
  int shift;
  int width;

  explicit BitField(uint32_t m) : mask(m), shift(0), width(0) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (shift + width < 32 && ((m >> (shift + width)) & 1)) ++width;
  }

  // The channel as a byte: narrower channels repeat their bits downwards (so that all ones
  // become 255), wider ones are scaled and rounded.
  uint8_t Byte(uint32_t pixel) const {
    if (!width) return 0;
    uint32_t largest = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    uint32_t v = ((pixel & mask) >> shift) & largest;
    if (width >= 8) return uint8_t((uint64_t(v) * 255 + largest / 2) / largest);
    uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += width) out |= (v << (8 - width)) >> filled;
    return uint8_t(out);
  }
};

}  // namespace

void RasterImage::Bitfield2RGB(uint8_t* source, uint32_t redMask, uint32_t greenMask,
                               uint32_t blueMask, uint8_t bpp, uint32_t alphaMask) {
  if (!dib_ || !source || (bpp != 16 && bpp != 32)) return;
  int32_t w = header_.biWidth, h = header_.biHeight;
  uint32_t within = bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  BitField red(redMask & within), green(greenMask & within), blue(blueMask & within);
  BitField alpha(alpha_ ? alphaMask & within : 0);
  size_t bytes = bpp / 8;
  size_t srcRow = bpp == 16 ? size_t((w + 1) / 2) * 4 : size_t(w) * 4;
  // From the last pixel back, so that the 16-bit rows may be widened in place.
  for (int32_t y = h - 1; y >= 0; --y) {
    const uint8_t* src = source + size_t(y) * srcRow;
    uint8_t* dst = RowPointer(y);
    uint8_t* a = alpha.mask ? alpha_ + size_t(y) * size_t(w) : nullptr;
    for (int32_t x = w - 1; x >= 0; --x) {
      const uint8_t* p = src + bytes * size_t(x);
      uint32_t v = bpp == 16 ? ReadLE16(p) : ReadLE32(p);
      dst[3 * size_t(x)] = blue.Byte(v);
      dst[3 * size_t(x) + 1] = green.Byte(v);
      dst[3 * size_t(x) + 2] = red.Byte(v);
      if (a) a[x] = alpha.Byte(v);
    }
  }
}
