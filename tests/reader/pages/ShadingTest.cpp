/*
 * Checks what ApproximateShading makes of shadings painted on generated pages: a strip picture of
 * colour bands when the axis runs along x or y, one flat shape for other axial and radial
 * shadings, and nothing for meshes, broken dictionaries or a switched-off option. Shaded builds a
 * page from PDF source, collects its shading elements and passes one on with an identity matrix
 * and a 612 by 792 point page box. ChannelBands and Bands decode the resulting strip into one
 * level per pixel column. The last test instead takes whole PDF files from an external script and
 * compares the bands with poppler's rendering.
 */
#include "ShadingReading.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DocumentContext.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "PDFShape.h"
#include "RasterImage.h"
#include "ReaderClipStatistics.h"
#include "PDFFunctionEval.h"
#include "PopplerPicture.h"
#include "ReaderFixtures.h"
#include "ShellCommand.h"

namespace {

// With exponent 1 the function is linear: each channel is 1 - t, so t = 0.25 gives 0.75 and the
// average over the axis is one half. The channels are equal, which is why tests of this ramp can
// look at red alone.
const char* kWhiteToBlack = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 0] /N 1 >>";

// Holds a one-page document together with the context and image list its shadings are read with.
// The order of the members matters: they are destroyed from last to first, so context, whose
// address goes to images, outlives both images and page.
struct Shaded {
  // Names the shading /Sh0 in the page's resources and paints it with a single sh operator, so
  // Read() finds it at index 0.
  explicit Shaded(const std::string& shading)
      : Shaded(layer::PageSpec("/Sh0 sh", "<< /Shading << /Sh0 " + shading + " >> >>")) {}
  explicit Shaded(const layer::PageSpec& spec) : page(spec) { images.SetContext(&context); }
  // The page's index-th shading.
  std::unique_ptr<PDFObject> Read(size_t index = 0) {
    // Elements are counted in the order they were collected. A null result means either that the
    // page has no such element or that ApproximateShading returned nothing.
    std::vector<PDEElement> found;
    reader::CollectElements(page.content(), kPDEShading, &found);
    if (found.size() <= index) return nullptr;
    const ASFixedMatrix identity{fixedOne, 0, 0, fixedOne, 0, 0};
    ShadingPlace place;
    place.matrix = &identity;
    // The order is left, top, right, bottom, in 16.16 fixed-point points, here with top as the
    // larger y. The place only borrows the local matrix, so neither may be used after this call.
    place.pageBox = ASFixedRect{0, 792 << 16, 612 << 16, 0};
    return std::unique_ptr<PDFObject>(ApproximateShading(found[index], place, &images, nullptr, &context));
  }
  DocumentContext context;
  PDFImageList images;
  pde::PageContent page;
};

// The text in extra goes inside the shading dictionary, for entries such as /Extend; coords holds
// x0 y0 x1 y1 in points.
std::string Axial(const std::string& coords, const std::string& extra = "") {
  return std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [") + coords + "] " + kWhiteToBlack + " " +
         extra + " >>";
}

// The band colours of a strip picture, as grey levels.
std::vector<int> Bands(PDFImage* image);

// The bands of one shading of a page, each channel's level in turn.
std::vector<int> ChannelBands(PDFImage* image, int channel) {
  // The strip is stored as an encoded picture, so it is decoded first. Each pixel of row 0 is one
  // band, running from the start of the strip to its end.
  PDF_IMAGE_DATA* d = image->GetImageData();
  RasterImage picture(d->encoded, uint32_t(d->encodedSize), d->format == PDFPICTURE_PNG ? RASTER_FORMAT_PNG : RASTER_FORMAT_BMP);
  std::vector<int> levels;
  for (int x = 0; x < int(picture.GetWidth()); ++x) {
    const auto c = picture.GetPixelColor(x, 0, false);
    levels.push_back(channel == 0 ? c.rgbRed : channel == 1 ? c.rgbGreen : c.rgbBlue);
  }
  return levels;
}

