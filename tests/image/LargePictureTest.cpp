#include <gtest/gtest.h>

#include <cstring>

#include "OctreeQuantizer.h"
#include "RasterImage.h"

// Sums over many pixels must not wrap: one quantizer leaf and one area-averaging cell each
// take in more than 2^32 / 255 pixel values here.
TEST(LargePictures, QuantizerSumsDoNotWrap) {
  RasterImage img(4200, 4100, 24);
  ASSERT_TRUE(img.IsValid()) << img.GetLastError();
  std::memset(img.GetBits(0), 255, img.GetEffWidth() * img.GetHeight());
  OctreeQuantizer quantizer(256, 7);
  ASSERT_TRUE(quantizer.ProcessImage(img.GetDIB()));
  ASSERT_EQ(quantizer.GetColorCount(), 1u);
  RGBQUAD palette[256] = {};
  quantizer.SetColorTable(palette);
  EXPECT_EQ(palette[0].rgbRed, 255);
  EXPECT_EQ(palette[0].rgbGreen, 255);
  EXPECT_EQ(palette[0].rgbBlue, 255);
}

TEST(LargePictures, AreaAveragingSumsDoNotWrap) {
  RasterImage img(10000, 1000, 24);
  ASSERT_TRUE(img.IsValid()) << img.GetLastError();
  std::memset(img.GetBits(0), 200, img.GetEffWidth() * img.GetHeight());
  RasterImage tiny;
  ASSERT_TRUE(img.Resample(2, 1, 0, &tiny));
  EXPECT_NEAR(tiny.GetPixelColor(0, 0).rgbRed, 200, 1);
  EXPECT_NEAR(tiny.GetPixelColor(1, 0).rgbBlue, 200, 1);
  RasterImage shrunk;
  ASSERT_TRUE(img.QIShrink(1, 1, &shrunk));
  EXPECT_EQ(shrunk.GetPixelColor(0, 0).rgbGreen, 200);
}
