#include "PDFImageList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DocumentContext.h"
#include "PackedBitmap.h"
#include "PDFPendingPicture.h"
#include "PdfFixtures.h"
#include "RasterImage.h"
#include "ReaderStatistics.h"
#include "ShellCommand.h"
#include "WriterPicture.h"

namespace {

using Pixel = std::function<COLORREF(int x, int y)>;

// A 24-bit bitmap whose pixel (x, y) (y counted from the bottom row) is given.
BITMAPINFOHEADER* Dib24(int width, int height, const Pixel& pixel) {
  int stride = 0;
  BITMAPINFOHEADER* dib = newdib(width, height, 24, &stride);
  uint8_t* bits = DibPixels(dib);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      uint8_t* p = bits + y * stride + 3 * x;
      p[0] = RasterGetB(c);
      p[1] = RasterGetG(c);
      p[2] = RasterGetR(c);
    }
  return dib;
}

// A one-bit bitmap with a black and white palette.
BITMAPINFOHEADER* Dib1(int width, int height, const std::function<bool(int, int)>& set) {
  const int stride = ((width + 7) / 8 + 3) / 4 * 4;
  auto* dib = static_cast<BITMAPINFOHEADER*>(std::calloc(1, 40 + 8 + size_t(stride) * height));
  dib->biSize = 40;
  dib->biWidth = width;
  dib->biHeight = height;
  dib->biPlanes = 1;
  dib->biBitCount = 1;
  dib->biSizeImage = uint32_t(stride * height);
  dib->biClrUsed = 2;
  uint8_t* palette = reinterpret_cast<uint8_t*>(dib + 1);
  palette[4] = palette[5] = palette[6] = 255;
  uint8_t* bits = palette + 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (set(x, y)) bits[y * stride + x / 8] |= uint8_t(0x80 >> (x % 8));
  return dib;
}

COLORREF Noise(int x, int y) { return RasterRGB(uint8_t(x * 7), uint8_t(y * 13), uint8_t(x ^ y)); }

struct Made {
  DocumentContext context;
  PDFImageList list{&context};
};

// What ImageMagick says of the record's encoded picture: format, size and whether it has alpha.
std::string Identify(const PDF_IMAGE_DATA* record) {
  fixtures::TempFolder dir;
  const char* extension[] = {"bmp", "jpg", "png", "gif"};
  std::string path = dir / (std::string("p.") + extension[record->format]);
  std::string bytes(reinterpret_cast<const char*>(record->encoded), size_t(record->encodedSize));
  if (record->format == PDFPICTURE_DIB) {
    // A packed bitmap gets its file header to be a .bmp file.
    std::string header(14, '\0');
    const uint32_t size = uint32_t(14 + bytes.size());
    uint32_t offset = 14 + 40;
    uint32_t colours = 0;
    std::memcpy(&colours, bytes.data() + 32, 4);
    offset += colours * 4;
    header[0] = 'B', header[1] = 'M';
    std::memcpy(header.data() + 2, &size, 4);
    std::memcpy(header.data() + 10, &offset, 4);
    bytes = header + bytes;
  }
  std::ofstream(path, std::ios::binary) << bytes;
  std::string out;
  testsupport::Run("identify -format '%m %w %h %A' " + testsupport::Quote(path), &out);
  return out;
}

TEST(ImageDataList, FormatFollowsSizeDepthAndMask) {
  struct Case {
    int width, height, bpp;
    int32_t transparent;
    int format;
    const char* identified;
  } cases[] = {
      {40, 40, 24, -1, PDFPICTURE_PNG, "PNG 40 40 False"},
      {32, 100, 24, -1, PDFPICTURE_DIB, "BMP3 32 100 False"},
      {100, 100, 1, -1, PDFPICTURE_DIB, "BMP3 100 100 False"},
      {20, 20, 24, 0x00FF00, PDFPICTURE_PNG, "PNG 20 20"},  // masked: PNG whatever its size
  };
  for (const Case& c : cases) {
    Made m;
    BITMAPINFOHEADER* dib =
        c.bpp == 1 ? Dib1(c.width, c.height, [](int x, int y) { return (x + y) % 3 == 0; }) : Dib24(c.width, c.height, Noise);
    PDF_IMAGE_DATA* record =
        create_image_data(-1, dib, c.width, c.height, c.bpp, c.transparent, nullptr, 0, 0, false, 0, &m.list);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->format, c.format) << c.width << "x" << c.height;
    EXPECT_EQ(Identify(record).rfind(c.identified, 0), 0u) << Identify(record);
    EXPECT_EQ(record->masked, c.transparent != -1);
  }
}

