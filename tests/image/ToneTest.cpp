// Tone, colour and mixing operations on small pictures with known results.
#include <gtest/gtest.h>

#include <cstdint>

#include "ImageTestUtil.h"
#include "RasterImage.h"

namespace {

RasterImage Flat24(uint32_t w, uint32_t h, RGBQUAD c) {
  RasterImage img(w, h, 24, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) img.SetPixelColor(int32_t(x), int32_t(y), c);
  return img;
}

// The tests compare whole RGBQUAD values with rgbReserved at 0, which is why palette colours have
// that field cleared before they are compared with this result.
RGBQUAD Px(const RasterImage& img, int32_t x, int32_t y) { return img.GetPixelColor(x, y, false); }

struct LightCase {
  int32_t brightness, contrast;
  uint8_t in, out;
};

TEST(Tone, LightTable) {
  // The expected values follow (in - 128) * (100 + contrast) / 100 + 128 + brightness, held within
  // 0 and 255. Contrast 100 turns 100 into -28 * 2 + 128 = 72 and 200 into 272, cut to 255.
  // Contrast -100 brings every level to 128.
  const LightCase cases[] = {
      {0, 0, 10, 10},     {0, 0, 200, 200},  {50, 0, 10, 60},    {50, 0, 230, 255},
      {0, -100, 0, 128},  {0, -100, 255, 128}, {-50, 0, 30, 0},  {0, 100, 100, 72},
      {0, 100, 200, 255}, {0, 100, 130, 132},
  };
  for (const LightCase& c : cases) {
    RasterImage img = Flat24(5, 3, RGBQUAD{c.in, c.in, c.in, 0});
    ASSERT_TRUE(img.Light(c.brightness, c.contrast));
    // The far corner is read, so a loop that stops short of the last row or column is caught.
    RGBQUAD p = Px(img, 4, 2);
    EXPECT_EQ(p.rgbRed, c.out) << c.brightness << "/" << c.contrast << " on " << int(c.in);
    EXPECT_EQ(p.rgbBlue, c.out);
  }
  RasterImage empty;
  EXPECT_FALSE(empty.Light(50, 0));
}

TEST(Tone, LightOnGrayKeepsRamp) {
  RasterImage img(4, 4, 8, 0);
  img.SetGrayPalette();
  for (int32_t i = 0; i < 16; ++i) img.SetPixelIndex(i % 4, i / 4, uint8_t(i * 16));
  ASSERT_TRUE(img.Light(50, 0));
  // The change must go into the pixel indices and leave the gray palette in place. Index 16
  // becomes 66, and the last pixel, 240 + 50, stops at 255.
  EXPECT_TRUE(img.IsGrayScale());
  EXPECT_EQ(img.GetPixelIndex(1, 0), 16 + 50);
  EXPECT_EQ(img.GetPixelIndex(3, 3), 255);
}

TEST(Tone, LightHonoursSelection) {
  RasterImage img = Flat24(4, 4, RGBQUAD{10, 10, 10, 0});
  // RECT lists left, top, right, bottom, and rows count upwards, so top is the larger number. The
  // selection takes in (0,0) and leaves out (3,3).
  ASSERT_TRUE(img.SelectionAddRect(RECT{0, 2, 2, 0}));
  ASSERT_TRUE(img.Light(50, 0));
  EXPECT_EQ(Px(img, 0, 0).rgbGreen, 60);
  EXPECT_EQ(Px(img, 3, 3).rgbGreen, 10);
}

TEST(Tone, GammaAndLut) {
  RasterImage img = imagetest::Pattern(6, 5, 24);
  RasterImage copy(img);
  ASSERT_TRUE(img.Gamma(1.0f));
  EXPECT_TRUE(imagetest::SamePixels(img, copy));
  // A gamma of zero or below is refused, also when only one of the three channels has it, and so
  // is a missing table.
  EXPECT_FALSE(img.Gamma(0.0f));
  EXPECT_FALSE(img.GammaRGB(1.0f, -1.0f, 1.0f));
  EXPECT_FALSE(img.Lut(nullptr));
  RasterImage mid = Flat24(2, 2, RGBQUAD{64, 128, 192, 0});
  ASSERT_TRUE(mid.Gamma(2.0f));  // k^(1/2) * sqrt(255), truncated
  // For blue the root of 64 * 255 is 127.7, cut to 127. Green gives 180.7 and red 221.3, so
  // rounding instead of cutting would already fail on the first two.
  EXPECT_EQ(Px(mid, 0, 0).rgbBlue, 127);
  EXPECT_EQ(Px(mid, 0, 0).rgbGreen, 180);
  EXPECT_EQ(Px(mid, 0, 0).rgbRed, 221);
}

TEST(Tone, ChannelOperations) {
  RasterImage img = Flat24(3, 3, RGBQUAD{10, 100, 250, 0});
  // The amounts come in the order red, green, blue, while RGBQUAD lists blue first. Red 250 + 10
  // stops at 255 and blue 10 - 30 stops at 0.
  ASSERT_TRUE(img.ShiftRGB(10, -20, -30));
  EXPECT_EQ(Px(img, 1, 1).rgbRed, 255);
  EXPECT_EQ(Px(img, 1, 1).rgbGreen, 80);
  EXPECT_EQ(Px(img, 1, 1).rgbBlue, 0);

  RasterImage sat = imagetest::Pattern(8, 8, 24);
  RasterImage before(sat);
  // A change of zero still sends each pixel through YUV and back. The expected value is therefore
  // the converted pixel with its rounding loss, not the original one.
  ASSERT_TRUE(sat.Saturate(0, 2));
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      RGBQUAD a = RasterImage::RGBtoYUV(Px(before, x, y));
      RGBQUAD b = RasterImage::YUVtoRGB(a);
      EXPECT_EQ(Px(sat, x, y), b);
    }
  // At -100 the colour is gone. The green and blue fields of the YUV value hold the two colour
  // parts, whose neutral point is 128; one level of leeway covers the rounding through RGB.
  ASSERT_TRUE(sat.Saturate(-100, 2));
  RGBQUAD yuv = RasterImage::RGBtoYUV(Px(sat, 5, 3));
  EXPECT_NEAR(yuv.rgbGreen, 128, 1);
  EXPECT_NEAR(yuv.rgbBlue, 128, 1);
  EXPECT_FALSE(sat.Saturate(10, 3));
  EXPECT_STREQ(sat.GetLastError(), "Saturate: wrong colorspace");

