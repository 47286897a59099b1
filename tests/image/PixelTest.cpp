#include <gtest/gtest.h>

#include "ImageRowCursor.h"
#include "ImageTestUtil.h"
#include "RasterImage.h"

// Where a pixel lands in the packed rows, at each depth, with a width that leaves row padding.
TEST(Pixels, IndexLandsInThePackedRowAtEveryDepth) {
  struct Case {
    uint32_t bpp;
    int32_t x, y;
    uint8_t index;
    size_t byte;      // offset from the first pixel byte
    uint8_t value;    // that byte afterwards
  } cases[] = {
      {1, 0, 0, 1, 0, 0x80},  {1, 9, 0, 1, 1, 0x40},   {1, 12, 1, 1, 4 + 1, 0x08},
      {4, 0, 0, 0xA, 0, 0xA0}, {4, 5, 0, 0x3, 2, 0x03}, {4, 12, 2, 0xF, 2 * 8 + 6, 0xF0},
      {8, 0, 0, 200, 0, 200},  {8, 12, 1, 9, 16 + 12, 9},
  };
  for (const Case& c : cases) {
    RasterImage img(13, 3, c.bpp);
    img.SetPixelIndex(c.x, c.y, c.index);
    EXPECT_EQ(img.GetBits(0)[c.byte], c.value) << c.bpp << " bits at " << c.x << "," << c.y;
    EXPECT_EQ(img.GetPixelIndex(c.x, c.y), c.index & ((1u << c.bpp) - 1));
    // Padding bytes at the row end stay untouched.
    for (size_t pad = (13 * c.bpp + 7) / 8; pad < img.GetEffWidth(); ++pad)
      EXPECT_EQ(img.GetBits(uint32_t(c.y))[pad], 0) << "padding byte " << pad;
  }
}

TEST(Pixels, TrueColourIsBlueGreenRedWithPadding) {
  RasterImage img(5, 2, 24);
  EXPECT_EQ(img.GetEffWidth(), 16u);
  img.SetPixelColor(4, 1, RGBQUAD{10, 20, 30, 99});
  const uint8_t* row = img.GetBits(1);
  EXPECT_EQ(row[12], 10);
  EXPECT_EQ(row[13], 20);
  EXPECT_EQ(row[14], 30);
  EXPECT_EQ(row[15], 0);
  RGBQUAD c = img.GetPixelColor(4, 1);
  EXPECT_EQ(c.rgbRed, 30);
  EXPECT_EQ(img.GetPixelPointer(4, 1), row + 12);
  EXPECT_EQ(img.GetPixelGray(4, 1), (30 * 306 + 20 * 601 + 10 * 117) >> 10);
}

TEST(Pixels, OutsideReadsGiveTheBackground) {
  RasterImage rgb(3, 3, 24);
  rgb.SetPixelColor(0, 0, RGBQUAD{1, 2, 3, 0});
  EXPECT_EQ(rgb.GetPixelColor(-1, 0).rgbRed, 3) << "pixel (0, 0) without a background index";
  rgb.SetTransIndex(0);
  rgb.SetTransColor(RGBQUAD{50, 60, 70, 80});
  EXPECT_EQ(rgb.GetPixelColor(-1, 0).rgbRed, 70);
  EXPECT_EQ(rgb.GetPixelColor(-1, 0).rgbReserved, 0);
  RasterImage pal(3, 3, 8);
  pal.SetPaletteColor(4, 9, 9, 9);
  pal.SetTransIndex(4);
  EXPECT_EQ(pal.GetPixelIndex(7, 7), 4);
  EXPECT_EQ(pal.GetPixelColor(7, 7).rgbRed, 9);
  RasterImage empty;
  EXPECT_EQ(empty.GetPixelIndex(0, 0), 0);
  EXPECT_EQ(empty.GetPalette(), nullptr);
}