std::vector<int> Bands(PDFImage* image) {
  PDF_IMAGE_DATA* d = image->GetImageData();
  RasterImage picture(d->encoded, uint32_t(d->encodedSize), d->format == PDFPICTURE_PNG ? RASTER_FORMAT_PNG : RASTER_FORMAT_BMP);
  std::vector<int> levels;
  // Red stands for all three channels here, which holds only for grey ramps; coloured ones need
  // ChannelBands.
  for (int x = 0; x < int(picture.GetWidth()); ++x) levels.push_back(picture.GetPixelColor(x, 0, false).rgbRed);
  return levels;
}

TEST(Shading, AVerticalAxisBecomesABandStripBetweenItsEnds) {
  Shaded s(Axial("0 100 0 300"));
  std::unique_ptr<PDFObject> o = s.Read();
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->GetType(), PDFOBJ_IMAGE);
  auto* image = static_cast<PDFImage*>(o.get());
  EXPECT_TRUE(image->GetInterpolate());
  const std::vector<int> bands = Bands(image);
  ASSERT_EQ(bands.size(), 256u);
  EXPECT_EQ(bands.front(), 255);
  EXPECT_EQ(bands.back(), 0);
  const ASFixedMatrix& m = image->GetMatrix();
  // The matrix carries the picture's x direction to (a, b) and its y direction to (c, d). Bands
  // therefore advance up the page by 200 points while each one stretches 612 points sideways.
  EXPECT_EQ(m.b, 200 << 16);  // along y from 100 to 300
  EXPECT_EQ(m.v, 100 << 16);
  EXPECT_EQ(m.c, 612 << 16);  // across the whole page width
  EXPECT_EQ(m.h, 0);
}

TEST(Shading, ExtendedAxesRepeatTheirEndColours) {
  Shaded s(Axial("100 0 300 0", "/Extend [true true]"));
  std::unique_ptr<PDFObject> o = s.Read();
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->GetType(), PDFOBJ_IMAGE);
  const std::vector<int> bands = Bands(static_cast<PDFImage*>(o.get()));
  // The axis covers only x from 100 to 300, so reaching both page edges takes further bands of
  // plain white before it and plain black after it.
  ASSERT_GT(bands.size(), 256u);
  EXPECT_EQ(bands.size() % 8, 0u);
  EXPECT_EQ(bands.front(), 255);
  EXPECT_EQ(bands.back(), 0);
  const ASFixedMatrix& m = o->GetMatrix();
  // Inequalities, because the strip may overshoot the page but must not leave a gap at either
  // edge.
  EXPECT_LE(m.h, 0);                    // the strip starts at or before the page's left edge
  EXPECT_GE(m.h + m.a, 612 << 16);      // and ends at or after its right edge
}

TEST(Shading, OtherShadingsBecomeOneShapeOfTheirAverageColour) {
  struct Case {
    std::string shading;
    int32_t colour;
  } cases[] = {
      {Axial("0 0 300 300"), 0x7F7F7F},  // oblique axis
      {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 0 300] /Function << /FunctionType 2 /Domain [0 1]"
       " /C0 [1 0 0] /C1 [1 0 0] /N 1 >> >>",
       0x0000FF},  // constant red
      {"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 100 0 100 100 50] " + std::string(kWhiteToBlack) + " >>",
       0x7F7F7F},
      {Axial("50 50 50 50", "/Extend [true true]"), 0x7F7F7F},  // an axis of no length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shading);
    Shaded s(c.shading);
    std::unique_ptr<PDFObject> o = s.Read();
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->GetType(), PDFOBJ_SHAPE);
    // Red is in the lowest byte of a colour, so channel 0 is red. The grey cases would pass with
    // the bytes swapped; the constant red one, 0x0000FF, would not.
    for (int channel = 0; channel < 3; ++channel)  // mid grey within rounding
      EXPECT_NEAR((o->GetFillColor() >> (8 * channel)) & 0xFF, (c.colour >> (8 * channel)) & 0xFF, 2);
  }
  // The radial shading covers the box of its two circles.
  Shaded radial(cases[2].shading);
  // The shape comes from cases[2], picked by position, so a case inserted before it would change
  // what the box checks measure.
  std::unique_ptr<PDFObject> o = radial.Read();
  PDFRect box;
  ASSERT_TRUE(static_cast<PDFShape*>(o.get())->GetBounds(&box, false));
  // The larger circle has centre 100 and radius 50, which spans 50 to 150. Taking min and max
  // keeps the check independent of which side GetBounds calls left.
  EXPECT_EQ(std::min(box.left, box.right), 50 << 16);
  EXPECT_EQ(std::max(box.left, box.right), 150 << 16);
}