  RasterImage sol = Flat24(2, 1, RGBQUAD{200, 10, 10, 0});
  // With false each channel is judged on its own: blue 200 lies above 100 and becomes 255 - 200 =
  // 55, while the two channels at 10 stay.
  ASSERT_TRUE(sol.Solarize(100, false));
  EXPECT_EQ(Px(sol, 0, 0), (RGBQUAD{55, 10, 10, 0}));
  RasterImage sol2 = Flat24(2, 1, RGBQUAD{200, 200, 200, 0});
  ASSERT_TRUE(sol2.Solarize(100, true));
  EXPECT_EQ(Px(sol2, 1, 0), (RGBQUAD{55, 55, 55, 0}));

  RasterImage col = Flat24(2, 2, RGBQUAD{50, 100, 150, 0});
  // The last argument is the share of the new colour. At 1 the result is a pure shade of red with
  // green equal to blue; at 0, tested below, the picture is unchanged.
  ASSERT_TRUE(col.Colorize(0, 255, 1.0f));
  RGBQUAD c = Px(col, 0, 0);
  EXPECT_GT(c.rgbRed, c.rgbGreen);
  EXPECT_EQ(c.rgbGreen, c.rgbBlue);
  RasterImage none = Flat24(2, 2, RGBQUAD{50, 100, 150, 0});
  ASSERT_TRUE(none.Colorize(0, 255, 0.0f));
  EXPECT_EQ(Px(none, 1, 1), (RGBQUAD{50, 100, 150, 0}));

  RasterImage pal(4, 1, 8, 0);
  pal.HuePalette(1.0f);
  RGBQUAD first = pal.GetPaletteColor(0);  // hue 0: red
  EXPECT_GT(first.rgbRed, first.rgbGreen);
  EXPECT_EQ(first.rgbGreen, first.rgbBlue);
  RasterImage wrapped(4, 1, 8, 0);
  wrapped.HuePalette(2.0f);  // entry 128: hue 256 wraps to 0, red again
  EXPECT_EQ(wrapped.GetPaletteColor(128), wrapped.GetPaletteColor(0));
  RasterImage one(1, 1, 1, 0);
  one.HuePalette(1.0f);  // two entries; a one-entry palette must not divide by zero either

  EXPECT_FLOAT_EQ(Flat24(3, 2, RGBQUAD{100, 100, 100, 0}).Mean(), 100.0f);
  // A picture without pixels has a mean of 0.
  EXPECT_FLOAT_EQ(RasterImage().Mean(), 0.0f);
}

