// Thresholds: fixed level, threshold picture, colour replacement, histogram criteria.
#include <gtest/gtest.h>

#include <cstdint>

#include "ImageTestUtil.h"
#include "RasterImage.h"

namespace {

// With a gray palette a pixel's index is also its gray level, so the tests can write levels
// through SetPixelIndex and read them back the same way.
RasterImage Gray8(uint32_t w, uint32_t h) {
  RasterImage img(w, h, 8, 0);
  img.SetGrayPalette();
  return img;
}

TEST(Threshold, FixedLevel) {
  RasterImage img(4, 1, 24, 0);
  const uint8_t grays[4] = {0, 127, 128, 255};
  for (int32_t x = 0; x < 4; ++x) img.SetPixelColor(x, 0, RGBQUAD{grays[x], grays[x], grays[x], 0});
  // The cast picks the overload that takes a level rather than a picture. The level itself falls
  // on the dark side: 127 gives 0 and 128 gives 1.
  ASSERT_TRUE(img.Threshold(uint8_t(127)));
  EXPECT_EQ(img.GetBpp(), 1u);
  const uint8_t expected[4] = {0, 0, 1, 1};
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(img.GetPixelIndex(x, 0), expected[x]) << x;
  EXPECT_EQ(img.GetPaletteColor(1).rgbRed, 255);
  EXPECT_TRUE(img.Threshold(uint8_t(3)));  // already 1 bit
  EXPECT_FALSE(RasterImage().Threshold(uint8_t(1)));
}

TEST(Threshold, AgainstMaskPicture) {
  RasterImage img = Gray8(3, 1), mask = Gray8(3, 1);
  const uint8_t pixels[3] = {50, 50, 50}, limits[3] = {49, 50, 200};
  for (int32_t x = 0; x < 3; ++x) {
    img.SetPixelIndex(x, 0, pixels[x]);
    mask.SetPixelIndex(x, 0, limits[x]);
  }
  RasterImage wrong = Gray8(2, 1);
  // A 2x1 mask against a 3x1 picture is refused, and the picture must stay as it was, because the
  // same one is thresholded again below.
  EXPECT_FALSE(img.Threshold(&wrong));
  EXPECT_STREQ(img.GetLastError(), "invalid ThresholdMask");
  EXPECT_FALSE(img.Threshold(static_cast<const RasterImage*>(nullptr)));
  ASSERT_TRUE(img.Threshold(&mask));
  // The comparison is strict: 50 over a limit of 49 gives 1, while 50 against 50 gives 0.
  EXPECT_EQ(img.GetPixelIndex(0, 0), 1);
  EXPECT_EQ(img.GetPixelIndex(1, 0), 0);
  EXPECT_EQ(img.GetPixelIndex(2, 0), 0);
}

TEST(Threshold, Threshold2PaintsOneSide) {
  RasterImage img(2, 1, 24, 0);
  img.SetPixelColor(0, 0, RGBQUAD{90, 90, 90, 0});
  img.SetPixelColor(1, 0, RGBQUAD{110, 110, 110, 0});
  const RGBQUAD red{0, 0, 255, 0};
  // With false the pixels on the dark side of the level take the colour, here 90 against 100. The
  // others keep theirs and the depth stays at 24 bits, unlike after Threshold.
  ASSERT_TRUE(img.Threshold2(100, false, red));
  EXPECT_EQ(img.GetPixelColor(0, 0, false), red);
  EXPECT_EQ(img.GetPixelColor(1, 0, false), (RGBQUAD{110, 110, 110, 0}));
  EXPECT_EQ(img.GetBpp(), 24u);
}

TEST(Threshold, OptimalThresholdTable) {
  struct Case {
    uint8_t low, high;
    // The cases cover an even split, a small dark share, a small light share, and two levels so
    // close that 11 is the one answer between 10 and 12.
    uint32_t lowCount;  // of 40 pixels
  } cases[] = {{40, 200, 20}, {40, 200, 3}, {40, 200, 37}, {10, 12, 5}};
  for (const Case& c : cases)
    for (int32_t method = 0; method <= 4; ++method) {
      RasterImage img = Gray8(8, 5);
      for (uint32_t i = 0; i < 40; ++i)
        img.SetPixelIndex(int32_t(i % 8), int32_t(i / 8), i < c.lowCount ? c.low : c.high);
      int32_t t = img.OptimalThreshold(method);
      EXPECT_GT(t, c.low) << "method " << method << " low " << int(c.low) << " n " << c.lowCount;
      EXPECT_LT(t, c.high) << "method " << method;
    }
  RasterImage flat = Gray8(5, 5);
  flat.Clear(90);
  // On a picture of a single level the result lies one below it, so 90 gives 89. For level 0 it
  // stops at 0, since -1 is kept to signal failure.
  EXPECT_EQ(flat.OptimalThreshold(1), 89);
  flat.Clear(0);
  EXPECT_EQ(flat.OptimalThreshold(0), 0);
  // The rectangle lies wholly outside the 5x5 picture, which leaves no pixels to build a histogram
  // from.
  RECT outside{10, 20, 20, 10};
  EXPECT_EQ(flat.OptimalThreshold(0, &outside), -1);
  RasterImage rgb(4, 4, 24, 0);
  EXPECT_EQ(rgb.OptimalThreshold(1), -1);
  EXPECT_STREQ(rgb.GetLastError(), "OptimalThreshold works only on 8 bit images");
  RasterImage badMask(2, 2, 8, 0);
  EXPECT_EQ(flat.OptimalThreshold(1, nullptr, &badMask), -1);
  EXPECT_STREQ(flat.GetLastError(), "OptimalThreshold invalid ContrastMask");
}

TEST(Threshold, AdaptiveOnSmallAndFlatPictures) {
  // Left half dark, right half light; box size 4 becomes 8.
  RasterImage img = Gray8(20, 12);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 20; ++x) img.SetPixelIndex(x, y, x < 10 ? 30 : 220);
  // Neither 20 nor 12 is a multiple of 8, so boxes at the right and top edges are only partly
  // filled. The step at x = 10 falls inside the second box, which covers 8 to 15.
  ASSERT_TRUE(img.AdaptiveThreshold(1, 4, nullptr, 0, 1.0f));
  EXPECT_EQ(img.GetBpp(), 1u);
  EXPECT_EQ(img.GetPixelIndex(0, 0), 0);
  EXPECT_EQ(img.GetPixelIndex(19, 11), 1);
  RasterImage flat = Gray8(9, 9);
  flat.Clear(0);
  // A 9x9 picture leaves a single row and column beyond the first box of 8, and all pixels are
  // equal, so there is no contrast to work from.
  EXPECT_TRUE(flat.AdaptiveThreshold(0, 8, nullptr, 0, 0.5f));
  RasterImage badMask = Gray8(3, 3);
  EXPECT_FALSE(img.AdaptiveThreshold(0, 8, &badMask));
}

}  // namespace
