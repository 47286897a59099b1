/*
 * Checks how pictures change between bit depths: graying, reducing to fewer colours, widening,
 * dithering and inverting. Inputs are flat pictures, whose results can be worked out by hand, or
 * generated patterns. The conversions change the picture in place, so tests that need the old
 * pixels copy it first and compare afterwards. Black-and-white results are judged by the number of
 * white pixels or by single palette indices.
 */
#include <gtest/gtest.h>

#include <random>

#include "ImageTestUtil.h"
#include "RasterImage.h"
#include "RasterNearestColor.h"

namespace {

RasterImage Flat(uint32_t w, uint32_t h, RGBQUAD c) {
  RasterImage img(w, h, 24);
  for (int32_t y = 0; y < int32_t(h); ++y)
    for (int32_t x = 0; x < int32_t(w); ++x) img.SetPixelColor(x, y, c);
  return img;
}

// Adds one for each pixel whose red channel is 255. Green and blue are not looked at, which is
// enough for the gray and two-colour pictures counted here.
int CountWhite(const RasterImage& img) {
  int n = 0;
  for (int32_t y = 0; y < int32_t(img.GetHeight()); ++y)
    for (int32_t x = 0; x < int32_t(img.GetWidth()); ++x) n += img.GetPixelColor(x, y).rgbRed == 255;
  return n;
}

}  // namespace

TEST(Depth, GrayValuesOfThePrimaries) {
  struct Case {
    RGBQUAD c;
    // RGBQUAD lists blue first, so {0, 0, 255, 0} is pure red. The weighted values are cut, not
    // rounded: green gives 0.587 * 255 = 149.7, stored as 149.
    uint8_t gray;
  } cases[] = {{{0, 0, 255, 0}, 76}, {{0, 255, 0, 0}, 149}, {{255, 0, 0, 0}, 29}, {{255, 255, 255, 0}, 255}};
  for (const Case& c : cases) {
    RasterImage img = Flat(2, 2, c.c);
    ASSERT_TRUE(img.GrayScale());
    EXPECT_EQ(img.GetBpp(), 8u);
    EXPECT_TRUE(img.IsGrayScale());
    EXPECT_EQ(img.GetPixelIndex(1, 1), c.gray);
  }
  RasterImage four = imagetest::Pattern(5, 2, 4);
  RasterImage before(four);
  ASSERT_TRUE(four.GrayScale());
  EXPECT_EQ(four.GetBpp(), 8u);
  RGBQUAD c = before.GetPixelColor(3, 1);
  EXPECT_EQ(four.GetPixelIndex(3, 1), RasterImage::Luminance(c.rgbRed, c.rgbGreen, c.rgbBlue));
}

TEST(Depth, DecreaseToOneBitWithAndWithoutDiffusion) {
  RasterImage img = Flat(16, 16, RGBQUAD{100, 100, 100, 0});
  RasterImage plain(img);
  ASSERT_TRUE(plain.DecreaseBpp(1, false));
  EXPECT_EQ(plain.GetBpp(), 1u);
  EXPECT_EQ(CountWhite(plain), 0) << "100 is nearer black";
  RasterImage half = Flat(16, 16, RGBQUAD{128, 128, 128, 0});
  ASSERT_TRUE(half.DecreaseBpp(1, true));
  int white = CountWhite(half);
  // Diffusion need not give exactly half, so 77 to 178 white pixels of 256 pass.
  EXPECT_GT(white, 256 * 3 / 10);
  EXPECT_LT(white, 256 * 7 / 10);
  RasterImage eight = imagetest::Pattern(4, 4, 8);
  EXPECT_FALSE(eight.DecreaseBpp(24, false));
  EXPECT_STREQ(eight.GetLastError(), "DecreaseBpp: target BPP greater than source BPP");
}

TEST(Depth, DecreaseOntoAGivenPaletteAndUnchangedWithoutOne) {
  RasterImage eight = imagetest::Pattern(6, 3, 8);
  RasterImage same(eight);
  ASSERT_TRUE(same.DecreaseBpp(8, false, nullptr, 0));
  EXPECT_TRUE(imagetest::SamePixels(same, eight));
  RGBQUAD palette[256] = {};
  palette[1] = RGBQUAD{255, 255, 255, 0};
  // The array has 256 entries but the count passed is 2, so only indices 0 (black) and 1 (white)
  // may appear.
  ASSERT_TRUE(eight.DecreaseBpp(8, false, palette, 2));
  for (int32_t x = 0; x < 6; ++x) {
    uint8_t i = eight.GetPixelIndex(x, 0);
    EXPECT_LE(i, 1);
  }
}