TEST(Tone, RedEyeCentreTakesMinimum) {
  RasterImage img = Flat24(5, 5, RGBQUAD{40, 60, 250, 0});
  ASSERT_TRUE(img.RedEyeRemove(0.5f));
  // Centre (2,2): a = 1 - 5 * 0.5 / 25 = 0.9, red = 0.1 * 250 + 0.9 * min(60, 40).
  EXPECT_EQ(Px(img, 2, 2).rgbRed, 61);
  EXPECT_EQ(Px(img, 0, 0).rgbRed, 250);  // a corner lies outside the falloff
  // Only red is pulled down, to 25 + 36 = 61; green keeps its value.
  EXPECT_EQ(Px(img, 2, 2).rgbGreen, 60);
}

TEST(Tone, MixFromHonoursTransparentIndex) {
  RasterImage dst = Flat24(6, 6, RGBQUAD{0, 0, 0, 0});
  RasterImage src(3, 3, 8, 0);
  src.SetStdPalette();
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x) src.SetPixelIndex(x, y, uint8_t(x == 1 ? 3 : 9));
  src.SetTransIndex(3);
  // The source's (0,0) lands on (2,2), so its transparent middle column falls on x = 3 and leaves
  // the black there.
  dst.MixFrom(src, 2, 2);
  RGBQUAD nine = src.GetPaletteColor(9);
  nine.rgbReserved = 0;
  EXPECT_EQ(Px(dst, 2, 2), nine);
  EXPECT_EQ(Px(dst, 3, 2), (RGBQUAD{0, 0, 0, 0}));  // under the transparent column
  EXPECT_EQ(Px(dst, 1, 1), (RGBQUAD{0, 0, 0, 0}));
  // Without a transparent index the middle column is copied like the others. At offset 4 only 2x2
  // of the source fits into the 6x6 picture, and source pixel (1,0) lands on (5,4).
  src.SetTransIndex(-1);
  dst.MixFrom(src, 4, 4);  // partly outside: clipped by the setter
  RGBQUAD three = src.GetPaletteColor(3);
  three.rgbReserved = 0;
  EXPECT_EQ(Px(dst, 5, 4), three);
}

TEST(Tone, MixOperations) {
  // Operation 0 adds and stops at 255. Operations 1, 2 and 3 combine the bits by and, exclusive
  // or, and or. Operation 7 subtracts and stops at 0. Operation 10 averages and cuts the fraction,
  // so 301 / 2 gives 150. For 10 and 20, operation 6 gives the larger and 11 the smaller.
  struct Case {
    int32_t op;
    uint8_t a, b, out;
  } cases[] = {
      {0, 200, 100, 255}, {1, 0xF0, 0x3C, 0x30}, {2, 0xF0, 0x3C, 0xCC}, {3, 0xF0, 0x3C, 0xFC},
      {7, 100, 150, 0},   {7, 150, 100, 50},      {10, 100, 201, 150},  {6, 10, 20, 20},
      {11, 10, 20, 10},
  };
  for (const Case& c : cases) {
    RasterImage a = Flat24(3, 2, RGBQUAD{c.a, c.a, c.a, 0});
    RasterImage b = Flat24(3, 2, RGBQUAD{c.b, c.b, c.b, 0});
    a.Mix(b, c.op);
    EXPECT_EQ(Px(a, 2, 1).rgbGreen, c.out) << "operation " << c.op;
  }
  RasterImage p = imagetest::Pattern(5, 4, 24);
  RasterImage q(p);
  // The average of a picture with itself must return every pixel unchanged, which would reveal a
  // sum that overflows a byte.
  p.Mix(q, 10);
  EXPECT_TRUE(imagetest::SamePixels(p, q));
}

TEST(Tone, FloodFillFillsOneHalf) {
  RasterImage img = Flat24(8, 6, RGBQUAD{0, 0, 0, 0});
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 4; x < 8; ++x) img.SetPixelColor(x, y, RGBQUAD{255, 255, 255, 0});
  // A diagonal contact only: (3,0) black touches (4,1) black corner-wise, never edge-wise.
  img.SetPixelColor(4, 1, RGBQUAD{0, 0, 0, 0});
  img.SetPixelColor(4, 0, RGBQUAD{255, 255, 255, 0});
  img.SetPixelColor(3, 1, RGBQUAD{255, 255, 255, 0});
  img.SetPixelColor(3, 0, RGBQUAD{0, 0, 0, 0});
  // The fill starts in the black left half and spreads only across shared edges. Pixel (4,1) has
  // white neighbours on all four sides and touches the region at a corner, so it has to stay
  // black.
  ASSERT_TRUE(img.FloodFill(0, 5, RGBQUAD{0, 0, 255, 0}));
  EXPECT_EQ(Px(img, 0, 0).rgbRed, 255);
  EXPECT_EQ(Px(img, 3, 5).rgbRed, 255);
  EXPECT_EQ(Px(img, 4, 1), (RGBQUAD{0, 0, 0, 0}));
  EXPECT_EQ(Px(img, 7, 5), (RGBQUAD{255, 255, 255, 0}));
  EXPECT_TRUE(img.FloodFill(-1, 0, RGBQUAD{0, 0, 0, 0}));  // outside: nothing to do
  EXPECT_FALSE(RasterImage().FloodFill(0, 0, RGBQUAD{0, 0, 0, 0}));
}

