/*
 * Reads one page of a TIFF into a raster image and writes one or more pages, with libtiff working
 * over a ByteStream. Decoding gathers the tags into a Fields record, checks layout and data size
 * before creating the picture, then either uses libtiff's RGBA reader or unpacks strips and tiles
 * row by row. Decoding errors travel as Failure to Decode, which closes the handle. Encoding keeps
 * its handle and page counter between calls, so appended pages share one file until a call without
 * append, or Finish, ends it. Stored rows run bottom-up in blue, green, red order, unlike the
 * file's.
 */
#include "RasterImageTIF.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "RasterTiffSamples.h"

namespace {

// ---------------------------------------------------------------------------------------------
// libtiff's client procedures over a ByteStream

tmsize_t TiffReadProc(thandle_t h, void* buffer, tmsize_t size) {
  // tmsize_t is signed; a negative size cast to size_t would become a huge count, so it is
  // answered here as nothing read.
  if (size <= 0) return 0;
  return tmsize_t(static_cast<ByteStream*>(h)->Read(buffer, 1, size_t(size)));
}

tmsize_t TiffWriteProc(thandle_t h, void* buffer, tmsize_t size) {
  if (size <= 0) return 0;
  return tmsize_t(static_cast<ByteStream*>(h)->Write(buffer, 1, size_t(size)));
}

// Seek takes an int32_t, so an offset beyond that range fails with -1 instead of wrapping:
// 2147483647 is passed on, 2147483648 is not. A negative relative offset arrives as a huge
// unsigned value and becomes negative again in the cast to int64_t.
toff_t TiffSeekProc(thandle_t h, toff_t offset, int origin) {
  ByteStream* file = static_cast<ByteStream*>(h);
  if (offset == 0xFFFFFFFF) return 0xFFFFFFFF;
  int64_t signedOffset = int64_t(offset);
  if (signedOffset > INT32_MAX || signedOffset < INT32_MIN) return toff_t(-1);
  if (!file->Seek(int32_t(signedOffset), origin)) return toff_t(-1);
  // An absolute seek ends at the offset asked for; for the other origins only the stream knows the
  // resulting position.
  return origin == 0 ? offset : toff_t(file->Tell());
}

// The stream's owner closes it.
int TiffCloseProc(thandle_t) { return 0; }

// A negative size would turn into an enormous unsigned one, so it is reported as an empty file.
toff_t TiffSizeProc(thandle_t h) {
  int32_t size = static_cast<ByteStream*>(h)->Size();
  return size < 0 ? 0 : toff_t(size);
}

// A picture in memory is shown to libtiff as a mapped file (libtiff maps read-only handles
// only): it then reads directories in place and checks every offset against the size, rather
// than reading them into buffers it grows step by step.
int TiffMapProc(thandle_t h, void** base, toff_t* size) {
  MemStream* memory = dynamic_cast<MemStream*>(static_cast<ByteStream*>(h));
  // Returning 0 tells libtiff that the handle can't be mapped, and it goes on with the read and
  // seek procedures.
  if (!memory || memory->Size() <= 0 || !memory->GetBuffer(false)) return 0;
  *base = memory->GetBuffer(false);
  *size = toff_t(memory->Size());
  return 1;
}

// The mapping is the MemStream's own buffer, so there is nothing to release.
void TiffUnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages are discarded.
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* TiffOpenOnStream(ByteStream* file, const char* mode) {
  if (!file) return nullptr;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffQuiet, nullptr);
  // Caps each single allocation inside libtiff, so that a size taken from a damaged tag fails
  // there instead of exhausting memory.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(RASTER_MAX_MEMORY));
  TIFF* tif = TIFFClientOpenExt("TIFF IMAGE", mode, static_cast<thandle_t>(file), &TiffReadProc,
                                &TiffWriteProc, &TiffSeekProc, &TiffCloseProc, &TiffSizeProc,
                                &TiffMapProc, &TiffUnmapProc, options);
  // libtiff takes the settings over during the open, so the options can go whether or not a handle
  // came back.
  TIFFOpenOptionsFree(options);
  return tif;
}

// Thrown by the decoding steps and caught in Decode. The message isn't owned, so it must outlive
// the throw; string literals do.
struct Failure {
  const char* message;
};

// Colour kinds that go through libtiff's RGBA reader, except the RGB layouts that DecodePage marks
// with Fields::rgb.
bool IsRgbaPhotometric(uint16_t p) {
  return p == PHOTOMETRIC_RGB || p == PHOTOMETRIC_SEPARATED || p == PHOTOMETRIC_YCBCR ||
         p == PHOTOMETRIC_LOGL || p == PHOTOMETRIC_LOGLUV;
}

bool IsLab(uint16_t p) {
  return p == PHOTOMETRIC_CIELAB || p == PHOTOMETRIC_ICCLAB || p == PHOTOMETRIC_ITULAB;
}

// Bits [position, position + bits) of a row, most significant first; bytes past the row are 0.
uint32_t ReadPacked(const uint8_t* row, size_t rowBytes, uint64_t position, uint32_t bits) {
  // For the byte 0xB4 (10110100), position 2 and 4 bits, the loop collects 1, 1, 0, 1 and returns
  // 13. Working bit by bit lets a sample straddle bytes without a special case.
  uint32_t v = 0;
  for (uint32_t i = 0; i < bits; ++i) {
    uint64_t p = position + i;
    size_t byte = size_t(p >> 3);
    uint32_t bit = byte < rowBytes ? (row[byte] >> (7 - (p & 7))) & 1 : 0;
    v = (v << 1) | bit;
  }
  return v;
}