TEST(Depth, FastNearestSearchAgreesWithTheLinearOne) {
  std::mt19937 random(5);
  RasterImage img(1, 1, 8);
  RGBQUAD palette[256];
  // Channels are multiples of 32 from 0 to 224, so equal distances are common. The test compares
  // indices, not colours, so both searches must settle ties the same way.
  for (RGBQUAD& e : palette) e = RGBQUAD{uint8_t(random() % 8 * 32), uint8_t(random() % 8 * 32), uint8_t(random() % 8 * 32), 0};
  img.SetPalette(palette, 256);
  RasterNearestColor fast(palette, 256, false);
  for (int i = 0; i < 5000; ++i) {
    RGBQUAD c{uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
    ASSERT_EQ(fast.Find(c), img.GetNearestIndex(c)) << int(c.rgbRed) << "," << int(c.rgbGreen) << "," << int(c.rgbBlue);
  }
}

TEST(Depth, IncreaseKeepsColours) {
  RasterImage one = imagetest::Pattern(9, 3, 1);
  RasterImage before(one);
  // The steps build on each other: 1 to 4 to 8 to 24 bits, each compared with the 1-bit start.
  for (uint32_t bits : {4u, 8u, 24u}) {
    ASSERT_TRUE(one.IncreaseBpp(bits));
    EXPECT_EQ(one.GetBpp(), bits);
    EXPECT_TRUE(imagetest::SamePixels(one, before)) << bits;
  }
  // Asking for the present depth succeeds; asking for a smaller one is refused.
  EXPECT_TRUE(one.IncreaseBpp(24));
  EXPECT_FALSE(one.IncreaseBpp(8));
  EXPECT_FALSE(one.IncreaseBpp(16));
}

TEST(Depth, OrderedDitherSetsHalfOfAFlatMidGray) {
  RasterImage img = Flat(8, 8, RGBQUAD{128, 128, 128, 0});
  ASSERT_TRUE(img.Dither(1));
  EXPECT_EQ(img.GetBpp(), 1u);
  EXPECT_EQ(CountWhite(img), 32);
  // Matrix values below 8 are set: (0,0) holds 0, (1,0) holds 8.
  EXPECT_EQ(img.GetPixelIndex(0, 0), 1);
  EXPECT_EQ(img.GetPixelIndex(1, 0), 0);
}

TEST(Depth, FloydSteinbergCarriesTheErrorRight) {
  // v = 128: the first pixel is black with error 128, its right neighbour gets 128 + 56.
  RasterImage img = Flat(2, 1, RGBQUAD{128, 128, 128, 0});
  ASSERT_TRUE(img.Dither(0));
  EXPECT_EQ(img.GetPixelIndex(0, 0), 0);
  // 7/16 of the error 128 is 56, so this pixel reaches 184 and turns white.
  EXPECT_EQ(img.GetPixelIndex(1, 0), 1);
}

TEST(Depth, EveryDitherMethodGivesBlackAndWhite) {
  for (int method = 0; method <= 8; ++method) {
    RasterImage img = imagetest::Pattern(17, 9, 24);
    ASSERT_TRUE(img.Dither(method)) << method;
    EXPECT_EQ(img.GetBpp(), 1u);
    EXPECT_EQ(img.GetPaletteColor(1).rgbRed, 255);
    EXPECT_EQ(img.GetPaletteColor(0).rgbRed, 0);
  }
  RasterImage white = Flat(8, 8, RGBQUAD{255, 255, 255, 0});
  ASSERT_TRUE(white.Dither(7));
  EXPECT_EQ(CountWhite(white), 64);
}

TEST(Depth, NegativeTwiceRestores) {
  RasterImage img = imagetest::Pattern(5, 4, 24);
  RasterImage before(img);
  img.Negative();
  EXPECT_EQ(img.GetPixelColor(2, 2).rgbRed, 255 - before.GetPixelColor(2, 2).rgbRed);
  img.Negative();
  EXPECT_TRUE(imagetest::SamePixels(img, before));
  RasterImage gray(4, 1, 8);
  gray.SetGrayPalette();
  gray.SetPixelIndex(0, 0, 10);
  gray.Negative();
  // With a gray palette the index itself is inverted: 255 - 10 = 245.
  EXPECT_EQ(gray.GetPixelIndex(0, 0), 245);
}
