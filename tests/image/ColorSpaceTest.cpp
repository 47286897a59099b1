// Colour-space conversions: known values, round trips within a stated tolerance, whole-picture
// conversion, channel pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "ImageTestUtil.h"
#include "RasterImage.h"

namespace {

RGBQUAD Rgb(uint8_t r, uint8_t g, uint8_t b) { return RGBQUAD{b, g, r, 0}; }

TEST(ColorSpace, KnownValues) {
  struct Case {
    RGBQUAD (*convert)(RGBQUAD);
    RGBQUAD in;
    uint8_t first, second, third;  // red, green, blue byte of the packed triple
  } cases[] = {
      {RasterImage::RGBtoHSL, Rgb(255, 255, 255), 170, 0, 255},
      {RasterImage::RGBtoHSL, Rgb(255, 0, 0), 0, 255, 128},
      {RasterImage::RGBtoHSL, Rgb(0, 255, 0), 85, 255, 128},
      {RasterImage::RGBtoHSL, Rgb(0, 0, 255), 170, 255, 128},
      {RasterImage::RGBtoHSL, Rgb(0, 0, 0), 170, 0, 0},
      {RasterImage::RGBtoYUV, Rgb(100, 100, 100), 100, 128, 128},
      {RasterImage::RGBtoYUV, Rgb(0, 0, 0), 0, 128, 128},
      {RasterImage::RGBtoYUV, Rgb(255, 0, 0), 76, 85, 255},
      {RasterImage::RGBtoYIQ, Rgb(0, 0, 0), 0, 128, 128},
      {RasterImage::RGBtoXYZ, Rgb(0, 0, 0), 0, 0, 0},
      {RasterImage::RGBtoXYZ, Rgb(255, 255, 255), 242, 255, 255},
  };
  for (const Case& c : cases) {
    RGBQUAD out = c.convert(c.in);
    EXPECT_EQ(out.rgbRed, c.first) << int(c.in.rgbRed) << "," << int(c.in.rgbGreen) << "," << int(c.in.rgbBlue);
    EXPECT_EQ(out.rgbGreen, c.second);
    EXPECT_EQ(out.rgbBlue, c.third);
    EXPECT_EQ(out.rgbReserved, 0);
  }
  RGBQUAD red = RasterImage::HSLtoRGB(RGBQUAD{128, 255, 0, 0});
  EXPECT_EQ(red.rgbRed, 255);
  EXPECT_EQ(red.rgbGreen, red.rgbBlue);
  EXPECT_LT(red.rgbGreen, 2);
  EXPECT_EQ(RasterImage::HSLtoRGB(RasterRGB(0, 255, 128)), red);
  for (int32_t h = 0; h < 256; h += 51) {
    RGBQUAD g = RasterImage::HSLtoRGB(RGBQUAD{77, 0, uint8_t(h), 0});
    EXPECT_EQ(g.rgbRed, g.rgbGreen);
    EXPECT_EQ(g.rgbGreen, g.rgbBlue);
  }
  for (int32_t v = 0; v < 256; v += 15) {
    RGBQUAD yuv = RasterImage::RGBtoYUV(Rgb(uint8_t(v), uint8_t(v), uint8_t(v)));
    EXPECT_EQ(yuv.rgbGreen, 128);
    EXPECT_EQ(yuv.rgbBlue, 128);
    EXPECT_LE(std::abs(yuv.rgbRed - v), 1);
  }
}

// Largest channel error of a round trip through each space, over a grid of colours. HSL keeps
// hue in 256 steps (42 per sixth), hence its wider tolerance; YIQ is checked only where I and Q
// fit their byte (saturated colours clip there by design).
TEST(ColorSpace, RoundTripsWithinTolerance) {
  struct Case {
    const char* name;
    RGBQUAD (*to)(RGBQUAD);
    RGBQUAD (*from)(RGBQUAD);
    int32_t tolerance;
    bool skipClipped;
  } cases[] = {
      {"HSL", RasterImage::RGBtoHSL, RasterImage::HSLtoRGB, 12, false},
      {"YUV", RasterImage::RGBtoYUV, RasterImage::YUVtoRGB, 4, false},
      {"YIQ", RasterImage::RGBtoYIQ, RasterImage::YIQtoRGB, 4, true},
      {"XYZ", RasterImage::RGBtoXYZ, RasterImage::XYZtoRGB, 4, false},
  };
  for (const Case& c : cases) {
    int32_t worst = 0;
    for (int32_t r = 0; r < 256; r += 17)
      for (int32_t g = 0; g < 256; g += 17)
        for (int32_t b = 0; b < 256; b += 17) {
          RGBQUAD in = Rgb(uint8_t(r), uint8_t(g), uint8_t(b));
          RGBQUAD packed = c.to(in);
          if (c.skipClipped && (packed.rgbGreen == 0 || packed.rgbGreen == 255 ||
                                packed.rgbBlue == 0 || packed.rgbBlue == 255))
            continue;
          RGBQUAD out = c.from(packed);
          worst = std::max({worst, std::abs(out.rgbRed - r), std::abs(out.rgbGreen - g),
                            std::abs(out.rgbBlue - b)});
        }
    EXPECT_LE(worst, c.tolerance) << c.name;
  }
}

TEST(ColorSpace, ConvertPicture) {
  RasterImage img = imagetest::Pattern(9, 7, 24);
  RasterImage before(img);
  EXPECT_TRUE(img.ConvertColorSpace(0, 0));
  EXPECT_TRUE(imagetest::SamePixels(img, before));
  EXPECT_FALSE(img.ConvertColorSpace(5, 0));
  EXPECT_STREQ(img.GetLastError(), "ConvertColorSpace: unknown destination colorspace");
  EXPECT_FALSE(img.ConvertColorSpace(0, -1));
  EXPECT_STREQ(img.GetLastError(), "ConvertColorSpace: unknown source colorspace");
  EXPECT_TRUE(imagetest::SamePixels(img, before));
  ASSERT_TRUE(img.ConvertColorSpace(2, 0));
  EXPECT_EQ(img.GetPixelColor(4, 3, false), RasterImage::RGBtoYUV(before.GetPixelColor(4, 3, false)));
  ASSERT_TRUE(img.ConvertColorSpace(0, 2));
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 9; ++x) {
      RGBQUAD a = img.GetPixelColor(x, y, false), b = before.GetPixelColor(x, y, false);
      EXPECT_LE(std::abs(a.rgbRed - b.rgbRed), 4);
      EXPECT_LE(std::abs(a.rgbBlue - b.rgbBlue), 4);
    }
  EXPECT_FALSE(RasterImage().ConvertColorSpace(1, 0));
}

