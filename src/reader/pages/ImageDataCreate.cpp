// Turning a decoded bitmap into an encoded, shared picture record.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "DocumentContext.h"
#include "OctreeQuantizer.h"
#include "PDFImageList.h"
#include "PDFPendingPicture.h"
#include "PictureEncoding.h"
#include "RasterImage.h"
#include "ReaderStatistics.h"
#include "WriterPicture.h"

namespace {

// A picture enlarged to the size of its alpha plane may not grow beyond this.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;
// Longest side a record may have; a longer one is resampled down to it.
constexpr int32_t kMaxPictureSide = 65535;

// Lets a unique_ptr hold memory that came from malloc, which must go back through free.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using MallocBytes = std::unique_ptr<uint8_t, FreeDeleter>;

RGBQUAD QuadOf(int32_t colour) { return RasterImage::RGBtoRGBQUAD(static_cast<COLORREF>(colour)); }

int32_t ColourOf(RGBQUAD q) { return static_cast<int32_t>(RasterRGB(q.rgbRed, q.rgbGreen, q.rgbBlue)); }

// The transparent colour as the codecs read it: a palette index, or the colour of a 24-bit picture.
void SetTransparentColour(RasterImage& image, int32_t colour) {
  // A palette picture marks transparency by index, so the nearest entry is used even when the
  // exact colour is not in the palette.
  if (image.GetBpp() <= 8 && image.GetNumColors() > 0) {
    image.SetTransIndex(image.GetNearestIndex(QuadOf(colour)));
  } else {
    image.SetTransIndex(0);
    image.SetTransColor(QuadOf(colour));
  }
}

// Whether every pixel of a one-bit picture has the palette index of pixel (0, 0).
bool OneBitUniform(const RasterImage& image) {
  const uint32_t width = image.GetWidth();
  const uint32_t height = image.GetHeight();
  if (width == 0 || height == 0) return false;
  const uint8_t* first = image.GetBits(0);
  const bool bit0 = (first[0] & 0x80) != 0;
  // Whole bytes are compared with eight equal bits, and the rest of the row bit by bit so that
  // padding is ignored. A width of 10 checks one byte, then bits 7 and 6 of the next.
  const uint8_t full = bit0 ? 0xFF : 0x00;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = image.GetBits(y);
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8)
      if (row[x / 8] != full) return false;
    for (; x < width; ++x)
      if (((row[x / 8] >> (7 - x % 8)) & 1) != (bit0 ? 1 : 0)) return false;
  }
  return true;
}

// True when each palette entry has equal red, green and blue. A picture without a palette gives
// false, as does a count above 255.
bool PaletteIsGrey(const RasterImage& image) {
  const uint32_t count = image.GetNumColors();
  if (count < 1 || count > 255) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const RGBQUAD c = image.GetPaletteColor(static_cast<uint8_t>(i));
    if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue) return false;
  }
  return true;
}

// The alpha plane as the picture's alpha channel (the picture becomes 24-bit first).
bool ApplyAlphaPlane(RasterImage& image, const uint8_t* alpha) {
  if (image.GetBpp() < 24 && !image.IncreaseBpp(24)) return false;
  if (!image.AlphaCreate()) return false;
  // Copies one byte per pixel, so the plane must have exactly the picture's size;
  // create_image_data drops a plane that differs before it calls this.
  std::memcpy(image.AlphaGetPointer(0, 0), alpha, static_cast<size_t>(image.GetWidth()) * image.GetHeight());
  return true;
}

// Pixels of exactly the transparent colour get alpha 0, the others 255.
bool ApplyColourKeyAsAlpha(RasterImage& image, int32_t colour) {
  if (image.GetBpp() < 24 && !image.IncreaseBpp(24)) return false;
  if (!image.AlphaCreate()) return false;
  const RGBQUAD key = QuadOf(colour);
  for (int32_t y = 0; y < static_cast<int32_t>(image.GetHeight()); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(image.GetWidth()); ++x) {
      const RGBQUAD c = image.GetPixelColor(x, y, false);
      const bool clear = c.rgbRed == key.rgbRed && c.rgbGreen == key.rgbGreen && c.rgbBlue == key.rgbBlue;
      image.AlphaSet(x, y, clear ? 0 : 255);
    }
  }
  return true;
}

