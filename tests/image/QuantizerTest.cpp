/*
 * Checks the octree colour reducer on its own and together with the image class's mapping to 8
 * bits. Control follows one path: a DIB goes through ProcessImage, then the colour count and table
 * are read from the same quantizer. Pictures are either drawn by formula, so the expected palette
 * can be worked out by hand, or made by an external convert run and judged by mean error.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "ImageTestUtil.h"
#include "OctreeQuantizer.h"
#include "RasterImage.h"

namespace {

using Colour = std::tuple<int, int, int>;

std::set<Colour> Colours(const RasterImage& img) {
  std::set<Colour> colours;
  for (int32_t y = 0; y < int32_t(img.GetHeight()); ++y)
    for (int32_t x = 0; x < int32_t(img.GetWidth()); ++x) {
      RGBQUAD c = img.GetPixelColor(x, y, false);
      colours.insert({c.rgbRed, c.rgbGreen, c.rgbBlue});
    }
  return colours;
}

// Reduces as the page-image code does: octree palette, then mapping to 8 bits.
void ReduceTo256(RasterImage& img, uint32_t colourBits = 8) {
  // ASSERT macros leave only the function they stand in, and need it to return void.
  OctreeQuantizer quantizer(256, colourBits);
  ASSERT_TRUE(quantizer.ProcessImage(img.GetDIB()));
  RGBQUAD palette[256] = {};
  quantizer.SetColorTable(palette);
  ASSERT_TRUE(img.DecreaseBpp(8, false, palette, quantizer.GetColorCount()));
}

}  // namespace

TEST(Quantizer, KeepsAPictureOfAtMost256ColoursExactly) {
  RasterImage img(40, 30, 24);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x)
      img.SetPixelColor(x, y, RGBQUAD{uint8_t((x % 10) * 25), uint8_t((y % 15) * 17), uint8_t((x % 10 + y % 15) * 5), 0});
  RasterImage original(img);
  ASSERT_LE(Colours(original).size(), 256u);
  ReduceTo256(img);
  EXPECT_EQ(img.GetBpp(), 8u);
  EXPECT_TRUE(imagetest::SamePixels(img, original));
}

TEST(Quantizer, ReducesAPhotoTo256Colours) {
  std::string dir = imagetest::TempDir();
  std::string photo = dir + "/photo.bmp";
  ASSERT_TRUE(imagetest::RunConvert("-seed 3 -size 160x120 plasma:fractal BMP3:" + photo));
  RasterImage img(photo.c_str(), RASTER_FORMAT_BMP);
  ASSERT_TRUE(img.IsValid());
  RasterImage original(img);
  ASSERT_GT(Colours(original).size(), 256u);
  ReduceTo256(img, 7);
  EXPECT_EQ(img.GetBpp(), 8u);
  EXPECT_LE(Colours(img).size(), 256u);
  // The sum covers 160 * 120 * 3 = 57600 channel values.
  double error = 0;
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 160; ++x) {
      RGBQUAD a = original.GetPixelColor(x, y), b = img.GetPixelColor(x, y);
      error += std::abs(a.rgbRed - b.rgbRed) + std::abs(a.rgbGreen - b.rgbGreen) + std::abs(a.rgbBlue - b.rgbBlue);
    }
  EXPECT_LT(error / (160 * 120 * 3), 12.0) << "mean error per channel";
}

TEST(Quantizer, LeavesAreExactAveragesInOctreeOrder) {
  // 7 colour bits: red 254 and 255 share a leaf and average to 254.
  RasterImage img(3, 1, 24);
  // 254 and 255 differ only in the lowest bit, which 7 bits drop. Their mean 254.5 is cut to 254.
  img.SetPixelColor(0, 0, RGBQUAD{0, 0, 254, 0});
  img.SetPixelColor(1, 0, RGBQUAD{0, 0, 255, 0});
  img.SetPixelColor(2, 0, RGBQUAD{200, 0, 0, 0});
  OctreeQuantizer quantizer(256, 7);
  ASSERT_TRUE(quantizer.ProcessImage(img.GetDIB()));
  EXPECT_EQ(quantizer.GetColorCount(), 2u);
  RGBQUAD palette[256] = {};
  quantizer.SetColorTable(palette);
  EXPECT_EQ(palette[0].rgbBlue, 200) << "blue-only colour first: red bit 0 sorts before red bit 1";
  EXPECT_EQ(palette[1].rgbRed, 254);
  EXPECT_EQ(palette[1].rgbReserved, 0);
}

TEST(Quantizer, FewerThan16ColoursMergeLeavesIntoGroups) {
  RasterImage img = imagetest::Pattern(16, 16, 24);
  OctreeQuantizer quantizer(4, 8);
  ASSERT_TRUE(quantizer.ProcessImage(img.GetDIB()));
  EXPECT_LE(quantizer.GetColorCount(), 16u);
  EXPECT_GT(quantizer.GetColorCount(), 4u);
  RGBQUAD palette[8];
  for (RGBQUAD& e : palette) e = RGBQUAD{1, 2, 3, 4};
  // The count may exceed the 4 requested, yet only 4 entries are written.
  quantizer.SetColorTable(palette);
  EXPECT_EQ(palette[4].rgbBlue, 1) << "entries beyond N stay as they were";
}

TEST(Quantizer, PaletteImagesCarryTheReservedByteAndOddDepthsFail) {
  RasterImage img(9, 1, 1);
  img.SetPaletteColor(1, 10, 20, 30, 40);
  // The other eight pixels keep index 0, so two colours are in use.
  img.SetPixelIndex(0, 0, 1);  // x = 0: bit 7 of the first byte
  OctreeQuantizer quantizer(256, 8);
  ASSERT_TRUE(quantizer.ProcessImage(img.GetDIB()));
  RGBQUAD palette[256] = {};
  quantizer.SetColorTable(palette);
  ASSERT_EQ(quantizer.GetColorCount(), 2u);
  EXPECT_EQ(palette[1].rgbReserved, 40);
  // A bare 40-byte header, 1x1 at 16 bits, with no pixels behind it: the depth must be refused
  // from the header alone.
  uint8_t dib[40] = {};
  WriteLE32(dib, 40);
  WriteLE32(dib + 4, 1);
  WriteLE32(dib + 8, 1);
  WriteLE16(dib + 14, 16);
  EXPECT_FALSE(quantizer.ProcessImage(dib));
}
