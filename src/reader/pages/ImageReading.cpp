/*
 * Turns an image element into a page object. BuildImage first asks the list for a record already
 * made from the same image object; failing that, it tries to keep a JPEG stream unchanged, then to
 * fill a one-bit bitmap, then to unpack samples for ReadStencil or ReadColourImage. The resulting
 * record goes to makeimageobject, which returns nothing, a filled unit square or a picture.
 * Transparency travels in the record as a key colour (-1 for none), an alpha plane or both. A
 * failed allocation here is thrown as std::bad_alloc, while an unreadable picture gives null.
 */
#include "ImageReading.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "DocumentContext.h"
#include "ImageSamples.h"
#include "JpegPictures.h"
#include "PackedBitmap.h"
#include "PDFColorCollector.h"
#include "PDFColorFamily.h"
#include "PDFGraphicState.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "PDFShape.h"
#include "RasterImage.h"
#include "ReaderClipSeam.h"
#include "ReaderStatistics.h"

namespace {

// Pixels removed by a mask or colour key come out in this colour, which the picture then treats as
// transparent.
constexpr int32_t kRemovedColour = 0xFF00FF;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kOneBitDibLimit = 256 << 20;

// Buffers held this way come from malloc or calloc, so they must go back through free; the default
// deleter would call delete on them.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using MallocBytes = std::unique_ptr<uint8_t, FreeDeleter>;

MallocBytes AllocateBytes(size_t n) {
  // malloc(0) may return null, which the next line would take for a lack of memory, so an empty
  // request asks for one byte.
  auto* p = static_cast<uint8_t*>(std::malloc(n == 0 ? 1 : n));
  if (p == nullptr) throw std::bad_alloc();
  return MallocBytes(p);
}

int32_t* StatisticsOf(PDFImageList* list) {
  return list != nullptr && list->GetContext() != nullptr ? list->GetContext()->Statistics() : nullptr;
}

bool HasInvertedDecode(const PDEImageAttrs& attrs) {
  // The flag is tested first because decode is read only when the image has such an entry. Just
  // the first pair is compared, which is enough for the one-component pictures this serves, and it
  // must be exactly [1 0].
  return (attrs.flags & kPDEImageHaveDecode) != 0 && attrs.decode[0] == fixedOne && attrs.decode[1] == 0;
}

void WritePaletteEntry(BITMAPINFOHEADER* dib, int index, int32_t colour) {
  // The palette follows the 40-byte header directly, four bytes per entry in the order blue,
  // green, red, zero; entry 1 therefore starts at byte 44.
  uint8_t* entry = reinterpret_cast<uint8_t*>(dib + 1) + 4 * index;
  entry[0] = RasterGetB(static_cast<COLORREF>(colour));
  entry[1] = RasterGetG(static_cast<COLORREF>(colour));
  entry[2] = RasterGetR(static_cast<COLORREF>(colour));
  entry[3] = 0;
}

// A packed one-bit bitmap with a two-entry palette, 72 dots per inch; null beyond the size limit.
BITMAPINFOHEADER* NewOneBitDib(int32_t width, int32_t height, size_t* stride) {
  // Rows are rounded up to whole bytes and then to a multiple of four, as bitmaps require: 33
  // pixels need 5 bytes and take 8. The sums run in 64 bits so that large sizes reach the limit
  // check below without wrapping.
  const int64_t rowBytes = ((int64_t{width} + 7) / 8 + 3) / 4 * 4;
  const int64_t total = 40 + 8 + rowBytes * height;
  if (width <= 0 || height <= 0 || total > kOneBitDibLimit) return nullptr;
  // Zeroed memory matters: row padding and the header fields not set below, such as the
  // compression field (0 means uncompressed), rely on it.
  auto* dib = static_cast<BITMAPINFOHEADER*>(std::calloc(1, static_cast<size_t>(total)));
  if (dib == nullptr) throw std::bad_alloc();
  dib->biSize = 40;
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biPlanes = 1;
  dib->biBitCount = 1;
  dib->biSizeImage = static_cast<uint32_t>(rowBytes * height);
  // 72 dots per inch are 72 / 0.0254 = 2834.6 dots per metre, rounded up.
  dib->biXPelsPerMeter = 2835;
  dib->biYPelsPerMeter = 2835;
  dib->biClrUsed = 2;
  *stride = static_cast<size_t>(rowBytes);
  return dib;
}

// The two palette colours of a one-bit picture; false when it is not to be drawn.
bool OneBitPalette(const PDEImageAttrs& attrs, PDEColorSpace space, int family, const PDFGraphicState* gs,
                   PDFColorTransformCollection* transforms, int32_t* stats, int32_t colours[2]) {
  colours[0] = 0;
  colours[1] = kWhite;
  if ((attrs.flags & kPDEImageIsMask) != 0) {
    // A missing graphic state and a fill colour of -1 are treated alike: there is nothing to paint
    // the stencil with, so the picture is counted and dropped.
    const int32_t fill = gs != nullptr ? gs->GetFillRGB() : -1;
    if (fill == -1) {
      CountStatistic(stats, kStatStencilWithoutFill);
      return false;
    }
    colours[0] = fill;
    // The second entry must differ from the fill, or painted and unpainted pixels could not be
    // told apart.
    colours[1] = fill == kWhite ? 0 : kWhite;
  } else if (family == PDFCOLOR_INDEXED) {
    CountStatistic(stats, kStatImageOneBitIndexed);
    PDFColorCollector collector(transforms);
    // Palette indices are passed as fixed-point numbers, so index 1 is fixedOne and not the
    // integer 1; the remaining components stay zero.
    const ASFixed index0[kMaxColorComponents] = {0};
    const ASFixed index1[kMaxColorComponents] = {fixedOne};
    if (!collector.SetColorSpace(space, attrs.intent) || !collector.ToRGB(index0, &colours[0]) ||
        !collector.ToRGB(index1, &colours[1])) {
      // Both entries are reset because the first conversion may have succeeded before the second
      // failed, which would leave a mixed palette.
      colours[0] = 0;
      colours[1] = kWhite;
    }
  }
  // A [1 0] Decode is met by exchanging the palette entries; the packed bits can then be copied
  // unchanged.
  if (HasInvertedDecode(attrs)) std::swap(colours[0], colours[1]);
  return true;
}

// Pictures of one bit per pixel go straight into a one-bit bitmap.
PDF_IMAGE_DATA* ReadOneBitImage(PDEImage image, const PDEImageAttrs& attrs, PDEColorSpace space, int family,
                                const PDFGraphicState* gs, int32_t sourceId, PDFImageList* list,
                                PDFColorTransformCollection* transforms) {
  int32_t* stats = StatisticsOf(list);
  int32_t colours[2];
  if (!OneBitPalette(attrs, space, family, gs, transforms, stats, colours)) return nullptr;
  size_t stride = 0;
  // Size checks happen here, before any data is fetched. Past this point width and height are
  // positive, so the row size used as a divisor below cannot be zero.
  BITMAPINFOHEADER* dib = NewOneBitDib(attrs.width, attrs.height, &stride);
  if (dib == nullptr) {
    CountStatistic(stats, kStatImageTooLarge);
    return nullptr;
  }
  // From here the early returns free the bitmap; the calloc in NewOneBitDib matches the deleter's
  // free.
  MallocBytes owner(reinterpret_cast<uint8_t*>(dib));
  WritePaletteEntry(dib, 0, colours[0]);
  WritePaletteEntry(dib, 1, colours[1]);
  std::vector<uint8_t> packed;
  const ASErrorCode error = PDFLTry([&] {
    packed.resize(PDEImageGetDataLen(image));
    PDEImageGetData(image, 0, packed.data());
  });
  const size_t rowBytes = (static_cast<size_t>(attrs.width) + 7) / 8;
  // Dividing the data size by the row size avoids a product that might overflow. With 10 pixels a
  // row takes 2 bytes, so 39 bytes hold 19 whole rows and a picture of 20 rows is refused. Surplus
  // bytes at the end are accepted.
  if (error != kASErrNone || packed.size() / rowBytes < static_cast<size_t>(attrs.height)) {
    CountStatistic(stats, error == kASErrLimit ? kStatImageTooLarge : kStatImageDataError);
    return nullptr;
  }
  // The 8 bytes skipped are the two palette entries.
  uint8_t* pixels = reinterpret_cast<uint8_t*>(dib + 1) + 8;
  // Source rows run from the top and are byte-aligned, while the bitmap starts with the bottom row
  // and pads to four bytes. That is why the two sides step by different sizes and row 0 lands at
  // height - 1.
  for (int32_t r = 0; r < attrs.height; ++r)
    std::memcpy(pixels + static_cast<size_t>(attrs.height - 1 - r) * stride, packed.data() + r * rowBytes, rowBytes);
  const int32_t key = (attrs.flags & kPDEImageIsMask) != 0 ? colours[1] : -1;
  return create_image_data(sourceId, reinterpret_cast<BITMAPINFOHEADER*>(owner.release()), attrs.width, attrs.height,
                           1, key, nullptr, 0, 0, false, 0, list);
}

// A stencil mask in the fill colour over a background of white (black when the fill is white).
PDF_IMAGE_DATA* ReadStencil(const ImageSamples& samples, const PDFGraphicState* gs, int32_t sourceId,
                            PDFImageList* list) {
  // BuildImage comes here for stencils that the one-bit path does not take, namely those with a
  // soft mask or with a fill opacity other than full.
  const int32_t fill = gs != nullptr ? gs->GetFillRGB() : -1;
  if (fill == -1) {
    CountStatistic(StatisticsOf(list), kStatStencilWithoutFill);
    return nullptr;
  }
  // This colour is also handed to create_image_data as the key, so it has to differ from the fill.
  const int32_t background = fill == kWhite ? 0 : kWhite;
  int stride = 0;
  BITMAPINFOHEADER* dib = newdib(samples.width, samples.height, 24, &stride);
  if (dib == nullptr) throw std::bad_alloc();
  uint8_t* pixels = DibPixels(dib);
  for (int32_t y = 0; y < samples.height; ++y) {
    uint8_t* p = pixels + static_cast<size_t>(y) * stride;
    // The samples already run bottom-up, so row y goes to row y of the bitmap. The bitmap steps by
    // its own stride, which may be wider than the three bytes per pixel written here.
    const uint8_t* s = samples.bytes.data() + static_cast<size_t>(y) * samples.width;
    for (int32_t x = 0; x < samples.width; ++x, p += 3) {
      // getimagesamples has already applied a [1 0] Decode to stencils, so sample 0 means paint
      // here whatever the image's Decode says; testing Decode again would undo it.
      const COLORREF c = static_cast<COLORREF>(s[x] == 0 ? fill : background);
      p[0] = RasterGetB(c);
      p[1] = RasterGetG(c);
      p[2] = RasterGetR(c);
    }
  }
  return create_image_data(sourceId, dib, samples.width, samples.height, 24, background, nullptr, 0, 0, false, 0,
                           list);
}

// The soft mask's samples as an alpha plane (0 transparent .. 255 opaque).
struct AlphaPlane {
  // Null means that there is no plane and the picture is opaque. Rows run bottom-up like the
  // samples. The plane carries its own size because a soft mask need not match the picture's.
  MallocBytes bytes;
  int32_t width = 0;
  int32_t height = 0;
};

// On failure out is left untouched, so the caller carries on as if the image had no soft mask.
bool ReadSoftMask(PDEImage image, DocumentContext* context, AlphaPlane* out) {
  PDEImage mask = nullptr;
  if (PDFLTry([&] { mask = PDEImageGetSMask(image); }) != kASErrNone || mask == nullptr) return false;
  ImageSamples samples;
  PDEImageAttrs attrs;
  const bool read = getimagesamples(mask, &samples, context) &&
                    PDFLTry([&] { PDEImageGetAttrs(mask, &attrs, sizeof attrs); }) == kASErrNone;
  // The mask is released whether or not reading worked, and after the last use of it; the
  // attributes are fetched above for that reason.
  PDFLTry([&] { PDERelease(mask); });
  if (!read) return false;
  const size_t pixels = static_cast<size_t>(samples.width) * samples.height;
  const int bytesPerSample = samples.bitsPerComponent == 16 ? 2 : 1;
  // The step passes over all components of a pixel, while the loop reads just the first one as the
  // mask value.
  const size_t step = static_cast<size_t>(samples.components) * bytesPerSample;
  // The largest value of the depth scales samples to 0..255. At 4 bits it is 15, so sample 7 gives
  // 7 * 255 / 15 = 119. At 16 bits the product 65535 * 255 still fits in 32 bits.
  const uint32_t maximum = samples.bitsPerComponent == 16 ? 65535u : (1u << samples.bitsPerComponent) - 1;
  const bool inverted = HasInvertedDecode(attrs);
  out->bytes = AllocateBytes(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* s = samples.bytes.data() + i * step;
    const uint32_t v = bytesPerSample == 2 ? (uint32_t{s[0]} << 8 | s[1]) : s[0];
    const uint8_t a = static_cast<uint8_t>(v * 255 / maximum);
    // getimagesamples leaves the Decode of non-stencils alone, so [1 0] is applied here: 119
    // becomes 136.
    out->bytes.get()[i] = inverted ? static_cast<uint8_t>(255 - a) : a;
  }
  out->width = samples.width;
  out->height = samples.height;
  return true;
}

// The image of the "Mask" stream: sample value 1 marks a removed pixel. False when it cannot be read
// or its size differs from the image's (counted).
bool ReadExplicitMask(PDEImage image, const ImageSamples& picture, DocumentContext* context,
                      std::vector<uint8_t>* removed) {
  PDEImage mask = nullptr;
  if (PDFLTry([&] {
        const CosObj stream = CosDictGetKeyString(PDEImageGetCosObj(image), "Mask");
        mask = PDEImageCreateFromCosObj(stream, nullptr);
      }) != kASErrNone)
    return false;
  ImageSamples samples;
  const bool read = getimagesamples(mask, &samples, context);
  // Released before the result is tested, so that a failed read does not leak the mask.
  PDFLTry([&] { PDERelease(mask); });
  if (!read) return false;
  // No scaling is done: the flags are matched with the picture's pixels by index, so both must
  // have the same width and height. On a mismatch the caller draws the picture without this mask.
  if (samples.width != picture.width || samples.height != picture.height) {
    CountStatistic(context, kStatMaskSizeDiffers);
    return false;
  }
  // Mask and picture both come from getimagesamples with their rows reversed, so equal indices
  // mean the same pixel.
  removed->assign(samples.bytes.begin(), samples.bytes.begin() + static_cast<ptrdiff_t>(samples.width) * samples.height);
  return true;
}

// A colour-key mask: a [min max] range per component; a pixel whose components all lie in their
// ranges is removed. Each pixel's components are judged together.
bool ReadColourKeyMask(PDEImage image, const ImageSamples& picture, std::vector<uint8_t>* removed) {
  const int components = picture.components;
  std::vector<int32_t> ranges;
  if (PDFLTry([&] {
        const CosObj array = CosDictGetKeyString(PDEImageGetCosObj(image), "Mask");
        // An entry of another type or length leaves ranges empty, which the test below turns into
        // false; the picture is then drawn without a colour key.
        if (CosObjGetType(array) != CosArray || CosArrayLength(array) != 2 * components) return;
        for (int i = 0; i < 2 * components; ++i) ranges.push_back(CosIntegerValue(CosArrayGet(array, i)));
      }) != kASErrNone ||
      ranges.empty())
    return false;
  const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
  const int bytesPerSample = picture.bitsPerComponent == 16 ? 2 : 1;
  removed->assign(pixels, 0);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* s = picture.bytes.data() + i * components * bytesPerSample;
    bool inside = true;
    for (int k = 0; k < components && inside; ++k) {
      // The ranges are compared with raw samples, before Decode and colour conversion. At 16 bits
      // the high byte comes first: 0x12 0x34 is 4660. With ranges 250..255 for three components,
      // (252, 255, 250) is removed and (252, 255, 249) stays.
      const int32_t v = bytesPerSample == 2 ? (s[2 * k] << 8 | s[2 * k + 1]) : s[k];
      inside = v >= ranges[2 * k] && v <= ranges[2 * k + 1];
    }
    (*removed)[i] = inside ? 1 : 0;
  }
  return true;
}

