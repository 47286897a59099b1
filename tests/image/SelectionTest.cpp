/*
 * Checks the selection mask, its bounding box and the layer list of an image. The mask holds one
 * byte per pixel and each operation that alters it must keep the box in step, so most tests change
 * the mask and then compare both. Left and bottom of the box are inclusive, right and top
 * exclusive. The later tests pass a mask between images, turn it into rectangles, and follow
 * layers as they are inserted and removed.
 */
#include <gtest/gtest.h>

#include "ImageTestUtil.h"
#include "RasterImage.h"

namespace {

void ExpectBox(const RasterImage& img, int32_t left, int32_t bottom, int32_t right, int32_t top) {
  RECT box;
  img.SelectionGetBox(box);
  EXPECT_EQ(box.left, left);
  EXPECT_EQ(box.bottom, bottom);
  EXPECT_EQ(box.right, right);
  EXPECT_EQ(box.top, top);
}

}  // namespace

TEST(Selection, CreateAndDelete) {
  RasterImage img(20, 20, 8);
  ASSERT_TRUE(img.SelectionCreate());
  // An empty selection has its box inside out: left and bottom at the picture's size, right and
  // top at 0.
  ExpectBox(img, 20, 20, 0, 0);
  EXPECT_FALSE(img.SelectionIsInside(3, 3));
  EXPECT_FALSE(img.BlindSelectionIsInside(3, 3));
  img.SelectionDelete();
  // Without a mask every point of the picture counts as selected, but points outside it still do
  // not.
  EXPECT_TRUE(img.SelectionIsInside(3, 3));
  EXPECT_FALSE(img.SelectionIsInside(20, 3));
}

TEST(Selection, RectanglesAreInclusiveWhateverTheirOrder) {
  RasterImage img(20, 20, 8);
  // RECT lists left, top, right, bottom. The corners are sorted to x 5..10 and y 3..8, and the
  // exclusive box ends are one higher.
  ASSERT_TRUE(img.SelectionAddRect(RECT{10, 3, 5, 8}));
  ExpectBox(img, 5, 3, 11, 9);
  EXPECT_TRUE(img.SelectionIsInside(5, 3));
  EXPECT_TRUE(img.SelectionIsInside(10, 8));
  EXPECT_FALSE(img.SelectionIsInside(11, 8));
  EXPECT_FALSE(img.SelectionIsInside(10, 9));
  // Far outside the picture: clamped, nothing written out of range.
  ASSERT_TRUE(img.SelectionAddRect(RECT{-100000, 100000, 100000, -100000}, 9));
  ExpectBox(img, 0, 0, 20, 20);
}

TEST(Selection, EllipsesPolygonsColoursAndPixels) {
  RasterImage img(30, 30, 24);
  // An ellipse of zero width is refused, yet the call has already created the mask.
  EXPECT_FALSE(img.SelectionAddEllipse(RECT{5, 10, 5, 20}));
  EXPECT_TRUE(img.SelectionIsValid());
  ASSERT_TRUE(img.SelectionAddEllipse(RECT{0, 20, 20, 0}));
  EXPECT_TRUE(img.SelectionIsInside(10, 10));
  EXPECT_FALSE(img.SelectionIsInside(0, 0));
  img.SelectionDelete();
  // The point (-1, 0) separates two triangles within one list, and it counts towards the 7.
  POINT shapes[] = {{0, 0}, {10, 0}, {0, 10}, {-1, 0}, {20, 20}, {29, 20}, {20, 29}};
  ASSERT_TRUE(img.SelectionAddPolygon(shapes, 7));
  EXPECT_TRUE(img.SelectionIsInside(2, 2));
  EXPECT_TRUE(img.SelectionIsInside(10, 0)) << "the outline belongs to the polygon";
  EXPECT_FALSE(img.SelectionIsInside(9, 9));
  EXPECT_TRUE(img.SelectionIsInside(22, 22));
  EXPECT_FALSE(img.SelectionIsInside(28, 28));
  POINT far[] = {{-2000000000, -2000000000}, {2000000000, 5}, {5, 2000000000}};
  EXPECT_TRUE(img.SelectionAddPolygon(far, 3)) << "huge coordinates stay cheap and safe";
  img.SelectionDelete();
  img.SetPixelColor(4, 7, RGBQUAD{1, 2, 3, 0});
  // The reserved byte, 99 here, plays no part in matching the colour.
  ASSERT_TRUE(img.SelectionAddColor(RGBQUAD{1, 2, 3, 99}));
  ExpectBox(img, 4, 7, 5, 8);
  img.SelectionAddPixel(9, 1);
  ExpectBox(img, 4, 1, 10, 8);
  EXPECT_FALSE(img.SelectionAddPixel(30, 1));
}