// Plain text writes no picture: its records are stored, not packed; the pixels are the same.
TEST(ImageDataList, PicturesForPlainTextAreStoredUnpacked) {
  std::vector<uint8_t> pixels[2];
  int32_t sizes[2] = {};
  for (int i = 0; i < 2; ++i) {
    Made m;
    m.context.Options().outputType = i == 0 ? PDFOUT_TEXT : PDFOUT_RTF;
    PDF_IMAGE_DATA* record = create_image_data(-1, Dib24(300, 200, [](int x, int) { return RasterRGB(uint8_t(x), 40, 90); }),
                                               300, 200, 24, -1, nullptr, 0, 0, false, 0, &m.list);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->format, PDFPICTURE_PNG);
    sizes[i] = record->encodedSize;
    RasterImage back(record->encoded, uint32_t(record->encodedSize), RASTER_FORMAT_PNG);
    ASSERT_TRUE(back.IsValid());
    pixels[i].assign(back.GetBits(0), back.GetBits(0) + size_t(back.GetEffWidth()) * back.GetHeight());
  }
  EXPECT_GT(sizes[0], 300 * 200 * 3);
  EXPECT_LT(sizes[1], 300 * 200 * 3 / 10);
  EXPECT_EQ(pixels[0], pixels[1]);
}

TEST(ImageDataList, UniformPicturesKnowTheirColour) {
  Made m;
  // One colour: the single colour is set, and a transparent colour of another value is pointless.
  PDF_IMAGE_DATA* red = create_image_data(-1, Dib24(50, 50, [](int, int) { return RasterRGB(200, 0, 0); }), 50, 50,
                                          24, 0x00FF00, nullptr, 0, 0, false, 0, &m.list);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->singleColor, int32_t(RasterRGB(200, 0, 0)));
  EXPECT_EQ(red->transparentColor, -1);
  EXPECT_FALSE(red->masked);
  // Colours a step apart in each channel count as one.
  PDF_IMAGE_DATA* near = create_image_data(
      -1, Dib24(50, 50, [](int x, int) { return x % 2 ? RasterRGB(10, 10, 10) : RasterRGB(11, 9, 11); }), 50, 50, 24,
      -1, nullptr, 0, 0, false, 0, &m.list);
  EXPECT_EQ(near->singleColor, int32_t(RasterRGB(11, 9, 11)));
  // A one-bit picture all of one index.
  PDF_IMAGE_DATA* white = create_image_data(-1, Dib1(64, 64, [](int, int) { return true; }), 64, 64, 1, -1, nullptr,
                                            0, 0, false, 0, &m.list);
  EXPECT_EQ(white->singleColor, 0xFFFFFF);
  EXPECT_EQ(m.context.Statistics()[kStatUniformOneBit], 1);
  EXPECT_EQ(m.context.Statistics()[kStatTransparentDropped], 1);
}

