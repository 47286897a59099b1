#include "RasterImagePNG.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "RasterDataBounds.h"

// Everything a libpng run allocates, kept outside the function that holds the jump point so
// that it can be released whichever way the run ends.
struct RasterImagePNG::State {
  png_structp png;
  png_infop info;
  uint8_t* row;
  uint8_t* whole;
  png_bytep* rows;
  png_uint_32 width;
  png_uint_32 height;
  int bitDepth;
  int colorType;
  int channels;
  size_t rowBytes;
  int swappedIndex;  // palette entry moved to 0 for writing, -1 none
  uint64_t idatBytes;  // compressed picture data in the stream, found before libpng starts
};

namespace {

void IgnoreWarning(png_structp, png_const_charp) {}

// Encode errors carry one fixed message; only the jump matters here.
void EncodeErrorFn(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Bounds on what a stream may make libpng do: no picture side above this, no chunk held in
// memory above this size, and only so many ancillary chunks kept.
constexpr png_uint_32 kMaxSide = 1000000;
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxKeptChunks = 64;

// The bytes of every IDAT chunk from the signature at the position on, the position then
// restored. The walk ends at IEND, at the end of the data or at a length no PNG can have.
uint64_t CountIdatBytes(ByteStream* file) {
  int32_t start = file->Tell();
  uint64_t total = 0;
  uint8_t head[8];
  if (file->Read(head, 1, 8) == 8) {
    while (file->Read(head, 1, 8) == 8) {
      uint32_t length = ReadBE32(head);
      if (length > 0x7FFFFFFFu) break;
      if (std::memcmp(head + 4, "IDAT", 4) == 0) total += length;
      if (std::memcmp(head + 4, "IEND", 4) == 0) break;
      if (!RasterStreamHolds(file, uint64_t(length) + 4) || !file->Seek(int32_t(length + 4), 1)) break;
    }
  }
  file->Seek(start, 0);
  return total;
}

}  // namespace

void RasterImagePNG::ReadData(png_structp png, png_bytep data, png_size_t length) {
  ByteStream* file = static_cast<ByteStream*>(png_get_io_ptr(png));
  if (!file || file->Read(data, 1, length) != length) png_error(png, "Read Error");
}

void RasterImagePNG::WriteData(png_structp png, png_bytep data, png_size_t length) {
  ByteStream* file = static_cast<ByteStream*>(png_get_io_ptr(png));
  if (!file || file->Write(data, 1, length) != length) png_error(png, "Write Error");
}

void RasterImagePNG::FlushData(png_structp png) {
  ByteStream* file = static_cast<ByteStream*>(png_get_io_ptr(png));
  if (!file || !file->Flush() || file->Error()) png_error(png, "Flush Error");
}

void RasterImagePNG::ErrorFn(png_structp png, png_const_charp message) {
  char* text = static_cast<char*>(png_get_error_ptr(png));
  if (text && message) {
    std::strncpy(text, message, 255);
    text[255] = 0;
  }
  png_longjmp(png, 1);
}

void RasterImagePNG::Expand2to4bpp(uint8_t* row) {
  for (int32_t x = int32_t(GetWidth()) - 1; x >= 0; --x) {
    uint8_t v = uint8_t((row[(2 * x) / 8] >> (2 * (3 - x % 4))) & 3);
    uint8_t& t = row[(4 * x) / 8];
    t = (x & 1) ? uint8_t((t & 0xF0) | v) : uint8_t((t & 0x0F) | (v << 4));
  }
}

// ---------------------------------------------------------------------------------------------
// Decoding

bool RasterImagePNG::Decode(ByteStream* file) {
  if (!file) return false;
  State st;
  std::memset(&st, 0, sizeof(st));
  st.swappedIndex = -1;
  st.idatBytes = CountIdatBytes(file);
  bool ok = DecodeWithLibpng(file, &st);
  std::free(st.row);
  std::free(st.whole);
  std::free(st.rows);
  if (st.png) png_destroy_read_struct(&st.png, st.info ? &st.info : nullptr, nullptr);
  return ok;
}

void RasterImagePNG::TakeTransparency(State* st) {
  png_bytep alpha = nullptr;
  int count = 0;
  png_color_16p colour = nullptr;
  if (!png_get_tRNS(st->png, st->info, &alpha, &count, &colour)) return;
  int shift = st->bitDepth == 16 ? 8 : 0;
  if (st->colorType == PNG_COLOR_TYPE_PALETTE) {
    if (count == 1 && alpha && alpha[0] == 0) {
      // One fully transparent entry: the transparent index, as this codec writes it.
      info_.backgroundIndex = 0;
    } else if (count >= 1 && alpha) {
      RGBQUAD* pal = GetPalette();
      uint32_t n = GetNumColors();
      for (uint32_t i = 0; i < n; ++i)
        pal[i].rgbReserved = int(i) < count ? alpha[i] : 255;
      AlphaPaletteEnable(true);
    }
  } else if (st->colorType == PNG_COLOR_TYPE_GRAY && colour) {
    info_.backgroundIndex = colour->gray >> shift;
    if (info_.backgroundIndex >= int32_t(GetNumColors())) info_.backgroundIndex = -1;
  } else if (st->colorType == PNG_COLOR_TYPE_RGB && colour) {
    info_.backgroundColor = RGBQUAD{uint8_t(colour->blue >> shift), uint8_t(colour->green >> shift),
                                    uint8_t(colour->red >> shift), 0};
    info_.backgroundIndex = 0;
  }
}

void RasterImagePNG::StoreRow(const uint8_t* src, int32_t y, State* st) {
  uint8_t* dst = RowPointer(y);
  if (AlphaIsValid()) {
    uint8_t* a = AlphaGetPointer(0, y);
    if (st->colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
      for (png_uint_32 x = 0; x < st->width; ++x) {
        dst[x] = src[2 * x];
        a[x] = src[2 * x + 1];
      }
    } else {
      for (png_uint_32 x = 0; x < st->width; ++x) {
        dst[3 * x] = src[4 * x];
        dst[3 * x + 1] = src[4 * x + 1];
        dst[3 * x + 2] = src[4 * x + 2];
        a[x] = src[4 * x + 3];
      }
    }
    return;
  }
  std::memcpy(dst, src, std::min<size_t>(st->rowBytes, GetEffWidth()));
  if (st->bitDepth == 2) Expand2to4bpp(dst);
}

bool RasterImagePNG::DecodeWithLibpng(ByteStream* file, State* st) {
  st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, info_.lastError, &ErrorFn, &IgnoreWarning);
  if (!st->png) {
    SetLastError("Failed to create PNG structure");
    return false;
  }
  st->info = png_create_info_struct(st->png);
  if (!st->info) {
    SetLastError("Failed to initialize PNG info structure");
    return false;
  }
  if (setjmp(png_jmpbuf(st->png))) return false;
  png_set_read_fn(st->png, file, &ReadData);
  png_set_user_limits(st->png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(st->png, kMaxChunkBytes);
  png_set_chunk_cache_max(st->png, kMaxKeptChunks);
  // Text, profiles and the like are never used: libpng steps over them without reading them
  // into memory. The resolution is the one ancillary chunk read.
  static const png_byte kResolution[] = "pHYs";
  png_set_keep_unknown_chunks(st->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(st->png, PNG_HANDLE_CHUNK_AS_DEFAULT, kResolution, 1);
  png_read_info(st->png, st->info);

  int interlace = 0;
  png_get_IHDR(st->png, st->info, &st->width, &st->height, &st->bitDepth, &st->colorType, &interlace,
               nullptr, nullptr);
  if (info_.escape == -1) {
    header_.biWidth = int32_t(st->width);
    header_.biHeight = int32_t(st->height);
    info_.type = RASTER_FORMAT_PNG;
    return true;
  }

  uint32_t bits;
  switch (st->colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      st->channels = 1;
      bits = st->bitDepth == 2 ? 4 : st->bitDepth > 8 ? 8 : uint32_t(st->bitDepth);
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: st->channels = 2; bits = 8; break;
    case PNG_COLOR_TYPE_RGB: st->channels = 3; bits = 24; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: st->channels = 4; bits = 24; break;
    default:
      SetLastError("unknown PNG color type");
      return false;
  }
  // Every row is a filter byte and its samples, all inside the compressed data.
  uint64_t rawRow = (uint64_t(st->width) * uint64_t(png_get_channels(st->png, st->info)) *
                         uint64_t(st->bitDepth) + 7) / 8 + 1;
  if (rawRow * st->height > (st->idatBytes + 1) * kRasterDeflateMaxRatio) {
    SetLastError("PNG: image data too short for the picture's size");
    return false;
  }
  if (!Create(st->width, st->height, bits, RASTER_FORMAT_PNG)) return false;

  png_uint_32 xres = 0, yres = 0;
  int unit = 0;
  png_get_pHYs(st->png, st->info, &xres, &yres, &unit);
  if (unit == PNG_RESOLUTION_METER) {
    SetXDPI(int32_t(std::floor(xres * 0.0254 + 0.5)));
    SetYDPI(int32_t(std::floor(yres * 0.0254 + 0.5)));
  } else {
    SetXDPI(int32_t(xres));
    SetYDPI(int32_t(yres));
  }

  png_colorp palette = nullptr;
  int paletteCount = 0;
  if (png_get_PLTE(st->png, st->info, &palette, &paletteCount)) {
    SetPalette(reinterpret_cast<const uint8_t*>(palette), uint32_t(paletteCount));
    SetClrImportant(uint32_t(paletteCount));
  } else if (st->bitDepth == 2) {
    for (uint8_t i = 0; i < 4; ++i) SetPaletteColor(i, uint8_t(85 * i), uint8_t(85 * i), uint8_t(85 * i));
  } else {
    SetGrayPalette();
  }
  TakeTransparency(st);

  if (st->channels == 2 || st->channels == 4) {
    if (!AlphaCreate()) {
      SetLastError("PNG: can't allocate memory");
      return false;
    }
  }
  if (st->colorType & PNG_COLOR_MASK_COLOR) png_set_bgr(st->png);
  if (st->bitDepth == 16) png_set_strip_16(st->png);
  if (info_.escape) return false;

  int passes = png_set_interlace_handling(st->png);
  png_read_update_info(st->png, st->info);
  st->rowBytes = png_get_rowbytes(st->png, st->info);
  SetCodecOption(passes > 1 ? RASTER_PNG_INTERLACED : 0, RASTER_FORMAT_PNG);

  if (passes > 1) {
    // Interlaced passes are merged by libpng into the whole picture.
    uint64_t total = uint64_t(st->rowBytes) * st->height;
    if (total > RASTER_MAX_MEMORY) {
      SetLastError("RASTER_MAX_MEMORY exceeded");
      return false;
    }
    st->whole = static_cast<uint8_t*>(std::calloc(1, size_t(total) + 8));
    st->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * st->height));
    if (!st->whole || !st->rows) {
      SetLastError("PNG: can't allocate memory");
      return false;
    }
    for (png_uint_32 y = 0; y < st->height; ++y) st->rows[y] = st->whole + size_t(y) * st->rowBytes;
    png_read_image(st->png, st->rows);
    for (png_uint_32 y = 0; y < st->height; ++y) {
      if (info_.escape) return false;
      StoreRow(st->rows[y], int32_t(st->height - 1 - y), st);
    }
  } else {
    st->row = static_cast<uint8_t*>(std::malloc(st->rowBytes + 8));
    if (!st->row) {
      SetLastError("PNG: can't allocate memory");
      return false;
    }
    for (png_uint_32 y = 0; y < st->height; ++y) {
      if (info_.escape) return false;
      png_read_row(st->png, st->row, nullptr);
      StoreRow(st->row, int32_t(st->height - 1 - y), st);
    }
  }
  png_read_end(st->png, nullptr);
  CoverIndicesPastThePalette(st);
  return true;
}