PDF_IMAGE_DATA* ReadColourImage(PDEImage image, const PDEImageAttrs& attrs, PDEColorSpace space,
                                const ImageSamples& samples, ASFixed fillAlpha, int32_t sourceId, PDFImageList* list,
                                PDFColorTransformCollection* transforms) {
  DocumentContext* context = list != nullptr ? list->GetContext() : nullptr;
  AlphaPlane alpha;
  std::vector<uint8_t> removed;
  bool hasSoftMask = false;
  // If the query raises, the flag keeps its false and the other kinds of mask are still
  // considered.
  PDFLTry([&] { hasSoftMask = PDEImageHasSMask(image); });
  // A soft mask takes precedence over the Mask entry, as PDF prescribes. The readers' results are
  // ignored on purpose of this order: a mask that fails leaves its plane empty, and no other kind
  // is tried in its place.
  if (hasSoftMask) {
    ReadSoftMask(image, context, &alpha);
  } else if ((attrs.flags & kPDEImageEncodedMask) != 0) {
    ReadExplicitMask(image, samples, context, &removed);
  } else if ((attrs.flags & kPDEImageColorKeyMask) != 0) {
    ReadColourKeyMask(image, samples, &removed);
  }
  if (fillAlpha < fixedOne) {
    CountStatistic(context, kStatImageConstantOpacity);
    // Opacity is 16.16 fixed point: one half is 32768, and 32768 * 255 / 65536 = 127. Negative
    // values count as 0.
    const int64_t scaled = static_cast<int64_t>(std::max<ASFixed>(fillAlpha, 0)) * 255 / 65536;
    if (!alpha.bytes) {
      const size_t pixels = static_cast<size_t>(samples.width) * samples.height;
      alpha.bytes = AllocateBytes(pixels);
      std::memset(alpha.bytes.get(), static_cast<int>(scaled), pixels);
      alpha.width = samples.width;
      alpha.height = samples.height;
    } else {
      // With a soft mask present the opacity multiplies the plane, over the mask's own size and
      // not the picture's. At one half, 200 becomes 100.
      const size_t pixels = static_cast<size_t>(alpha.width) * alpha.height;
      for (size_t i = 0; i < pixels; ++i)
        alpha.bytes.get()[i] = static_cast<uint8_t>(alpha.bytes.get()[i] * int64_t{std::max<ASFixed>(fillAlpha, 0)} / 65536);
    }
  }
  // If no pixel is removed, the flags are dropped, so that no key colour is set for a picture
  // without holes.
  if (!removed.empty() && std::none_of(removed.begin(), removed.end(), [](uint8_t v) { return v != 0; }))
    removed.clear();
  if (alpha.bytes) {
    const size_t pixels = static_cast<size_t>(alpha.width) * alpha.height;
    // A plane that is 255 throughout has no effect, so it is dropped and the record gets none.
    if (std::all_of(alpha.bytes.get(), alpha.bytes.get() + pixels, [](uint8_t v) { return v == 255; }))
      alpha.bytes.reset();
  }
  PDFColorCollector collector(transforms);
  if (!collector.SetColorSpace(space, attrs.intent)) return nullptr;
  const ASFixed* decode = (attrs.flags & kPDEImageHaveDecode) != 0 ? attrs.decode : nullptr;
  // The page's Decode array (or its absence) is meant for the stored samples: inverted ink in
  // Adobe's CMYK JPEGs, which our decoder gives as ink already.
  ASFixed adobeDecode[8];
  // The component count is tested first because IsAdobeInvertedJpeg fetches the whole JPEG stream
  // again.
  if (samples.components == 4 && IsAdobeInvertedJpeg(image)) {
    for (int k = 0; k < 4; ++k) {
      // The ends of each range change places: no Decode, meaning [0 1], becomes [1 0], and an
      // explicit [1 0] becomes [0 1].
      adobeDecode[2 * k] = decode != nullptr ? decode[2 * k + 1] : fixedOne;
      adobeDecode[2 * k + 1] = decode != nullptr ? decode[2 * k] : 0;
    }
    // decode now points into the local array, which therefore has to live until ImageToDib has
    // run.
    decode = adobeDecode;
  }
  BITMAPINFOHEADER* dib =
      collector.ImageToDib(samples.bytes.data(), samples.bytes.size(), removed.empty() ? nullptr : removed.data(),
                           kRemovedColour, samples.width, samples.height, samples.bitsPerComponent, decode);
  if (dib == nullptr) return nullptr;
  // 0xFF00FF reads the same with red and blue exchanged, so the key does not depend on the byte
  // order of the colour.
  const int32_t key = removed.empty() ? -1 : kRemovedColour;
  // The plane is released into the call, so this function no longer frees it; without a plane a
  // null is passed.
  return create_image_data(sourceId, dib, samples.width, samples.height, 24, key, alpha.bytes.release(), alpha.width,
                           alpha.height, false, 0, list);
}