TEST(Tone, FloodFillOpacityZeroSelects) {
  RasterImage img = Flat24(6, 4, RGBQUAD{9, 9, 9, 0});
  for (int32_t y = 0; y < 4; ++y) img.SetPixelColor(3, y, RGBQUAD{200, 0, 0, 0});
  RasterImage before(img);
  // With opacity 0 no colour is painted. The region found goes into the selection with the value
  // 200 instead, bounded by column 3, so neither that column nor the area beyond it is selected.
  ASSERT_TRUE(img.FloodFill(0, 0, RGBQUAD{0, 255, 0, 0}, 0, 0, true, 200));
  EXPECT_TRUE(imagetest::SamePixels(img, before));
  ASSERT_TRUE(img.SelectionIsValid());
  EXPECT_EQ(img.SelectionGet(2, 3), 200);
  EXPECT_EQ(img.SelectionGet(3, 3), 0);
  EXPECT_EQ(img.SelectionGet(5, 0), 0);
}

TEST(Tone, FloodFillPaletteWithTolerance) {
  RasterImage img(5, 1, 8, 0);
  img.SetGrayPalette();
  const uint8_t row[5] = {100, 104, 108, 120, 101};
  for (int32_t x = 0; x < 5; ++x) img.SetPixelIndex(x, 0, row[x]);
  // The tolerance of 8 includes its limit: 108 is still filled from a start of 100, while 120 is
  // not.
  ASSERT_TRUE(img.FloodFill(0, 0, RGBQUAD{0, 0, 0, 0}, 8, 255));
  EXPECT_EQ(img.GetPixelIndex(1, 0), 0);
  EXPECT_EQ(img.GetPixelIndex(2, 0), 0);
  EXPECT_EQ(img.GetPixelIndex(3, 0), 120);
  EXPECT_EQ(img.GetPixelIndex(4, 0), 101);  // in range but cut off by 120
  EXPECT_EQ(img.GetBpp(), 8u);
}

TEST(Tone, FloodFillPalettePictureIsWidenedAndNarrowedBack) {
  RasterImage img(6, 2, 4, 0);
  img.SetStdPalette();
  for (int32_t x = 0; x < 6; ++x) {
    img.SetPixelIndex(x, 0, x < 3 ? 1 : 9);
    img.SetPixelIndex(x, 1, x < 3 ? 1 : 9);
  }
  // The fill colour is taken from the palette, so an exact entry exists for it once the picture is
  // back at 4 bits, and the filled pixels must read as index 12.
  RGBQUAD fill = img.GetPaletteColor(12);
  fill.rgbReserved = 0;
  ASSERT_TRUE(img.FloodFill(0, 0, fill, 1, 255));
  EXPECT_EQ(img.GetBpp(), 4u);
  EXPECT_EQ(img.GetNumColors(), 16u);
  EXPECT_EQ(img.GetPixelIndex(2, 1), 12);
  EXPECT_EQ(img.GetPixelIndex(3, 1), 9);
}

// All 6,250,000 pixels form one region. A fill that called itself for each neighbour would run out
// of stack here, so pending pixels must be kept elsewhere. The corners show that the fill reached
// the far ends.
TEST(Tone, FloodFillLargeRegionKeepsStackFlat) {
  RasterImage img(2500, 2500, 8, 0);
  img.SetGrayPalette();
  img.Clear(0);
  ASSERT_TRUE(img.FloodFill(1250, 1250, RGBQUAD{255, 255, 255, 0}));
  EXPECT_EQ(img.GetPixelIndex(0, 0), 255);
  EXPECT_EQ(img.GetPixelIndex(2499, 2499), 255);
  EXPECT_EQ(img.GetPixelIndex(1250, 1250), 255);
}

}  // namespace
