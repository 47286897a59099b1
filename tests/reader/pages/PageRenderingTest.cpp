/*
 * Renders small PDF pages and compares the pixels with pdftoppm or with colours known from the
 * page content. The tests write a PDF, open it and call RenderPageToDib or RenderPageAsImage;
 * FromDib turns a bitmap into a top-down RGB Picture that Mismatch and the point checks can read.
 * Most pages are 200 x 100 points drawn at 72 dpi, so one pixel is one point, and a page height y
 * is found at row 100 - y. The last tests cover soft masks and how their number lowers the
 * resolution chosen for a page.
 */
#include "PageRendering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DocumentContext.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "PackedBitmap.h"
#include "PopplerPicture.h"
#include "ReaderClipStatistics.h"
#include "ReaderFixtures.h"
#include "ShellCommand.h"

namespace {

// A page with a mark that shows any turn or mirroring: a black block at the top left, a red one
// at the bottom right and a blue bar along the top.
const char* kMarkContent =
    "0 0 0 rg 10 60 30 30 re f 1 0 0 rg 150 5 40 20 re f 0 0 1 rg 60 85 100 10 re f";

using reader::Picture;
using reader::Pdftoppm;

// Converts a bitmap to top-down RGB so that it can be compared with pdftoppm's output. It expects
// a positive height, which in a DIB means the bottom row is stored first.
Picture FromDib(BITMAPINFOHEADER* dib) {
  Picture p;
  p.width = dib->biWidth;
  p.height = dib->biHeight;
  const int bpp = dib->biBitCount / 8;
  // DIB rows are padded to a multiple of four bytes: 50 pixels of 3 bytes take 150 bytes, and (150
  // + 3) / 4 * 4 gives 152. Without the padding each row would be read a little further out of
  // place.
  const size_t stride = (size_t(p.width) * bpp + 3) / 4 * 4;
  const uint8_t* bits = DibPixels(dib);
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = bits + size_t(p.height - 1 - y) * stride;
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* px = row + size_t(x) * bpp;
      // At 8 bits the byte itself is taken as the grey level, without looking at the palette.
      if (bpp == 1) {
        p.rgb.insert(p.rgb.end(), {px[0], px[0], px[0]});
      } else {
        // Colour pixels are stored blue, green, red, so the order is turned round here.
        p.rgb.insert(p.rgb.end(), {px[2], px[1], px[0]});
      }
    }
  }
  return p;
}

// The share of pixels whose channels differ by more than 64 (edges may be anti-aliased otherwise).
double Mismatch(const Picture& a, const Picture& b) {
  // Pictures of different size count as wholly different. This also keeps the loops below within
  // both pixel arrays.
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return 1.0;
  size_t bad = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        if (std::abs(a.At(x, y)[c] - b.At(x, y)[c]) > 64) {
          ++bad;
          // One bad channel is enough, and leaving the loop keeps a pixel from being counted up to
          // three times.
          break;
        }
      }
    }
  }
  return double(bad) / (double(a.width) * a.height);
}

// The bitmap is a single block that the caller owns and releases with free, so the default delete
// of unique_ptr would be wrong for it.
struct DibFree {
  void operator()(BITMAPINFOHEADER* p) const { std::free(p); }
};
using DibPtr = std::unique_ptr<BITMAPINFOHEADER, DibFree>;