bool ReadInterpolate(const CosObj& dict, int32_t* stats) {
  const CosObj entry = CosDictGetKeyString(dict, "Interpolate");
  // A missing entry is not counted. One that is present but not a boolean is counted as an entry
  // and then treated as off.
  if (CosObjGetType(entry) == CosNull) return false;
  CountStatistic(stats, kStatImageInterpolateEntry);
  const bool on = CosObjGetType(entry) == CosBoolean && CosBooleanValue(entry);
  if (on) CountStatistic(stats, kStatImageInterpolateTrue);
  return on;
}

void AppendUnitSquare(PDFShape* shape) {
  // PDF images occupy the unit square of their own space, so this path under the picture's matrix
  // covers the area the picture would.
  PDFPathSegment square;
  square.kind = PDFSEG_RECT;
  square.pointCount = 4;
  square.hasPDFPoints = true;
  square.pdfPoints[0] = {0, 0};
  square.pdfPoints[1] = {fixedOne, 0};
  square.pdfPoints[2] = {fixedOne, fixedOne};
  square.pdfPoints[3] = {0, fixedOne};
  if (!shape->AddSegment(square, false)) throw std::bad_alloc();
}

}  // namespace

int32_t swaprgb(int32_t colour) {
  // Unsigned arithmetic keeps a set top bit from smearing in the right shift. 0x00112233 becomes
  // 0x00332211; green and the top byte stay, and a second call restores the input.
  const uint32_t c = static_cast<uint32_t>(colour);
  return static_cast<int32_t>((c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu));
}