TEST(ImageDataList, GreyPicturesAreStoredGrey) {
  Made m;
  PDF_IMAGE_DATA* grey = create_image_data(
      -1, Dib24(60, 40, [](int x, int) { return RasterRGB(uint8_t(x * 4), uint8_t(x * 4), uint8_t(x * 4)); }), 60, 40,
      24, -1, nullptr, 0, 0, false, 0, &m.list);
  EXPECT_TRUE(grey->grey);
  EXPECT_EQ(Identify(grey), "PNG 60 40 False");
  RasterImage decoded(grey->encoded, uint32_t(grey->encodedSize), RASTER_FORMAT_PNG);
  EXPECT_EQ(decoded.GetBpp(), 8u);
  EXPECT_EQ(decoded.GetPixelColor(10, 0).rgbRed, 40);
  // Black and white only: one bit per pixel.
  PDF_IMAGE_DATA* bw = create_image_data(
      -1, Dib24(60, 40, [](int x, int y) { return (x + y) % 2 ? RasterRGB(0, 0, 0) : RasterRGB(255, 255, 255); }), 60,
      40, 24, -1, nullptr, 0, 0, false, 0, &m.list);
  RasterImage decodedBw(bw->encoded, uint32_t(bw->encodedSize), RASTER_FORMAT_PNG);
  EXPECT_TRUE(bw->grey);
  EXPECT_EQ(decodedBw.GetBpp(), 1u);
}

TEST(ImageDataList, GeneratedPicturesAreSharedAndSourcesFound) {
  Made m;
  auto make = [&](int32_t source) {
    return create_image_data(source, Dib24(40, 40, Noise), 40, 40, 24, -1, nullptr, 0, 0, false, 0, &m.list);
  };
  PDF_IMAGE_DATA* first = make(-1);
  PDF_IMAGE_DATA* second = make(-1);
  EXPECT_EQ(first, second);  // identical strips share one record
  EXPECT_EQ(m.list.GetCount(), 1);
  PDF_IMAGE_DATA* fromObject = make(12);
  EXPECT_NE(fromObject, first);  // records of image objects are never merged by content
  PDF_IMAGE_DATA* again = make(12);
  EXPECT_EQ(again, fromObject);
  EXPECT_EQ(again->referenceCount, 0);  // the caller adds one per page object
  EXPECT_EQ(m.list.FindImage(12), fromObject);
  EXPECT_EQ(m.list.FindImage(-1), nullptr);
  EXPECT_EQ(m.list.GetCount(), 2);
  EXPECT_NE(first->imageId, fromObject->imageId);
  const int32_t lastId = fromObject->imageId;
  m.list.ClearImageData();
  EXPECT_EQ(m.list.GetCount(), 0);
  EXPECT_GT(make(12)->imageId, lastId);  // numbers are never reused
}

TEST(ImageDataList, OutputTypesChooseGifAndAlphaForKeys) {
  Made mobi;
  mobi.context.Options().outputType = PDFOUT_MOBI;
  PDF_IMAGE_DATA* gif = create_image_data(-1, Dib24(40, 40, Noise), 40, 40, 24, -1, nullptr, 0, 0, false, 0, &mobi.list);
  EXPECT_EQ(gif->format, PDFPICTURE_GIF);
  EXPECT_EQ(Identify(gif), "GIF 40 40 False");

  Made html;
  html.context.Options().outputType = PDFOUT_HTML;
  const COLORREF key = RasterRGB(255, 0, 255);
  PDF_IMAGE_DATA* keyed = create_image_data(
      -1, Dib24(40, 40, [&](int x, int y) { return x < 10 ? key : Noise(x, y); }), 40, 40, 24, int32_t(key), nullptr, 0,
      0, false, 0, &html.list);
  RasterImage decoded(keyed->encoded, uint32_t(keyed->encodedSize), RASTER_FORMAT_PNG);
  ASSERT_TRUE(decoded.AlphaIsValid());
  EXPECT_EQ(decoded.AlphaGet(5, 5), 0);
  EXPECT_EQ(decoded.AlphaGet(20, 5), 255);
}

