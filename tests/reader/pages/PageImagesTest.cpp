#include "PageImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DocumentContext.h"
#include "PDFObjectDomain.h"
#include "PictureFixtures.h"
#include "RasterImage.h"
#include "ReaderClipStatistics.h"
#include "ReaderFixtures.h"

namespace {

struct Page {
  Page() {
    root.SetDocument(&context);
    images.SetContext(&context);
  }
  PDFImage* Add(PDFImage* image) {
    root.AddChild(image);
    return image;
  }
  std::vector<PDFImage*> Live() {
    std::vector<PDFImage*> out;
    for (int i = 0; i < root.GetChildCount(); ++i) {
      PDFObject* o = root.GetChild(i);
      if (o != nullptr && !o->IsDeleted()) out.push_back(static_cast<PDFImage*>(o));
    }
    return out;
  }
  DocumentContext context;
  PDFImageList images;
  PDFObjectDomain root;
};

// The colour (0x00BBGGRR) of the stored picture's pixel x columns from the left, y rows from the top.
int32_t PixelOf(PDFImage* image, int x, int y) {
  PDF_IMAGE_DATA* d = image->GetImageData();
  RasterImage picture(d->encoded, uint32_t(d->encodedSize), RASTER_FORMAT_PNG);
  const RGBQUAD c = picture.GetPixelColor(x, int32_t(picture.GetHeight()) - 1 - y, false);
  return c.rgbRed | c.rgbGreen << 8 | c.rgbBlue << 16;
}

// A 20 x 10 picture red everywhere but a blue pixel in its top-left corner.
int32_t Marked(int x, int y) { return x == 0 && y == 0 ? 0xFF0000 : 0x0000FF; }

TEST(PageImages, TurnsAndMirrorsAreBakedIntoThePixels) {
  struct Case {
    ASFixedMatrix m;
    bool changed;
    int width, height;         // of the picture afterwards
    int markX, markY;          // where the blue corner pixel went (from the top left)
  } cases[] = {
      {pde::Matrix(0, 20, -10, 0, 300, 300), true, 10, 20, 0, 19},   // a quarter turn: turned left
      {pde::Matrix(-20, 0, 0, -10, 300, 300), true, 20, 10, 19, 9},  // half turn
      {pde::Matrix(20, 0, 0, -10, 300, 300), true, 20, 10, 0, 9},    // mirrored: flipped upside down
      {pde::Matrix(20, 0, 0, 10, 300, 300), false, 20, 10, 0, 0},    // upright, one pixel a point
      {pde::Matrix(14.14, 14.14, -7.07, 7.07, 300, 300), false, 20, 10, 0, 0},  // 45 degrees
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markX * 100 + c.markY);
    Page page;
    PDFImage* image = page.Add(reader::MakeImage(page.images, 20, 10, c.m, Marked));
    PDF_IMAGE_DATA* before = image->GetImageData();
    const std::vector<uint8_t> bytes(before->encoded, before->encoded + before->encodedSize);
    NormalizePageImages(&page.root, &page.images, 1.0, &page.context);
    PDF_IMAGE_DATA* after = image->GetImageData();
    EXPECT_EQ(std::vector<uint8_t>(after->encoded, after->encoded + after->encodedSize) != bytes, c.changed);
    EXPECT_EQ(after->width, c.width);
    EXPECT_EQ(after->height, c.height);
    EXPECT_EQ(PixelOf(image, c.markX, c.markY), 0xFF0000);
    if (c.changed) {
      EXPECT_EQ(image->GetMatrix().b, 0);
      EXPECT_EQ(image->GetMatrix().c, 0);
      EXPECT_GT(image->GetMatrix().d, 0);
      EXPECT_LT(image->Quad()[3].y, image->Quad()[0].y);  // corner 3 at the top
    }
  }
}

