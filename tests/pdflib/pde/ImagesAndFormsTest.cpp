#include "PdeFixtures.h"

#include <gtest/gtest.h>

using namespace pde;

namespace {


QPDFObjectHandle Image(QPDF& q, const std::string& dict, const std::string& data, bool deflate) {
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&q);
  image.replaceStreamData(deflate ? layer::Deflate(data) : data,
                          deflate ? QPDFObjectHandle::newName("/FlateDecode") : QPDFObjectHandle::newNull(),
                          QPDFObjectHandle::newNull());
  QPDFObjectHandle d = QPDFObjectHandle::parse(dict);
  for (auto& [k, v] : d.ditems()) image.getDict().replaceKey(k, v);
  return image;
}

std::vector<uint8_t> Data(PDEImage image) {
  std::vector<uint8_t> bytes(PDEImageGetDataLen(image));
  PDEImageGetData(image, 0, bytes.data());
  return bytes;
}

}  // namespace

TEST(PDEImage, XObjectsAndInlineImagesDecoded) {
  layer::PageSpec spec;
  spec.content =
      "q 20 0 0 10 5 5 cm /Gray Do Q /Mask Do /Short Do /Huge Do\n"
      "q 10 0 0 10 0 0 cm BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID 112233445566> EI Q";
  spec.edit = [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle gray = Image(q, "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray"
                                     " /BitsPerComponent 8 /Decode [1 0] /Interpolate true >>",
                                  std::string("\x01\x02\x03\x04", 4), true);
    gray.getDict().replaceKey("/SMask", Image(q, "<< /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray"
                                                 " /BitsPerComponent 8 >>", std::string(4, '\xff'), false));
    xobjects.replaceKey("/Gray", gray);
    xobjects.replaceKey("/Mask", Image(q, "<< /Subtype /Image /Width 9 /Height 2 /ImageMask true >>",
                                       std::string("\xff\x80\x00\x00", 4), false));
    xobjects.replaceKey("/Short", Image(q, "<< /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceRGB"
                                           " /BitsPerComponent 8 /Mask [0 10 0 10 0 10] >>", std::string(10, 'x'), true));
    xobjects.replaceKey("/Huge", Image(q, "<< /Subtype /Image /Width 1000000 /Height 1000000 /ColorSpace /DeviceRGB"
                                          " /BitsPerComponent 8 >>", "x", false));
    page.getKey("/Resources").replaceKey("/XObject", xobjects);
  };
  PageContent page(spec);
  ASSERT_EQ(page.Count(), 5);

  const PDEImage gray = page.At(0);
  ASSERT_EQ(PDEObjectGetType(gray), kPDEImage);
  EXPECT_TRUE(ElementMatrix(gray) == Matrix(20, 0, 0, 10, 5, 5));
  PDEImageAttrs attrs;
  PDEImageGetAttrs(gray, &attrs, sizeof attrs);
  EXPECT_EQ(attrs.width, 2);
  EXPECT_EQ(attrs.bitsPerComponent, 8);
  EXPECT_EQ(attrs.flags & (kPDEImageExternal | kPDEImageHaveDecode | kPDEImageInterpolate),
            kPDEImageExternal | kPDEImageHaveDecode | kPDEImageInterpolate);
  EXPECT_EQ(attrs.decode[0], fixedOne);
  EXPECT_EQ(Data(gray), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_TRUE(PDEImageHasSMask(gray));
  PDEImage smask = PDEImageGetSMask(gray);
  EXPECT_EQ(Data(smask), (std::vector<uint8_t>(4, 0xff)));
  PDERelease(smask);

  PDEImageGetAttrs(page.At(1), &attrs, sizeof attrs);
  EXPECT_TRUE(attrs.flags & kPDEImageIsMask);
  EXPECT_EQ(PDEImageGetColorSpace(page.At(1)), nullptr);
  EXPECT_EQ(PDEImageGetDataLen(page.At(1)), 4u);  // two rows of 9 bits, each to a byte boundary

  // Sizes from the file are checked before anything is allocated.
  PDEImageGetAttrs(page.At(2), &attrs, sizeof attrs);
  EXPECT_TRUE(attrs.flags & kPDEImageColorKeyMask);
  std::vector<uint8_t> buffer(PDEImageGetDataLen(page.At(2)));
  EXPECT_EQ(PDFLTry([&] { PDEImageGetData(page.At(2), 0, buffer.data()); }), kPDErrBadFile);
  EXPECT_EQ(PDFLTry([&] { PDEImageGetDataLen(page.At(3)); }), kASErrLimit);

  // Inline images come with their keys and names written out.
  const PDEImage inlined = page.At(4);
  const CosObj dict = PDEImageGetCosObj(inlined);
  EXPECT_FALSE(CosObjIsIndirect(dict));
  EXPECT_EQ(CosIntegerValue(CosDictGetKeyString(dict, "Width")), 2);
  EXPECT_STREQ(ASAtomGetString(CosNameValue(CosDictGetKeyString(dict, "Filter"))), "ASCIIHexDecode");
  EXPECT_STREQ(ASAtomGetString(PDEColorSpaceGetName(PDEImageGetColorSpace(inlined))), "DeviceRGB");
  EXPECT_EQ(Data(inlined), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
}

TEST(PDEForm, ContentReadOnUseInItsOwnSpace) {
  layer::PageSpec spec;
  spec.content = "q 1 0 0 1 10 10 cm /Fm Do Q /Sh sh";
  spec.resources = std::string("<< /Font << /F1 ") + kWidthFont + " >> /Shading << /Sh << /ShadingType 2 >> >> >>";
  spec.edit = [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, "0 0 5 5 re f BT /F1 10 Tf (A) Tj ET");
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 100]"));
    form.getDict().replaceKey("/Matrix", QPDFObjectHandle::parse("[2 0 0 2 0 0]"));
    page.getKey("/Resources").replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Fm", form);
  };
  PageContent page(spec);
  ASSERT_EQ(page.Count(), 2);
  const PDEForm form = page.At(0);
  ASSERT_EQ(PDEObjectGetType(form), kPDEForm);
  EXPECT_TRUE(ElementMatrix(form) == Matrix(1, 0, 0, 1, 10, 10));  // where it is drawn; /Matrix apart
  ASFixedMatrix own;
  PDEFormGetMatrix(form, &own);
  EXPECT_TRUE(own == Matrix(2, 0, 0, 2, 0, 0));
  PDEContent content = PDEFormGetContent(form);
  ASSERT_EQ(PDEContentGetNumElems(content), 2);
  EXPECT_TRUE(ElementMatrix(PDEContentGetElem(content, 0)) == ASFixedMatrix());
  // The form has no resources of its own: the page's font is used.
  EXPECT_EQ(CosObjGetType(PDEFontGetCosObj(PDETextGetFont(PDEContentGetElem(content, 1), kPDETextRun, 0))), CosDict);

  // A clone is pruned without touching the original.
  PDEForm clone = PDEFormCreateClone(form);
  PDEContent cloned = PDEFormGetContent(clone);
  PDEContentRemoveElem(cloned, 0);
  EXPECT_EQ(PDEContentGetNumElems(cloned), 1);
  EXPECT_EQ(PDEContentGetNumElems(content), 2);
  PDERelease(cloned);
  PDERelease(clone);
  PDERelease(content);

  EXPECT_EQ(PDEObjectGetType(page.At(1)), kPDEShading);
  EXPECT_EQ(CosIntegerValue(CosDictGetKeyString(PDEShadingGetCosObj(page.At(1)), "ShadingType")), 2);
}