// Brings a deeper picture down to at most 256 colours chosen from its own pixels, as GIF needs a
// palette. Pictures of 8 bits or fewer pass unchanged.
bool ReduceToPalette(RasterImage& image) {
  if (image.GetBpp() <= 8) return true;
  OctreeQuantizer quantizer(256, 7);
  if (!quantizer.ProcessImage(image.GetDIB())) return false;
  RGBQUAD palette[256] = {};
  quantizer.SetColorTable(palette);
  return image.DecreaseBpp(8, false, palette, quantizer.GetColorCount());
}

// The record's single colour (and the transparent colour it makes pointless) of a uniform picture.
void SettleSingleColour(PDF_IMAGE_DATA& record, int32_t colour, bool hasAlpha, int32_t* stats) {
  record.singleColor = colour;
  // A picture of one colour that is not the transparent one has no transparent pixel, so the key
  // is dropped. If the two are equal the picture is wholly transparent and the key stays; with an
  // alpha plane the record stays masked.
  if (!hasAlpha && record.transparentColor != -1 && record.transparentColor != colour) {
    record.transparentColor = -1;
    record.masked = false;
    CountStatistic(stats, kStatTransparentDropped);
  }
}

// Colour pictures of an image object to be PNG are kept as pixels, with their alpha plane, until
// the writer or a rework needs them, where the writer is likely to reduce them or encode them
// again: encoded now, they would be decoded again for that.
bool Deferrable(const PDF_IMAGE_DATA& record, const RasterImage& image, const DocumentContext* context) {
  return context != nullptr && WritersRarelyTakeAsItIs(context->Options().outputType, record.masked) &&
         record.sourceId != -1 && record.format == PDFPICTURE_PNG && record.transparentColor == -1 && !record.grey &&
         image.GetBpp() == 24;
}

// Atomic, so that pictures created on several threads still get different serials; the first one
// is 1.
std::atomic<uint64_t> g_pendingSerial{0};

}  // namespace

// Returns 1 or 2 when the pixels of a 24-bit bitmap fall into that many colours, 0 for an empty
// bitmap and -1 for more colours, another depth or null. A channel may differ by 1 and still
// match.
int dibcountcolors(const BITMAPINFOHEADER* dib) {
  if (dib == nullptr || dib->biBitCount != 24) return -1;
  const int32_t width = dib->biWidth;
  // A negative height marks a bitmap stored top-down; its size is the absolute value.
  const int32_t height = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
  if (width <= 0 || height <= 0) return 0;
  // Rows are padded to four bytes: 5 pixels take 15 bytes and a stride of 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  const uint8_t* bits = reinterpret_cast<const uint8_t*>(dib) + dib->biSize + size_t{dib->biClrUsed} * 4;
  auto near = [](const uint8_t* p, const uint8_t* q) {
    return std::abs(p[0] - q[0]) <= 1 && std::abs(p[1] - q[1]) <= 1 && std::abs(p[2] - q[2]) <= 1;
  };
  const uint8_t* first = bits;
  const uint8_t* second = nullptr;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* p = bits + static_cast<size_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x, p += 3) {
      // Pixels are compared with the two reference pixels, not with their neighbours, so a slow
      // gradient does not pass. Greys 10, 11, 12, 13, 14 make 10 the first and 12 the second, and
      // 14 matches neither.
      if (near(p, first)) continue;
      if (second == nullptr) {
        second = p;
      } else if (!near(p, second)) {
        return -1;
      }
    }
  }
  return second == nullptr ? 1 : 2;
}