// One sample of a row as libtiff delivers it: 16 and 32 bits in host order, others packed.
uint32_t ReadSample(const uint8_t* row, size_t rowBytes, uint64_t index, uint32_t bits) {
  if (bits == 16) {
    // A sample that would reach past the row reads as 0, the same rule as in ReadPacked. memcpy is
    // used because the row pointer need not be aligned for a uint16_t.
    if ((index + 1) * 2 > rowBytes) return 0;
    uint16_t v;
    std::memcpy(&v, row + index * 2, 2);
    return v;
  }
  if (bits == 32) {
    if ((index + 1) * 4 > rowBytes) return 0;
    uint32_t v;
    std::memcpy(&v, row + index * 4, 4);
    return v;
  }
  return ReadPacked(row, rowBytes, index * bits, bits);
}

// Applies the sRGB transfer curve to a linear component and truncates to a byte: 0.18 becomes
// about 0.461, then 117.6, then 117. The negated test also sends NaN to 0, which would otherwise
// reach the integer cast.
uint8_t LabToByte(double c) {
  c = c > 0.00304 ? 1.055 * std::pow(c, 0.41667) - 0.055 : 12.92 * c;
  double v = c * 255.0;
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : uint8_t(int(v));
}

}  // namespace

// What the decoding steps share about one page. TIFFGetField leaves its target alone when a tag is
// absent, so the initial values here are the ones used for missing tags.
struct RasterImageTIF::Fields {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t samples = 1;
  uint16_t bits = 1;
  uint32_t rowsPerStrip = 0xFFFFFFFF;
  uint16_t photometric = 0;
  uint16_t orientation = 1;
  uint16_t compression = 1;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  bool associatedAlpha = false;
  bool narrow = false;  // samples pass through TiffNarrowRow on their way into the rows
  // Palette indexes wider than 8 bits; the colours are looked up during decoding and the picture
  // is stored as 24-bit colour.
  bool largePalette = false;
  bool lab = false;
  bool rgb = false;
  // Entry count of the large palette, 2^bits; it stays 0 when there is none.
  uint32_t largeSize = 0;
  std::vector<uint8_t> shifts;  // per stored row, for 16-bit gray
  // Scratch row holding one byte per sample, reused for each row by StoreRow.
  std::vector<uint8_t> converted;
};

RasterImageTIF::RasterImageTIF()
    : RasterImage(RASTER_FORMAT_TIF), handle_(nullptr), multiPage_(false), pages_(0), pageTotal_(0),
      handleFile_(nullptr), memory_(nullptr) {}

RasterImageTIF::~RasterImageTIF() { CloseHandle(); }

// Ends writing, and is harmless to repeat because both pointers are cleared. The handle must be
// closed before the memory stream is copied out and deleted, since libtiff still writes through it
// until then. The result is false if the flush or the copy to the target stream fails.
bool RasterImageTIF::CloseHandle() {
  bool ok = true;
  if (handle_) {
    // TIFFClose returns nothing, so an explicit flush is the way to learn of a write error.
    ok = TIFFFlush(handle_) == 1;
    TIFFClose(handle_);
    handle_ = nullptr;
  }
  if (memory_) {
    int32_t size = memory_->Size();
    // With handleFile_ cleared the memory stream is dropped without being copied; Encode's failure
    // path relies on this.
    if (ok && handleFile_ && size > 0)
      ok = handleFile_->Write(memory_->GetBuffer(false), 1, size_t(size)) == size_t(size);
    delete memory_;
    memory_ = nullptr;
  }
  return ok;
}

TIFF* RasterImageTIF::TIFFOpenEx(ByteStream* file) { return TiffOpenOnStream(file, "rb"); }

void RasterImageTIF::TIFFCloseEx(TIFF* tif) {
  if (tif) TIFFClose(tif);
}

// ---------------------------------------------------------------------------------------------
// Bit unpacking

void RasterImageTIF::MoveBits(uint8_t* target, const uint8_t* source, size_t sourceBytes,
                              uint32_t count, uint32_t bits) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v = ReadSample(source, sourceBytes, i, bits);
    // Wider samples keep their top 8 bits, so a 12-bit 0xABC becomes 0xAB. Narrower ones are
    // stored unscaled, because the palette from BuildPalette supplies their brightness.
    target[i] = uint8_t(bits <= 8 ? v : v >> (bits - 8));
  }
}

void RasterImageTIF::MoveBitsPal(uint8_t* target, const uint8_t* source, size_t sourceBytes,
                                 uint32_t count, uint32_t bits, const RGBQUAD* palette,
                                 uint32_t paletteSize) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = ReadSample(source, sourceBytes, i, bits);
    // An index beyond the palette gives black rather than a read past its end.
    RGBQUAD c = index < paletteSize ? palette[index] : RGBQUAD{0, 0, 0, 0};
    target[3 * i] = c.rgbBlue;
    target[3 * i + 1] = c.rgbGreen;
    target[3 * i + 2] = c.rgbRed;
  }
}

// ---------------------------------------------------------------------------------------------
// Decoding

bool RasterImageTIF::Decode(ByteStream* file) {
  if (!file) return false;
  TIFF* tif = TIFFOpenEx(file);
  if (!tif) {
    SetLastError("Error encountered while opening TIFF file");
    return false;
  }
  Fields f;
  bool ok;
  try {
    ok = DecodePage(tif, f);
  } catch (const Failure& failure) {
    SetLastError(failure.message);
    ok = false;
  }
  // Reached after success and after a Failure alike, so the steps below Decode never close the
  // handle themselves.
  TIFFCloseEx(tif);
  return ok;
}