TEST(PageImages, CoarsePicturesAreEnlargedWithinLimits) {
  struct Case {
    double drawn;  // points wide and high
    bool interpolate;
    int pixels;  // afterwards
  } cases[] = {{100, false, 100}, {1000, false, 160}, {100, true, 10}, {10, false, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn);
    Page page;
    PDFImage* image = page.Add(
        reader::MakeImage(page.images, 10, 10, pde::Matrix(c.drawn, 0, 0, c.drawn, 0, 0), Marked));
    image->SetInterpolate(c.interpolate);
    NormalizePageImages(&page.root, &page.images, 1.0, &page.context);
    EXPECT_EQ(image->GetImageData()->width, c.pixels);
    EXPECT_EQ(image->GetImageData()->height, c.pixels);
  }
}

TEST(PageImages, AnEnlargementBeyondTheLimitNeverComesWithATurn) {
  Page page;
  // 1000 x 4 pixels turned a quarter, each pixel 16 points high: the height would grow 16 times;
  // the width (1000 pixels drawn over 1000 points) stays.
  PDFImage* image = page.Add(reader::MakeImage(page.images, 1000, 4, pde::Matrix(0, 1000, -64, 0, 300, 0), Marked));
  NormalizePageImages(&page.root, &page.images, 1.0, &page.context);
  EXPECT_EQ(image->GetImageData()->width, 64);  // the picture turned: its rows became columns
  EXPECT_EQ(image->GetImageData()->height, 1000);
}

TEST(PageImages, AbuttingTilesOfOneScaleBecomeOnePicture) {
  Page page;
  const int32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
  for (int i = 0; i < 3; ++i) {
    page.Add(reader::MakeImage(page.images, 100, 50, pde::Matrix(100, 0, 0, 50, 100 + 100 * i, 500),
                               [&](int, int) { return colours[i]; }));
  }
  EXPECT_TRUE(MergeImageStrips(&page.root, &page.images, &page.context));
  ASSERT_EQ(page.Live().size(), 1u);
  PDFImage* merged = page.Live()[0];
  EXPECT_EQ(merged->GetImageData()->width, 300);
  EXPECT_EQ(merged->GetImageData()->height, 50);
  EXPECT_EQ(merged->Quad()[0].x, 2000);
  EXPECT_EQ(merged->Quad()[1].x, 8000);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PixelOf(merged, 100 * i + 50, 25), colours[i]);
  EXPECT_EQ(page.context.Statistics()[kStatStripRowJoins], 2);
}

TEST(PageImages, ColumnsJoinTopToBottomAndGapsKeepTilesApart) {
  Page page;
  // Two tiles stacked: the red one above the blue one.
  page.Add(reader::MakeImage(page.images, 40, 20, pde::Matrix(40, 0, 0, 20, 100, 520), [](int, int) { return 0x0000FF; }));
  page.Add(reader::MakeImage(page.images, 40, 20, pde::Matrix(40, 0, 0, 20, 100, 500), [](int, int) { return 0xFF0000; }));
  // Two tiles side by side with a gap of 3 twips.
  page.Add(reader::MakeImage(page.images, 40, 20, pde::Matrix(40, 0, 0, 20, 300, 100), [](int, int) { return 0x0000FF; }));
  page.Add(reader::MakeImage(page.images, 40, 20, pde::Matrix(40, 0, 0, 20, 340.16, 100), [](int, int) { return 0x00FF00; }));
  EXPECT_TRUE(MergeImageStrips(&page.root, &page.images, &page.context));
  const std::vector<PDFImage*> live = page.Live();
  ASSERT_EQ(live.size(), 3u);
  PDFImage* column = live[0];
  EXPECT_EQ(column->GetImageData()->height, 40);
  EXPECT_EQ(PixelOf(column, 20, 5), 0x0000FF);
  EXPECT_EQ(PixelOf(column, 20, 35), 0xFF0000);
  PDFObjectDomain empty;
  EXPECT_FALSE(MergeImageStrips(&empty, &page.images, nullptr));
}

}  // namespace
