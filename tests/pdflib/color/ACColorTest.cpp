#include "ACColor.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kD65[3] = {0.9505, 1.0, 1.089};
constexpr double kD50[3] = {0.9642, 1.0, 0.8249};

// Holds a profile or transform and drops its reference at the end of the scope.
struct Profile {
  ACProfile p = nullptr;
  ~Profile() { ACUnReferenceProfile(p); }
};
struct Transform {
  ACTransform t = nullptr;
  ~Transform() { ACUnReferenceTransform(t); }
};

// A transform from source to sRGB, as the page model makes them.
Transform ToSRGB(ACProfile source, int32_t intent = kACIntentRelativeColorimetric) {
  Profile srgb;
  EXPECT_EQ(ACProfileFromCode(&srgb.p, kACsRGB), 0);
  Transform t;
  EXPECT_EQ(ACMakeColorTransform(&t.t, source, srgb.p, intent), 0);
  return t;
}

std::array<int, 3> Apply(ACTransform t, std::vector<uint8_t> in, ACFormat format) {
  uint8_t out[3] = {};
  EXPECT_EQ(ACApplyTransform(t, in.data(), out, 1, format, kACFormatRGB8), 0);
  return {out[0], out[1], out[2]};
}

void ExpectNear(std::array<int, 3> got, std::array<int, 3> want, int tolerance) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
}

TEST(ACColor, SRGBToItselfKeepsEveryValue) {
  Profile srgb;
  ASSERT_EQ(ACProfileFromCode(&srgb.p, kACsRGB), 0);
  EXPECT_EQ(ACProfileGetChannels(srgb.p), 3);
  Transform t = ToSRGB(srgb.p);
  std::vector<uint8_t> in(3 * 4096), out(in.size());
  std::srand(5);
  for (uint8_t& v : in) v = uint8_t(std::rand());
  ASSERT_EQ(ACApplyTransform(t.t, in.data(), out.data(), 4096, kACFormatRGB8, kACFormatRGB8), 0);
  for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], in[i], 1) << i;
}