bool RasterImageTIF::DecodePage(TIFF* tif, Fields& f) {
  info_.frameCount = int32_t(TIFFNumberOfDirectories(tif));
  // The handle opens on the first directory; only another page is looked for.
  if (info_.frame < 0 || info_.frame >= info_.frameCount ||
      (tdir_t(info_.frame) != TIFFCurrentDirectory(tif) && !TIFFSetDirectory(tif, tdir_t(info_.frame))))
    throw Failure{"Error: page not present in TIFF file"};

  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.height);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
  TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &f.rowsPerStrip);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric);
  TIFFGetField(tif, TIFFTAG_ORIENTATION, &f.orientation);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &f.compression);
  TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &f.planar);
  TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &f.sampleFormat);
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  // The last extra sample decides whether the page has alpha here, which fits layouts where alpha
  // follows the colour or gray samples.
  const bool alpha = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 && extra &&
                     (extra[extraCount - 1] == EXTRASAMPLE_ASSOCALPHA || extra[extraCount - 1] == EXTRASAMPLE_UNASSALPHA);
  f.associatedAlpha = alpha && extra[extraCount - 1] == EXTRASAMPLE_ASSOCALPHA;

  // An escape value of -1 asks for the dimensions only: the header is filled in and no pixels are
  // allocated or read.
  if (info_.escape == -1) {
    header_.biWidth = int32_t(f.width);
    header_.biHeight = int32_t(f.height);
    info_.type = RASTER_FORMAT_TIF;
    SetLastError("output dimensions returned");
    return true;
  }

  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  float res = 0;
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &res)) {
    // Dots per centimetre become dots per inch, with 0.5 added because the cast below truncates:
    // 118.11 gives 299.9994, then 300.4994, then 300.
    if (unit == RESUNIT_CENTIMETER) res = float(res * 2.54 + 0.5);
    // The limit of 1e9 fits an int32_t; casting a larger float would be undefined.
    SetXDPI(int32_t(std::clamp(res, 0.0f, 1e9f)));
  }
  if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &res)) {
    if (unit == RESUNIT_CENTIMETER) res = float(res * 2.54 + 0.5);
    SetYDPI(int32_t(std::clamp(res, 0.0f, 1e9f)));
  }
  float pos = 0;
  if (TIFFGetField(tif, TIFFTAG_XPOSITION, &pos)) info_.xOffset = int32_t(std::clamp(pos, -1e9f, 1e9f));
  if (TIFFGetField(tif, TIFFTAG_YPOSITION, &pos)) info_.yOffset = int32_t(std::clamp(pos, -1e9f, 1e9f));

  info_.backgroundIndex = -1;
  // Absent rows per strip stand as 0xFFFFFFFF, meaning one strip for the whole picture, and become
  // the height here.
  if (f.rowsPerStrip > f.height) f.rowsPerStrip = f.height;

  // RGB of 8 and 16 bits and of floating-point samples is read strip by strip too: libtiff's
  // RGBA reader narrows to 8 bits with colours premultiplied by the alpha, and knows no floats.
  bool floating = f.sampleFormat == SAMPLEFORMAT_IEEEFP;
  if (floating && f.bits != 32 && f.bits != 64) throw Failure{"Unsupported TIFF sample layout"};
  // Other RGB layouts, such as 4 bits per sample or five samples, stay with libtiff's RGBA reader.
  f.rgb = f.photometric == PHOTOMETRIC_RGB && (f.bits == 8 || f.bits == 16 || floating) &&
          (f.samples == 3 || f.samples == 4);
  bool rgba = IsRgbaPhotometric(f.photometric) && !f.rgb;
  uint32_t depth;
  if (rgba) {
    depth = 24;
  } else {
    // Layouts read strip by strip: one sample of 1 to 32 bits (gray or palette), gray with
    // alpha, or CIE Lab with or without alpha, samples side by side or in planes of their own
    // (samples of whole bytes). Others are refused.
    bool gray = f.photometric == PHOTOMETRIC_MINISWHITE || f.photometric == PHOTOMETRIC_MINISBLACK;
    bool known = f.rgb || (floating && gray && (f.samples == 1 || f.samples == 2)) ||
                 (!floating && f.bits >= 1 && f.bits <= 32 &&
                 ((f.samples == 1 && (gray || f.photometric == PHOTOMETRIC_PALETTE)) ||
                  (f.samples == 2 && gray && (f.bits == 8 || f.bits == 16)) ||
                  (f.samples == 2 && f.photometric == PHOTOMETRIC_PALETTE && f.bits == 8) ||
                  ((f.samples == 3 || f.samples == 4) && IsLab(f.photometric) &&
                   (f.bits == 8 || f.bits == 16))));
    if (!known) throw Failure{"Unsupported TIFF sample layout"};
    f.lab = IsLab(f.photometric);
    f.largePalette = f.photometric == PHOTOMETRIC_PALETTE && f.bits > 8;
    // Floats, and 16 bits beside an alpha, are scaled to bytes; colours multiplied by their
    // alpha are divided by it again. A lone 16-bit gray keeps its own scaling below.
    f.narrow = floating || (!f.lab && f.samples >= 2 && (f.bits == 16 || (f.bits == 8 && f.associatedAlpha)));
    // Sample widths without a matching image depth are widened: 2-bit gray is stored in an 8-bit
    // image with a 4-entry palette, while 12-bit gray is cut down to 8 bits.
    if (f.lab || f.largePalette || f.rgb)
      depth = 24;
    else if (f.bits == 1)
      depth = 1;
    else if (f.bits == 4)
      depth = 4;
    else
      depth = 8;
  }

  if (info_.escape) throw Failure{"Cancelled"};
  // This must come before Create, so that a few bytes claiming a gigantic picture are refused
  // without allocating it.
  if (!DataCanHoldPicture(tif, f)) throw Failure{"TIFF: image data too short for the picture's size"};
  if (!Create(f.width, f.height, depth, RASTER_FORMAT_TIF))
    throw Failure{"RasterImageTIF can't create image"};
  if (f.samples == 4 || f.samples == 2) {
    if (!AlphaCreate()) throw Failure{"RasterImageTIF can't allocate memory"};
  }
  // Keeps the page's compression under the same option that EncodeBody consults when it chooses a
  // scheme.
  SetCodecOption(f.compression, RASTER_FORMAT_TIF);
  return rgba ? DecodeRgba(tif, f) : DecodeStrips(tif, f);
}

