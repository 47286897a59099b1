// Pages that cannot be drawn: a multi-page TIFF keeps the pages that could, a file per page
// stops at the first that cannot, and no half-made file is left behind. Pages wider than 22 inches
// are tagged at the resolution that makes them 22 inches, and counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "DocumentContext.h"
#include "PageImageExport.h"
#include "PageImageStatistics.h"
#include "PdfFixtures.h"
#include "RasterImage.h"
#include "ShellCommand.h"

namespace {

// Pages of 40 x 30 pixels (or `width` wide) in a grey that is neither black nor white; those in
// `broken` fail.
class FakeBitmaps : public PageBitmapSource {
 public:
  std::set<int> broken;
  int width = 40;
  BITMAPINFOHEADER* RenderPage(int pageIndex, int, bool, int) override {
    if (broken.count(pageIndex)) return nullptr;
    RasterImage image;
    image.Create(width, 30, 24);
    image.Clear(0x80);
    auto* dib = static_cast<uint8_t*>(std::malloc(image.GetSize()));
    std::memcpy(dib, image.GetDIB(), image.GetSize());
    return reinterpret_cast<BITMAPINFOHEADER*>(dib);
  }
};

PageImageRequest Request(FakeBitmaps& pages, const std::string& folder, int format, bool multi) {
  PageImageRequest r;
  r.pages = &pages;
  r.pageCount = 3;
  r.pageIndices = {0, 1, 2};
  r.folder = folder;
  r.fileTitle = "scan";
  r.format = format;
  r.flags = 2;
  r.multiPageTiff = multi;
  return r;
}

TEST(PageImagesOfBrokenPages, TiffKeepsWhatRenderedAndNothingHalfMadeStays) {
  fixtures::TempFolder dir;
  FakeBitmaps pages;
  pages.broken = {2};
  PageImageOutcome outcome;
  ASSERT_TRUE(SavePagesAsImages(Request(pages, dir.path(), kPageImageTiff, true), &outcome)) << outcome.error;
  std::string count;
  ASSERT_EQ(testsupport::Run("identify -format '%n %w %h|' " + testsupport::Quote(dir / "scan.tif"), &count), 0);
  EXPECT_EQ(count, "2 40 30|2 40 30|");

  pages.broken = {0, 1, 2};
  EXPECT_FALSE(SavePagesAsImages(Request(pages, dir / "none", kPageImageTiff, true), &outcome));
  EXPECT_EQ(outcome.error, "no page could be rendered");

  // One file per page: the first pages stay, the failing one ends the run.
  pages.broken = {1};
  EXPECT_FALSE(SavePagesAsImages(Request(pages, dir.path(), kPageImagePng, false), &outcome));
  EXPECT_EQ(outcome.files, std::vector<std::string>{dir / "scan_0001.png"});
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"scan.tif", "scan_0001.png"}));
}

TEST(PageImagesOfWidePages, ATagForTwentyTwoInchesIsCounted) {
  const struct {
    int width;
    int pixelLimit;
    const char* dpi;  // as identify reads the file's tag
    int counted;
  } cases[] = {
      {7000, 25000000, "318", 1},  // 23.3 inches at 300 dpi: 7000 / 22
      {6600, 25000000, "300", 0},  // 22 inches
      {7000, 0, "300", 0},         // without a pixel limit the tag is the resolution
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.pixelLimit));
    fixtures::TempFolder dir;
    FakeBitmaps pages;
    pages.width = c.width;
    DocumentContext doc;
    PageImageRequest r = Request(pages, dir.path(), kPageImagePng, false);
    r.document = &doc;
    r.pageIndices = {0};
    r.pixelLimit = c.pixelLimit;
    PageImageOutcome outcome;
    ASSERT_TRUE(SavePagesAsImages(r, &outcome)) << outcome.error;
    std::string tag;
    ASSERT_EQ(testsupport::Run("identify -units PixelsPerInch -format '%w %[fx:round(resolution.x)]' " +
                                   testsupport::Quote(dir / "scan_0001.png"),
                               &tag),
              0);
    EXPECT_EQ(tag, std::to_string(c.width) + " " + c.dpi);
    EXPECT_EQ(doc.Statistics()[kStatsPageImageRetagged], c.counted);
  }
}

}  // namespace