TEST(Selection, InvertFlipAndMirrorUndoThemselves) {
  RasterImage img(9, 7, 8);
  img.SelectionAddRect(RECT{1, 5, 3, 2});
  // 63 is 9 * 7, the whole mask.
  std::vector<uint8_t> before(img.SelectionGetPointer(), img.SelectionGetPointer() + 63);
  for (auto op : {&RasterImage::SelectionInvert, &RasterImage::SelectionFlip, &RasterImage::SelectionMirror}) {
    (img.*op)();
    (img.*op)();
    EXPECT_EQ(std::vector<uint8_t>(img.SelectionGetPointer(), img.SelectionGetPointer() + 63), before);
    // Inverting selects cells out to the picture's edges, so the second inversion must shrink the
    // box again, not just extend it.
    ExpectBox(img, 1, 2, 4, 6);
  }
  // Row y moves to 6 - y, so rows 2..5 become 1..4.
  img.SelectionFlip();
  ExpectBox(img, 1, 1, 4, 5);
  EXPECT_TRUE(img.SelectionIsInside(1, 1));
}

TEST(Selection, SplitAndRegionRuns) {
  RasterImage img(6, 2, 24);
  img.SelectionAddRect(RECT{1, 0, 2, 0});
  img.SelectionAddPixel(4, 0);
  img.SelectionAddPixel(0, 1, 128);
  RasterImage mask;
  ASSERT_TRUE(img.SelectionSplit(&mask));
  EXPECT_EQ(mask.GetPixelIndex(0, 1), 128);
  EXPECT_TRUE(mask.IsGrayScale());
  RasterRegion region;
  ASSERT_TRUE(img.SelectionToHRGN(&region));
  // Row 0 gives the runs 1..2 and 4, row 1 the single pixel at 0. Its strength of 128 still counts
  // as selected, since a region has no partial values.
  ASSERT_EQ(region.rects.size(), 3u);
  EXPECT_EQ(region.rects[0].left, 1);
  EXPECT_EQ(region.rects[0].right, 3);
  EXPECT_EQ(region.rects[1].left, 4);
  EXPECT_EQ(region.rects[2].top, 1);
  EXPECT_EQ(region.rects[2].bottom, 2);
  RasterImage other(6, 2, 24);
  ASSERT_TRUE(other.SelectionSet(mask));
  EXPECT_EQ(other.SelectionGet(0, 1), 128);
  RasterImage wrong(5, 2, 24);
  EXPECT_FALSE(wrong.SelectionSet(mask));
  EXPECT_STREQ(wrong.GetLastError(), "RasterImage::SelectionSet: wrong width or height, or image is not gray scale");
}

TEST(Layers, CreateDeleteAndParents) {
  RasterImage img(2, 2, 8);
  ASSERT_TRUE(img.LayerCreate(-1));
  EXPECT_EQ(img.GetNumLayers(), 1);
  EXPECT_EQ(img.GetLayer(0), img.GetLayer(-1));
  EXPECT_EQ(img.GetLayer(0)->GetParent(), &img);
  RasterImage* first = img.GetLayer(0);
  // Inserting at 0 pushes the existing layer to position 1, while -1 stands for the end of the
  // list.
  ASSERT_TRUE(img.LayerCreate(0));
  EXPECT_EQ(img.GetLayer(1), first);
  EXPECT_FALSE(img.LayerDelete(5));
  // This removes the last layer, which is the one created first, so the newer one remains.
  ASSERT_TRUE(img.LayerDelete(-1));
  EXPECT_EQ(img.GetNumLayers(), 1);
  EXPECT_NE(img.GetLayer(0), first);
  img.LayerDeleteAll();
  EXPECT_EQ(img.GetLayer(0), nullptr);
  EXPECT_FALSE(img.LayerDelete(-1));
}
