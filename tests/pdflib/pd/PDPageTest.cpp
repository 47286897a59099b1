#include "PDDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

PDDoc OpenData(const std::string& name) {
  PDDoc doc = nullptr;
  const std::string path = std::string(VOZIVO_TEST_DATA) + "/" + name;
  EXPECT_EQ(PDFLTry([&] {
              ASPathNameHolder p(std::u16string(path.begin(), path.end()).c_str());
              doc = PDDocOpenEx(p.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
            }),
            kASErrNone);
  return doc;
}

}  // namespace

TEST(PDPageFlippedMatrix, PutsTheShownTopLeftCornerAtTheOrigin) {
  // geometry.pdf: crop box (100,50)-(500,350) on pages rotated 0, 90, 180 and 270.
  struct Case {
    int rotate;
    double x, y, width, height;  // where (200,100) lands; the page as shown
  } cases[] = {{0, 100, 250, 400, 300}, {90, 50, 100, 300, 400}, {180, 300, 50, 400, 300}, {270, 250, 300, 300, 400}};
  PDDoc doc = OpenData("preview/geometry.pdf");
  ASSERT_NE(doc, nullptr);
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.rotate);
    PDPage page = PDDocAcquirePage(doc, i);
    EXPECT_EQ(PDPageGetRotate(page), c.rotate);
    ASFixedMatrix m;
    ASFixedRect crop;
    PDPageGetFlippedMatrix(page, &m);
    PDPageGetCropBox(page, &crop);
    PDPageRelease(page);
    ASFixedPoint p{Int16ToFixed(200), Int16ToFixed(100)};
    ASFixedMatrixTransform(&p, &m, &p);
    EXPECT_EQ(p.h, DoubleToFixed(c.x));
    EXPECT_EQ(p.v, DoubleToFixed(c.y));
    ASFixedRect shown;
    ASFixedMatrixTransformRect(&shown, &m, &crop);
    EXPECT_EQ(shown.left, 0);
    EXPECT_EQ(shown.bottom, 0);
    EXPECT_EQ(shown.right, DoubleToFixed(c.width));
    EXPECT_EQ(shown.top, DoubleToFixed(c.height));
    // Inverted, it brings a device point back onto the page.
    ASFixedMatrix inverse;
    ASSERT_TRUE(ASFixedMatrixInvert(&inverse, &m));
    ASFixedMatrixTransform(&p, &inverse, &p);
    EXPECT_NEAR(p.h, Int16ToFixed(200), 2);
    EXPECT_NEAR(p.v, Int16ToFixed(100), 2);
  }
  PDDocClose(doc);
}

// Two pictures on one page get names of their own and are drawn in order; samples that do not
// match the picture's size are refused before anything is added.
TEST(PDPageDrawRGBImage, DrawsEachPictureUnderItsOwnNameAndRefusesWrongSamples) {
  PDDoc doc = nullptr;
  PDPage page = nullptr;
  ASSERT_EQ(PDFLTry([&] {
              doc = PDDocCreate();
              page = PDDocCreatePage(doc, PDLastPage, ASFixedRect{0, Int16ToFixed(200), Int16ToFixed(300), 0});
              PDPageDrawRGBImage(page, std::string(2 * 1 * 3, '\x7f'), 2, 1, 10, 20, 100.5, 50);
              PDPageDrawRGBImage(page, std::string(1 * 2 * 3, '\x10'), 1, 2, 0, 0, 30, 60);
            }),
            kASErrNone);
  for (auto [samples, width, height] : {std::tuple{std::string(5, 'x'), 2, 1}, {std::string(), 0, 0},
                                        {std::string(6, 'x'), -2, -1}, {std::string(6, 'x'), 1, 1}}) {
    SCOPED_TRACE(samples.size());
    EXPECT_EQ(PDFLTry([&] { PDPageDrawRGBImage(page, samples, width, height, 0, 0, 1, 1); }), kASErrBadParm);
  }
  CosObj xobjects = CosDictGetKeyString(PDPageGetCosResources(page), "XObject");
  EXPECT_NE(CosObjGetType(CosDictGetKeyString(xobjects, "Im0")), CosNull);
  EXPECT_NE(CosObjGetType(CosDictGetKeyString(xobjects, "Im1")), CosNull);
  EXPECT_EQ(CosObjGetType(CosDictGetKeyString(xobjects, "Im2")), CosNull);
  std::string pdf;
  EXPECT_EQ(PDFLTry([&] { pdf = PDDocSaveToMemory(doc); }), kASErrNone);
  EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  PDPageRelease(page);
  PDDocClose(doc);
}