PDFObject* makeimageobject(PDF_IMAGE_DATA* data, const ASFixedMatrix* matrix, const PDFGraphicState* gs,
                           ASFixed fillAlpha, ASFixed strokeAlpha, bool interpolate, PDFClipContainer* clip,
                           bool opaqueContext, PDFImageList* list) {
  if (data == nullptr) return nullptr;
  // Without a list this guard frees the data on the returns that do not use it. With a list it
  // holds null, because the list owns the record.
  std::unique_ptr<PDF_IMAGE_DATA, void (*)(PDF_IMAGE_DATA*)> unlisted(list == nullptr ? data : nullptr,
                                                                       freeimagedata);
  int32_t* stats = StatisticsOf(list);
  if (data->singleColor != -1) {
    // The one colour is also the key colour, so no pixel would show.
    if (data->singleColor == data->transparentColor) {
      CountStatistic(stats, kStatImageTransparent);
      return nullptr;
    }
    // One colour is not enough when the record is masked: its shape still matters, so it goes on
    // as a picture.
    if (!data->masked) {
      CountStatistic(stats, kStatImageAsShape);
      auto shape = std::make_unique<PDFShape>();
      shape->SetPaintOp(PDFPAINT_FILL);
      shape->SetStrokeColor(-1);
      shape->SetFillColor(data->singleColor);
      shape->SetGraphicState(nullptr, fillAlpha, strokeAlpha);
      shape->SetMatrix(*matrix);
      shape->UpdateLineWidth();
      AppendUnitSquare(shape.get());
      AttachClip(shape.get(), clip);
      shape->SetOpaqueContext(opaqueContext);
      // The shape has copied the colour and needs no pixels, so data without a list is freed on
      // this return.
      return shape.release();
    }
  }
  auto picture = std::make_unique<PDFImage>();
  picture->SetGraphicState(gs, fillAlpha, strokeAlpha);
  picture->SetImageMatrix(*matrix);
  picture->SetInterpolate(interpolate);
  picture->SetImageData(data);
  AttachClip(picture.get(), clip);
  picture->SetOpaqueContext(opaqueContext);
  unlisted.release();  // a picture outside any list owns its data from here
  return picture.release();
}

