#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CodecTestUtil.h"
#include "ExifBuilder.h"
#include "ImageTestUtil.h"
#include "MemStream.h"
#include "RasterImage.h"
#include "RasterImageJPG.h"

namespace {

RasterImage DecodeJpeg(const std::vector<uint8_t>& bytes, uint8_t scale = 0) {
  RasterImage img;
  img.SetJpegScale(scale);
  img.Decode(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_JPG);
  return img;
}

RasterImage Smooth(uint32_t w, uint32_t h) {
  RasterImage img(w, h, 24, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      img.SetPixelColor(int32_t(x), int32_t(y),
                        RGBQUAD{uint8_t(x * 4), uint8_t(y * 4), uint8_t(128 + x - y), 0});
  return img;
}

// The JFIF header our encoder writes starts at byte 2: units at 13, densities at 14 and 16.
void SetDensity(std::vector<uint8_t>& jpeg, uint8_t unit, uint16_t x, uint16_t y) {
  jpeg[13] = unit;
  jpeg[14] = uint8_t(x >> 8);
  jpeg[15] = uint8_t(x);
  jpeg[16] = uint8_t(y >> 8);
  jpeg[17] = uint8_t(y);
}

std::vector<uint8_t> ExifWithResolution(uint32_t xres, uint16_t unit) {
  imagetest::ExifBuilder b;
  b.dirs.push_back({{0x011A, 5, 1, b.Rational(xres, 1)},
                    {0x011B, 5, 1, b.Rational(xres, 1)},
                    {0x0128, 3, 1, b.U16(unit)}});
  return b.Section();
}

}  // namespace

TEST(JpegCodec, RoundTripsColourAndGray) {
  RasterImage colour = Smooth(40, 24);
  colour.SetJpegQuality(100);
  colour.SetCodecOption(RasterImageJPG::kEncSubsampling111, RASTER_FORMAT_JPG);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(colour, RASTER_FORMAT_JPG);
  ASSERT_FALSE(bytes.empty()) << colour.GetLastError();
  RasterImage back = DecodeJpeg(bytes);
  ASSERT_TRUE(back.IsValid()) << back.GetLastError();
  EXPECT_EQ(back.GetBpp(), 24u);
  EXPECT_EQ(back.GetType(), RASTER_FORMAT_JPG);
  EXPECT_LE(imagetest::MaxDifference(imagetest::ToRaw(colour, false), imagetest::ToRaw(back, false)), 6);

  RasterImage gray(33, 9, 8, 0);
  gray.SetGrayPalette();
  for (int32_t x = 0; x < 33; ++x)
    for (int32_t y = 0; y < 9; ++y) gray.SetPixelIndex(x, y, uint8_t(x * 7));
  gray.SetJpegQuality(100);
  bytes = imagetest::EncodeToMemory(gray, RASTER_FORMAT_JPG);
  ASSERT_FALSE(bytes.empty());
  back = DecodeJpeg(bytes);
  ASSERT_EQ(back.GetBpp(), 8u);
  EXPECT_TRUE(back.IsGrayScale());
  EXPECT_LE(imagetest::MaxDifference(imagetest::ToRaw(gray, false), imagetest::ToRaw(back, false)), 3);
}

TEST(JpegCodec, RefusesColourPalettes) {
  RasterImage bw(8, 8, 1, 0);
  bw.SetPaletteColor(0, 0, 0, 0);
  bw.SetPaletteColor(1, 255, 255, 255);
  EXPECT_TRUE(imagetest::EncodeToMemory(bw, RASTER_FORMAT_JPG).empty());
  EXPECT_STREQ(bw.GetLastError(), "JPEG can save only RGB or GreyScale images");
}

TEST(JpegCodec, ResolutionFromJfifAndExif) {
  RasterImage img = Smooth(16, 16);
  img.SetXDPI(300);
  img.SetYDPI(150);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_JPG);
  ASSERT_GT(bytes.size(), 20u);
  EXPECT_EQ(bytes[13], 1);  // dots per inch
  RasterImage back = DecodeJpeg(bytes);
  EXPECT_EQ(back.GetXDPI(), 300);
  EXPECT_EQ(back.GetYDPI(), 150);

