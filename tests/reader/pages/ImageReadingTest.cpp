/*
 * Tests how image elements of a PDF page become page objects, from raw samples to finished picture
 * records. Most tests write a small page with hand-made image objects, let ImagePageReader collect
 * its image elements, and pass one of them to BuildImage together with a shared PDFImageList. What
 * comes back is a picture, a rectangle or null. Pictures are decoded again and compared pixel by
 * pixel, while the counters in the DocumentContext tell which path the reader took. Since list and
 * counters live as long as the page reader, the order of reads matters: a second read may be
 * answered from the first.
 */
#include "ImageReading.h"

#include <gtest/gtest.h>

#include <memory>

#include "DocumentContext.h"
#include "ImageSamples.h"
#include "PDFGraphicState.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "PDFShape.h"
#include "RasterImage.h"
#include "ReaderFixtures.h"
#include "ReaderStatistics.h"

namespace {

using reader::ImagePage;
using reader::ImageXObject;

// One page's image elements read through the reader with a document's list.
class ImagePageReader {
 public:
  // The elements are collected in the body because page_ must be built before its content can be
  // searched. Indexes given to Read and Element follow the order in which the elements were
  // collected.
  ImagePageReader(const std::string& content, const std::vector<ImageXObject>& images)
      : page_(ImagePage(content, images)) {
    reader::CollectElements(page_.content(), kPDEImage, &images_);
  }
  size_t Count() const { return images_.size(); }
  // Takes the element's own graphic state and matrix, as a page walk would, and hands over the
  // shared list, so repeated reads of one image object can meet in the same record. The result is
  // null when the image is refused.
  std::unique_ptr<PDFObject> Read(size_t i, ASFixed fillAlpha = fixedOne) {
    PDEGraphicState pdeState;
    PDFGraphicState gs;
    // An element without a graphic state leaves gs as constructed.
    if (PDEElementHasGState(images_[i], &pdeState, sizeof pdeState)) gs.SetFromPDE(&pdeState, nullptr);
    ASFixedMatrix m;
    PDEElementGetMatrix(images_[i], &m);
    return std::unique_ptr<PDFObject>(
        BuildImage(images_[i], &m, &gs, fillAlpha, fixedOne, nullptr, true, &list, nullptr));
  }
  PDEImage Element(size_t i) const { return images_[i]; }
  int32_t Stat(int index) { return context.Statistics()[index]; }

  // Must stay declared before list, which takes its address: members are initialised in order of
  // declaration and destroyed in reverse.
  DocumentContext context;
  PDFImageList list{&context};