TEST(ColorSpace, SplitAndCombine) {
  RasterImage img = imagetest::Pattern(10, 6, 24);
  RasterImage r, g, b;
  ASSERT_TRUE(img.SplitRGB(&r, &g, &b));
  ASSERT_EQ(r.GetBpp(), 8u);
  EXPECT_TRUE(r.IsGrayScale());
  EXPECT_EQ(g.GetPixelIndex(3, 4), img.GetPixelColor(3, 4).rgbGreen);
  RasterImage back;
  ASSERT_TRUE(back.Combine(&r, &g, &b, nullptr, 0));
  EXPECT_EQ(back.GetBpp(), 24u);
  EXPECT_TRUE(imagetest::SamePixels(back, img));

  RasterImage c, m, y, k;
  ASSERT_TRUE(img.SplitCMYK(&c, &m, &y, &k));
  RGBQUAD p = img.GetPixelColor(7, 2);
  EXPECT_EQ(c.GetPixelIndex(7, 2), 255 - p.rgbRed);
  EXPECT_EQ(k.GetPixelIndex(7, 2), RasterImage::Luminance(p.rgbRed, p.rgbGreen, p.rgbBlue));

  RasterImage h, s, l;
  ASSERT_TRUE(img.SplitHSL(&h, &s, &l));
  RasterImage fromHsl;
  ASSERT_TRUE(fromHsl.Combine(&h, &s, &l, nullptr, 1));
  for (int32_t yy = 0; yy < 6; ++yy)
    for (int32_t xx = 0; xx < 10; ++xx) {
      RGBQUAD a = fromHsl.GetPixelColor(xx, yy, false), o = img.GetPixelColor(xx, yy, false);
      EXPECT_LE(std::abs(a.rgbRed - o.rgbRed), 12);
      EXPECT_LE(std::abs(a.rgbGreen - o.rgbGreen), 12);
      EXPECT_LE(std::abs(a.rgbBlue - o.rgbBlue), 12);
    }
  RasterImage onlyH;
  ASSERT_TRUE(img.SplitHSL(&onlyH, nullptr, nullptr));
  EXPECT_TRUE(onlyH.IsValid());
  EXPECT_FALSE(img.SplitYUV(nullptr, nullptr, nullptr));
  EXPECT_FALSE(back.Combine(&r, nullptr, &b, nullptr, 0));

  // A smaller channel picture is brought to size; an alpha picture becomes the alpha plane.
  RasterImage small(5, 3, 8, 0);
  small.SetGrayPalette();
  small.Clear(77);
  RasterImage out;
  ASSERT_TRUE(out.Combine(&r, &small, &b, &small, 0));
  EXPECT_EQ(out.GetPixelColor(9, 5).rgbGreen, 77);
  EXPECT_TRUE(out.AlphaIsValid());
  EXPECT_EQ(out.AlphaGet(9, 5), 77);
}

}  // namespace