TEST(ImageDataList, AlphaPlanesOfAnotherSizeAreBounded) {
  Made m;
  // A mask larger both ways: the picture grows to the mask's size and keeps it.
  auto* alpha = static_cast<uint8_t*>(std::malloc(80 * 60));
  for (int i = 0; i < 80 * 60; ++i) alpha[i] = uint8_t(i % 251);
  PDF_IMAGE_DATA* grown =
      create_image_data(-1, Dib24(40, 30, Noise), 40, 30, 24, -1, alpha, 80, 60, false, 0, &m.list);
  EXPECT_EQ(grown->width, 80);
  EXPECT_EQ(grown->height, 60);
  EXPECT_EQ(Identify(grown), "PNG 80 60 True");
  // A mask smaller one way: the picture grows to the larger sides, the mask no longer fits and goes.
  alpha = static_cast<uint8_t*>(std::malloc(20 * 90));
  std::memset(alpha, 7, 20 * 90);
  PDF_IMAGE_DATA* dropped =
      create_image_data(-1, Dib24(40, 30, Noise), 40, 30, 24, -1, alpha, 20, 90, false, 0, &m.list);
  EXPECT_EQ(dropped->width, 40);
  EXPECT_EQ(dropped->height, 90);
  EXPECT_EQ(m.context.Statistics()[kStatAlphaDroppedForSize], 1);
  // A wide picture under a tall mask would need 4 billion pixels: the mask is dropped instead.
  alpha = static_cast<uint8_t*>(std::malloc(2 * 60000));
  std::memset(alpha, 7, 2 * 60000);
  PDF_IMAGE_DATA* bounded =
      create_image_data(-1, Dib24(60000, 2, Noise), 60000, 2, 24, -1, alpha, 2, 60000, false, 0, &m.list);
  ASSERT_NE(bounded, nullptr);
  EXPECT_EQ(bounded->width, 60000);
  EXPECT_EQ(bounded->height, 2);
  EXPECT_EQ(m.context.Statistics()[kStatAlphaTooLarge], 1);
}

// An image object's picture under a soft mask of an alpha plane with a gradient and holes, of the
// picture's size or of half its size (which the picture cannot take: it goes without), or without.
enum class Mask { kFull, kHalf, kNone };

PDF_IMAGE_DATA* MaskedPicture(int32_t sourceId, int width, int height, PDFImageList* list, Mask mask = Mask::kFull) {
  const int w = mask == Mask::kHalf ? width / 2 : width, h = mask == Mask::kHalf ? height / 2 : height;
  uint8_t* alpha = mask == Mask::kNone ? nullptr : static_cast<uint8_t*>(std::malloc(size_t(w) * h));
  for (int y = 0; alpha != nullptr && y < h; ++y)
    for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = (x / 50 + y / 50) % 5 == 0 ? 0 : uint8_t(x * 255 / w);
  return create_image_data(sourceId, Dib24(width, height, Noise), width, height, 24, -1, alpha, w, h, false, 0, list);
}

std::vector<uint8_t> BytesOf(const WriterPicture& p) { return std::vector<uint8_t>(p.data, p.data + p.size); }

