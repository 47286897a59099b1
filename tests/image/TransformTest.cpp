/*
 * Checks the geometric transforms of RasterImage by working out where each source pixel must land
 * and comparing the pixels there. Stored row 0 is the bottom row, so expected positions count
 * upwards even where a call measures from the top. A transform given a destination image writes
 * its result there, and one without changes the image it is called on. Most tests start from a
 * generated pattern; the others fill one colour, so that canvas and picture can be told apart.
 */
#include <gtest/gtest.h>

#include "ImageTestUtil.h"
#include "RasterImage.h"

namespace {

// Index (or red value) of every pixel, so that turned pictures can be compared by position.
int Value(const RasterImage& img, int32_t x, int32_t y) {
  return img.IsIndexed() ? img.GetPixelIndex(x, y) : img.GetPixelColor(x, y).rgbRed;
}

}  // namespace

TEST(Transforms, QuarterTurnsMoveEveryPixelAtEveryDepth) {
  for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
    // 11 x 3: asymmetric, and not a multiple of 8 wide for the packed depths.
    RasterImage src = imagetest::Pattern(11, 3, bpp);
    // The marked corner in the alpha plane shows that alpha turns together with the pixels.
    src.AlphaCreate();
    src.AlphaSet(0, 0, 7);
    RasterImage right, left, half;
    ASSERT_TRUE(src.RotateRight(&right));
    ASSERT_TRUE(src.RotateLeft(&left));
    ASSERT_TRUE(src.Rotate180(&half));
    ASSERT_EQ(right.GetWidth(), 3u);
    ASSERT_EQ(right.GetHeight(), 11u);
    for (int32_t y = 0; y < 11; ++y)
      for (int32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(Value(right, x, y), Value(src, 10 - y, x)) << bpp << " right " << x << "," << y;
        EXPECT_EQ(Value(left, x, y), Value(src, y, 2 - x)) << bpp << " left " << x << "," << y;
      }
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 11; ++x) EXPECT_EQ(Value(half, 10 - x, 2 - y), Value(src, x, y));
    // Bottom-left source pixel: top-left after a right turn, bottom-right after a left turn.
    EXPECT_EQ(right.AlphaGet(0, 10), 7);
    EXPECT_EQ(left.AlphaGet(2, 0), 7);
    EXPECT_EQ(half.AlphaGet(10, 2), 7);
    EXPECT_TRUE(src.IsValid()) << "a destination leaves the source alone";
  }
}

TEST(Transforms, SelectionBoxTurnsWithThePicture) {
  RasterImage src = imagetest::Pattern(6, 4, 8);
  src.SelectionAddRect(RECT{1, 2, 2, 0});  // columns 1..2, rows 0..2
  RasterImage right;
  // Source column c, row r lands on column r, row 5 - c, so the selected pixels move to columns
  // 0..2, rows 3..4.
  src.RotateRight(&right);
  RECT box;
  // The box must be read before the rebuild; read afterwards, it would be compared with itself.
  right.SelectionGetBox(box);
  right.SelectionRebuildBox();
  RECT exact;
  right.SelectionGetBox(exact);
  EXPECT_EQ(box.left, exact.left);
  EXPECT_EQ(box.right, exact.right);
  EXPECT_EQ(box.top, exact.top);
  EXPECT_EQ(box.bottom, exact.bottom);
}

TEST(Transforms, FlipAndMirror) {
  RasterImage src = imagetest::Pattern(5, 3, 4);
  RasterImage img(src);
  // Flip and mirror together make a half turn: the alpha value at (1, 0) ends at (5 - 1 - 1, 3 - 1
  // - 0) = (3, 2). src stays untouched as the reference.
  img.AlphaCreate();
  img.AlphaSet(1, 0, 3);
  ASSERT_TRUE(img.Flip(false, true));
  ASSERT_TRUE(img.Mirror(false, true));
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(Value(img, 4 - x, 2 - y), Value(src, x, y));
  EXPECT_EQ(img.AlphaGet(3, 2), 3);
}

TEST(Transforms, Rotate2ShortcutsAndNoTurn) {
  RasterImage src = imagetest::Pattern(7, 4, 24);
  RasterImage byNinety, right;
  ASSERT_TRUE(src.Rotate2(90.0f, &byNinety));
  src.RotateRight(&right);
  EXPECT_TRUE(imagetest::SamePixels(byNinety, right));
  RasterImage copy;
  ASSERT_TRUE(src.Rotate2(0.0f, &copy));
  EXPECT_TRUE(imagetest::SamePixels(copy, src));
}

