// Pages that cannot be drawn: a multi-page TIFF keeps the pages that could, a file per page
// stops at the first that cannot, and no half-made file is left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "PageImageExport.h"
#include "PdfFixtures.h"
#include "RasterImage.h"
#include "ShellCommand.h"

namespace {

// Pages of 40 x 30 pixels in a grey that is neither black nor white; those in `broken` fail.
class FakeBitmaps : public PageBitmapSource {
 public:
  std::set<int> broken;
  BITMAPINFOHEADER* RenderPage(int pageIndex, int, bool, int) override {
    if (broken.count(pageIndex)) return nullptr;
    RasterImage image;
    image.Create(40, 30, 24);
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

}  // namespace