  SetDensity(bytes, 2, 118, 118);
  back = DecodeJpeg(bytes);
  EXPECT_EQ(back.GetXDPI(), 300);
  EXPECT_EQ(back.GetYDPI(), 300);

  SetDensity(bytes, 0, 1, 2);
  back = DecodeJpeg(bytes);
  EXPECT_EQ(back.GetXDPI(), 96);
  EXPECT_EQ(back.GetYDPI(), 192);

  // EXIF wins over JFIF: 72 per inch; 118 per centimetre is 300 per inch.
  SetDensity(bytes, 1, 200, 200);
  back = DecodeJpeg(imagetest::InsertAfterSoi(bytes, ExifWithResolution(72, 2)));
  EXPECT_EQ(back.GetXDPI(), 72);
  back = DecodeJpeg(imagetest::InsertAfterSoi(bytes, ExifWithResolution(118, 3)));
  EXPECT_EQ(back.GetXDPI(), 299);  // 118 / 0.3937 truncated
}

TEST(JpegCodec, ExifSurvivesReencodingByTheDecodingObject) {
  RasterImage img = Smooth(24, 16);
  std::vector<uint8_t> plain = imagetest::EncodeToMemory(img, RASTER_FORMAT_JPG);
  std::vector<uint8_t> sections = ExifWithResolution(300, 2);
  const uint8_t comment[] = {0xFF, 0xFE, 0x00, 0x07, 'h', 'e', 'l', 'l', 'o'};
  sections.insert(sections.end(), comment, comment + sizeof(comment));
  std::vector<uint8_t> withExif = imagetest::InsertAfterSoi(plain, sections);

  RasterImageJPG codec;
  MemStream in(withExif.data(), uint32_t(withExif.size()));
  ASSERT_TRUE(codec.Decode(&in)) << codec.GetLastError();
  EXPECT_EQ(codec.GetXDPI(), 300);
  EXPECT_STREQ(codec.GetExifInfo().comments, "hello");
  codec.SetXDPI(72);  // the JFIF density of the new stream; EXIF is read first
  MemStream out;
  out.Open();
  ASSERT_TRUE(codec.Encode(&out)) << codec.GetLastError();
  std::vector<uint8_t> again(out.GetBuffer(false), out.GetBuffer(false) + out.Size());
  // Start of image, the EXIF section, the comment, then the new stream.
  ASSERT_GT(again.size(), 40u);
  EXPECT_EQ(again[3], 0xE1);
  EXPECT_EQ(std::string(again.begin() + 6, again.begin() + 10), "Exif");
  RasterImage back = DecodeJpeg(again);
  ASSERT_TRUE(back.IsValid()) << back.GetLastError();
  EXPECT_EQ(back.GetXDPI(), 300);
  // ImageMagick agrees.
  std::string path = imagetest::TempDir() + "/exif.jpg";
  imagetest::WriteFile(path, again);
  EXPECT_EQ(std::system(("/usr/bin/identify -format '%x' " + path + " | grep -q 300").c_str()), 0);
}

TEST(JpegCodec, ImageMagickFilesBothWays) {
  std::string dir = imagetest::TempDir();
  struct Case {
    const char* options;
    int tolerance;
  } cases[] = {
      {"-quality 95", 2},
      {"-quality 90 -interlace JPEG", 2},
      {"-colorspace Gray", 2},
      {"-colorspace CMYK -quality 100", 12},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir + "/im" + std::to_string(n++) + ".jpg";
    ASSERT_TRUE(imagetest::RunConvert("-size 37x21 gradient:orange-navy " + std::string(c.options) +
                                      " " + path));
    RasterImage img;
    ASSERT_TRUE(img.Load(path.c_str(), RASTER_FORMAT_JPG)) << img.GetLastError();
    EXPECT_EQ(img.GetWidth(), 37u);
    EXPECT_LE(imagetest::MaxDifference(imagetest::ConvertToRaw(path, false), imagetest::ToRaw(img, false)),
              c.tolerance)
        << c.options;
  }
  // Ours, read by ImageMagick.
  RasterImage img = Smooth(50, 30);
  std::string ours = dir + "/ours.jpg";
  ASSERT_TRUE(img.Save(ours.c_str(), RASTER_FORMAT_JPG));
  RasterImage back;
  ASSERT_TRUE(back.Load(ours.c_str(), RASTER_FORMAT_JPG));
  EXPECT_LE(imagetest::MaxDifference(imagetest::ConvertToRaw(ours, false), imagetest::ToRaw(back, false)), 2);
}