// A quarter turn swaps the sides, so the picture is 100 x 200 for 90 and 270. The content must
// also match: fewer than 1% of the 20000 pixels, that is under 200, may differ.
TEST(PageRendering, PagesComeOutUprightAsPdftoppmDrawsThemForEveryRotation) {
  for (int rotate : {0, 90, 180, 270}) {
    SCOPED_TRACE(rotate);
    fixtures::TempFolder dir;
    layer::PageSpec spec(kMarkContent);
    spec.mediaBox = "[0 0 200 100]";
    spec.edit = [rotate](QPDF&, QPDFObjectHandle& page) {
      page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
    };
    const std::string pdf = dir / "mark.pdf";
    layer::WritePages(pdf, {spec});
    PDDoc doc = layer::OpenDoc(pdf);
    DocumentContext context;
    DibPtr dib(RenderPageToDib(doc, 0, nullptr, 72, false, false, 0, &context));
    // The bitmap is read only after the document is closed, so it must not depend on it.
    PDDocClose(doc);
    ASSERT_NE(dib, nullptr);
    const Picture ours = FromDib(dib.get());
    EXPECT_EQ(ours.width, rotate % 180 == 0 ? 200 : 100);
    EXPECT_EQ(ours.height, rotate % 180 == 0 ? 100 : 200);
    EXPECT_LT(Mismatch(ours, Pdftoppm(pdf, 72)), 0.01);
  }
}

TEST(PageRendering, GreyPicturesAndTheHardPixelLimit) {
  fixtures::TempFolder dir;
  layer::PageSpec spec(kMarkContent);
  spec.mediaBox = "[0 0 200 100]";
  const std::string pdf = dir / "mark.pdf";
  layer::WritePages(pdf, {spec});
  PDDoc doc = layer::OpenDoc(pdf);
  DocumentContext context;

  DibPtr grey(RenderPageToDib(doc, 0, nullptr, 72, false, true, 0, &context));
  ASSERT_NE(grey, nullptr);
  // Grey output has one byte per pixel, which FromDib spreads over three equal channels.
  EXPECT_EQ(grey->biBitCount, 8);
  const Picture g = FromDib(grey.get());
  EXPECT_LT(g.At(20, 20)[0], 40);    // the black block
  EXPECT_GT(g.At(100, 50)[0], 250);  // white paper

  // The caller's limit, and a hard one that holds also when the caller sets none.
  EXPECT_EQ(RenderPageToDib(doc, 0, nullptr, 72, false, false, 200 * 100 - 1, &context), nullptr);
  // The page has exactly 20000 pixels, so a limit of 19999 refuses it. The exact limit further
  // down is accepted: the limit itself is still allowed.
  EXPECT_EQ(context.Statistics()[kStatRenderTooManyPixels], 1);
  // 72 * 60 dpi makes the page 12000 x 6000, or 72 million pixels. The caller's limit of 0 does
  // not lift the built-in one.
  EXPECT_EQ(RenderPageToDib(doc, 0, nullptr, 72 * 60, false, false, 0, &context), nullptr);
  EXPECT_EQ(context.Statistics()[kStatRenderTooManyPixels], 2);
  DibPtr exact(RenderPageToDib(doc, 0, nullptr, 72, false, false, 200 * 100, &context));
  EXPECT_NE(exact, nullptr);

  // A page index past the end, a negative one and a null document each give null.
  EXPECT_EQ(RenderPageToDib(doc, 5, nullptr, 72, false, false, 0, &context), nullptr);
  EXPECT_EQ(RenderPageToDib(doc, -1, nullptr, 72, false, false, 0, &context), nullptr);
  EXPECT_EQ(RenderPageToDib(nullptr, 0, nullptr, 72, false, false, 0, &context), nullptr);
  PDDocClose(doc);
}

TEST(PageRendering, TheTargetWindowWhitensTheRestOnlyAtItsOwnLimit) {
  fixtures::TempFolder dir;
  layer::PageSpec spec("0 0 0 rg 0 0 200 100 re f");
  spec.mediaBox = "[0 0 200 100]";
  const std::string pdf = dir / "black.pdf";
  layer::WritePages(pdf, {spec});
  PDDoc doc = layer::OpenDoc(pdf);
  DocumentContext context;
  context.Options().targetRectOn = true;
  // Coordinates are 16.16 fixed-point points measured from the bottom of the page, so 50 << 16
  // means 50 points.
  const int32_t target[4] = {50 << 16, 20 << 16, 100 << 16, 60 << 16};
  std::copy(target, target + 4, context.Options().targetRect);

  // The window takes effect with this limit of 25000000. The second rendering below passes 0 with
  // the option still on, and there the pixel outside the window stays black.
  DibPtr windowed(RenderPageToDib(doc, 0, nullptr, 72, false, false, 25000000, &context));
  ASSERT_NE(windowed, nullptr);
  const Picture w = FromDib(windowed.get());
  EXPECT_EQ(w.At(75, 60)[0], 0);     // inside (page y 40 is row 60 from the top)
  EXPECT_EQ(w.At(10, 10)[0], 255);   // outside
  EXPECT_EQ(w.At(150, 90)[0], 255);

  DibPtr whole(RenderPageToDib(doc, 0, nullptr, 72, false, false, 0, &context));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(FromDib(whole.get()).At(10, 10)[0], 0);
  PDDocClose(doc);
}

