#include "PdeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace pde;
using fixtures::Quote;

namespace {

std::vector<uint8_t> Samples(PDEImage image) {
  std::vector<uint8_t> bytes(PDEImageGetDataLen(image));
  PDEImageGetData(image, 0, bytes.data());
  return bytes;
}

double MeanDifference(const std::vector<uint8_t>& a, const std::string& b) {
  if (a.size() != b.size()) return 1e9;
  double total = 0;
  for (size_t i = 0; i < a.size(); ++i) total += std::abs(int(a[i]) - int(static_cast<uint8_t>(b[i])));
  return total / a.size();
}

QPDFObjectHandle ImageStream(QPDF& q, const std::string& data, const std::string& dict) {
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&q);
  QPDFObjectHandle d = QPDFObjectHandle::parse(dict);
  image.replaceStreamData(data, d.getKey("/Filter"), QPDFObjectHandle::newNull());
  for (auto& [k, v] : d.ditems()) image.getDict().replaceKey(k, v);
  return image;
}

}  // namespace

TEST(PDEImageFilters, JpegJpeg2000AndChainsDecodeToTheirSamples) {
  // Pictures made by ImageMagick: a grey gradient as JPEG and JPEG 2000, a CMYK JPEG.
  fixtures::TempFolder dir;
  ASSERT_EQ(fixtures::Run("convert -size 40x30 gradient:black-white " + Quote(dir / "g.png") + " && convert " +
                          Quote(dir / "g.png") + " -quality 95 " + Quote(dir / "g.jpg") + " && convert " +
                          Quote(dir / "g.png") + " " + Quote(dir / "g.jp2") +
                          " && convert -size 20x10 xc:'cmyk(10%,20%,30%,40%)' -colorspace cmyk " + Quote(dir / "c.jpg")),
            0);
  std::string gray;
  ASSERT_EQ(fixtures::Run("convert " + Quote(dir / "g.png") + " -depth 8 gray:-", &gray), 0);
  const std::string jpeg = fixtures::ReadBytes(dir / "g.jpg"), jp2 = fixtures::ReadBytes(dir / "g.jp2"),
                    cmyk = fixtures::ReadBytes(dir / "c.jpg");
  layer::PageSpec spec("/Dct Do /Jpx Do /Cmyk Do /Chain Do /Wrong Do");
  spec.edit = [&](QPDF& q, QPDFObjectHandle& page) {
    const std::string common = " /Subtype /Image /Width 40 /Height 30 /BitsPerComponent 8";
    QPDFObjectHandle x = QPDFObjectHandle::newDictionary();
    x.replaceKey("/Dct", ImageStream(q, jpeg, "<< /Filter /DCTDecode /ColorSpace /DeviceGray" + common + " >>"));
    x.replaceKey("/Jpx", ImageStream(q, jp2, "<< /Filter /JPXDecode" + common + " >>"));
    x.replaceKey("/Cmyk", ImageStream(q, cmyk, "<< /Filter /DCTDecode /ColorSpace /DeviceCMYK /Subtype /Image"
                                              " /Width 20 /Height 10 /BitsPerComponent 8 >>"));
    x.replaceKey("/Chain", ImageStream(q, layer::Deflate(jpeg), "<< /Filter [/FlateDecode /DCTDecode]"
                                                                " /ColorSpace /DeviceGray" + common + " >>"));
    x.replaceKey("/Wrong", ImageStream(q, jpeg, "<< /Filter /DCTDecode /ColorSpace /DeviceRGB" + common + " >>"));
    page.getKey("/Resources").replaceKey("/XObject", x);
  };
  PageContent page(spec);
  ASSERT_EQ(page.Count(), 5);
  EXPECT_LT(MeanDifference(Samples(page.At(0)), gray), 3.0);
  // JPEG 2000 data bring their colour space when the image gives none.
  ASSERT_NE(PDEImageGetColorSpace(page.At(1)), nullptr);
  EXPECT_STREQ(ASAtomGetString(PDEColorSpaceGetName(PDEImageGetColorSpace(page.At(1)))), "DeviceGray");
  EXPECT_LT(MeanDifference(Samples(page.At(1)), gray), 3.0);
  // CMYK: 0 is no ink, whatever the JPEG writer stored.
  const std::vector<uint8_t> ink = Samples(page.At(2));
  ASSERT_EQ(ink.size(), 20u * 10 * 4);
  const int expected[4] = {26, 51, 77, 102};
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(ink[c], expected[c], 3) << c;
  EXPECT_LT(MeanDifference(Samples(page.At(3)), gray), 3.0);
  // Grey JPEG data under an RGB colour space: refused, not misread.
  EXPECT_EQ(PDFLTry([&] { PDEImageGetDataLen(page.At(4)); }), kPDErrBadFile);
}

TEST(PDEImageFilters, InlineFaxImageOfGhostscript) {
  // A 64 x 16 one-bit image: bands of 4 rows, alternately "ff00..." and "00ff...", as Ghostscript
  // writes it (a CCITT fax inline image).
  fixtures::TempFolder dir;
  std::string ps = "%!PS\n100 400 translate 128 32 scale\n64 16 1 [64 0 0 -16 0 16] { currentfile 128 string readhexstring pop } image\n";
  for (int y = 0; y < 16; ++y)
    for (int k = 0; k < 4; ++k) ps += (y / 4) % 2 ? "ff00" : "00ff";
  ps += "\nshowpage\n";
  fixtures::WriteBytes(dir / "fax.ps", ps);
  ASSERT_EQ(fixtures::Run("ps2pdf -dEncodeMonoImages=true -dMonoImageFilter=/CCITTFaxEncode " + Quote(dir / "fax.ps") +
                          " " + Quote(dir / "fax.pdf")),
            0);
  layer::DocHolder doc(layer::OpenDoc(dir / "fax.pdf"));
  PDPage p = PDDocAcquirePage(doc.get(), 0);
  PDEContent content = PDPageAcquirePDEContent(p, 0);
  ASSERT_EQ(PDEContentGetNumElems(content), 1);
  PDEImage image = PDEContentGetElem(content, 0);
  EXPECT_STREQ(ASAtomGetString(CosNameValue(CosDictGetKeyString(PDEImageGetCosObj(image), "Filter"))), "CCITTFaxDecode");
  const std::vector<uint8_t> bits = Samples(image);
  ASSERT_EQ(bits.size(), 8u * 16);
  // Bands alternate, whichever way the writer chose to store black.
  for (int y = 0; y < 16; ++y) {
    const uint8_t first = bits[y * 8];
    EXPECT_TRUE(first == 0x00 || first == 0xff) << y;
    EXPECT_EQ(bits[y * 8 + 1], static_cast<uint8_t>(~first)) << y;
    if (y > 0) {
      EXPECT_EQ(first == bits[(y - 1) * 8], y % 4 != 0) << y;
    }
  }
  PDPageReleasePDEContent(p, 0);
  PDPageRelease(p);
}