// A plausibility check on upper bounds: false means the data can't fill the picture, true doesn't
// promise that it will decode. When a size can't be determined the answer is true and the decoder
// itself finds out.
bool RasterImageTIF::DataCanHoldPicture(TIFF* tif, const Fields& f) {
  // The strips or tiles as far as they lie in the file, against what their scheme can unpack.
  uint64_t planes = f.planar == PLANARCONFIG_SEPARATE ? f.samples : 1;
  uint64_t line = uint64_t(TIFFScanlineSize64(tif));
  uint64_t needed = uint64_t(TIFFVStripSize64(tif, f.height)) * planes;
  if (!line || !needed) return true;
  int64_t fileSize = static_cast<ByteStream*>(TIFFClientdata(tif))->Size();
  if (fileSize < 0) return true;
  // The cheap test comes first: if even the whole file taken as pixel data falls short, the strip
  // table needn't be walked.
  if (TiffMaxDecodedBytes(f.compression, uint64_t(fileSize), line) < needed) return false;
  // Each strip or tile has its offset in the file, so no more of them than bytes can exist.
  uint64_t pieces = std::min<uint64_t>(TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif),
                                       uint64_t(fileSize));
  uint64_t encoded = 0;
  for (uint32_t i = 0; i < pieces; ++i) {
    uint64_t offset = TIFFGetStrileOffset(tif, i), count = TIFFGetStrileByteCount(tif, i);
    // Only the part of a piece inside the file counts. In a file of 1000 bytes, a strip at offset
    // 900 claiming 500 bytes adds 100.
    if (offset < uint64_t(fileSize)) encoded += std::min<uint64_t>(count, uint64_t(fileSize) - offset);
    // Stops as soon as the bound is met, so sound files seldom need their whole table read.
    if (TiffMaxDecodedBytes(f.compression, encoded, line) >= needed) return true;
  }
  return TiffMaxDecodedBytes(f.compression, encoded, line) >= needed;
}

bool RasterImageTIF::DecodeRgba(TIFF* tif, Fields& f) {
  uint64_t n = uint64_t(f.width) * f.height;
  // The product is formed in 64 bits and checked before the cast, so the size passed to malloc
  // can't wrap on a 32-bit size_t.
  if (n * 4 > RASTER_MAX_MEMORY) throw Failure{"No space for raster buffer"};
  uint32_t* raster = static_cast<uint32_t*>(std::malloc(size_t(n) * 4));
  if (!raster) throw Failure{"No space for raster buffer"};
  char message[1024];
  // The last argument makes libtiff stop at the first error, so a damaged page is refused here
  // instead of being returned half filled.
  bool ok = TIFFRGBAImageOK(tif, message) && TIFFReadRGBAImage(tif, f.width, f.height, raster, 1);
  if (!ok) {
    std::free(raster);
    throw Failure{"Corrupted TIFF file!"};
  }
  // libtiff premultiplies unassociated alpha; the image keeps straight colours.
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  bool premultiplied = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 &&
                       extra && (extra[0] == EXTRASAMPLE_UNASSALPHA || extra[0] == EXTRASAMPLE_ASSOCALPHA);
  // libtiff's raster begins with the bottom row, as the image's storage does, so row y goes to row
  // y without reversal. The raster is a plain malloc block, which is why the cancel branch frees
  // it before throwing.
  for (uint32_t y = 0; y < f.height; ++y) {
    if (info_.escape) {
      std::free(raster);
      throw Failure{"Cancelled"};
    }
    const uint32_t* src = raster + size_t(y) * f.width;
    uint8_t* dst = RowPointer(int32_t(y));
    uint8_t* a = AlphaIsValid() ? AlphaGetPointer(0, int32_t(y)) : nullptr;
    for (uint32_t x = 0; x < f.width; ++x) {
      uint32_t v = src[x];
      uint32_t alpha = TIFFGetA(v);
      uint32_t r = TIFFGetR(v), g = TIFFGetG(v), b = TIFFGetB(v);
      // Divides with rounding: red 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would
      // divide by zero and 255 changes nothing, so both are skipped; the limit of 255 catches
      // colours larger than their alpha.
      if (premultiplied && alpha && alpha < 255) {
        r = std::min<uint32_t>(255, (r * 255 + alpha / 2) / alpha);
        g = std::min<uint32_t>(255, (g * 255 + alpha / 2) / alpha);
        b = std::min<uint32_t>(255, (b * 255 + alpha / 2) / alpha);
      }
      dst[3 * x] = uint8_t(b);
      dst[3 * x + 1] = uint8_t(g);
      dst[3 * x + 2] = uint8_t(r);
      if (a) a[x] = uint8_t(alpha);
    }
  }
  std::free(raster);
  return true;
}