TEST(PageRendering, PageImagesKeepOnlyTheChosenContent) {
  fixtures::TempFolder dir;
  layer::PageSpec spec("0 0 0 rg 10 10 50 50 re f BT /F1 40 Tf 100 30 Td (WW) Tj ET",
                       std::string("<< /Font << /F1 ") + pde::kWidthFont + " >> >>");
  spec.mediaBox = "[0 0 200 100]";
  const std::string pdf = dir / "mixed.pdf";
  layer::WritePages(pdf, {spec});
  PDDoc doc = layer::OpenDoc(pdf);
  DocumentContext context;
  PDFImageList images(&context);

  // The fifth argument chooses the content; with false the page's text is left out and its other
  // drawing kept.
  std::unique_ptr<PDFImage> withoutText(RenderPageAsImage(doc, 0, nullptr, 72, false, &images, &context));
  ASSERT_NE(withoutText, nullptr);
  EXPECT_TRUE(withoutText->GetInterpolate());
  PDF_IMAGE_DATA* data = withoutText->GetImageData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->format, PDFPICTURE_PNG);
  EXPECT_EQ(data->width, 200);
  EXPECT_EQ(data->height, 100);
  const std::string png = dir / "page.png";
  fixtures::WriteBytes(png, std::string(reinterpret_cast<char*>(data->encoded), size_t(data->encodedSize)));
  std::string out;
  // The block is drawn, the text is not.
  testsupport::Run("convert " + testsupport::Quote(png) + " -crop 1x1+30+60 -format '%[fx:int(255*r)]' info:", &out);
  EXPECT_EQ(out, "0");
  // The cropped area covers the place where "WW" would stand. Its smallest red value is 1, full
  // intensity, so not one dark pixel of text was drawn there.
  testsupport::Run("convert " + testsupport::Quote(png) + " -crop 90x60+100+10 -format '%[fx:minima.r]' info:", &out);
  EXPECT_EQ(out, "1");

  context.Options().useMediaBox = true;
  // With useMediaBox on, the same request with the flag set to true gives no image.
  EXPECT_EQ(RenderPageAsImage(doc, 0, nullptr, 72, true, &images, &context), nullptr);
  PDDocClose(doc);
}

}  // namespace

namespace {

// A page whose red box is painted through a soft mask that hides its left half (black there) and
// shows its right half (white), and that selects the masked state twice, an unmasked one once.
layer::PageSpec MaskedBoxPage() {
  // The second /M0 is parted from gs by a newline instead of a space, so a count that looked for
  // the exact text "/M0 gs" would miss it.
  layer::PageSpec spec("q /M0 gs 1 0 0 rg 10 10 180 80 re f Q q /A0 gs Q q /M0\ngs Q");
  spec.mediaBox = "[0 0 200 100]";
  spec.edit = [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle mask = QPDFObjectHandle::newStream(&q, "0 g 0 0 100 100 re f 1 g 100 0 100 100 re f");
    mask.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    mask.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    mask.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 200 100]"));
    // A luminosity mask takes its values from a transparency group; the grey colour space makes
    // black hide and white show.
    mask.getDict().replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceGray >>"));
    QPDFObjectHandle masked = QPDFObjectHandle::parse("<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity >> >>");
    // The mask is a stream, which PDF allows only as an indirect object, so it is attached after
    // the dictionary is parsed instead of being written inside it.
    masked.getKey("/SMask").replaceKey("/G", mask);
    QPDFObjectHandle states = QPDFObjectHandle::parse("<< /A0 << /Type /ExtGState /ca 1 >> >>");
    states.replaceKey("/M0", masked);
    page.getKey("/Resources").replaceKey("/ExtGState", states);
  };
  return spec;
}

}  // namespace