TEST(Transforms, RotateEnlargesTheCanvasWithBackgroundCorners) {
  RasterImage src(100, 100, 24);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) src.SetPixelColor(x, y, RGBQUAD{0, 0, 200, 0});
  src.SetTransIndex(0);
  src.SetTransColor(RGBQUAD{9, 9, 9, 0});
  ASSERT_TRUE(src.Rotate(45.0f));
  // The diagonal of a 100 pixel square is about 141.4, which gives 141; pixel 70 is the middle of
  // 0..140.
  EXPECT_EQ(src.GetWidth(), 141u);
  EXPECT_EQ(src.GetHeight(), 141u);
  EXPECT_EQ(src.GetPixelColor(0, 0).rgbRed, 9);
  EXPECT_EQ(src.GetPixelColor(70, 70).rgbRed, 200);
}

TEST(Transforms, CropTakesRectanglesMeasuredFromTheTop) {
  for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
    RasterImage src = imagetest::Pattern(20, 30, bpp);
    RasterImage top;
    ASSERT_TRUE(src.Crop(0, 0, 20, 10, &top));
    ASSERT_EQ(top.GetHeight(), 10u);
    // The top 10 of 30 rows are stored rows 20..29.
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(Value(top, x, y), Value(src, x, 20 + y)) << bpp;
    RasterImage inner;
    // Top 5 and bottom 12 become stored rows 30 - 12 = 18 up to 30 - 5 - 1 = 24; right and bottom
    // are exclusive.
    ASSERT_TRUE(src.Crop(3, 5, 9, 12, &inner));  // columns 3..8, stored rows 18..24
    ASSERT_EQ(inner.GetWidth(), 6u);
    EXPECT_EQ(Value(inner, 0, 0), Value(src, 3, 18));
    EXPECT_EQ(Value(inner, 5, 6), Value(src, 8, 24));
    RasterImage whole;
    // A rectangle reaching past the edges is clamped to the picture, while one of no width is
    // refused.
    ASSERT_TRUE(src.Crop(-5, -5, 99, 99, &whole));
    EXPECT_TRUE(imagetest::SamePixels(whole, src));
    EXPECT_FALSE(src.Crop(10, 10, 10, 50));
  }
}

TEST(Transforms, ExpandPutsTheOddPixelRightAndBelow) {
  RasterImage src = imagetest::Pattern(4, 2, 24);
  RasterImage out;
  // Three spare columns split into 1 left and 2 right, three spare rows into 1 above and 2 below.
  // RGBQUAD starts with blue, so the canvas has red 3.
  ASSERT_TRUE(src.Expand(7, 5, RGBQUAD{1, 2, 3, 0}, &out));
  ASSERT_EQ(out.GetWidth(), 7u);
  EXPECT_EQ(out.GetPixelColor(0, 0).rgbRed, 3);
  EXPECT_EQ(Value(out, 1, 2), Value(src, 0, 0)) << "1 column left, 2 rows below";
  EXPECT_EQ(out.GetPixelColor(5, 2).rgbRed, 3);
  // A canvas narrower than the picture, 3 against 4, is refused.
  EXPECT_FALSE(src.Expand(3, 5, RGBQUAD{}, &out));
}

TEST(Transforms, ThumbnailFitsAndCentres) {
  RasterImage src(400, 200, 24);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 400; ++x) src.SetPixelColor(x, y, RGBQUAD{0, 250, 0, 0});
  // 400 x 200 shrinks by 4 to 100 x 50, leaving (100 - 50) / 2 = 25 canvas rows on each side, so
  // the picture fills rows 25..74.
  ASSERT_TRUE(src.Thumbnail(100, 100, RGBQUAD{0, 0, 255, 0}));
  ASSERT_EQ(src.GetWidth(), 100u);
  ASSERT_EQ(src.GetHeight(), 100u);
  EXPECT_EQ(src.GetPixelColor(50, 24).rgbRed, 255) << "25 rows of canvas below";
  EXPECT_EQ(src.GetPixelColor(50, 25).rgbGreen, 250);
  EXPECT_EQ(src.GetPixelColor(50, 74).rgbGreen, 250);
  EXPECT_EQ(src.GetPixelColor(50, 75).rgbRed, 255);
}

TEST(Transforms, EmptyImagesRefuseEveryTransform) {
  RasterImage empty;
  EXPECT_FALSE(empty.Flip());
  EXPECT_FALSE(empty.Mirror());
  EXPECT_FALSE(empty.RotateLeft());
  EXPECT_FALSE(empty.Rotate(10));
  EXPECT_FALSE(empty.Crop(0, 0, 1, 1));
  EXPECT_FALSE(empty.Skew(0.1f, 0));
  EXPECT_FALSE(empty.CircleTransform(0));
  // This image has pixels, so the refusal comes from the angle.
  RasterImage img(4, 4, 24);
  EXPECT_FALSE(img.Rotate(std::numeric_limits<float>::quiet_NaN()));
}