TEST(Shading, MeshesAndBrokenShadingsGiveNothing) {
  const std::string broken[] = {
      "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8"
      " /Decode [0 1 0 1 0 1 0 1 0 1] >>",
      "<< /ShadingType 2 /Coords [0 0 0 1] " + std::string(kWhiteToBlack) + " >>",  // no colour space
      "<< /ShadingType 2 /ColorSpace /DeviceRGB " + std::string(kWhiteToBlack) + " >>",  // no axis
      "<< /ShadingType /Axial /ColorSpace /DeviceRGB /Coords [0 0 0 1] >>",
  };
  for (const std::string& shading : broken) {
    SCOPED_TRACE(shading);
    Shaded s(shading);
    EXPECT_EQ(s.Read(), nullptr);
  }
  Shaded off(Axial("0 100 0 300"));
  // This axis gives a picture in the first test, so a null result here can only come from the
  // option. It has to be cleared before Read(), which passes the context on.
  off.context.Options().readShadings = false;
  EXPECT_EQ(off.Read(), nullptr);
}

// One ramp from white to black through every kind of function a shading can name; the sampled and
// calculator ones read by the library, the shared ones read once: every shading's bands are the
// exponential one's.
TEST(Shading, EveryKindOfFunctionGivesTheSameBands) {
  layer::PageSpec spec;
  const char* kinds[] = {"Exponential", "Sampled8", "Sampled16", "Stitched", "Calculator", "PerComponent", "Reversed",
                         "SampledAgain", "PerComponentAgain"};
  // The painting order fixes the element order, so Read(i) returns the shading of kinds[i] however
  // the resource dictionary sorts its keys.
  for (size_t i = 0; i < std::size(kinds); ++i) spec.content += std::string("/") + kinds[i] + " sh\n";
  // Captures nothing, so it can be kept in the spec and called later, when the page is built.
  spec.edit = [](QPDF& q, QPDFObjectHandle& page) {
    auto stream = [&](const std::string& dict, const std::string& data) {
      QPDFObjectHandle s = QPDFObjectHandle::newStream(&q, data);
      s.replaceDict(QPDFObjectHandle::parse(&q, dict));
      return s;
    };
    // Two samples of three 16-bit channels, white then black. The explicit length 12 is needed
    // because a plain literal would end at its first zero byte.
    std::string ramp8, ramp16 = std::string("\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\0\0", 12);
    // 256 samples of three equal bytes falling from 255 to 0, so input t reads sample 255t, whose
    // level is 255(1 - t).
    for (int i = 255; i >= 0; --i) ramp8 += std::string(3, char(i));
    const std::string rgb = "/Domain [0 1] /Range [0 1 0 1 0 1]";
    QPDFObjectHandle sampled = stream("<< /FunctionType 0 " + rgb + " /Size [256] /BitsPerSample 8 >>", ramp8);
    QPDFObjectHandle channel =
        stream("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>", std::string("\xFF\0", 2));
    // The stitched halves meet at 0.5: t = 0.25 is encoded to 0.5 in the first half and gives
    // 0.75, the same as the single exponential.
    QPDFObjectHandle functions = QPDFObjectHandle::parse(
        "<< /Exponential << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 0] /N 1 >>"
        " /Stitched << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
        "   << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.5 0.5 0.5] /N 1 >>"
        "   << /FunctionType 2 /Domain [0 1] /C0 [0.5 0.5 0.5] /C1 [0 0 0] /N 1 >> ] >> >>");
    functions.replaceKey("/Sampled8", sampled);
    functions.replaceKey("/SampledAgain", sampled);
    functions.replaceKey("/Sampled16", stream("<< /FunctionType 0 " + rgb + " /Size [2] /BitsPerSample 16 >>", ramp16));
    // Leaves 1 - t on the stack and copies it twice, one value for each output.
    functions.replaceKey("/Calculator", stream("<< /FunctionType 4 " + rgb + " >>", "{ 1 exch sub dup dup }"));
    // The samples run from black to white, and /Encode [1 0] reads them backwards, so t = 0 still
    // gives white.
    functions.replaceKey("/Reversed", stream("<< /FunctionType 0 " + rgb + " /Size [2] /BitsPerSample 8 /Encode [1 0] >>",
                                             std::string("\0\0\0\xFF\xFF\xFF", 6)));
    // An array of three one-output functions, each supplying one colour component.
    QPDFObjectHandle perComponent = QPDFObjectHandle::newArray({channel, channel, channel});
    functions.replaceKey("/PerComponent", perComponent);
    functions.replaceKey("/PerComponentAgain", perComponent);
    QPDFObjectHandle shadings = QPDFObjectHandle::newDictionary();
    for (const std::string& key : functions.getKeys()) {
      QPDFObjectHandle sh = QPDFObjectHandle::parse("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 100 0 300] >>");
      sh.replaceKey("/Function", functions.getKey(key));
      shadings.replaceKey(key, q.makeIndirectObject(sh));
    }
    page.getKey("/Resources").replaceKey("/Shading", shadings);
  };
  Shaded s(spec);
  std::vector<int> reference;
  for (size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(kinds[i]);
    std::unique_ptr<PDFObject> o = s.Read(i);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->GetType(), PDFOBJ_IMAGE);
    for (int channel = 0; channel < 3; ++channel) {
      const std::vector<int> bands = ChannelBands(static_cast<PDFImage*>(o.get()), channel);
      ASSERT_EQ(bands.size(), 256u);
      // The red channel of the first kind becomes the reference, so "Exponential" has to stay
      // first in the list. Its own green and blue are compared with it as well.
      if (reference.empty()) reference = bands;
      for (size_t k = 0; k < bands.size(); ++k) ASSERT_NEAR(bands[k], reference[k], 1) << "band " << k;
    }
  }
  // Agreement alone would also hold if every kind gave the same wrong bands, so the reference has
  // to be a real white to black ramp.
  EXPECT_EQ(reference.front(), 255);
  EXPECT_EQ(reference.back(), 0);
}