// Sets the image palette for indexed and gray pages, or hands a large palette to the caller
// through the last parameter, to be released with free. Entries that no branch fills stay black
// because of calloc.
bool RasterImageTIF::BuildPalette(TIFF* tif, Fields& f, RGBQUAD** large) {
  uint32_t b = std::min<uint32_t>(f.bits, 8);
  uint32_t n = 1u << b;
  if (f.largePalette) {
    // Bounds the table at 2^24 entries and keeps the shift below the width of its type.
    if (f.bits > 24) throw Failure{"Too big palette to handle"};
    f.largeSize = 1u << f.bits;
  }
  uint32_t size = f.largePalette ? f.largeSize : 256;
  RGBQUAD* pal = static_cast<RGBQUAD*>(std::calloc(size, sizeof(RGBQUAD)));
  if (!pal) throw Failure{"Unable to allocate TIFF palette"};
  if (f.photometric == PHOTOMETRIC_PALETTE) {
    uint16_t *r = nullptr, *g = nullptr, *bl = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &bl) || !r || !g || !bl) {
      std::free(pal);
      throw Failure{"Corrupted TIFF file!"};
    }
    // libtiff's map has 2^bits entries.
    uint32_t entries = f.largePalette ? f.largeSize : std::min<uint32_t>(n, 1u << f.bits);
    bool wide = f.largePalette;
    // Colour maps should hold 16-bit levels, but some files carry 8-bit ones. A single level above
    // 255 marks the map as 16-bit; otherwise the values are taken as bytes. Large palettes are
    // treated as 16-bit without the scan.
    for (uint32_t i = 0; i < entries && !wide; ++i) wide = r[i] > 255 || g[i] > 255 || bl[i] > 255;
    for (uint32_t i = 0; i < entries; ++i) {
      if (wide) {
        pal[i].rgbRed = TiffLevelToByte(r[i]);
        pal[i].rgbGreen = TiffLevelToByte(g[i]);
        pal[i].rgbBlue = TiffLevelToByte(bl[i]);
      } else {
        pal[i].rgbRed = uint8_t(r[i]);
        pal[i].rgbGreen = uint8_t(g[i]);
        pal[i].rgbBlue = uint8_t(bl[i]);
      }
    }
  } else if (f.bits == 1) {
    uint8_t white = f.photometric == PHOTOMETRIC_MINISBLACK ? 1 : 0;
    pal[white] = RGBQUAD{255, 255, 255, 0};
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      // Spreads the gray levels over a byte: with 4 bits the step is 255 / 15 = 17, so index 15
      // gives 255. One-bit pages are handled above, so n is at least 4 and the divisor isn't zero.
      uint8_t v = uint8_t(i * (255 / (n - 1)));
      if (f.photometric == PHOTOMETRIC_MINISWHITE) v = uint8_t(255 - v);
      pal[i] = RGBQUAD{v, v, v, 0};
    }
  }
  if (f.largePalette) {
    *large = pal;
  } else {
    SetPalette(pal, n);
    std::free(pal);
  }
  return true;
}

// Converts one file row into stored row y. Wide samples are first reduced to bytes in f.converted,
// after which row, rowBytes and bits describe that buffer, so the switch below sees bytes or
// packed small samples, or large palette indexes.
void RasterImageTIF::StoreRow(const uint8_t* row, size_t rowBytes, int32_t y, Fields& f,
                              const RGBQUAD* large, uint32_t largeSize) {
  uint32_t w = f.width;
  uint32_t bits = f.bits;
  size_t values = size_t(w) * f.samples;
  if (f.narrow) {
    TiffNarrowRow(row, rowBytes, w, TiffSamples{f.bits, f.samples, f.sampleFormat == SAMPLEFORMAT_IEEEFP, f.associatedAlpha},
                  f.converted.data());
    row = f.converted.data();
    rowBytes = values;
    bits = 8;
  } else if (bits == 16 && !f.largePalette) {
    // 16-bit samples become bytes; a single gray sample keeps the row's own scale for now,
    // evened out over the page at the end.
    uint32_t highest = 0;
    // Finds the largest high byte in the row, which tells how many leading bits no sample uses.
    for (size_t i = 0; i < values; ++i) highest = std::max(highest, ReadSample(row, rowBytes, i, 16) >> 8);
    uint32_t k = 8;
    // k counts the leading zero bits of that byte. For 0x1F it is 3, so 0x1F00 is shifted right by
    // 5 and becomes 0xF8, using the full byte range. If each high byte is 0, k stays 8 and the low
    // bytes are kept.
    if (f.samples == 1 && highest) {
      k = 0;
      while (!(highest & (0x80u >> k))) ++k;
    }
    // Several samples here means 16-bit Lab, whose channels have fixed scales, so the high bytes
    // are taken as they are.
    if (f.samples != 1) k = 0;
    for (size_t i = 0; i < values; ++i)
      f.converted[i] = uint8_t((ReadSample(row, rowBytes, i, 16) >> (8 - k)) & 0xFF);
    if (f.samples == 1) f.shifts[size_t(y)] = uint8_t(k);
    row = f.converted.data();
    rowBytes = values;
    bits = 8;
  }
  uint8_t* dst = RowPointer(y);
  uint8_t* a = AlphaIsValid() ? AlphaGetPointer(0, y) : nullptr;
  switch (f.samples) {
    case 1:
      // Packed rows that match the image depth are copied whole, limited to the shorter of the two
      // rows; other widths are unpacked one by one into bytes.
      if (f.largePalette)
        MoveBitsPal(dst, row, rowBytes, w, bits, large, largeSize);
      else if (bits == GetBpp() || bits == 8)
        std::memcpy(dst, row, std::min<size_t>(GetEffWidth(), rowBytes));
      else
        MoveBits(dst, row, rowBytes, w, bits);
      break;
    case 2:
      // Value and alpha alternate in the row; the bound keeps the second byte of the pair inside
      // it.
      for (uint32_t x = 0; x < w && 2 * size_t(x) + 1 < rowBytes; ++x) {
        dst[x] = row[2 * x];
        if (a) a[x] = row[2 * x + 1];
      }
      break;
    default: {
      uint32_t s = f.samples;
      if (f.rgb) {
        // The file has red first and the image blue first, so the three bytes are swapped.
        for (uint32_t x = 0; x < w && size_t(s) * x + s <= rowBytes; ++x) {
          const uint8_t* p = row + size_t(s) * x;
          dst[3 * x] = p[2];
          dst[3 * x + 1] = p[1];
          dst[3 * x + 2] = p[0];
          if (a && s == 4) a[x] = p[3];
        }
        break;
      }
      for (uint32_t x = 0; x < w && size_t(s) * x + s <= rowBytes; ++x) {
        const uint8_t* p = row + size_t(s) * x;
        // Lab to XYZ to linear RGB. The first byte scales to a lightness of 0 to 100, and the
        // other two are read as signed. Bytes 255, 0, 0 give pl = (100 + 16) / 116 = 1, hence the
        // white point 0.95047, 1, 1.0883, and the matrix turns that into about 1 for each colour,
        // which is white.
        double pl = (p[0] / 2.55 + 16.0) / 116.0;
        double X = 0.95047 * std::pow(pl + int8_t(p[1]) * 0.002, 3.0);
        double Y = pl * pl * pl;
        double Z = 1.0883 * std::pow(pl - int8_t(p[2]) * 0.005, 3.0);
        dst[3 * x + 2] = LabToByte(3.240479 * X - 1.53715 * Y - 0.498535 * Z);
        dst[3 * x + 1] = LabToByte(-0.969256 * X + 1.875992 * Y + 0.041556 * Z);
        dst[3 * x] = LabToByte(0.055648 * X - 0.204043 * Y + 1.057311 * Z);
        if (a && s == 4) a[x] = p[3];
      }
      break;
    }
  }
}

