#include "PDFColorCollector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "ColorFixtures.h"
#include "PDFFunctionEval.h"
#include "PackedBitmap.h"

namespace {

ASFixed F(double v) { return DoubleToFixed(v); }

int32_t Convert(PDFColorCollector& c, std::vector<double> values, bool* ok = nullptr) {
  ASFixed v[kMaxColorComponents] = {};
  for (size_t i = 0; i < values.size(); ++i) v[i] = F(values[i]);
  int32_t rgb = -1;
  const bool converted = c.ToRGB(v, &rgb);
  if (ok != nullptr) *ok = converted;
  return converted ? rgb : -1;
}

TEST(PDFColorCollector, DeviceFormulas) {
  PDFColorCollector c(nullptr);
  ASSERT_TRUE(c.SetDeviceSpace(PDFCOLOR_DEVICEGRAY));
  EXPECT_EQ(Convert(c, {0.5}), 0x7F7F7F);
  EXPECT_EQ(Convert(c, {1.0}), 0xFFFFFF);
  EXPECT_EQ(Convert(c, {1.5}), 0xFFFFFF);  // beyond the range: white, not wrapped round
  EXPECT_EQ(Convert(c, {-0.5}), 0);
  ASSERT_TRUE(c.SetDeviceSpace(PDFCOLOR_DEVICERGB));
  EXPECT_EQ(c.GetNumComponents(), 3);
  EXPECT_EQ(Convert(c, {1, 0, 0.5}), 0x7F00FF);
  ASSERT_TRUE(c.SetDeviceSpaceByName(ASAtomFromString("DeviceCMYK")));
  EXPECT_EQ(Convert(c, {0, 0, 0, 0}), 0xFFFFFF);
  EXPECT_EQ(Convert(c, {0.6, 0, 0, 0.5}) & 0xFF, 0);  // cyan plus black of 1.0 or more
  EXPECT_EQ(Convert(c, {0, 0, 0, 1}), 0);
  EXPECT_FALSE(c.SetDeviceSpace(4));
  EXPECT_EQ(c.GetFamily(), PDFCOLOR_NONE);
  EXPECT_FALSE(c.SetDeviceSpaceByName(ASAtomFromString("Lab")));
}

TEST(PDFColorCollector, LabFormula) {
  EXPECT_EQ(PDFColorCollector::LabToRGB(100, 0, 0), 0xFEFFFF);
  EXPECT_EQ(PDFColorCollector::LabToRGB(50, 0, 0), 0x767676);
  EXPECT_EQ(PDFColorCollector::LabToRGB(0, 0, 0), 0);
  // A strong red: a and b are used as they are.
  const int32_t red = PDFColorCollector::LabToRGB(53, 80, 67);
  EXPECT_GT(red & 0xFF, 0xF0);
  EXPECT_LT(red >> 8 & 0xFF, 0x20);
}

TEST(PDFColorCollector, FamiliesAndIntents) {
  EXPECT_EQ(findcolorspacefamily(ASAtomFromString("Separation"))->family, PDFCOLOR_SEPARATION);
  EXPECT_EQ(findcolorspacefamily(ASAtomFromString("devicergb")), nullptr);
  EXPECT_EQ(RenderingIntentFromName(ASAtomFromString("Saturation")), PDFINTENT_SATURATION);
  EXPECT_EQ(RenderingIntentFromName(ASAtomFromString("Bogus")), PDFINTENT_RELATIVE_COLORIMETRIC);
  EXPECT_EQ(RenderingIntentFromName(ASAtomNull), PDFINTENT_RELATIVE_COLORIMETRIC);
}

TEST(PDFColorCollector, SpacesFromTheirObjects) {
  colour::Document doc(
      {{"Grey", "/DeviceGray"},
       {"Pat", "[/Pattern]"},
       {"Ix", "[/Indexed /DeviceRGB 255 <" + std::string(256 * 6, 'A') + ">]"},
       {"Ix2", "[/Indexed /DeviceRGB 1 <FF000000FF00>]"},
       {"IccAlt", "[/ICCBased {icc4}]"},
       {"Icc2", "[/ICCBased {icc2}]"},
       {"Sep", "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>]"},
       {"DevN8", "[/DeviceN [/A /B /C /D /E /F /G /H] /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>]"},
       {"IxWide", "[/Indexed [/DeviceN [/A /B /C /D /E /F /G /H /I] /DeviceGray << /FunctionType 2 /N 1 >>] 0 "
                  "<000000000000000000>]"},
       {"Lab", "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-50 50 -60 60] >>]"}},
      {{"icc4", {"<< /N 4 >>", "not really a profile"}}, {"icc2", {"<< /N 2 >>", "neither"}}});
  PDFColorCollector c(nullptr);
  ASSERT_TRUE(c.SetColorSpace(doc.Space("Pat"), ASAtomNull));
  EXPECT_EQ(Convert(c, {0.3}), 0xE0E0E0);
  // Indexed with 256 entries is fine; indices outside the table are not.
  ASSERT_TRUE(c.SetColorSpace(doc.Space("Ix"), ASAtomNull));
  EXPECT_EQ(Convert(c, {255}), 0xA9A9A9);  // 0xAA through 16.16 and back, truncated twice
  ASSERT_TRUE(c.SetColorSpace(doc.Space("Ix2"), ASAtomNull));
  EXPECT_EQ(Convert(c, {0}), 0x0000FF);
  EXPECT_EQ(Convert(c, {1.9}), 0x00FF00);
  bool ok = true;
  Convert(c, {2}, &ok);
  EXPECT_FALSE(ok);
  Convert(c, {-1}, &ok);
  EXPECT_FALSE(ok);
  // An ICC space without an alternate: 4 components fall back to CMYK, 2 have nothing to fall back to.
  ASSERT_TRUE(c.SetColorSpace(doc.Space("IccAlt"), ASAtomNull));
  EXPECT_EQ(Convert(c, {0, 0, 0, 0}), 0xFFFFFF);
  EXPECT_FALSE(c.SetColorSpace(doc.Space("Icc2"), ASAtomNull));
  EXPECT_EQ(c.GetFamily(), PDFCOLOR_NONE);
  // Separation through its exponential tint transform into CMYK: full tint is magenta and yellow.
  ASSERT_TRUE(c.SetColorSpace(doc.Space("Sep"), ASAtomNull));
  EXPECT_EQ(Convert(c, {1}), 0x0000FF);
  EXPECT_EQ(Convert(c, {0}), 0xFFFFFF);
  // Eight colorants are more than the evaluator holds; nine-byte table entries more than a slot does.
  ASSERT_NE(doc.Space("DevN8"), nullptr);
  EXPECT_FALSE(c.SetColorSpace(doc.Space("DevN8"), ASAtomNull));
  ASSERT_NE(doc.Space("IxWide"), nullptr);
  EXPECT_FALSE(c.SetColorSpace(doc.Space("IxWide"), ASAtomNull));
  ASSERT_TRUE(c.SetColorSpace(doc.Space("Lab"), ASAtomNull));
  EXPECT_EQ(Convert(c, {100, 0, 0}), 0xFEFFFF);
  ASSERT_TRUE(c.SetColorSpace(doc.Space("Grey"), ASAtomNull));
  EXPECT_EQ(Convert(c, {0.5}), 0x7F7F7F);
  EXPECT_FALSE(c.SetColorSpace(nullptr, ASAtomNull));
}

TEST(PDFColorCollector, BaseChainsThatLoopEndCleanly) {
  // The profile's alternate is the ICC space itself; Indexed spaces nested inside each other.
  colour::Document doc({{"Loop", "[/ICCBased {loop}]"},
                        {"Deep", "[/Indexed [/Indexed [/Indexed [/Indexed [/Indexed [/Indexed [/Indexed [/Indexed "
                                 "[/Indexed [/Indexed /DeviceGray 0 <00>] 0 <00>] 0 <00>] 0 <00>] 0 <00>] 0 <00>] 0 "
                                 "<00>] 0 <00>] 0 <00>] 0 <00>]"}},
                       {{"loop", {"<< /N 3 /Alternate [/ICCBased {self}] >>", "x"}}});
  PDFColorCollector c(nullptr);
  EXPECT_FALSE(c.SetColorSpace(doc.Space("Loop"), ASAtomNull));
  EXPECT_FALSE(c.SetColorSpace(doc.Space("Deep"), ASAtomNull));
}

TEST(PDFFunctionEval, ExponentialAndStitching) {
  colour::Document doc(colour::Spaces{{"F", "[/Separation /S /DeviceGray "
                              "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
                              "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >> "
                              "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] >>]"}});
  CosObj resources = PDPageGetCosResources(doc.page());
  CosObj stitching = CosArrayGet(CosDictGetKeyString(CosDictGetKeyString(resources, "ColorSpace"), "F"), 3);
  CosObj functions = CosDictGetKeyString(stitching, "Functions");
  CosObj first = CosArrayGet(functions, 0);
  auto eval = [](CosObj f, float x) {
    float out[1] = {-7};
    pdffunctioneval(f, &x, out, 1, true);
    return out[0];
  };
  EXPECT_FLOAT_EQ(eval(first, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(eval(first, 2.0f), 0.5f);  // clipped to the domain
  // At a bound the function after it is chosen; at the end of the domain the last one.
  EXPECT_FLOAT_EQ(eval(stitching, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(eval(stitching, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(eval(stitching, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(eval(stitching, 0.75f), 0.5f);
}

TEST(PDFFunctionEval, ReadsOnlyWhatIsWellFormed) {
  struct Case {
    const char* function;
    float input;
    float expected;  // -7: nothing written
  };
  const Case cases[] = {
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>", 0.25f, 0.25f},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0] /N 1 >>", 0.25f, 0.25f},
      {"<< /FunctionType 2 /Domain [0 1] /N 1 >>", 2.0f, 1.0f},
      {"<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >>", 0.5f, 0.5f},  // four numbers: default domain
      {"<< /FunctionType 2 /Domain [0 4] /N 2 /Range [0 0.5] >>", 1.0f, 0.5f},
      {"<< /FunctionType 2 /C0 [0 0] /N 1 >>", 0.5f, -7},  // C0 of the wrong length
      {"<< /FunctionType 2 /N /One >>", 0.5f, -7},
      {"<< /FunctionType 2.0 /N 1 >>", 0.5f, -7},
      {"<< /FunctionType 3 /Functions [] /Bounds [] /Encode [] >>", 0.5f, -7},
      {"<< /FunctionType 3 /Functions [<< /FunctionType 2 /N 1 >>] /Bounds [] /Encode [0 1 2] >>", 0.5f, -7},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /N 1 >> "
       "<< /FunctionType 2 /C0 [0.3] /N 1 >>] /Bounds [1] /Encode [0 1 0 1] >>", 1.0f, 0.3f},  // an empty subdomain
      {"<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", 0.5f, -7},  // the library's, not asked for
  };
  for (const Case& c : cases) {
    colour::Document doc(colour::Spaces{{"S", std::string("[/Separation /S /DeviceGray ") + c.function + "]"}});
    CosObj f = CosArrayGet(CosDictGetKeyString(CosDictGetKeyString(PDPageGetCosResources(doc.page()), "ColorSpace"), "S"), 3);
    float out[1] = {-7};
    pdffunctioneval(f, &c.input, out, 1, true);
    EXPECT_FLOAT_EQ(out[0], c.expected) << c.function;
  }
}

TEST(PDFFunctionEval, StitchingThatContainsItselfEnds) {
  colour::Document doc({{"S", "[/Separation /S /DeviceGray {loop}]"}},
                       {{"loop", {"<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [{self}] >>", ""}}});
  CosObj resources = PDPageGetCosResources(doc.page());
  CosObj f = CosArrayGet(CosDictGetKeyString(CosDictGetKeyString(resources, "ColorSpace"), "S"), 3);
  float in = 0.5f;
  float out[1] = {-7};
  pdffunctioneval(f, &in, out, 1, true);
  EXPECT_FLOAT_EQ(out[0], -7);  // nothing to write: the chain never reaches a function that gives values
  PDFColorCollector c(nullptr);
  ASSERT_TRUE(c.SetColorSpace(doc.Space("S"), ASAtomNull));
  EXPECT_EQ(Convert(c, {0.5}), 0);  // outputs start at 0
}

TEST(PDFFunctionEval, StitchedFunctionsOfOtherKindsGoToTheLibrary) {
  colour::Document doc(colour::Spaces{{"S", "[/Separation /S /DeviceGray << /FunctionType 3 /Domain [0 1] /Bounds [] "
                                            "/Encode [0 1] /Functions [{calc}] >>]"}},
                       {{"calc", {"<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "{ 0.5 mul }"}}});
  CosObj f = CosArrayGet(CosDictGetKeyString(CosDictGetKeyString(PDPageGetCosResources(doc.page()), "ColorSpace"), "S"), 3);
  float in = 0.8f;
  float out[1] = {-7};
  pdffunctioneval(f, &in, out, 1, true);
  EXPECT_FLOAT_EQ(out[0], 0.4f);
  const CosObj calc = CosArrayGet(CosDictGetKeyString(f, "Functions"), 0);
  out[0] = -7;
  pdffunctioneval(calc, &in, out, 1, true);  // asked not to use the library: nothing written
  EXPECT_FLOAT_EQ(out[0], -7);
  pdffunctioneval(calc, &in, out, 1, false);
  EXPECT_FLOAT_EQ(out[0], 0.4f);
}

TEST(PDFFunctionEval, ArrayReaders) {
  colour::Document doc(colour::Spaces{{"S", "[/Separation /S /DeviceGray << /A [1 2.5 100000] /B [1 /X 3] /C 5 >>]"}});
  CosObj d = CosArrayGet(CosDictGetKeyString(CosDictGetKeyString(PDPageGetCosResources(doc.page()), "ColorSpace"), "S"), 3);
  float f[3] = {};
  EXPECT_TRUE(dictgetfloatarray(d, "A", f, 3));
  EXPECT_FLOAT_EQ(f[1], 2.5f);
  EXPECT_FALSE(dictgetfloatarray(d, "A", f, 2));
  EXPECT_FALSE(dictgetfloatarray(d, "B", f, 3));
  EXPECT_FLOAT_EQ(f[0], 1.0f);  // written before the bad element
  EXPECT_FALSE(dictgetfloatarray(d, "C", f, 1));
  EXPECT_FALSE(dictgetfloatarray(d, "A", nullptr, 3));
  ASFixed x[3] = {};
  EXPECT_TRUE(dictgetfixedarray(d, "A", x, 3));
  EXPECT_EQ(x[1], F(2.5));
  EXPECT_EQ(x[2], INT32_MAX);  // beyond 16.16: saturated, not a raw integer
}

TEST(PackedBitmap, HeaderStrideAndPalette) {
  int stride = 0;
  BITMAPINFOHEADER* dib = newdib(1, 1, 24, &stride);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(stride, 4);
  EXPECT_EQ(dib->biSize, 40u);
  EXPECT_EQ(dib->biXPelsPerMeter, 2834);
  EXPECT_EQ(dib->biClrUsed, 0u);
  std::free(dib);
  dib = newdib(5, 3, 8, &stride);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(stride, 8);
  EXPECT_EQ(dib->biClrUsed, 256u);
  EXPECT_EQ(dib->biSizeImage, 24u);
  const uint8_t* palette = reinterpret_cast<const uint8_t*>(dib + 1);
  EXPECT_EQ(palette[4 * 200], 200);
  EXPECT_EQ(palette[4 * 200 + 2], 200);
  EXPECT_EQ(palette[4 * 200 + 3], 0);
  std::free(dib);
  EXPECT_EQ(newdib(0, 5, 24, &stride), nullptr);
  EXPECT_EQ(newdib(1 << 20, 1 << 20, 24, &stride), nullptr);
}

TEST(PDFColorCollector, ImagesAndTables) {
  PDFColorCollector c(nullptr);
  ASSERT_TRUE(c.SetDeviceSpace(PDFCOLOR_DEVICERGB));
  const uint8_t samples[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  const uint8_t mask[] = {0, 0, 1, 0};
  BITMAPINFOHEADER* dib = c.ImageToDib(samples, sizeof samples, mask, 0x123456, 2, 2, 8, nullptr);
  ASSERT_NE(dib, nullptr);
  const uint8_t* p = DibPixels(dib);
  EXPECT_EQ(p[0], 0);  // blue, green, red
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[4], 255);
  EXPECT_EQ(p[8 + 0], 0x12);  // masked: the mask colour
  EXPECT_EQ(p[8 + 2], 0x56);
  EXPECT_EQ(p[8 + 3], 255);
  std::free(dib);
  EXPECT_EQ(c.ImageToDib(samples, sizeof samples - 1, nullptr, 0, 2, 2, 8, nullptr), nullptr);
  // A decode array inverts; sixteen-bit samples come high byte first.
  ASSERT_TRUE(c.SetDeviceSpace(PDFCOLOR_DEVICEGRAY));
  const ASFixed invert[] = {fixedOne, 0};
  const uint8_t grey[] = {0x00, 0xFF};
  dib = c.ImageToDib(grey, 2, nullptr, 0, 2, 1, 8, invert);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(DibPixels(dib)[0], 255);
  EXPECT_EQ(DibPixels(dib)[3], 0);
  std::free(dib);
  const uint8_t wide[] = {0xFF, 0x00, 0x00, 0xFF};
  dib = c.ImageToDib(wide, 4, nullptr, 0, 2, 1, 16, nullptr);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(DibPixels(dib)[0], 254);
  EXPECT_EQ(DibPixels(dib)[3], 0);
  std::free(dib);
  uint8_t slots[2][8] = {{0}, {255}};
  ASSERT_TRUE(c.ConvertSamples(slots, 2, 8, nullptr));
  EXPECT_EQ(slots[1][0], 255);
  EXPECT_EQ(slots[1][2], 255);
  EXPECT_EQ(slots[1][3], 0);
  EXPECT_FALSE(c.ConvertSamples(slots, 0, 8, nullptr));
  EXPECT_FALSE(c.ConvertSamples(slots, 2, 0, nullptr));
}

// Every pixel of a picture is the colour its samples' values convert to, whatever the depth, the
// Decode array and the mask; samples run through every value so that each one is seen.
TEST(PDFColorCollector, EveryPixelIsItsSamplesColour) {
  const ASFixed inverted[] = {fixedOne, 0, 0, fixedOne / 2, fixedOne / 4, fixedOne};
  struct Case {
    const char* name;
    int family;
    int bits;
    const ASFixed* decode;
    bool masked;
  };
  const Case cases[] = {
      {"grey", PDFCOLOR_DEVICEGRAY, 8, nullptr, false},
      {"grey, four bits, inverted", PDFCOLOR_DEVICEGRAY, 4, inverted, false},
      {"RGB", PDFCOLOR_DEVICERGB, 8, nullptr, true},
      {"RGB through a Decode array", PDFCOLOR_DEVICERGB, 8, inverted, false},
      {"RGB, two bits", PDFCOLOR_DEVICERGB, 2, nullptr, true},
      {"CMYK", PDFCOLOR_DEVICECMYK, 8, nullptr, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PDFColorCollector c(nullptr);
    ASSERT_TRUE(c.SetDeviceSpace(k.family));
    const int components = c.GetNumComponents();
    const int levels = 1 << k.bits;
    const int width = 256;
    const int height = 2;
    std::vector<uint8_t> samples;
    std::vector<uint8_t> mask;
    for (int i = 0; i < width * height; ++i) {
      for (int n = 0; n < components; ++n) samples.push_back(static_cast<uint8_t>((i * (2 * n + 1) + 37 * n) % levels));
      mask.push_back(k.masked && i % 5 == 0 ? 1 : 0);
    }
    BITMAPINFOHEADER* dib = c.ImageToDib(samples.data(), samples.size(), k.masked ? mask.data() : nullptr, 0x123456,
                                         width, height, k.bits, k.decode);
    ASSERT_NE(dib, nullptr);
    const int stride = (width * 3 + 3) / 4 * 4;
    int wrong = 0;
    for (int i = 0; i < width * height; ++i) {
      int32_t expected = 0x123456;
      if (mask[static_cast<size_t>(i)] == 0) {
        ASFixed values[kMaxColorComponents] = {};
        for (int n = 0; n < components; ++n) {
          const ASFixed lo = k.decode != nullptr ? k.decode[2 * n] : 0;
          const ASFixed hi = k.decode != nullptr ? k.decode[2 * n + 1] : fixedOne;
          values[n] = static_cast<ASFixed>(samples[static_cast<size_t>(i * components + n)] *
                                           ((static_cast<double>(hi) - lo) / (levels - 1))) + lo;
        }
        ASSERT_TRUE(c.ToRGB(values, &expected));
      }
      const uint8_t* p = DibPixels(dib) + static_cast<size_t>(i / width) * stride + 3 * (i % width);
      if (p[0] != (expected >> 16 & 0xFF) || p[1] != (expected >> 8 & 0xFF) || p[2] != (expected & 0xFF)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    std::free(dib);
  }
}

}  // namespace