// Pages of shadings through sampled, stitched and calculator functions, written here, by
// Ghostscript and by reportlab: the band strips of the axial shadings along a page axis hold the
// colours poppler draws along the axis.
TEST(Shading, BandsHoldTheColoursPopplerDrawsOnPagesOfThreeProducers) {
  constexpr int kDpi = 144;
  for (const char* producer : {"python", "ghostscript", "reportlab"}) {
    SCOPED_TRACE(producer);
    fixtures::TempFolder dir;
    const std::string pdf = dir / "page.pdf";
    ASSERT_EQ(testsupport::Run("/usr/bin/python3 " + testsupport::Quote(VOZIVO_TEST_DATA "/../support/make_shading_files.py") +
                               " " + producer + " " + testsupport::Quote(pdf) + " --shadings 20 --samples 64"),
              0);
    const reader::Picture drawn = reader::Pdftoppm(pdf, kDpi);
    ASSERT_GT(drawn.width, 0);
    PDDoc doc = layer::OpenDoc(pdf);
    PDPage page = PDDocAcquirePage(doc, 0);
    PDEContent content = PDPageAcquirePDEContent(page, 0);
    // Shadings painted by sh, with the matrix they are drawn in; and those that fill paths as
    // patterns (Ghostscript's), in the pattern's space.
    struct Painted {
      // Shadings found as elements belong to the page content; those created from a pattern's
      // dictionary belong to this test, and owned marks the ones to release at the end.
      PDEShading shading;
      ASFixedMatrix matrix;
      bool owned;
    };
    std::vector<Painted> painted;
    std::vector<PDEElement> elements;
    reader::CollectElements(content, kPDEShading, &elements);
    for (PDEElement e : elements) {
      painted.push_back({static_cast<PDEShading>(e), {}, false});
      PDEElementGetMatrix(e, &painted.back().matrix);
    }
    elements.clear();
    reader::CollectElements(content, kPDEPath, &elements);
    for (PDEElement e : elements) {
      PDEGraphicState state;
      if (!PDEElementHasGState(e, &state, sizeof state) || state.fillColorSpec.value.colorObj == nullptr) continue;
      const auto pattern = static_cast<PDEPattern>(state.fillColorSpec.value.colorObj);
      // A fill's colour object may be something other than a pattern, so its type is checked
      // before the dictionary is asked for.
      if (PDEObjectGetType(pattern) != kPDEPattern) continue;
      ASFixed v[6];
      const CosObj dict = PDEPatternGetCosObj(pattern);
      if (!dictgetfixedarray(dict, "Matrix", v, 6)) continue;
      const ASFixedMatrix m{v[0], v[1], v[2], v[3], v[4], v[5]};
      painted.push_back({PDEShadingCreateFromCosObj(CosDictGetKeyString(dict, "Shading"), &m), m, true});
    }
    DocumentContext context;
    PDFImageList images;
    images.SetContext(&context);
    int strips = 0, compared = 0;
    for (Painted& p : painted) {
      PDEShading e = p.shading;
      const ASFixedMatrix m = p.matrix;
      ShadingPlace place;
      place.matrix = &m;
      place.pageBox = ASFixedRect{0, 792 << 16, 612 << 16, 0};
      std::unique_ptr<PDFObject> o(ApproximateShading(e, place, &images, nullptr, &context));
      ASFixed c[4];
      // Flat shapes have no bands to compare. For the strips, the four numbers are the ends of the
      // axis.
      if (o == nullptr || o->GetType() != PDFOBJ_IMAGE || !dictgetfixedarray(PDEShadingGetCosObj(e), "Coords", c, 4))
        continue;
      ++strips;
      ASFixedPoint p0{c[0], c[1]}, p1{c[2], c[3]};
      // Moves the axis ends from the shading's space to the page's, where both the strip's matrix
      // and the drawn pixels are measured.
      ASFixedMatrixTransform(&p0, &m, &p0);
      ASFixedMatrixTransform(&p1, &m, &p1);
      const bool vertical = p0.h == p1.h;
      const auto* image = static_cast<PDFImage*>(o.get());
      const ASFixedMatrix& im = image->GetMatrix();
      // The strip runs along the axis from its origin over its length; the shading's cell lies on
      // the far side of the axis from the page's origin.
      const double start = (vertical ? im.v : im.h) / 65536.0, length = (vertical ? im.b : im.a) / 65536.0;
      const double a = (vertical ? p0.v : p0.h) / 65536.0, b = (vertical ? p1.v : p1.h) / 65536.0;
      const double across = (vertical ? p0.h : p0.v) / 65536.0 + 3;
      std::vector<int> channels[3];
      for (int ch = 0; ch < 3; ++ch) channels[ch] = ChannelBands(const_cast<PDFImage*>(image), ch);
      const size_t n = channels[0].size();
      for (size_t k = 0; k < n; ++k) {
        // The middle of band k in points: a strip from 100 over 200 points with 256 bands has band
        // 0 at about 100.39.
        const double at = start + length * (double(k) + 0.5) / double(n);
        // Skips the extensions and 3 points at each end of the axis; on an axis from 100 to 300,
        // only 103 to 297 is compared.
        if (at < std::min(a, b) + 3 || at > std::max(a, b) - 3) continue;
        const double x = vertical ? across : at, y = vertical ? at : across;
        // Picture rows count from the top while page y counts from the bottom. At 144 dpi a point
        // is two pixels, so (50, 700) is pixel (100, 184).
        const int px = int(x * kDpi / 72), py = int((792 - y) * kDpi / 72);
        const uint8_t* pixel = drawn.At(px, py);
        for (int ch = 0; ch < 3; ++ch)
          ASSERT_NEAR(channels[ch][k], pixel[ch], 16) << "band " << k << " of " << n << " at " << x << ", " << y;
        ++compared;
      }
    }
    // These counts keep the test from passing when no strips were made or nearly all bands were
    // skipped.
    EXPECT_GE(strips, 3);
    EXPECT_GT(compared, 100 * strips);
    // Must come before the content and page are released, which in turn must happen before the
    // document closes.
    for (const Painted& p : painted)
      if (p.owned) PDERelease(p.shading);
    PDPageReleasePDEContent(page, 0);
    PDPageRelease(page);
    PDDocClose(doc);
  }
}

}  // namespace