bool RasterImageTIF::DecodeStrips(TIFF* tif, Fields& f) {
  RGBQUAD* large = nullptr;
  if (!f.rgb && !f.lab) BuildPalette(tif, f, &large);
  // Takes ownership at once, so the large palette is freed on each later throw as well.
  std::unique_ptr<RGBQUAD, decltype(&std::free)> largeOwner(large, &std::free);

  // Bytes in a row with the samples side by side, rounded up. Five pixels of three 16-bit samples
  // need 30 bytes; a single plane of them needs 10.
  uint64_t line = (uint64_t(f.samples) * f.bits * f.width + 7) / 8;
  // Samples in planes of their own are read plane by plane and put side by side.
  const bool separate = f.planar == PLANARCONFIG_SEPARATE && f.samples > 1;
  const uint32_t planes = separate ? f.samples : 1;
  const uint32_t planeSamples = separate ? 1 : f.samples;
  const uint64_t planeLine = (uint64_t(planeSamples) * f.bits * f.width + 7) / 8;
  // The copies below assume these row sizes, so a page for which libtiff calculates another one is
  // refused.
  if (line > RASTER_MAX_MEMORY || uint64_t(TIFFScanlineSize64(tif)) != planeLine)
    throw Failure{"Unsupported TIFF sample layout"};
  bool tiled = TIFFIsTiled(tif);
  uint32_t tileWidth = 0, tileLength = 0;
  uint64_t tileRow = 0, tileSize = 0;
  uint32_t rowsPerBand = f.rowsPerStrip ? f.rowsPerStrip : f.height;
  if (tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    tileRow = uint64_t(TIFFTileRowSize64(tif));
    tileSize = uint64_t(TIFFTileSize64(tif));
    // The copy reads tileLength rows of tileRow bytes, so the tile buffer must hold them. A tile
    // must also span whole bytes across, since tiles are joined by memcpy and not by shifting
    // bits.
    if (!tileWidth || !tileLength || !tileRow || tileSize < tileRow * tileLength ||
        tileSize > RASTER_MAX_MEMORY || (uint64_t(tileWidth) * planeSamples * f.bits) % 8)
      throw Failure{"Corrupted tiled TIFF file!"};
    rowsPerBand = tileLength;
  }
  rowsPerBand = std::min(rowsPerBand, f.height);
  uint64_t bandSize = line * rowsPerBand;
  // Checked before the vectors are sized, as both factors come from the file.
  if (bandSize > RASTER_MAX_MEMORY) throw Failure{"RasterImageTIF can't allocate memory"};
  std::vector<uint8_t> band, plane, tile;
  try {
    band.resize(size_t(bandSize));
    if (separate) plane.resize(size_t(planeLine * rowsPerBand));
    if (tiled) tile.resize(size_t(tileSize));
    if (f.bits == 16 || f.narrow) f.converted.resize(size_t(f.width) * f.samples);
    // Rows that are never read keep 8, the largest shift, so they don't influence the minimum
    // taken at the end.
    if (f.bits == 16 && !f.narrow) f.shifts.assign(f.height, 8);
  } catch (const std::bad_alloc&) {
    throw Failure{"RasterImageTIF can't allocate memory"};
  }

  const size_t sampleBytes = f.bits / 8;
  bool readable = true;
  for (uint32_t ys = 0; ys < f.height && readable; ys += rowsPerBand) {
    if (info_.escape) throw Failure{"Cancelled"};
    uint32_t rows = std::min(rowsPerBand, f.height - ys);
    std::fill(band.begin(), band.end(), 0);
    for (uint32_t p = 0; p < planes && readable; ++p) {
      uint8_t* target = separate ? plane.data() : band.data();
      if (tiled) {
        for (uint32_t col = 0; col < f.width; col += tileWidth) {
          // Unlike a damaged strip, a damaged tile fails the whole decode.
          if (TIFFReadTile(tif, tile.data(), col, ys, 0, tsample_t(p)) < 0)
            throw Failure{"Corrupted tiled TIFF file!"};
          uint64_t c = uint64_t(col) * planeSamples * f.bits / 8;
          // The last tile usually reaches past the right edge. For 100 one-byte pixels and tiles
          // 64 wide, the second starts at byte 64 and only 36 bytes are copied.
          size_t n = size_t(std::min<uint64_t>(tileRow, planeLine - c));
          for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(target + size_t(r * planeLine + c), tile.data() + size_t(r * tileRow), n);
        }
      } else {
        tstrip_t strip = TIFFComputeStrip(tif, ys, tsample_t(p));
        // A damaged strip ends the reading; the picture keeps what was read.
        readable = TIFFReadEncodedStrip(tif, strip, target, tmsize_t(rows * planeLine)) >= 0;
      }
      // Sample p of pixel x goes to slot x * samples + p: for 16-bit RGB, the third plane's second
      // pixel lands at byte (3 + 2) * 2 = 10. Whole-byte samples are assured by the layouts
      // DecodePage admits.
      if (separate && readable)
        for (uint32_t r = 0; r < rows; ++r)
          for (uint32_t x = 0; x < f.width; ++x)
            std::memcpy(band.data() + size_t(r * line) + (size_t(x) * f.samples + p) * sampleBytes,
                        plane.data() + size_t(r * planeLine) + size_t(x) * sampleBytes, sampleBytes);
    }
    // The failed band isn't stored; the rows of earlier bands stay, and decoding still counts as
    // successful.
    if (!readable) break;
    for (uint32_t r = 0; r < rows; ++r)
      StoreRow(band.data() + size_t(r * line), size_t(line), int32_t(f.height - 1 - (ys + r)), f,
               large, f.largeSize);
  }

  // Each row was stretched by its own shift, so equal grays may differ between rows. Shifting by k
  // - least brings them to the scale of the brightest row: with k = 3 and least = 1, the 0xF8 made
  // from 0x1F00 becomes 0x3E, the same as 0x1F00 >> 7.
  if (f.bits == 16 && f.samples == 1 && !f.largePalette && !f.narrow) {
    uint8_t least = 8;
    for (uint8_t k : f.shifts) least = std::min(least, k);
    for (uint32_t y = 0; y < f.height; ++y) {
      uint8_t k = f.shifts[y];
      if (k <= least) continue;
      uint8_t* row = RowPointer(int32_t(y));
      for (uint32_t x = 0; x < f.width; ++x) row[x] = uint8_t(row[x] >> (k - least));
    }
  }
  // Must follow the scale correction, because turning the picture would break the match between
  // f.shifts and the stored rows.
  ApplyOrientation(f.orientation);
  return true;
}