 private:
  pde::PageContent page_;
  std::vector<PDEElement> images_;
};

// Gives null both for a refused image and for one that became a shape, so a test that expects a
// picture has to check the result before using it.
PDF_IMAGE_DATA* DataOf(PDFObject* o) {
  return o != nullptr && o->GetType() == PDFOBJ_IMAGE ? static_cast<PDFImage*>(o)->GetImageData() : nullptr;
}

// The table is indexed by the record's format, so its order has to match the PDFPICTURE_ values:
// bitmap, JPEG, PNG, GIF.
uint32_t RasterType(const PDF_IMAGE_DATA* d) {
  const uint32_t types[] = {RASTER_FORMAT_BMP, RASTER_FORMAT_JPG, RASTER_FORMAT_PNG, RASTER_FORMAT_GIF};
  return types[d->format];
}

// The picture decoded from its bytes (made now when it waits as pixels); a packed bitmap is read through its own header.
std::unique_ptr<RasterImage> Decode(PDF_IMAGE_DATA* d) {
  // Has to come before encoded and encodedSize are read, since a record that still waits as pixels
  // has no encoded bytes.
  imagedataencode(d);
  if (d->format == PDFPICTURE_DIB) {
    // The decoded picture gets a heap copy, so it does not work on the buffer that belongs to the
    // record.
    auto* copy = static_cast<uint8_t*>(std::malloc(size_t(d->encodedSize)));
    std::memcpy(copy, d->encoded, size_t(d->encodedSize));
    return std::make_unique<RasterImage>(copy);
  }
  return std::make_unique<RasterImage>(d->encoded, uint32_t(d->encodedSize), RasterType(d));
}

// Rows count from the bottom, so y = 0 is the last row of the PDF image.
COLORREF ColourAt(const RasterImage& image, int x, int y) {
  const RGBQUAD q = image.GetPixelColor(x, y, false);
  return RasterRGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Colour conversion may round a channel by one step.
::testing::AssertionResult Near(COLORREF a, COLORREF b) {
  // Compares the three low bytes one at a time; the top byte is ignored. A channel of 20 matches
  // 21 but not 22.
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 1)
      return ::testing::AssertionFailure() << std::hex << a << " is not " << b;
  return ::testing::AssertionSuccess();
}

TEST(ImageReading, StencilMasksTakeTheFillColour) {
  const ImageXObject mask{"M", "<< /ImageMask true /Width 8 /Height 2 >>", std::string("\x0F\xF0", 2)};
  struct Case {
    const char* colour;
    // The unpainted pixels need a key colour that differs from the fill. It is white, except under
    // a white fill, where white would make the painted pixels transparent too, so black is used.
    COLORREF painted, other;
  } cases[] = {{"1 0 0 rg", RasterRGB(255, 0, 0), RasterRGB(255, 255, 255)},
               {"1 1 1 rg", RasterRGB(255, 255, 255), RasterRGB(0, 0, 0)}};
  for (const Case& c : cases) {
    ImagePageReader page(std::string(c.colour) + " q 80 0 0 20 10 10 cm /M Do Q", {mask});
    ASSERT_EQ(page.Count(), 1u);
    std::unique_ptr<PDFObject> image = page.Read(0);
    PDF_IMAGE_DATA* data = DataOf(image.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->transparentColor, int32_t(c.other));
    EXPECT_TRUE(data->masked);
    auto decoded = Decode(data);
    // Top row 0x0F: the left half painted (sample 0), the right half not.
    EXPECT_EQ(ColourAt(*decoded, 0, 1), c.painted);
    EXPECT_EQ(ColourAt(*decoded, 7, 1), c.other);
    EXPECT_EQ(ColourAt(*decoded, 0, 0), c.other);  // bottom row 0xF0
  }
  // Without a fill colour nothing can be drawn.
  ImagePageReader page("q 80 0 0 20 10 10 cm /M Do Q", {mask});
  // The null graphic state is what takes the fill colour away here; Read always passes one, so
  // BuildImage is called directly.
  const ASFixedMatrix identity;
  std::unique_ptr<PDFObject> none(
      BuildImage(page.Element(0), &identity, nullptr, fixedOne, fixedOne, nullptr, true, &page.list, nullptr));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(page.Stat(kStatStencilWithoutFill), 1);
}

TEST(ImageReading, OneColourImagesBecomeRectangles) {
  // 40 x 40 samples of 8 bits make 1600 bytes, all 0xFF, so the whole image is white.
  const ImageXObject white{"W", "<< /Width 40 /Height 40 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
                           std::string(1600, '\xFF')};
  ImagePageReader page("q 100 0 0 50 20 30 cm /W Do Q", {white});
  std::unique_ptr<PDFObject> o = page.Read(0);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->GetType(), PDFOBJ_SHAPE);
  auto* shape = static_cast<PDFShape*>(o.get());
  EXPECT_EQ(shape->GetFillColor(), 0xFFFFFF);
  // -1 stands for no stroke: the rectangle must not gain an outline that the image never had.
  EXPECT_EQ(shape->GetStrokeColor(), -1);
  EXPECT_TRUE(shape->IsFilled());
  int n = 0;
  PDFPathSegment* s = shape->GetSegments(&n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(s[0].kind, PDFSEG_RECT);
  // The matrix maps the unit square to x from 20 to 20 + 100 = 120 and y from 30 to 30 + 50 = 80.
  // Points 0 and 2 are opposite corners, in fixed-point units.
  EXPECT_EQ(s[0].pdfPoints[0].h, 20 * fixedOne);
  EXPECT_EQ(s[0].pdfPoints[2].h, 120 * fixedOne);
  EXPECT_EQ(s[0].pdfPoints[2].v, 80 * fixedOne);
  EXPECT_EQ(page.Stat(kStatImageAsShape), 1);
}

TEST(ImageReading, ColourKeysRemoveEachPixelAsAWhole) {
  // Pixels: near black, first component out of range, black, light; then the same in another order.
  const std::string pixels("\x05\x05\x05" "\x14\x05\x05" "\x00\x00\x00" "\xC8\xC8\xC8"
                           "\x14\x05\x05" "\x05\x05\x05" "\xC8\xC8\xC8" "\x0A\x0A\x0A", 24);
  // The mask holds a lowest and highest value for each component, both included. A pixel goes only
  // if all three components are in range: (10, 10, 10) is removed, while (20, 5, 5) stays because
  // of its first component, although the other two match.
  const ImageXObject keyed{"K",
                           "<< /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 10 0 10 0 10] >>",
                           pixels};
  ImagePageReader page("q 40 0 0 20 0 0 cm /K Do Q", {keyed});
  std::unique_ptr<PDFObject> o = page.Read(0);
  PDF_IMAGE_DATA* data = DataOf(o.get());
  ASSERT_NE(data, nullptr);
  // Removed pixels are repainted in magenta, which is then recorded as the transparent colour.
  EXPECT_EQ(data->transparentColor, 0xFF00FF);
  EXPECT_EQ(data->format, PDFPICTURE_PNG);
  auto decoded = Decode(data);
  const COLORREF removed = RasterRGB(255, 0, 255);
  // Row 1 of the picture is the image's first row.
  const COLORREF top[4] = {removed, RasterRGB(20, 5, 5), removed, RasterRGB(200, 200, 200)};
  const COLORREF bottom[4] = {RasterRGB(20, 5, 5), removed, RasterRGB(200, 200, 200), removed};
  for (int x = 0; x < 4; ++x) {
    EXPECT_TRUE(Near(ColourAt(*decoded, x, 1), top[x])) << x;
    EXPECT_TRUE(Near(ColourAt(*decoded, x, 0), bottom[x])) << x;
  }
}

TEST(ImageReading, SamplesOfEveryDepthUnpackBottomRowFirst) {
  // The expected samples start with the last source row, while each row still runs left to right
  // from the high bits. With 1 bit, 0xA0 is 1 0 1 0 and 0x50 is 0 1 0 1, so the result begins 0 1
  // 0 1; the low four bits of each byte are padding.
  struct Case {
    int bits;
    std::string data;
    std::vector<uint8_t> samples;  // bottom row first
  } cases[] = {
      {2, std::string("\x1B\x00\xE4\x00", 4), {3, 2, 1, 0, 0, 1, 2, 3}},
      {1, std::string("\xA0\x50", 2), {0, 1, 0, 1, 1, 0, 1, 0}},
      {4, std::string("\x12\x34\xAB\xCD", 4), {0xA, 0xB, 0xC, 0xD, 1, 2, 3, 4}},
      {8, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8), {5, 6, 7, 8, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    // Four pixels wide, two rows; each source row starts at a byte boundary.
    std::string rows = c.data;
    // Four 2-bit samples fill just one byte, so this case needs one byte per row: 0x1B is 0 1 2 3
    // and 0xE4 is 3 2 1 0. With the four bytes of the table, the second row would be read from
    // 0x00.
    if (c.bits == 2) rows = std::string("\x1B\xE4", 2);
    const ImageXObject image{"I",
                             "<< /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent " +
                                 std::to_string(c.bits) + " >>",
                             rows};
    ImagePageReader page("q 4 0 0 2 0 0 cm /I Do Q", {image});
    ImageSamples samples;
    ASSERT_TRUE(getimagesamples(page.Element(0), &samples, &page.context)) << c.bits;
    EXPECT_EQ(samples.bytes, c.samples) << c.bits;
    EXPECT_EQ(samples.width, 4);
    EXPECT_EQ(samples.height, 2);
  }
}

TEST(ImageReading, AnImageObjectIsDecodedOnce) {
  std::string pixels;
  // Varied channels keep the picture from being of one colour, which would turn it into a
  // rectangle without image data.
  for (int i = 0; i < 40 * 40; ++i) pixels += char(i), pixels += char(i * 3), pixels += char(i * 7);
  const ImageXObject photo{"P", "<< /Width 40 /Height 40 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", pixels};
  ImagePageReader page("q 40 0 0 40 0 0 cm /P Do Q q 40 0 0 40 100 0 cm /P Do Q", {photo});
  ASSERT_EQ(page.Count(), 2u);
  std::unique_ptr<PDFObject> first = page.Read(0);
  std::unique_ptr<PDFObject> second = page.Read(1);
  ASSERT_NE(DataOf(first.get()), nullptr);
  EXPECT_EQ(DataOf(first.get()), DataOf(second.get()));
  // Each page object built on the record adds one reference, while the unpacking counter below
  // stays at one.
  EXPECT_EQ(DataOf(first.get())->referenceCount, 2);
  EXPECT_EQ(page.list.GetCount(), 1);
  EXPECT_EQ(page.Stat(kStatUnpack8Several), 1);
}

// A picture made on one page serves the next as a new record, but only when it was made from its
// image object alone, is unchanged, and was made for the same output type.
TEST(ImageReading, LaterPagesReuseAPictureOnlyAsItWasMadeForThem) {
  const ImageXObject indexed{
      "X", "<< /Width 16 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 1 >>",
      std::string("\xF0\x0F", 2)};
  std::string pixels;
  for (int i = 0; i < 40 * 40; ++i) pixels += char(i), pixels += char(i * 3), pixels += char(i * 7);
  const ImageXObject photo{"P", "<< /Width 40 /Height 40 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", pixels};
  ImagePageReader page("q 16 0 0 1 0 0 cm /X Do Q q 40 0 0 40 0 0 cm /P Do Q", {indexed, photo});
  ASSERT_EQ(page.Count(), 2u);
  int32_t lastId = -1;
  // The one-bit picture read at the given opacity on a new page: its format and width.
  auto nextPage = [&](ASFixed alpha, int32_t* width) {
    // Starts a new page: the list drops its records, so the count below is one again after the
    // read.
    page.list.ClearPageImageData();
    std::unique_ptr<PDFObject> o = page.Read(0, alpha);
    PDF_IMAGE_DATA* data = DataOf(o.get());
    EXPECT_NE(data, nullptr);
    // The lambda returns a value, and ASSERT macros only work in functions returning void, hence
    // the explicit way out.
    if (data == nullptr) return -1;
    EXPECT_GT(data->imageId, lastId);  // a new picture of the page
    EXPECT_EQ(data->referenceCount, 1);
    EXPECT_EQ(page.list.GetCount(), 1);
    lastId = data->imageId;
    *width = data->width;
    return data->format;
  };
  int32_t width = 0;
  // Read first at half opacity, so that a wrongly reused picture would show up in the next read as
  // a format other than DIB.
  const int32_t halfOpacityFormat = nextPage(fixedHalf, &width);
  EXPECT_NE(halfOpacityFormat, PDFPICTURE_DIB);
  EXPECT_EQ(nextPage(fixedOne, &width), PDFPICTURE_DIB);  // not the picture read at half opacity
  EXPECT_EQ(nextPage(fixedOne, &width), PDFPICTURE_DIB);
  EXPECT_EQ(width, 16);
  {
    // Reworked in place, as a turned picture is: no longer the image object's picture.
    std::unique_ptr<PDFObject> o = page.Read(0);
    DataOf(o.get())->sourceId = -1;
    // An impossible width for this image: if the changed record were reused, the width check after
    // the next page would see 99 instead of 16.
    DataOf(o.get())->width = 99;
  }
  EXPECT_EQ(nextPage(fixedOne, &width), PDFPICTURE_DIB);
  EXPECT_EQ(width, 16);
  // The page object of the last read is already gone; the record is still there because the list
  // keeps it.
  auto decoded = Decode(page.list.GetAt(0));
  EXPECT_EQ(ColourAt(*decoded, 0, 0), RasterRGB(0, 255, 0));

  page.list.ClearPageImageData();
  std::unique_ptr<PDFObject> forDocuments = page.Read(1);
  ASSERT_NE(DataOf(forDocuments.get()), nullptr);
  EXPECT_EQ(DataOf(forDocuments.get())->format, PDFPICTURE_PNG);
  // The page object is released before the list is cleared, so it never refers to a dropped
  // record.
  forDocuments.reset();
  // E-book output of this type wants GIF, so reusing the PNG made a moment ago would show in the
  // format.
  page.context.Options().outputType = PDFOUT_MOBI;
  page.list.ClearPageImageData();
  std::unique_ptr<PDFObject> forBooks = page.Read(1);
  ASSERT_NE(DataOf(forBooks.get()), nullptr);
  EXPECT_EQ(DataOf(forBooks.get())->format, PDFPICTURE_GIF);
}

TEST(ImageReading, SoftMasksBecomeAlphaPlanes) {
  std::string pixels(2 * 2 * 3, '\x80');
  // One differing byte keeps the picture from being of a single colour.
  pixels[0] = '\x10';
  std::string alpha;
  // The alpha values rise row by row from 0 at the top left to 15 * 16 = 240 at the bottom right,
  // so a flipped plane would be noticed.
  for (int i = 0; i < 16; ++i) alpha += char(i * 16);
  const ImageXObject masked{"S", "<< /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", pixels,
                            "<< /Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", alpha};
  ImagePageReader page("q 40 0 0 40 0 0 cm /S Do Q", {masked});
  std::unique_ptr<PDFObject> o = page.Read(0);
  PDF_IMAGE_DATA* data = DataOf(o.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->width, 4);  // the picture grows to the mask
  EXPECT_EQ(data->height, 4);
  EXPECT_TRUE(data->masked);
  auto decoded = Decode(data);
  ASSERT_TRUE(decoded->AlphaIsValid());
  EXPECT_EQ(decoded->AlphaGet(0, 3), 0);        // the mask's first sample, top left
  EXPECT_EQ(decoded->AlphaGet(3, 0), 15 * 16);  // its last, bottom right
  // A constant opacity scales the plane.
  std::unique_ptr<PDFObject> faded = page.Read(0, fixedHalf);
  // No new page was started between the two reads, so the second gets the first one's record and
  // its half opacity is not applied to it.
  EXPECT_EQ(page.Stat(kStatImageConstantOpacity), 0);  // found by object number: decoded once
  EXPECT_EQ(DataOf(faded.get()), data);
}

TEST(ImageReading, ExplicitMasksOfTheImagesSizeRemovePixels) {
  const std::string pixels("\x10\x20\x30\x40", 4);
  // A mask sample of 1 removes the pixel. The top row 0x40 is 0 1, which keeps 0x10 and removes
  // 0x20; the bottom row 0x80 is 1 0, which removes 0x30 and keeps 0x40.
  const ImageXObject masked{"E", "<< /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", pixels,
                            "", "", "<< /ImageMask true /Width 2 /Height 2 >>", std::string("\x40\x80", 2)};
  ImagePageReader page("q 40 0 0 40 0 0 cm /E Do Q", {masked});
  std::unique_ptr<PDFObject> o = page.Read(0);
  PDF_IMAGE_DATA* data = DataOf(o.get());
  ASSERT_NE(data, nullptr);
  auto decoded = Decode(data);
  EXPECT_TRUE(Near(ColourAt(*decoded, 0, 1), RasterRGB(0x10, 0x10, 0x10)));
  EXPECT_EQ(ColourAt(*decoded, 1, 1), RasterRGB(255, 0, 255));  // mask sample 1
  EXPECT_EQ(ColourAt(*decoded, 0, 0), RasterRGB(255, 0, 255));
  EXPECT_TRUE(Near(ColourAt(*decoded, 1, 0), RasterRGB(0x40, 0x40, 0x40)));

  // The mask is three samples wide against two for the image. It is then left out as a whole and
  // counted, and the picture is kept unmasked.
  const ImageXObject wrongSize{"F", "<< /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", pixels,
                               "", "", "<< /ImageMask true /Width 3 /Height 2 >>", std::string("\x40\x80", 2)};
  ImagePageReader other("q 40 0 0 40 0 0 cm /F Do Q", {wrongSize});
  std::unique_ptr<PDFObject> unmasked = other.Read(0);
  ASSERT_NE(DataOf(unmasked.get()), nullptr);
  EXPECT_FALSE(DataOf(unmasked.get())->masked);
  EXPECT_EQ(other.Stat(kStatMaskSizeDiffers), 1);
}

TEST(ImageReading, OneBitIndexedImagesUseTheirPalette) {
  // Index 0 is red and index 1 green. 0xF0 0x0F gives four green pixels, eight red and four green.
  const ImageXObject indexed{
      "X", "<< /Width 16 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 1 >>",
      std::string("\xF0\x0F", 2)};
  ImagePageReader page("q 16 0 0 1 0 0 cm /X Do Q", {indexed});
  std::unique_ptr<PDFObject> o = page.Read(0);
  PDF_IMAGE_DATA* data = DataOf(o.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->format, PDFPICTURE_DIB);
  auto decoded = Decode(data);
  EXPECT_EQ(ColourAt(*decoded, 0, 0), RasterRGB(0, 255, 0));  // index 1
  EXPECT_EQ(ColourAt(*decoded, 4, 0), RasterRGB(255, 0, 0));  // index 0
  EXPECT_EQ(page.Stat(kStatImageOneBitIndexed), 1);
}

TEST(ImageReading, DamagedAndHugeImagesAreRefused) {
  // Three bytes of data would also be too short for the first two, yet they count as too large:
  // size is judged before data. 30000 x 20000 x 3 is 1.8 billion bytes, which still fits a signed
  // 32-bit number and is refused all the same. The others need 10,000 and 1,300 bytes but have 10,
  // or hold bytes that are no valid Flate stream.
  struct Case {
    const char* dictionary;
    std::string data;
    int statistic;
  } cases[] = {
      {"<< /Width 100000 /Height 100000 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", "xyz", kStatImageTooLarge},
      {"<< /Width 30000 /Height 20000 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", "xyz", kStatImageTooLarge},
      {"<< /Width 100 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 8 >>", std::string(10, 'a'),
       kStatImageDataError},
      {"<< /Width 100 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 1 >>", std::string(10, 'a'),
       kStatImageDataError},
      {"<< /Width 100 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode >>",
       std::string(100, 'z'), kStatImageDataError},
  };
  for (const Case& c : cases) {
    // A fresh reader for each case starts the counters anew, so exactly one is expected.
    ImagePageReader page("q 10 0 0 10 0 0 cm /B Do Q", {{"B", c.dictionary, c.data}});
    ASSERT_EQ(page.Count(), 1u);
    EXPECT_EQ(page.Read(0), nullptr) << c.dictionary;
    EXPECT_EQ(page.Stat(c.statistic), 1) << c.dictionary;
  }
}

// Only the lowest and third bytes change places; green stays where it is.
TEST(ImageReading, SwapsRedAndBlue) {
  EXPECT_EQ(swaprgb(0x00112233), 0x00332211);
  EXPECT_EQ(swaprgb(0x00FF0000), 0x000000FF);
}

}  // namespace