TEST(PageRendering, SoftMasksAreCountedAndCanBeLeftOutOfAPicture) {
  fixtures::TempFolder dir;
  const std::string pdf = dir / "masked.pdf";
  layer::WritePages(pdf, {MaskedBoxPage()});
  PDDoc doc = layer::OpenDoc(pdf);
  double width = 0, height = 0;
  // Two uses: /M0 is selected twice, and /A0 has no mask. The page size comes back in points.
  EXPECT_EQ(PageSoftMaskUses(doc, 0, &width, &height), 2);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
  // Asking for 1000 uses surely crosses the point where masks are dropped, which yields the
  // drawing flag without naming it here.
  const uint32_t noMasks = ChoosePagePicture(612, 792, 1000, 300).drawFlags;
  DocumentContext context;
  auto red = [](const Picture& p, int x, int y) { return p.At(x, y)[0] > 200 && p.At(x, y)[1] < 60; };
  auto white = [](const Picture& p, int x, int y) { return p.At(x, y)[0] > 240 && p.At(x, y)[1] > 240; };
  // Masked: the hidden half stays white, as pdftoppm draws it.
  DibPtr masked(RenderPageToDib(doc, 0, nullptr, 72, false, false, 0, &context));
  ASSERT_NE(masked, nullptr);
  const Picture m = FromDib(masked.get());
  EXPECT_TRUE(white(m, 50, 50));
  EXPECT_TRUE(red(m, 150, 50));
  EXPECT_TRUE(white(Pdftoppm(pdf, 72), 50, 50));
  // Masks left out: the whole box shows; the document keeps its mask for the next picture.
  DibPtr unmasked(RenderPageToDib(doc, 0, nullptr, 72, false, false, 0, &context, noMasks));
  ASSERT_NE(unmasked, nullptr);
  EXPECT_TRUE(red(FromDib(unmasked.get()), 50, 50));
  // Drawn once more without the flag: the mask must work again, so leaving it out may not alter
  // the open document.
  DibPtr again(RenderPageToDib(doc, 0, nullptr, 72, false, false, 0, &context));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(white(FromDib(again.get()), 50, 50));
  PDDocClose(doc);
}

// A letter page has 2550 x 3300 = 8415000 pixels at 300 dpi and a quarter of that at 150. Five
// uses at 300 dpi cost about 42.1 million and so does a count of 20 at 150, and both are too many;
// 19 uses at 150 dpi cost about 40 million and pass. Beyond that the resolution stays at 150 and
// the masks go.
TEST(PageRendering, ManySoftMasksLowerThePictureAndThenLeaveTheMasksOut) {
  struct Case {
    int64_t uses;
    int dpi;
    bool masksLeftOut;
  };
  // A letter page: each use costs the whole picture, about 8.4 million pixels at 300 dpi.
  for (const Case& c : std::vector<Case>{{0, 300, false}, {4, 300, false}, {5, 150, false}, {19, 150, false},
                                         {20, 150, true}, {1000, 150, true}}) {
    SCOPED_TRACE(c.uses);
    const PagePictureChoice choice = ChoosePagePicture(612, 792, c.uses, 300);
    EXPECT_EQ(choice.dpi, c.dpi);
    EXPECT_EQ(choice.drawFlags != 0, c.masksLeftOut);
  }
  EXPECT_EQ(ChoosePagePicture(612, 792, 1, 96).dpi, 96);  // HTML's pictures are small already
}