// Turns the picture so that the file's row 0 ends up on top and its column 0 on the left. The
// order within a case matters, as a quarter turn and a mirroring don't commute. Unknown values
// leave the picture as it is.
void RasterImageTIF::ApplyOrientation(uint16_t orientation) {
  switch (orientation) {
    case ORIENTATION_TOPRIGHT: Mirror(); break;
    case ORIENTATION_BOTRIGHT: Flip(); Mirror(); break;
    case ORIENTATION_BOTLEFT: Flip(); break;
    // Rows and columns are exchanged: a clockwise turn sends row 0 to the right edge, and the
    // mirroring brings it to the left.
    case ORIENTATION_LEFTTOP: RotateRight(); Mirror(); break;
    // Row 0 on the right: a quarter turn clockwise brings it to the top.
    case ORIENTATION_RIGHTTOP: RotateRight(); break;
    case ORIENTATION_RIGHTBOT: RotateLeft(); Mirror(); break;
    case ORIENTATION_LEFTBOT: RotateLeft(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Encoding

bool RasterImageTIF::Finish(ByteStream* file) {
  // Closing comes before the reset, because CloseHandle still needs handleFile_ to deliver the
  // memory stream. The cleared members let the next Encode start a new file.
  bool ok = CloseHandle();
  pages_ = 0;
  multiPage_ = false;
  handleFile_ = nullptr;
  return ok && EncodeFinish(file);
}

bool RasterImageTIF::Encode(ByteStream* file, bool append) {
  if (!file) {
    SetLastError("null file handler");
    return false;
  }
  if (!dib_) {
    SetLastError("null image!!!");
    return false;
  }
  // Resets the writing state as well as reporting, so a later Encode opens a handle of its own
  // instead of continuing this one.
  auto fail = [&](const char* message) {
    handleFile_ = nullptr;  // nothing of a failed file reaches the stream
    CloseHandle();
    pages_ = 0;
    multiPage_ = false;
    SetLastError(message);
    return false;
  };
  // Only the first page opens the file; later calls find the handle still open and add a directory
  // to it.
  if (!handle_) {
    // An empty stream starts a new file in memory; a TIFF already in the stream is appended to.
    handleFile_ = file;
    if (file->Size() > 0) {
      handle_ = TiffOpenOnStream(file, "a");
    } else {
      memory_ = new MemStream();
      if (memory_->Open()) handle_ = TiffOpenOnStream(memory_, "w");
    }
    if (!handle_) return fail("initialization fail");
  }
  // The closing call has append false, yet its page belongs to a multipage file if others came
  // before it.
  multiPage_ = append || pages_ > 0;
  ++pages_;
  if (!EncodeBody(handle_, multiPage_, pages_, pageTotal_)) return fail("Error saving TIFF file");
  // An appended page is finished with its directory, but the file stays open until the last one.
  if (append) {
    if (!TIFFWriteDirectory(handle_)) return fail("Error saving TIFF directory");
    return true;
  }
  if (!TIFFWriteDirectory(handle_)) return fail("Error saving TIFF file");
  if (!Finish(file)) {
    SetLastError("Error saving TIFF file");
    return false;
  }
  return true;
}

bool RasterImageTIF::Encode(ByteStream* file, RasterImage** pages, int32_t count) {
  if (!CheckEncodePages(file, pages, count, "multipage TIFF, no images!")) return false;
  RasterImageTIF writer;
  // The total is known in advance here, so it can go into each page's number tag.
  writer.pageTotal_ = count;
  for (int32_t i = 0; i < count; ++i) {
    // One writer takes on each page in turn, so its handle and page counter carry over from page
    // to page.
    writer.Ghost(pages[i]);
    if (!writer.Encode(file, true)) {
      SetLastError("Error saving TIFF file");
      return false;
    }
  }
  if (!writer.Finish(file)) {
    SetLastError("Error saving TIFF file");
    return false;
  }
  return true;
}

// Writes the tags and then the pixels of one page; the directory is left to Encode. Alpha is
// stored for 8-bit and 24-bit images only, as a second or fourth sample.
bool RasterImageTIF::EncodeBody(TIFF* tif, bool multiPage, int32_t page, int32_t pageCount) {
  uint32_t bpp = GetBpp();
  bool alpha = AlphaIsValid();
  uint16_t samples = bpp == 24 ? 3 : 1;
  uint16_t bitsPerSample = uint16_t(bpp);
  if (bpp == 24) bitsPerSample = 8;
  if (bpp == 24 && alpha) samples = 4;
  bool alpha8 = bpp == 8 && alpha;
  if (alpha8) samples = 2;

  uint16_t photometric = PHOTOMETRIC_RGB;
  if (bpp == 1) {
    RGBQUAD c0 = GetPaletteColor(0), c1 = GetPaletteColor(1);
    int l0 = Luminance(c0.rgbRed, c0.rgbGreen, c0.rgbBlue);
    int l1 = Luminance(c1.rgbRed, c1.rgbGreen, c1.rgbBlue);
    // With black in entry 0 and white in entry 1 the difference is negative. The entries are
    // swapped and the pixel bits inverted together, so each pixel keeps its colour; the change is
    // made in the image itself.
    if (l0 - l1 < 0) {
      // Min-is-white: entry 0 must be the lighter one.
      SetPaletteColor(0, c1);
      SetPaletteColor(1, c0);
      for (uint32_t y = 0; y < GetHeight(); ++y) {
        uint8_t* row = RowPointer(int32_t(y));
        for (uint32_t i = 0; i < GetEffWidth(); ++i) row[i] = uint8_t(~row[i]);
      }
    }
    photometric = PHOTOMETRIC_MINISWHITE;
  } else if (bpp == 4 || bpp == 8) {
    photometric = IsGrayScale() ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
  }

  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, GetWidth());
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, GetHeight());
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  if (samples == 2 || samples == 4) {
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(GetXDPI()));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(GetYDPI()));
  if (multiPage) {
    char name[32];
    std::snprintf(name, sizeof(name), "Page %d", page);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // Page numbers count from 0; a total of 0 means the count is not known.
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page - 1), uint16_t(pageCount));
    TIFFSetField(tif, TIFFTAG_PAGENAME, name);
  } else {
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
  }
  if (photometric == PHOTOMETRIC_PALETTE) {
    uint16_t r[256] = {}, g[256] = {}, b[256] = {};
    for (uint32_t i = 0; i < GetNumColors() && i < 256; ++i) {
      RGBQUAD c = GetPaletteColor(uint8_t(i));
      // TIFF colour maps hold 16-bit levels, and 257 maps the byte range exactly onto them: 255 *
      // 257 = 65535.
      r[i] = uint16_t(c.rgbRed * 257);
      g[i] = uint16_t(c.rgbGreen * 257);
      b[i] = uint16_t(c.rgbBlue * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, r, g, b);
  }

  uint32_t compression = GetCodecOption(RASTER_FORMAT_TIF);
  // Option 0 leaves the choice to the depth: fax coding suits only bilevel rows, LZW keeps palette
  // indexes exact, and JPEG takes 24-bit colour.
  if (compression == 0) {
    switch (bpp) {
      case 1: compression = COMPRESSION_CCITTFAX4; break;
      case 4:
      case 8: compression = COMPRESSION_LZW; break;
      case 24: compression = COMPRESSION_JPEG; break;
      default: compression = COMPRESSION_NONE; break;
    }
  }
  // A scheme that this libtiff was built without fails the page before any pixels are written.
  // Compression is set ahead of the predictor and JPEG quality, because those tags exist only once
  // their codec is chosen.
  if (!TIFFIsCODECConfigured(uint16_t(compression)) ||
      !TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(compression)))
    return false;
  uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0xFFFFFFFF);
  if (compression == COMPRESSION_LZW && bpp >= 8) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, int(std::min<uint8_t>(GetJpegQuality(), 100)));
    // JPEG strips must be a multiple of 8 rows high, so 13 becomes 16.
    rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
  }
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  return WriteRows(tif, samples, alpha8);
}