TEST(Palette, GrayAndStandardPalettes) {
  RasterImage four(2, 2, 4);
  four.SetGrayPalette();
  EXPECT_EQ(four.GetPaletteColor(1).rgbRed, 17);
  EXPECT_EQ(four.GetPaletteColor(15).rgbRed, 255);
  EXPECT_FALSE(four.IsGrayScale()) << "a 0..255 ramp of 16 entries is not the identity";
  RasterImage eight(2, 2, 8);
  eight.SetGrayPalette();
  EXPECT_TRUE(eight.IsGrayScale());
  RasterImage one(2, 2, 1);
  one.SetStdPalette();
  EXPECT_FALSE(one.IsGrayScale());
  eight.SetStdPalette();
  RGBQUAD e10 = eight.GetPaletteColor(10);
  EXPECT_EQ(e10.rgbBlue, 212);
  EXPECT_EQ(e10.rgbGreen, 240);
  EXPECT_EQ(e10.rgbRed, 255);
  EXPECT_EQ(eight.GetPaletteColor(226).rgbRed, 242);
  EXPECT_EQ(eight.GetPaletteColor(245).rgbRed, 14);
  RGBQUAD white = eight.GetPaletteColor(255);
  EXPECT_EQ(white.rgbBlue + white.rgbGreen + white.rgbRed, 3 * 255);
  EXPECT_EQ(eight.GetPaletteColor(9).rgbBlue, 240);
}

TEST(Palette, NearestIndexPrefersTheFirstAndCaches) {
  RasterImage img(1, 1, 4);
  img.SetPaletteColor(3, 100, 100, 100);
  img.SetPaletteColor(5, 100, 100, 100);
  img.SetPaletteColor(7, 10, 20, 30);
  EXPECT_EQ(img.GetNearestIndex(RGBQUAD{100, 100, 101, 0}), 3);
  EXPECT_EQ(img.GetNearestIndex(RGBQUAD{30, 20, 10, 0}), 7);
  EXPECT_EQ(img.GetNearestIndex(RGBQUAD{30, 20, 10, 0}), 7);
  img.SetPaletteColor(2, 10, 20, 30);  // any change empties the cache
  EXPECT_EQ(img.GetNearestIndex(RGBQUAD{30, 20, 10, 0}), 2);
  img.SetClrImportant(2);
  EXPECT_EQ(img.GetNearestIndex(RGBQUAD{100, 100, 100, 0}), 0) << "only important colours";
}

TEST(Palette, ClrImportantRules) {
  RasterImage one(1, 1, 1);
  one.SetClrImportant(5);
  EXPECT_EQ(one.GetClrImportant(), 2u);
  one.SetClrImportant(300);
  EXPECT_EQ(one.GetClrImportant(), 0u);
}

TEST(Palette, SwapIndexKeepsThePicture) {
  RasterImage img = imagetest::Pattern(7, 5, 4);
  RasterImage before(img);
  img.SwapIndex(2, 9);
  EXPECT_TRUE(imagetest::SamePixels(before, img));
  EXPECT_EQ(img.GetPaletteColor(2).rgbRed, before.GetPaletteColor(9).rgbRed);
}

TEST(Alpha, CreateKeepsAnExistingPlane) {
  RasterImage img(3, 2, 24);
  ASSERT_TRUE(img.AlphaCreate());
  EXPECT_EQ(img.AlphaGet(2, 1), 255);
  img.AlphaSet(2, 1, 4);
  img.AlphaCreate();
  EXPECT_EQ(img.AlphaGet(2, 1), 4);
  EXPECT_EQ(img.AlphaGet(3, 1), 0) << "outside";
  EXPECT_EQ(img.AlphaGetPointer(3, 1), nullptr);
}

TEST(Alpha, StripBlendsOverTheBackground) {
  RasterImage img(2, 1, 24);
  img.SetPixelColor(0, 0, RGBQUAD{200, 100, 50, 0});
  img.SetPixelColor(1, 0, RGBQUAD{200, 100, 50, 0});
  img.SetTransColor(RGBQUAD{10, 20, 30, 0});
  img.AlphaCreate();
  img.AlphaSet(0, 0, 0);
  img.AlphaStrip();
  EXPECT_FALSE(img.AlphaIsValid());
  RGBQUAD hidden = img.GetPixelColor(0, 0);
  EXPECT_EQ(hidden.rgbBlue, 10);
  EXPECT_EQ(hidden.rgbRed, 30);
  RGBQUAD shown = img.GetPixelColor(1, 0);
  EXPECT_EQ(shown.rgbBlue, (200 * 255 + 10) >> 8);
  EXPECT_EQ(shown.rgbRed, (50 * 255 + 30) >> 8);
}