// Takes ownership of dib and alpha on each path. The steps depend on their order: sizes are
// settled first, then the depth and grey state, then transparency in the form the chosen format
// needs, and last the encoding. Null comes back for a null dib without an existing record and when
// encoding fails.
PDF_IMAGE_DATA* create_image_data(int32_t sourceId, BITMAPINFOHEADER* dib, int32_t width, int32_t height,
                                  int32_t bitsPerPixel, int32_t transparentColour, uint8_t* alpha, int32_t alphaWidth,
                                  int32_t alphaHeight, bool forcePng, int32_t dpi, PDFImageList* list) {
  MallocBytes alphaPlane(alpha);
  if (list != nullptr) {
    // A source already in the list is not encoded again; the new pixels are freed here and the
    // alpha plane by its holder.
    if (PDF_IMAGE_DATA* existing = list->FindImage(sourceId)) {
      std::free(dib);
      return existing;
    }
  }
  if (dib == nullptr) return nullptr;
  RasterImage image(reinterpret_cast<uint8_t*>(dib));  // owns dib from here
  DocumentContext* context = list != nullptr ? list->GetContext() : nullptr;
  int32_t* stats = context != nullptr ? context->Statistics() : nullptr;

  auto record = std::make_unique<PDF_IMAGE_DATA>();
  record->sourceId = sourceId;
  record->transparentColor = transparentColour;
  record->singleColor = -1;
  record->masked = alphaPlane != nullptr || transparentColour != -1;

  const int32_t pictureWidth = static_cast<int32_t>(image.GetWidth());
  const int32_t pictureHeight = static_cast<int32_t>(image.GetHeight());
  if (alphaPlane && (alphaWidth != pictureWidth || alphaHeight != pictureHeight)) {
    CountStatistic(stats, kStatAlphaSizeDiffers);
    // Only the picture is enlarged, never the plane, and each side takes the larger value. A 100 x
    // 100 picture with a 200 x 50 plane becomes 200 x 100, which still differs from the plane, so
    // the plane is dropped further down.
    const int32_t w = std::max(pictureWidth, alphaWidth);
    const int32_t h = std::max(pictureHeight, alphaHeight);
    // Multiplied in 64 bits to avoid overflow; 8192 x 8192 is exactly the limit and still passes.
    if (static_cast<int64_t>(w) * h > kMaxPicturePixels) {
      CountStatistic(stats, kStatAlphaTooLarge);
      alphaPlane.reset();
    } else if (w != pictureWidth || h != pictureHeight) {
      image.Resample(w, h, 1);
    }
  }
  image.SetXDPI(dpi);
  image.SetYDPI(dpi);

  int32_t format = PDFPICTURE_PNG;
  // Tests the width, height and depth passed in, not those of the bitmap, which may have been
  // resampled by now.
  if (width <= 32 || height <= 32 || bitsPerPixel < 8) format = PDFPICTURE_DIB;
  // Decided while masked is still as first set, so a picture that loses its transparent colour
  // later stays PNG.
  if (forcePng || record->masked) format = PDFPICTURE_PNG;

  // The two sides are limited one after the other, so a picture over the limit changes its
  // proportions.
  if (image.GetWidth() > uint32_t{kMaxPictureSide}) {
    CountStatistic(stats, kStatPictureTooWide);
    image.Resample(kMaxPictureSide, static_cast<int32_t>(image.GetHeight()), 1);
  }
  if (image.GetHeight() > uint32_t{kMaxPictureSide}) {
    CountStatistic(stats, kStatPictureTooHigh);
    image.Resample(static_cast<int32_t>(image.GetWidth()), kMaxPictureSide, 1);
  }
  // Checked after the last resampling, since that can also part the picture from a plane that
  // matched before.
  if (alphaPlane && (alphaWidth != static_cast<int32_t>(image.GetWidth()) ||
                     alphaHeight != static_cast<int32_t>(image.GetHeight()))) {
    CountStatistic(stats, kStatAlphaDroppedForSize);
    alphaPlane.reset();
  }
  const bool hasAlpha = alphaPlane != nullptr;

  if (image.GetBpp() == 1 && OneBitUniform(image)) {
    CountStatistic(stats, kStatUniformOneBit);
    SettleSingleColour(*record, ColourOf(image.GetPixelColor(0, 0, false)), hasAlpha, stats);
  }
  if (image.GetBpp() == 24) {
    if (dibcountcolors(reinterpret_cast<const BITMAPINFOHEADER*>(image.GetDIB())) == 1)
      SettleSingleColour(*record, ColourOf(image.GetPixelColor(0, 0, false)), hasAlpha, stats);
    bool blackAndWhite = false;
    if (dib_is_gray(image.GetDIB(), image.GetSize(), &blackAndWhite)) {
      CountStatistic(stats, kStatGreyPicture);
      record->grey = true;
      // One bit per pixel is kept for pictures without a plane, because ApplyAlphaPlane would
      // raise the depth to 24 again.
      if (blackAndWhite && !hasAlpha) {
        image.DecreaseBpp(1, false);
      } else {
        image.GrayScale();
      }
    }
  }
  // Also reaches pictures that arrived with a palette, which the 24-bit test above does not look
  // at.
  if (PaletteIsGrey(image)) record->grey = true;
  if (context != nullptr && format == PDFPICTURE_PNG && context->Options().outputType == PDFOUT_MOBI)
    format = PDFPICTURE_GIF;

  if (format == PDFPICTURE_PNG) {
    if (hasAlpha) {
      ApplyAlphaPlane(image, alphaPlane.get());
    } else if (record->transparentColor != -1) {
      // HTML output gets the transparent colour as an alpha channel; the other outputs get it as
      // the codec's transparent index or colour.
      if (context != nullptr && context->Options().outputType == PDFOUT_HTML) {
        ApplyColourKeyAsAlpha(image, record->transparentColor);
      } else {
        SetTransparentColour(image, record->transparentColor);
      }
    }
  } else if (format == PDFPICTURE_GIF) {
    // The palette has to exist before the transparent colour is set, because that colour is stored
    // as an index into it. This branch does not use the alpha plane.
    ReduceToPalette(image);
    if (record->transparentColor != -1) SetTransparentColour(image, record->transparentColor);
  }
  // The plane is no longer needed, so its memory goes back before the encoding.
  alphaPlane.reset();
  // Plain text writes no picture, and books reduce every large one and encode it again: the record
  // is only read back (cropped, measured), so packing it would be wasted. The other writers
  // re-encode most large pictures as JPEG: the record is packed quickly rather than tightly.
  uint32_t pngOption = 0;
  if (format == PDFPICTURE_PNG) {
    // Without a context the choice is made as for RTF.
    const PDFDocumentOutputType output = context != nullptr ? context->Options().outputType : PDFOUT_RTF;
    const bool readBackOnly =
        output == PDFOUT_TEXT || (record->transparentColor == -1 &&
                                  EveryPlacementIsReduced(output, int32_t(image.GetWidth()), int32_t(image.GetHeight())));
    pngOption = readBackOnly ? RASTER_PNG_STORED : RASTER_PNG_FAST;
  }
  // Captures by value, because a pending picture keeps this function after the call has returned.
  // The statistics pointer is copied too, so what it points to must outlive the pending picture.
  auto encode = [format, pngOption, stats](RasterImage& pixels) {
    if (format == PDFPICTURE_PNG) pixels.SetCodecOption(pngOption, RASTER_FORMAT_PNG);
    std::vector<uint8_t> bytes = encode_image_to_memory(pixels, format, 0, stats);
    if (bytes.empty()) CountStatistic(stats, kStatPictureEncodeFailed);
    return bytes;
  };
  record->format = format;
  // The final size after resampling, read before the pixels can be transferred away.
  record->width = static_cast<int32_t>(image.GetWidth());
  record->height = static_cast<int32_t>(image.GetHeight());
  // HoldPending comes last in the condition, so the list is asked only about a picture that
  // qualifies otherwise.
  if (Deferrable(*record, image, context) && list != nullptr && list->HoldPending(PendingPixelBytes(image))) {
    auto pending = std::make_unique<PDFPendingPicture>();
    // Moves the pixels out, so image must not be used for its content after this.
    pending->pixels.Transfer(image);
    pending->encode = encode;
    pending->serial = ++g_pendingSerial;
    record->pending = pending.release();
  } else {
    std::vector<uint8_t> bytes = encode(image);
    // The record is still held by its unique_ptr and is freed on this return.
    if (bytes.empty()) return nullptr;
    record->encoded = static_cast<unsigned char*>(std::malloc(bytes.size()));
    if (record->encoded == nullptr) throw std::bad_alloc();
    std::memcpy(record->encoded, bytes.data(), bytes.size());
    record->encodedSize = static_cast<int32_t>(bytes.size());
  }
  // Without a list the caller receives the record itself, with no image id assigned.
  if (list == nullptr) return record.release();
  record->imageId = list->NextImageId();
  // The list takes the record over, so the caller must use the pointer it returns.
  return list->InternImageData(record.release());
}
