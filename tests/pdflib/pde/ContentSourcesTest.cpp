#include "PdeFixtures.h"

#include <gtest/gtest.h>

#include <thread>

using namespace pde;

TEST(PDEContentSources, StreamsOfAPageJoinAndOtherStreamsReadWithTheirResources) {
  // Two content streams (a token may not run across the seam); a glyph procedure; an appearance
  // stream that draws itself.
  layer::PageSpec spec("0 0 5 5 re");
  spec.edit = [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle contents = QPDFObjectHandle::newArray();
    contents.appendItem(page.getKey("/Contents"));
    contents.appendItem(QPDFObjectHandle::newStream(&q, "f 1 1 2 2 re S"));
    page.replaceKey("/Contents", contents);
    QPDFObjectHandle glyph = QPDFObjectHandle::newStream(&q, "500 0 0 0 700 700 d1 0 0 700 700 re f /Im Do");
    QPDFObjectHandle appearance = QPDFObjectHandle::newStream(&q, "0 0 1 1 re f /Ap Do");
    appearance.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 1 1]"));
    appearance.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< /XObject << >> >>"));
    appearance.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/Ap", appearance);
    page.replaceKey("/Glyph", glyph);
    page.replaceKey("/Appearance", appearance);
  };
  PageContent page(spec);
  ASSERT_EQ(page.Count(), 2);
  EXPECT_EQ(PDEPathGetPaintOp(page.At(0)), kPDEFill);
  EXPECT_EQ(PDEPathGetPaintOp(page.At(1)), kPDEStroke);

  PDPage p = PDDocAcquirePage(page.doc(), 0);
  const CosObj pageDict = PDPageGetCosObj(p);
  const CosObj images = CosDictGetKeyString(CosDictGetKeyString(pageDict, "Resources"), "XObject");
  PDEContent glyph = PDEContentCreateFromCosObj(CosDictGetKeyString(pageDict, "Glyph"), CosNewNull());
  EXPECT_EQ(PDEContentGetNumElems(glyph), 1);  // /Im is not in resources it was given: skipped
  PDERelease(glyph);
  EXPECT_EQ(CosObjGetType(images), CosNull);

  const ASFixedMatrix scale = Matrix(2, 0, 0, 2, 0, 0);
  PDEForm form = PDEFormCreateFromCosObj(CosDictGetKeyString(pageDict, "Appearance"), CosNewNull(), &scale);
  EXPECT_TRUE(ElementMatrix(form) == scale);
  PDEContent first = PDEFormGetContent(form);
  ASSERT_EQ(PDEContentGetNumElems(first), 2);
  PDEContent second = PDEFormGetContent(PDEContentGetElem(first, 1));
  EXPECT_EQ(PDEContentGetNumElems(second), 0);  // the appearance inside itself: read as empty
  PDERelease(second);
  PDERelease(first);
  PDERelease(form);
  PDPageRelease(p);
}

TEST(PDEContentSources, DocumentsReadOnTwoThreadsAtOnce) {
  // Each thread reads its own document over and over; both see the same elements every time.
  std::string content;
  for (int i = 0; i < 200; ++i)
    content += "q 1 0 0 1 " + std::to_string(i) + " 0 cm /CS cs 0.5 sc 0 0 1 1 re f BT /F1 9 Tf (AB) Tj ET Q\n";
  const std::string resources = std::string("<< /Font << /F1 ") + kWidthFont +
                                " >> /ColorSpace << /CS [/Indexed /DeviceRGB 1 <FF000000FF00>] >> >>";
  int counts[2] = {0, 0};
  bool stable[2] = {true, true};
  auto read = [&](int t) {
    PageContent page{layer::PageSpec(content, resources)};
    for (int round = 0; round < 20; ++round) {
      PDPage p = PDDocAcquirePage(page.doc(), 0);
      PDEContent c = PDPageAcquirePDEContent(p, 0);
      const int n = PDEContentGetNumElems(c);
      if (round == 0) counts[t] = n;
      stable[t] = stable[t] && n == counts[t];
      PDPageReleasePDEContent(p, 0);
      PDPageRelease(p);
    }
  };
  std::thread a(read, 0), b(read, 1);
  a.join();
  b.join();
  EXPECT_EQ(counts[0], 400);
  EXPECT_EQ(counts[1], 400);
  EXPECT_TRUE(stable[0] && stable[1]);
}