TEST(Alpha, StripOfAPaletteImageMakesTrueColour) {
  RasterImage img(2, 1, 8);
  img.SetPaletteColor(1, 255, 0, 0, 255);
  img.SetPixelIndex(1, 0, 1);
  img.AlphaStrip();
  EXPECT_EQ(img.GetBpp(), 24u);
  EXPECT_EQ(img.GetPixelColor(1, 0).rgbRed, (255 * 255) >> 8);
  EXPECT_EQ(img.GetPixelColor(0, 0).rgbRed, 0);
}

TEST(Alpha, FlipMirrorSplitAndTransparency) {
  RasterImage img(3, 2, 8);
  img.AlphaCreate();
  img.AlphaSet(0, 0, 1);
  img.AlphaFlip();
  EXPECT_EQ(img.AlphaGet(0, 1), 1);
  img.AlphaMirror();
  EXPECT_EQ(img.AlphaGet(2, 1), 1);
  RasterImage split;
  ASSERT_TRUE(img.AlphaSplit(&split));
  EXPECT_EQ(split.GetPixelIndex(2, 1), 1);
  EXPECT_EQ(split.GetPixelIndex(0, 0), 255);
  RasterImage keyed(2, 1, 8);
  keyed.SetPixelIndex(1, 0, 6);
  keyed.SetTransIndex(6);
  ASSERT_TRUE(keyed.AlphaFromTransparency());
  EXPECT_EQ(keyed.AlphaGet(0, 0), 255);
  EXPECT_EQ(keyed.AlphaGet(1, 0), 0);
  RasterImage mask;
  ASSERT_TRUE(keyed.GetTransparentMask(&mask));
  EXPECT_EQ(mask.GetBpp(), 1u);
  EXPECT_EQ(mask.GetPixelIndex(1, 0), 1);
  EXPECT_EQ(mask.GetPixelIndex(0, 0), 0);
}

TEST(Pixels, DrawLineFollowsBresenham) {
  RasterImage img(4, 2, 8);
  img.SetPaletteColor(1, 255, 255, 255);
  img.DrawLine(0, 3, 0, 1, RGBQUAD{255, 255, 255, 0});
  int expected[2][4] = {{1, 1, 0, 0}, {0, 0, 1, 1}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(img.GetPixelIndex(x, y), expected[y][x]) << x << "," << y;
}

TEST(Pixels, BlendMixesByWeight) {
  RasterImage img(1, 1, 24);
  img.SetPixelColor(0, 0, RGBQUAD{0, 0, 0, 0});
  img.BlendPixelColor(0, 0, RGBQUAD{200, 100, 0, 0}, 0.5f);
  EXPECT_EQ(img.GetPixelColor(0, 0).rgbBlue, 100);
  EXPECT_EQ(img.GetPixelColor(0, 0).rgbGreen, 50);
}

TEST(RowCursor, MovesThroughStoredRowsAndCopiesWithinTheRow) {
  RasterImage img(5, 3, 8);
  ImageRowCursor cursor(&img);
  EXPECT_EQ(cursor.GetRowIndex(), 0);
  EXPECT_FALSE(cursor.PrevRow());
  cursor.MoveToTop();
  EXPECT_EQ(cursor.GetRowIndex(), 2);
  const uint8_t row[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  cursor.SetRow(row, -1);  // the effective width: 8 bytes
  EXPECT_EQ(img.GetBits(2)[7], 8);
  EXPECT_TRUE(cursor.PrevRow());
  cursor.SetRow(row, 2);
  EXPECT_EQ(img.GetBits(1)[1], 2);
  EXPECT_EQ(img.GetBits(1)[2], 0);
  cursor.MoveToRow(7);
  EXPECT_EQ(cursor.GetRowIndex(), 1) << "out of range: the cursor stays";
  uint8_t out[20] = {};
  cursor.MoveToRow(2);
  cursor.GetRow(out, 20);
  EXPECT_EQ(out[7], 8);
  EXPECT_EQ(out[8], 0) << "no more than the effective width";
  EXPECT_TRUE(cursor.IsInside());
}