// Pixels whose index lies past a short palette show its first entry, as other readers show them;
// the palette grows to cover them, so the picture saves again.
void RasterImagePNG::CoverIndicesPastThePalette(State* st) {
  if (st->colorType != PNG_COLOR_TYPE_PALETTE || GetBpp() > 8 || !GetPalette()) return;
  const uint32_t count = GetClrImportant() ? GetClrImportant() : GetNumColors();
  if (count == 0 || count >= GetNumColors()) return;
  uint32_t highest = 0;
  for (int32_t y = 0; y < int32_t(GetHeight()); ++y)
    for (int32_t x = 0; x < int32_t(GetWidth()); ++x) highest = std::max<uint32_t>(highest, GetPixelIndex(x, y));
  if (highest < count) return;
  const RGBQUAD first = GetPaletteColor(0);
  for (uint32_t i = count; i <= highest; ++i) SetPaletteColor(uint8_t(i), first);
  SetClrImportant(highest + 1);
}

// ---------------------------------------------------------------------------------------------
// Encoding

bool RasterImagePNG::Encode(ByteStream* file) {
  if (EncodeSafeCheck(file)) return false;
  State st;
  std::memset(&st, 0, sizeof(st));
  st.swappedIndex = -1;
  bool ok = EncodeWithLibpng(file, &st);
  std::free(st.row);
  if (st.swappedIndex >= 0) SwapIndex(0, uint8_t(st.swappedIndex));
  if (st.png) png_destroy_write_struct(&st.png, st.info ? &st.info : nullptr);
  if (ok && (!file->Flush() || file->Error())) {
    SetLastError("Error saving PNG file");
    ok = false;
  }
  return ok;
}