TEST(PDEForm, FormsDrawnInsideThemselvesEndEmptyAndCounted) {
  // Fm0 draws itself; A draws B which draws A; a chain of 40 distinct forms.
  layer::PageSpec spec;
  spec.content = "/Fm0 Do /A Do /C0 Do";
  spec.edit = [](QPDF& q, QPDFObjectHandle& page) {
    auto form = [&](const std::string& content) {
      QPDFObjectHandle f = QPDFObjectHandle::newStream(&q, content);
      f.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
      f.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 1 1]"));
      f.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< /XObject << >> >>"));
      return f;
    };
    QPDFObjectHandle self = form("0 0 1 1 re f /Fm0 Do");
    self.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/Fm0", self);
    QPDFObjectHandle a = form("/B Do"), b = form("/A Do");
    a.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/B", b);
    b.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/A", a);
    QPDFObjectHandle next = form("0 0 1 1 re f");
    for (int i = 39; i >= 0; --i) {
      QPDFObjectHandle f = form("/C" + std::to_string(i + 1) + " Do");
      f.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/C" + std::to_string(i + 1), next);
      next = f;
    }
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Fm0", self);
    xobjects.replaceKey("/A", a);
    xobjects.replaceKey("/C0", next);
    page.getKey("/Resources").replaceKey("/XObject", xobjects);
  };
  PageContent page(spec);
  ASSERT_EQ(page.Count(), 3);
  // Follow each chain of forms as a reader would: it ends.
  int depths[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    PDEForm form = page.At(i);
    PDEAcquire(form);
    for (;;) {
      PDEContent content = PDEFormGetContent(form);
      PDEForm inner = nullptr;
      for (int32_t k = 0; k < PDEContentGetNumElems(content); ++k)
        if (PDEObjectGetType(PDEContentGetElem(content, k)) == kPDEForm) inner = PDEContentGetElem(content, k);
      if (inner) PDEAcquire(inner);
      PDERelease(content);
      PDERelease(form);
      if (!inner) break;
      form = inner;
      ++depths[i];
    }
  }
  EXPECT_EQ(depths[0], 1);  // Fm0, then itself: empty
  EXPECT_EQ(depths[1], 2);  // A, B, then A again: empty
  EXPECT_LE(depths[2], 33);
  int skipped = 0;
  for (const std::string& w : page.Warnings()) skipped += w.find("skipped") != std::string::npos;
  EXPECT_EQ(skipped, 3);
}
