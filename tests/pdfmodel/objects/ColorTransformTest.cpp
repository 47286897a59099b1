// Calibrated, Lab and ICC spaces through the document's colour transforms: the cache makes each
// transform once, and the colours agree with Little CMS driven directly in double precision.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

#include "ColorFixtures.h"
#include "PDFColorCollector.h"
#include "PDFColorTransformCollection.h"

namespace {

cmsCIExyY Chromaticity(double x, double y, double z) {
  cmsCIEXYZ xyz{x, y, z};
  cmsCIExyY xyY;
  cmsXYZ2xyY(&xyY, &xyz);
  return xyY;
}

// Converts one colour with Little CMS from the given profile (double input) to sRGB bytes.
int32_t LittleCms(cmsHPROFILE source, cmsUInt32Number format, const double* input) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(source, format, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
  uint8_t rgb[3] = {};
  cmsDoTransform(t, input, rgb, 1);
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  cmsCloseProfile(source);
  return rgb[0] | rgb[1] << 8 | rgb[2] << 16;
}

int32_t Ours(PDFColorCollector& c, std::vector<double> values) {
  ASFixed v[kMaxColorComponents] = {};
  for (size_t i = 0; i < values.size(); ++i) v[i] = DoubleToFixed(values[i]);
  int32_t rgb = -1;
  EXPECT_TRUE(c.ToRGB(v, &rgb));
  return rgb;
}

void ExpectNear(int32_t ours, int32_t expected, int levels) {
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_NEAR(ours >> 8 * channel & 0xFF, expected >> 8 * channel & 0xFF, levels) << "channel " << channel;
  }
}

TEST(ColorTransforms, CalibratedSpacesAgreeWithLittleCms) {
  colour::Document doc(colour::Spaces{
      {"Gray", "[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 1.8 >>]"},
      {"Rgb", "[/CalRGB << /WhitePoint [0.9642 1 0.8249] /Gamma [1.8 2.2 2.4] "
              "/Matrix [0.6097 0.3111 0.0195 0.2053 0.6257 0.0609 0.1492 0.0632 0.7446] >>]"},
      {"Lab50", "[/Lab << /WhitePoint [0.9642 1 0.8249] >>]"},
      {"Lab65", "[/Lab << /WhitePoint [0.9505 1 1.089] >>]"}});
  PDFColorTransformCollection transforms;
  PDFColorCollector c(&transforms);

  ASSERT_TRUE(c.SetColorSpace(doc.Space("Gray"), ASAtomNull));
  for (double g : {0.2, 0.5, 0.9}) {
    SCOPED_TRACE(g);
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
    const cmsCIExyY white = Chromaticity(0.9505, 1, 1.089);
    const double input[1] = {g};
    ExpectNear(Ours(c, {g}), LittleCms(cmsCreateGrayProfile(&white, curve), TYPE_GRAY_DBL, input), 3);
    cmsFreeToneCurve(curve);
  }

  ASSERT_TRUE(c.SetColorSpace(doc.Space("Rgb"), ASAtomNull));
  for (auto rgb : {std::vector<double>{0.2, 0.6, 0.9}, {0.9, 0.1, 0.3}, {0.5, 0.5, 0.5}}) {
    SCOPED_TRACE(rgb[0]);
    const cmsCIExyY white = Chromaticity(0.9642, 1, 0.8249);
    const cmsCIExyYTRIPLE primaries{Chromaticity(0.6097, 0.3111, 0.0195), Chromaticity(0.2053, 0.6257, 0.0609),
                                    Chromaticity(0.1492, 0.0632, 0.7446)};
    cmsToneCurve* curves[3] = {cmsBuildGamma(nullptr, 1.8), cmsBuildGamma(nullptr, 2.2), cmsBuildGamma(nullptr, 2.4)};
    const int32_t expected = LittleCms(cmsCreateRGBProfile(&white, &primaries, curves), TYPE_RGB_DBL, rgb.data());
    for (cmsToneCurve* curve : curves) cmsFreeToneCurve(curve);
    ExpectNear(Ours(c, rgb), expected, 3);
  }

  for (const char* name : {"Lab50", "Lab65"}) {
    ASSERT_TRUE(c.SetColorSpace(doc.Space(name), ASAtomNull));
    for (auto lab : {std::vector<double>{50, 20, -30}, {85, -10, 40}, {30, 60, 20}}) {
      SCOPED_TRACE(testing::Message() << name << " " << lab[0]);
      // Lab reaches the engine as bytes: L in steps of 100/255, a and b in whole units.
      ExpectNear(Ours(c, lab), LittleCms(cmsCreateLab4Profile(nullptr), TYPE_Lab_DBL, lab.data()), 3);
    }
  }
}

TEST(ColorTransforms, EachCalibrationAndIntentMakesOneTransform) {
  colour::Document doc(colour::Spaces{{"A", "[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] >>]"},
                                      {"B", "[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] >>]"},
                                      {"C", "[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [1.8 2.2 2.2] >>]"},
                                      {"NoWhite", "[/CalRGB << /Gamma [1.8 2.2 2.2] >>]"},
                                      {"Icc", "[/ICCBased {profile}]"},
                                      {"Icc2", "[/ICCBased {profile}]"},
                                      {"Cmyk", "/DeviceCMYK"}},
                       {{"profile", {"<< /N 3 >>", colour::IccProfile("rgb")}}});
  PDFColorTransformCollection transforms;
  PDFColorCollector c(&transforms);
  const ASAtom perceptual = ASAtomFromString("Perceptual");
  struct Step {
    const char* space;
    ASAtom intent;
    int transforms;
  };
  for (const Step& s : {Step{"A", ASAtomNull, 1}, Step{"B", ASAtomNull, 1}, Step{"C", ASAtomNull, 2},
                        Step{"A", perceptual, 3}, Step{"NoWhite", ASAtomNull, 3}, Step{"Icc", ASAtomNull, 4},
                        Step{"Icc2", ASAtomNull, 4}, Step{"Cmyk", ASAtomNull, 4}}) {
    SCOPED_TRACE(s.space);
    ASSERT_TRUE(c.SetColorSpace(doc.Space(s.space), s.intent));
    EXPECT_EQ(transforms.GetCount(), s.transforms);
  }
  // No CMYK profile here: CMYK keeps its formula.
  EXPECT_EQ(Ours(c, {0, 0, 0, 0}), 0xFFFFFF);
  EXPECT_EQ(Ours(c, {0, 1, 1, 0}), 0x0000FF);
  // The sRGB profile gives back what it is given.
  ASSERT_TRUE(c.SetColorSpace(doc.Space("Icc"), ASAtomNull));
  ExpectNear(Ours(c, {0.2, 0.6, 0.9}), 0xE59933, 1);
}

}  // namespace