void RasterImagePNG::BuildRow(uint8_t* target, int32_t y, State* st) {
  bool gray = st->colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
  // Pixels of a palette picture's transparent index stay transparent beside the alpha plane.
  int32_t transparent = IsIndexed() ? info_.backgroundIndex : -1;
  uint8_t* p = target;
  for (int32_t x = 0; x < int32_t(st->width); ++x) {
    uint8_t alpha = BlindAlphaGet(x, y);
    if (transparent >= 0 && BlindGetPixelIndex(x, y) == transparent) alpha = 0;
    if (gray) {
      *p++ = BlindGetPixelIndex(x, y);
    } else {
      RGBQUAD c = BlindGetPixelColor(x, y, false);
      *p++ = c.rgbRed;
      *p++ = c.rgbGreen;
      *p++ = c.rgbBlue;
    }
    *p++ = alpha;
  }
}

bool RasterImagePNG::EncodeWithLibpng(ByteStream* file, State* st) {
  st->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &EncodeErrorFn, &IgnoreWarning);
  if (!st->png) {
    SetLastError("Failed to create PNG structure");
    return false;
  }
  st->info = png_create_info_struct(st->png);
  if (!st->info) {
    SetLastError("Failed to initialize PNG info structure");
    return false;
  }
  if (setjmp(png_jmpbuf(st->png))) {
    SetLastError("Error saving PNG file");
    return false;
  }
  png_set_write_fn(st->png, file, &WriteData, &FlushData);

  st->width = GetWidth();
  st->height = GetHeight();
  st->channels = GetBpp() <= 8 ? 1 : 3;
  st->bitDepth = int(GetBpp()) / st->channels;
  bool gray = IsIndexed() && IsGrayScale();
  st->colorType = IsIndexed() ? (gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE) : PNG_COLOR_TYPE_RGB;
  if (AlphaIsValid()) {
    // A palette cannot carry an alpha per pixel: such a picture goes out as colour with alpha.
    if (st->colorType == PNG_COLOR_TYPE_PALETTE) {
      st->colorType = PNG_COLOR_TYPE_RGB;
      st->channels = 3;
    }
    st->colorType |= PNG_COLOR_MASK_ALPHA;
    st->channels += 1;
    st->bitDepth = 8;
  }
  const uint32_t options = GetCodecOption(RASTER_FORMAT_PNG);
  int interlace = (options & RASTER_PNG_INTERLACED) != 0 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
  if ((options & RASTER_PNG_STORED) != 0) {
    png_set_compression_level(st->png, 0);
    png_set_filter(st->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  } else if ((options & RASTER_PNG_FAST) != 0) {
    png_set_compression_level(st->png, 1);
    png_set_filter(st->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  }

  png_color_16 background;
  std::memset(&background, 0, sizeof(background));
  background.red = background.green = background.blue = 255;
  if (info_.backgroundIndex >= 0) {
    RGBQUAD t = GetTransColor();
    background.red = t.rgbRed;
    background.green = t.rgbGreen;
    background.blue = t.rgbBlue;
  }
  png_set_IHDR(st->png, st->info, st->width, st->height, st->bitDepth, st->colorType, interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_bKGD(st->png, st->info, &background);
  png_set_pHYs(st->png, st->info, png_uint_32(header_.biXPelsPerMeter),
               png_uint_32(header_.biYPelsPerMeter), PNG_RESOLUTION_METER);

  if (info_.backgroundIndex >= 0) {
    png_color_16 trans;
    std::memset(&trans, 0, sizeof(trans));
    png_byte zero = 0;
    if (st->colorType == PNG_COLOR_TYPE_PALETTE) {
      if (info_.backgroundIndex != 0 && info_.backgroundIndex < int32_t(GetNumColors())) {
        st->swappedIndex = info_.backgroundIndex;
        SwapIndex(0, uint8_t(st->swappedIndex));
      }
      png_set_tRNS(st->png, st->info, &zero, 1, nullptr);
    } else if (st->colorType == PNG_COLOR_TYPE_GRAY) {
      trans.gray = png_uint_16(info_.backgroundIndex);
      png_set_tRNS(st->png, st->info, nullptr, 1, &trans);
    } else if (st->colorType == PNG_COLOR_TYPE_RGB) {
      RGBQUAD t = GetTransColor();
      trans.red = t.rgbRed;
      trans.green = t.rgbGreen;
      trans.blue = t.rgbBlue;
      png_set_tRNS(st->png, st->info, nullptr, 1, &trans);
    }
  }

  png_color plte[256];
  png_byte plteAlpha[256];
  if (st->colorType == PNG_COLOR_TYPE_PALETTE) {
    uint32_t n = GetClrImportant() ? GetClrImportant() : GetNumColors();
    if (n > 256) n = 256;
    for (uint32_t i = 0; i < n; ++i) {
      RGBQUAD c = GetPaletteColor(uint8_t(i));
      plte[i] = png_color{c.rgbRed, c.rgbGreen, c.rgbBlue};
      plteAlpha[i] = c.rgbReserved;
    }
    png_set_PLTE(st->png, st->info, plte, int(n));
    if (AlphaPaletteIsEnabled()) png_set_tRNS(st->png, st->info, plteAlpha, int(n), nullptr);
  }

  if (GetBpp() == 24 && AlphaIsValid() && info_.backgroundIndex >= 0) {
    RGBQUAD t = GetTransColor();
    for (int32_t y = 0; y < int32_t(st->height); ++y)
      for (int32_t x = 0; x < int32_t(st->width); ++x) {
        RGBQUAD c = BlindGetPixelColor(x, y, false);
        if (c.rgbRed == t.rgbRed && c.rgbGreen == t.rgbGreen && c.rgbBlue == t.rgbBlue)
          AlphaSet(x, y, 0);
      }
  }

  png_write_info(st->png, st->info);
  if (!AlphaIsValid() && st->colorType == PNG_COLOR_TYPE_RGB) png_set_bgr(st->png);
  int passes = png_set_interlace_handling(st->png);
  if (AlphaIsValid()) {
    st->row = static_cast<uint8_t*>(std::malloc(size_t(st->width) * 4 + 8));
    if (!st->row) return false;
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (int32_t y = int32_t(st->height) - 1; y >= 0; --y) {
      if (AlphaIsValid()) {
        BuildRow(st->row, y, st);
        png_write_row(st->png, st->row);
      } else {
        png_write_row(st->png, RowPointer(y));
      }
    }
  }
  png_write_end(st->png, st->info);
  return true;
}
