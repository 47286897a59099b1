// JPEG images are kept as their own bytes only where every reader shows those bytes as the page
// does; the others are decoded, and then show the page's colours. JPEGs made by ImageMagick.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "DocumentContext.h"
#include "ImageReading.h"
#include "PDFGraphicState.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "RasterImage.h"
#include "ReaderFixtures.h"
#include "ShellCommand.h"

namespace {

using reader::ImagePage;
using reader::ImageXObject;

// A 32 x 24 JPEG, left half red and right half blue, made by ImageMagick with the given options.
std::string MagickJpeg(const std::string& options) {
  std::string bytes;
  const std::string command = "convert -size 16x24 xc:red -size 16x24 xc:blue +append " + options + " jpg:-";
  if (testsupport::Run(command, &bytes) != 0) return {};
  return bytes;
}

// The colour ImageMagick reads at (x, y) of JPEG bytes, as "r g b".
std::string MagickColour(const std::string& jpeg, int x, int y) {
  const std::string file = testing::TempDir() + "jpeg_pictures_" + std::to_string(::getpid()) + ".jpg";
  { std::ofstream(file, std::ios::binary) << jpeg; }
  const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
  std::string out;
  testsupport::Run("convert " + file + " -colorspace sRGB -format '%[fx:int(255*" + at + ".r+0.5)] %[fx:int(255*" + at +
                       ".g+0.5)] %[fx:int(255*" + at + ".b+0.5)]' info:",
                   &out);
  std::remove(file.c_str());
  return out;
}

// An EXIF segment saying the picture is to be turned a quarter (orientation 6), put after SOI.
std::string WithTurningExif(const std::string& jpeg) {
  static const char kSegment[] =
      "\xFF\xE1\x00\x22"
      "Exif\0\0"
      "MM\0\x2A\0\0\0\x08"
      "\0\x01"
      "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
      "\0\0\0\0";
  return jpeg.substr(0, 2) + std::string(kSegment, sizeof kSegment - 1) + jpeg.substr(2);
}

std::string Deflated(const std::string& bytes) {
  uLongf size = compressBound(uLong(bytes.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()));
  out.resize(size);
  return out;
}

PDF_IMAGE_DATA* ReadOne(const ImageXObject& image, PDFImageList& list, std::unique_ptr<PDFObject>* holder) {
  pde::PageContent page(ImagePage("q 32 0 0 24 0 0 cm /J Do Q", {image}));
  std::vector<PDEElement> elements;
  reader::CollectElements(page.content(), kPDEImage, &elements);
  if (elements.size() != 1) return nullptr;
  ASFixedMatrix m;
  PDEElementGetMatrix(elements[0], &m);
  PDFGraphicState gs;
  holder->reset(BuildImage(elements[0], &m, &gs, fixedOne, fixedOne, nullptr, true, &list, nullptr));
  if (!*holder || (*holder)->GetType() != PDFOBJ_IMAGE) return nullptr;
  return static_cast<PDFImage*>(holder->get())->GetImageData();
}

uint32_t RasterTypeOf(int32_t format) {
  return format == PDFPICTURE_JPEG ? RASTER_FORMAT_JPG : format == PDFPICTURE_PNG ? RASTER_FORMAT_PNG : RASTER_FORMAT_BMP;
}

// Within a few steps of "r g b" (decoders round and smooth a colour edge differently).
::testing::AssertionResult Near(RGBQUAD c, const std::string& expected, bool inverted) {
  int r = 0, g = 0, b = 0;
  if (std::sscanf(expected.c_str(), "%d %d %d", &r, &g, &b) != 3)
    return ::testing::AssertionFailure() << "ImageMagick said '" << expected << "'";
  if (inverted) r = 255 - r, g = 255 - g, b = 255 - b;
  if (std::abs(c.rgbRed - r) > 6 || std::abs(c.rgbGreen - g) > 6 || std::abs(c.rgbBlue - b) > 6)
    return ::testing::AssertionFailure() << int(c.rgbRed) << " " << int(c.rgbGreen) << " " << int(c.rgbBlue)
                                         << " where ImageMagick reads " << expected;
  return ::testing::AssertionSuccess();
}

TEST(JpegPictures, OnlyJpegsShownAsTheirBytesSayAreKeptAsThey) {
  const std::string rgb = MagickJpeg("-type TrueColor");
  const std::string grey = MagickJpeg("-colorspace Gray");
  const std::string cmyk = MagickJpeg("-colorspace CMYK");  // Adobe's inverted CMYK
  ASSERT_FALSE(rgb.empty());
  ASSERT_FALSE(grey.empty());
  ASSERT_FALSE(cmyk.empty());
  const std::string size = "/Width 32 /Height 24 /BitsPerComponent 8 ";
  const std::string dct = size + "/Filter /DCTDecode ";
  const std::string halfOpaque = "<< /Width 32 /Height 24 /ColorSpace /DeviceGray /BitsPerComponent 8 >>";
  struct Case {
    const char* name;
    ImageXObject image;
    const std::string* jpeg;  // what ImageMagick reads for the colours
    bool kept;
    bool inverted;  // the page shows the colours inverted
  };
  const Case cases[] = {
      {"rgb", {"J", "<< " + dct + "/ColorSpace /DeviceRGB >>", rgb}, &rgb, true, false},
      {"grey", {"J", "<< " + dct + "/ColorSpace /DeviceGray >>", grey}, &grey, true, false},
      {"flate before dct",
       {"J", "<< " + size + "/Filter [/FlateDecode /DCTDecode] /ColorSpace /DeviceRGB >>", Deflated(rgb)}, &rgb, true,
       false},
      {"decode array", {"J", "<< " + dct + "/ColorSpace /DeviceRGB /Decode [1 0 1 0 1 0] >>", rgb}, &rgb, false, true},
      {"adobe cmyk", {"J", "<< " + dct + "/ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0] >>", cmyk}, &cmyk, false,
       false},
      {"soft mask",
       {"J", "<< " + dct + "/ColorSpace /DeviceRGB >>", rgb, halfOpaque, std::string(32 * 24, '\x80')}, &rgb, false,
       false},
      {"no colour transform", {"J", "<< " + dct + "/ColorSpace /DeviceRGB /DecodeParms << /ColorTransform 0 >> >>", rgb},
       nullptr, false, false},
      {"exif turned", {"J", "<< " + dct + "/ColorSpace /DeviceRGB >>", WithTurningExif(rgb)}, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentContext context;
    PDFImageList list(&context);
    std::unique_ptr<PDFObject> holder;
    PDF_IMAGE_DATA* data = ReadOne(c.image, list, &holder);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->format == PDFPICTURE_JPEG, c.kept);
    if (c.kept) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->encoded), size_t(data->encodedSize)), *c.jpeg);
      EXPECT_EQ(data->grey, c.jpeg == &grey);
      EXPECT_EQ(data->width, 32);
      EXPECT_EQ(data->height, 24);
    }
    if (c.jpeg == nullptr) continue;
    ASSERT_TRUE(imagedataencode(data));  // a picture read from samples may wait as pixels
    RasterImage picture(data->encoded, uint32_t(data->encodedSize), RasterTypeOf(data->format));
    ASSERT_TRUE(picture.IsValid());
    ASSERT_EQ(picture.GetWidth(), 32u);
    // Bitmap rows count from the bottom.
    EXPECT_TRUE(Near(picture.GetPixelColor(4, 11, false), MagickColour(*c.jpeg, 4, 12), c.inverted));
    EXPECT_TRUE(Near(picture.GetPixelColor(28, 11, false), MagickColour(*c.jpeg, 28, 12), c.inverted));
  }
}

}  // namespace