bool RasterImageTIF::WriteRows(TIFF* tif, uint16_t samples, bool alpha8) {
  uint32_t w = GetWidth(), h = GetHeight();
  std::vector<uint8_t> buffer;
  try {
    // Large enough for the widest layout, four bytes per pixel, and for a plain copy of a stored
    // row with its padding.
    buffer.resize(std::max<size_t>(GetEffWidth(), size_t(w) * 4) + 8);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t y = 0; y < h; ++y) {
    int32_t stored = int32_t(h - 1 - y);
    const uint8_t* row = RowPointer(stored);
    uint8_t* out = buffer.data();
    if (alpha8) {
      for (uint32_t x = 0; x < w; ++x) {
        out[2 * x] = row[x];
        out[2 * x + 1] = BlindAlphaGet(int32_t(x), stored);
      }
    } else if (samples == 4) {
      for (uint32_t x = 0; x < w; ++x) {
        out[4 * x] = row[3 * x + 2];
        out[4 * x + 1] = row[3 * x + 1];
        out[4 * x + 2] = row[3 * x];
        out[4 * x + 3] = BlindAlphaGet(int32_t(x), stored);
      }
    } else if (samples == 3) {
      for (uint32_t x = 0; x < w; ++x) {
        out[3 * x] = row[3 * x + 2];
        out[3 * x + 1] = row[3 * x + 1];
        out[3 * x + 2] = row[3 * x];
      }
    } else {
      // One-sample rows of 1, 4 or 8 bits are already packed the way TIFF wants them.
      std::memcpy(out, row, GetEffWidth());
    }
    if (TIFFWriteScanline(tif, out, y, 0) < 0) return false;
  }
  return true;
}