PDFObject* BuildImage(PDEImage image, const ASFixedMatrix* matrix, const PDFGraphicState* gs, ASFixed fillAlpha,
                      ASFixed strokeAlpha, PDFClipContainer* clip, bool opaqueContext, PDFImageList* list,
                      PDFColorTransformCollection* transforms) {
  int32_t* stats = StatisticsOf(list);
  DocumentContext* context = list != nullptr ? list->GetContext() : nullptr;
  PDEImageAttrs attrs;
  CosObj dict;
  bool indirect = false;
  int32_t objectId = -1;
  PDEColorSpace space = nullptr;
  if (PDFLTry([&] {
        dict = PDEImageGetCosObj(image);
        indirect = CosObjIsIndirect(dict);
        objectId = CosObjGetID(dict);
        PDEImageGetAttrs(image, &attrs, sizeof attrs);
        // Stencils have no colour space, so space stays null and the defaults of one component and
        // no family apply below.
        if ((attrs.flags & kPDEImageIsMask) == 0) space = PDEImageGetColorSpace(image);
      }) != kASErrNone) {
    CountStatistic(stats, kStatImageDataError);
    return nullptr;
  }
  const bool interpolate = ReadInterpolate(dict, stats);
  const bool stencil = (attrs.flags & kPDEImageIsMask) != 0;
  // A stencil's pixels hold the current fill colour, so it must not be shared under its object
  // number. Inline images have no number of their own. Both get -1.
  const int32_t sourceId = indirect && !stencil ? objectId : -1;
  // What the record holds depends on the image object alone, and on the fill opacity (which picks
  // the way one-bit pictures are read): pictures read at full opacity serve later pages too.
  const bool reusable = list != nullptr && sourceId != -1 && fillAlpha == fixedOne;
  if (list != nullptr) {
    PDF_IMAGE_DATA* known = list->FindImage(sourceId);
    if (known == nullptr && reusable) known = list->ReuseImage(sourceId);
    // A known record skips the decoding, while matrix, opacity, clip and interpolation still come
    // from this use.
    if (known != nullptr)
      return makeimageobject(known, matrix, gs, fillAlpha, strokeAlpha, interpolate, clip, opaqueContext, list);
  }

  int components = 1;
  int family = PDFCOLOR_NONE;
  if (space != nullptr) {
    ASAtom name = 0;
    if (PDFLTry([&] {
          components = PDEColorSpaceGetNumComps(space);
          name = PDEColorSpaceGetName(space);
        }) != kASErrNone)
      return nullptr;
    const PDFColorFamilyRow* row = findcolorspacefamily(name);
    if (row == nullptr) {
      CountStatistic(stats, kStatImageColourSpaceUnknown);
      return nullptr;
    }
    family = row->family;
    // The family counters lie side by side and families count from 1, so family 1 uses the first
    // slot.
    CountStatistic(stats, kStatImageFamily1 + family - 1);
  }
  const int bitsPerPixel = stencil ? 1 : attrs.bitsPerComponent * components;

  bool hasSoftMask = false;
  PDFLTry([&] { hasSoftMask = PDEImageHasSMask(image); });
  // Tried first since it avoids decoding; null means that the picture does not qualify and must be
  // read in another way.
  PDF_IMAGE_DATA* data = KeepJpegAsItIs(image, attrs, family, fillAlpha, hasSoftMask, sourceId, list);
  // The one-bit path passes no alpha plane, so a soft mask or a reduced opacity sends the picture
  // through unpacked samples. A null from ReadOneBitImage is final and is not retried that way.
  if (data == nullptr && bitsPerPixel == 1 && !hasSoftMask && fillAlpha == fixedOne) {
    data = ReadOneBitImage(image, attrs, space, family, gs, sourceId, list, transforms);
  } else if (data == nullptr) {
    ImageSamples samples;
    if (!getimagesamples(image, &samples, context)) return nullptr;
    if (stencil) {
      if (gs == nullptr) return nullptr;
      data = ReadStencil(samples, gs, sourceId, list);
    } else {
      data = ReadColourImage(image, attrs, space, samples, fillAlpha, sourceId, list, transforms);
    }
  }
  if (data == nullptr) return nullptr;
  // A record that came back under another sourceId is not marked, as it does not stand for this
  // object number. reusable already implies a list.
  if (reusable && data->sourceId == sourceId) list->MarkReusable(data);
  return makeimageobject(data, matrix, gs, fillAlpha, strokeAlpha, interpolate, clip, opaqueContext, list);
}
