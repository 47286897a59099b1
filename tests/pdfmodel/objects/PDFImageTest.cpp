#include "PDFImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(PDFImage, CornersFollowTheImageAndPageMatrices) {
  PDFImage image;
  EXPECT_EQ(image.GetFillColor(), -1);
  EXPECT_EQ(image.GetStrokeColor(), -1);
  image.SetImageMatrix(ASFixedMatrix{200 * fixedOne, 0, 0, 100 * fixedOne, 50 * fixedOne, 60 * fixedOne});
  const ASFixedPoint* c = image.GetCorners();
  const int expected[4][2] = {{50, 60}, {250, 60}, {250, 160}, {50, 160}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c[i].h, expected[i][0] * fixedOne);
    EXPECT_EQ(c[i].v, expected[i][1] * fixedOne);
  }
  const ASFixedMatrix flip{fixedOne, 0, 0, -fixedOne, 0, 792 * fixedOne};
  image.Transform(&flip, 1.0);
  const int twips[4][2] = {{1000, 14640}, {5000, 14640}, {5000, 12640}, {1000, 12640}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(image.Quad()[i].x, twips[i][0]);
    EXPECT_EQ(image.Quad()[i].y, twips[i][1]);
  }
}

TEST(PDFImage, ClonesShareThePicture) {
  PDFImage empty;
  EXPECT_EQ(empty.Clone(), nullptr);
  PDF_IMAGE_DATA data;
  PDFImage image;
  image.SetImageData(&data);
  image.SetInterpolate(true);
  image.SetImageMatrix(ASFixedMatrix{2 * fixedOne, 0, 0, fixedOne, 0, 0});
  std::unique_ptr<PDFObject> copy(image.Clone());
  ASSERT_TRUE(copy);
  auto* clone = static_cast<PDFImage*>(copy.get());
  EXPECT_EQ(clone->GetImageData(), &data);
  EXPECT_EQ(data.referenceCount, 2);
  EXPECT_TRUE(clone->GetInterpolate());
  EXPECT_EQ(clone->GetCorners()[1].h, 2 * fixedOne);
}

TEST(PDFImage, MaskedPicturesAreNeverOpaque) {
  PDF_IMAGE_DATA data;
  PDFImage image;
  image.SetImageData(&data);
  EXPECT_TRUE(image.IsOpaque());  // a picture counts as filled
  data.masked = true;
  EXPECT_FALSE(image.IsOpaque());
  data.masked = false;
  image.SetOpaqueContext(false);
  EXPECT_FALSE(image.IsOpaque());
}

}  // namespace