TEST(JpegCodec, ScalesTruncationAndDamage) {
  RasterImage img = Smooth(101, 101);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_JPG);
  for (uint8_t scale : {0, 1, 2, 3, 4, 8, 200}) {
    RasterImage half = DecodeJpeg(bytes, scale);
    uint32_t expected = scale >= 8 ? 13 : scale >= 4 ? 26 : scale >= 2 ? 51 : 101;
    EXPECT_EQ(half.GetWidth(), expected) << int(scale);
  }
  // Cut after the header: libjpeg fills in the rest.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 3);
  RasterImage partial = DecodeJpeg(cut);
  EXPECT_TRUE(partial.IsValid());
  EXPECT_EQ(partial.GetWidth(), 101u);

  RasterImage empty;
  EXPECT_FALSE(empty.Decode(bytes.data(), 0, RASTER_FORMAT_JPG));
  std::vector<uint8_t> junk(bytes.begin(), bytes.begin() + 40);
  for (size_t i = 20; i < junk.size(); ++i) junk[i] = 0xFF;
  EXPECT_FALSE(empty.Decode(junk.data(), uint32_t(junk.size()), RASTER_FORMAT_JPG));
  EXPECT_FALSE(empty.IsValid());
  EXPECT_NE(std::string(empty.GetLastError()), "");

  RasterImage header;
  EXPECT_TRUE(header.CheckFormat(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_JPG));
  EXPECT_EQ(header.GetWidth(), 101u);
  EXPECT_FALSE(header.IsValid());
}

TEST(JpegCodec, QuantizedAndGrayDecodeOptions) {
  RasterImage img = Smooth(30, 20);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_JPG);
  RasterImage gray;
  gray.SetCodecOption(RasterImageJPG::kDecGray, RASTER_FORMAT_JPG);
  ASSERT_TRUE(gray.Decode(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_JPG));
  EXPECT_EQ(gray.GetBpp(), 8u);
  RasterImage quant;
  quant.SetJpegQuality(16);
  quant.SetCodecOption(RasterImageJPG::kDecQuantize, RASTER_FORMAT_JPG);
  ASSERT_TRUE(quant.Decode(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_JPG)) << quant.GetLastError();
  EXPECT_EQ(quant.GetBpp(), 8u);
  EXPECT_FALSE(quant.IsGrayScale());
}

// A frame header that claims a picture its coded data could never fill is refused before the
// pixel memory is set aside.
TEST(JpegCodec, PicturesLargerThanTheirDataAreRefused) {
  std::string path = imagetest::TempDir() + "/small.jpg";
  ASSERT_TRUE(imagetest::RunConvert("-size 16x16 gradient:red-blue -quality 50 " + path));
  std::vector<uint8_t> bytes = imagetest::ReadFile(path);
  size_t sof = 0;
  for (size_t i = 0; i + 9 < bytes.size() && !sof; ++i)
    if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) sof = i;
  ASSERT_NE(sof, 0u);
  for (size_t at : {sof + 5, sof + 7}) {  // height, width: 12000
    bytes[at] = 12000 >> 8;
    bytes[at + 1] = 12000 & 0xFF;
  }
  imagetest::MeasuredDecode result = imagetest::DecodeMeasured(bytes, RASTER_FORMAT_JPG);
  EXPECT_FALSE(result.decoded);
  EXPECT_EQ(result.message, "JPEG: image data too short for the picture's size");
  EXPECT_LT(result.grownKb, 8 * 1024);
  RasterImage header;
  EXPECT_TRUE(header.CheckFormat(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_JPG));
  EXPECT_EQ(header.GetWidth(), 12000u);
}