TEST(ACColor, CalibratedSpacesAgreeWithKnownColours) {
  // CalGray with gamma 1 and a D65 white: half the light is sRGB 188.
  ACCalGrayRec gray;
  gray.gamma = 1;
  std::copy(kD65, kD65 + 3, gray.whitePoint);
  Profile g;
  ASSERT_EQ(ACMakeCalGray(&g.p, &gray), 0);
  Transform tg = ToSRGB(g.p);
  ExpectNear(Apply(tg.t, {128}, kACFormatGray8), {188, 188, 188}, 2);
  ExpectNear(Apply(tg.t, {255}, kACFormatGray8), {255, 255, 255}, 1);
  ExpectNear(Apply(tg.t, {0}, kACFormatGray8), {0, 0, 0}, 1);

  // CalRGB with sRGB's primaries, white and a gamma near its curve: close to sRGB itself.
  ACCalRGBRec rgb;
  const double srgbPrimaries[9] = {0.4124, 0.2126, 0.0193, 0.3576, 0.7152, 0.1192, 0.1805, 0.0722, 0.9505};
  std::copy(srgbPrimaries, srgbPrimaries + 9, rgb.matrix);
  std::copy(kD65, kD65 + 3, rgb.whitePoint);
  rgb.gamma[0] = rgb.gamma[1] = rgb.gamma[2] = 2.2;
  Profile c;
  ASSERT_EQ(ACMakeCalRGB(&c.p, &rgb), 0);
  Transform tc = ToSRGB(c.p);
  ExpectNear(Apply(tc.t, {255, 0, 0}, kACFormatRGB8), {255, 0, 0}, 2);
  ExpectNear(Apply(tc.t, {40, 200, 90}, kACFormatRGB8), {40, 200, 90}, 8);

  // Lab relative to D50: colours of the sRGB cube, taken to Lab by Little CMS itself, come back.
  ACCalLabRec lab;
  std::copy(kD50, kD50 + 3, lab.whitePoint);
  Profile l;
  ASSERT_EQ(ACMakeCalLab(&l.p, &lab), 0);
  Transform tl = ToSRGB(l.p);
  cmsHPROFILE srgb = cmsCreate_sRGBProfile(), labD50 = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_8, labD50, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  // (Below these levels Lab's whole units of a and b move sRGB's dark values by more.)
  for (int r = 56; r < 256; r += 48) {
    for (int g = 56; g < 256; g += 48) {
      for (int b = 56; b < 256; b += 48) {
        uint8_t rgbIn[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
        cmsCIELab v;
        cmsDoTransform(toLab, rgbIn, &v, 1);
        std::vector<uint8_t> bytes = {uint8_t(v.L * 2.55 + 0.5), uint8_t(v.a + 128.5), uint8_t(v.b + 128.5)};
        ExpectNear(Apply(tl.t, bytes, kACFormatLab8), {r, g, b}, 4);
      }
    }
  }
  cmsDeleteTransform(toLab);
  cmsCloseProfile(srgb);
  cmsCloseProfile(labD50);
  auto labBytes = [](double L, double a, double b) {
    return std::vector<uint8_t>{uint8_t(L * 2.55 + 0.5), uint8_t(a + 128.5), uint8_t(b + 128.5)};
  };
  ExpectNear(Apply(tl.t, labBytes(100, 0, 0), kACFormatLab8), {255, 255, 255}, 1);
  // Relative to another white, the white still comes out white.
  std::copy(kD65, kD65 + 3, lab.whitePoint);
  Profile l65;
  ASSERT_EQ(ACMakeCalLab(&l65.p, &lab), 0);
  Transform tl65 = ToSRGB(l65.p);
  ExpectNear(Apply(tl65.t, labBytes(100, 0, 0), kACFormatLab8), {255, 255, 255}, 1);
}

TEST(ACColor, ProfilesFromMemory) {
  // Little CMS writes a grey profile; read back from its bytes it acts as the original does.
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
  cmsCIExyY d50;
  cmsCIEXYZ xyz{kD50[0], kD50[1], kD50[2]};
  cmsXYZ2xyY(&d50, &xyz);
  cmsHPROFILE written = cmsCreateGrayProfile(&d50, curve);
  cmsFreeToneCurve(curve);
  cmsUInt32Number size = 0;
  ASSERT_TRUE(cmsSaveProfileToMem(written, nullptr, &size));
  std::vector<uint8_t> bytes(size);
  ASSERT_TRUE(cmsSaveProfileToMem(written, bytes.data(), &size));
  cmsCloseProfile(written);

  Profile p;
  ASSERT_EQ(ACMakeBufferProfile(&p.p, bytes.data(), bytes.size()), 0);
  EXPECT_EQ(ACProfileGetChannels(p.p), 1);
  Transform t = ToSRGB(p.p);
  auto mid = Apply(t.t, {128}, kACFormatGray8);
  EXPECT_EQ(mid[0], mid[1]);
  EXPECT_GT(mid[0], 128);  // a gamma of 1.8 lights the middle less than sRGB darkens it

  bytes.resize(bytes.size() / 2);
  Profile cut;
  EXPECT_NE(ACMakeBufferProfile(&cut.p, bytes.data(), bytes.size()), 0);
  EXPECT_EQ(cut.p, nullptr);
  std::vector<uint8_t> junk(4096, 0x5A);
  EXPECT_NE(ACMakeBufferProfile(&cut.p, junk.data(), junk.size()), 0);
  EXPECT_NE(ACMakeBufferProfile(&cut.p, nullptr, 0), 0);
}

TEST(ACColor, FailuresTheCallersRelyOn) {
  Profile cmyk;
  EXPECT_NE(ACProfileFromCode(&cmyk.p, kACBuiltInCMYK), 0);  // callers then use their CMYK formula
  EXPECT_EQ(cmyk.p, nullptr);
  ACCalGrayRec bad;  // no white point
  Profile g;
  EXPECT_NE(ACMakeCalGray(&g.p, &bad), 0);
  ACCalRGBRec flat;
  std::copy(kD65, kD65 + 3, flat.whitePoint);
  flat.matrix[0] = flat.matrix[1] = flat.matrix[2] = 0;  // a primary of no colour
  EXPECT_NE(ACMakeCalRGB(&g.p, &flat), 0);
  ACCalGrayRec gray;
  std::copy(kD65, kD65 + 3, gray.whitePoint);
  ASSERT_EQ(ACMakeCalGray(&g.p, &gray), 0);
  Transform t = ToSRGB(g.p);
  uint8_t in[4] = {}, out[3];
  EXPECT_NE(ACApplyTransform(t.t, in, out, 1, kACFormatRGB8, kACFormatRGB8), 0);  // grey profile, RGB pixels
  EXPECT_NE(ACApplyTransform(t.t, in, out, 1, kACFormatCMYK8, kACFormatRGB8), 0);
  EXPECT_EQ(ACApplyTransform(t.t, in, out, 1, kACFormatGray8, kACFormatRGB8), 0);
}

// A transform keeps its profiles alive after the caller has let them go.
TEST(ACColor, TransformsHoldTheirProfiles) {
  ACProfile source = nullptr, srgb = nullptr;
  ASSERT_EQ(ACProfileFromCode(&source, kACsRGB), 0);
  ASSERT_EQ(ACProfileFromCode(&srgb, kACsRGB), 0);
  ACTransform t = nullptr;
  ASSERT_EQ(ACMakeColorTransform(&t, source, srgb, kACIntentPerceptual), 0);
  ACUnReferenceProfile(source);
  ACUnReferenceProfile(srgb);
  ExpectNear(Apply(t, {10, 20, 30}, kACFormatRGB8), {10, 20, 30}, 1);
  ACUnReferenceTransform(t);
}

}  // namespace