// A colour picture waits as pixels until it is wanted where writers seldom take it as it is: a
// writer gets from them exactly what it got from the bytes the reader used to encode at once, in
// every output and placement, and one that changes the picture leaves it unencoded.
TEST(ImageDataList, ColourPicturesWaitAsPixelsForTheWriter) {
  constexpr int32_t kDegree = 1 << 16;
  constexpr int kWidth = 900, kHeight = 700;
  struct Placement {
    const char* name;
    WriterPicturePlacement placement;
    int32_t flags;
  };
  const Placement placements[] = {
      {"as drawn at 72 dpi", {0, false, kWidth * 20, kHeight * 20}, 0},
      {"at 300 dpi", {0, false, kWidth * 24 / 5, kHeight * 24 / 5}, 0},
      {"small", {0, false, kWidth * 2, kHeight * 2}, 0},
      {"turned and small", {90 * kDegree, false, kWidth * 3, kHeight * 3}, 0},
      {"mirrored", {0, true, kWidth * 20, kHeight * 20}, 0},
      {"greyed", {180 * kDegree, false, kWidth * 20, kHeight * 20}, 0x10},
  };
  for (Mask mask : {Mask::kFull, Mask::kHalf, Mask::kNone}) {
    for (PDFDocumentOutputType output : {PDFOUT_RTF, PDFOUT_XLS, PDFOUT_EPUB}) {
      for (const Placement& c : placements) {
        SCOPED_TRACE(std::to_string(int(mask)) + " " + std::to_string(output) + " " + c.name);
        Made m;
        m.context.Options().outputType = output;
        PDF_IMAGE_DATA* waiting = MaskedPicture(7, kWidth, kHeight, &m.list, mask);
        PDF_IMAGE_DATA* encoded = MaskedPicture(8, kWidth, kHeight, &m.list, mask);
        ASSERT_TRUE(waiting != nullptr && encoded != nullptr);
        // Where the writer mostly takes the bytes as they are, they are made at once.
        const bool waits = WritersRarelyTakeAsItIs(output, waiting->masked);
        EXPECT_EQ(waiting->pending != nullptr, waits);
        EXPECT_EQ(waiting->encoded == nullptr, waits);
        ASSERT_TRUE(imagedataencode(encoded));
        EXPECT_EQ(encoded->pending, nullptr);

        WriterPicture fromPixels, fromBytes;
        const bool ok = PrepareWriterPicture(WriterPictureSourceOf(waiting), c.placement, output, c.flags, nullptr,
                                             &fromPixels);
        ASSERT_TRUE(PrepareWriterPicture(WriterPictureSourceOf(encoded), c.placement, output, c.flags, nullptr,
                                         &fromBytes));
        ASSERT_TRUE(ok);
        EXPECT_EQ(fromPixels.format, fromBytes.format);
        EXPECT_EQ(fromPixels.pixelWidth, fromBytes.pixelWidth);
        EXPECT_EQ(fromPixels.pixelHeight, fromBytes.pixelHeight);
        EXPECT_EQ(fromPixels.angle, fromBytes.angle);
        EXPECT_EQ(fromPixels.mirrored, fromBytes.mirrored);
        EXPECT_TRUE(BytesOf(fromPixels) == BytesOf(fromBytes));
        // Only a picture wanted as it is gets the record's own bytes.
        const bool asItIs = fromBytes.data == encoded->encoded;
        if (waits) EXPECT_EQ(waiting->pending == nullptr, asItIs);
        if (asItIs) EXPECT_EQ(fromPixels.data, waiting->encoded);
      }
    }
  }
}

// Pictures waiting as pixels on one page stay within a bound: past it they are encoded as read, and
// the next page starts afresh.
TEST(ImageDataList, WaitingPixelsAreBoundedOnAPage) {
  Made m;
  m.context.Options().outputType = PDFOUT_XLS;
  int waiting = 0;
  for (int32_t id = 1; id <= 6; ++id) {
    PDF_IMAGE_DATA* d = MaskedPicture(id, 2200, 2200, &m.list);  // 19 MB of pixels and alpha
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE((d->pending != nullptr) != (d->encoded != nullptr));
    waiting += d->pending != nullptr ? 1 : 0;
  }
  EXPECT_EQ(waiting, 3);
  m.list.ClearPageImageData();
  EXPECT_NE(MaskedPicture(9, 2200, 2200, &m.list)->pending, nullptr);
}

TEST(ImageDataList, CountsColoursUpToTwo) {
  struct Case {
    Pixel pixel;
    int colours;
  } cases[] = {
      {[](int, int) { return RasterRGB(1, 2, 3); }, 1},
      {[](int x, int) { return x < 3 ? RasterRGB(1, 2, 3) : RasterRGB(200, 0, 0); }, 2},
      {[](int x, int) { return x < 3 ? RasterRGB(1, 2, 3) : x < 6 ? RasterRGB(2, 3, 4) : RasterRGB(200, 0, 0); }, 2},
      {[](int x, int) { return RasterRGB(uint8_t(x * 3), 0, 0); }, -1},
  };
  for (const Case& c : cases) {
    BITMAPINFOHEADER* dib = Dib24(9, 5, c.pixel);
    EXPECT_EQ(dibcountcolors(dib), c.colours);
    std::free(dib);
  }
}

}  // namespace
