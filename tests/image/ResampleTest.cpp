/*
 * Checks resampling from the bottom up: first the kernel functions at known points, then
 * single-point and area sampling with its rules for coordinates outside the picture, then the
 * whole-image resizers. The faster resizers are held against the slow per-pixel samplers, which
 * act as the reference. Other expectations come from flat pictures, which must stay flat, or from
 * a few pixels whose averages can be done by hand. Pixel centres lie on whole coordinates, which
 * is why output positions are mapped with a half-pixel shift both ways.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ImageTestUtil.h"
#include "RasterImage.h"

TEST(Kernels, KnownValues) {
  struct Case {
    const char* name;
    // A function pointer carries no default arguments, so kernels with extra parameters are
    // wrapped in lambdas without captures, which convert to this type.
    float (*kernel)(float);
    float at0, at1, at2;
  } cases[] = {
      {"cubic", &RasterImage::KernelCubic, 1, 0, 0},
      {"catmull-rom", &RasterImage::KernelCatrom, 1, 0, 0},
      {"generic cubic", [](float x) { return RasterImage::KernelGeneralizedCubic(x); }, 1, 0, 0},
      {"b-spline", &RasterImage::KernelBSpline, 2.0f / 3, 1.0f / 6, 0},
      {"box", &RasterImage::KernelBox, 1, 0, 0},
      {"hermite", &RasterImage::KernelHermite, 1, 0, 0},
            {"quadratic", &RasterImage::KernelQuadratic, 0.75f, 0.125f, 0},
      {"mitchell", &RasterImage::KernelMitchell, 0.8888889f, 0.0555556f, 0},
      {"hanning", &RasterImage::KernelHanning, 1, 0, 0},
      {"power", [](float x) { return RasterImage::KernelPower(x); }, 1, 0, 0},
      {"lanczos 6", [](float x) { return RasterImage::KernelLanczosSinc(x, 6); }, 1, 0, 0},
      {"sinc", &RasterImage::KernelSinc, 1, 0, 0},
      {"linear", &RasterImage::KernelLinear, 1, 0, 0},
      {"gaussian", &RasterImage::KernelGaussian, 0.7978846f, 0.1079819f, 0.0002677f},
      {"bessel", &RasterImage::KernelBessel, 0.7853982f, 0.1423077f, -0.0530956f},
      {"blackman", &RasterImage::KernelBlackman, 1, 0, 1},
  };
  for (const Case& c : cases) {
    // Kernels with 1 at 0 and 0 at 1 return source pixels unchanged. The smoothing ones spread the
    // weight but still sum to 1: for the b-spline 2/3 + 2 * 1/6, for the quadratic 0.75 + 2 *
    // 0.125.
    EXPECT_NEAR(c.kernel(0), c.at0, 1e-4) << c.name;
    EXPECT_NEAR(c.kernel(1), c.at1, 1e-3) << c.name;
    EXPECT_NEAR(c.kernel(-1), c.at1, 1e-3) << c.name;
    // The Blackman kernel gives 1 here because its cosines repeat with period 2 and the function
    // does not cut them off; limiting the support is up to its caller.
    EXPECT_NEAR(c.kernel(2), c.at2, 1e-3) << c.name;
  }
  // sinc(0.5) * sinc(0.5 / 6) = 0.63662 * 0.98862 = 0.62937.
  EXPECT_NEAR(RasterImage::KernelLanczosSinc(0.5f, 6), 0.6293724f, 1e-5);
  // Half-open support: -1 belongs to the kernel, +1 does not.
  EXPECT_NEAR(RasterImage::KernelHamming(-1), 0.08f, 1e-6);
  EXPECT_EQ(RasterImage::KernelHamming(1), 0.0f);
  EXPECT_EQ(RasterImage::KernelHamming(0), 1.0f);
  // 1.5 * 0.125 - 2.5 * 0.25 + 1 = 0.5625.
  EXPECT_NEAR(RasterImage::KernelCatrom(0.5f), 0.5625f, 1e-6);
  // Between 1 and 2 the cubic dips below zero, so a resampled sum can leave 0..255 and has to be
  // clamped.
  EXPECT_NEAR(RasterImage::KernelCubic(1.5f), -0.125f, 1e-6);
  EXPECT_EQ(RasterImage::KernelLanczosSinc(6.5f, 6), 0.0f);
}

TEST(Sampling, OverflowMethodsMapOutsidePoints) {
  RasterImage img = imagetest::Pattern(5, 4, 24);
  // On this 5x4 picture method 4 wraps, so (5, 5) becomes (0, 1), and method 5 clamps to the
  // nearest edge. Method 6 mirrors, and not alike on both sides: -1 becomes 1, but 5 becomes 4.
  // Method 1 leaves the point outside, to be replaced by a colour later.
  struct Case {
    int32_t method, x, y, ex, ey;
  } cases[] = {{4, -1, 0, 4, 0}, {4, 5, 5, 0, 1}, {5, -3, 9, 0, 3}, {6, -1, 0, 1, 0},
               {6, 5, 4, 4, 3}, {1, -1, 0, -1, 0}};
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y;
    img.OverflowCoordinates(x, y, c.method);
    EXPECT_EQ(x, c.ex) << c.method;
    EXPECT_EQ(y, c.ey) << c.method;
  }
  // Both columns that the bilinear sample touches are clamped to column 0, so the edge pixel comes
  // back exactly.
  RGBQUAD edge = img.GetPixelColorInterpolated(-3.2f, 0, 2, 5, nullptr);
  EXPECT_EQ(edge.rgbRed, img.GetPixelColor(0, 0).rgbRed);
  RGBQUAD white = img.GetPixelColorInterpolated(-30, -30, 3, 1, nullptr);
  EXPECT_EQ(white.rgbRed, 255);
  EXPECT_EQ(white.rgbReserved, 0);
  // With a transparent index and colour set, overflow method 2 answers with that colour, whose red
  // is 3.
  img.SetTransIndex(0);
  img.SetTransColor(RGBQUAD{1, 2, 3, 0});
  EXPECT_EQ(img.GetPixelColorInterpolated(-30, -30, 2, 2, nullptr).rgbRed, 3);
}

TEST(Sampling, InterpolationAtPixelCentresGivesThePixel) {
  RasterImage img = imagetest::Pattern(16, 16, 24);
  for (int32_t method : {1, 2, 4, 5, 6, 16}) {
    // A whole coordinate is a pixel centre, so interpolation has nothing to mix; the tolerance of
    // 1 allows for rounding.
    RGBQUAD c = img.GetPixelColorInterpolated(7, 8, method, 5, nullptr);
    RGBQUAD p = img.GetPixelColor(7, 8);
    EXPECT_NEAR(c.rgbRed, p.rgbRed, 1) << method;
    EXPECT_NEAR(c.rgbBlue, p.rgbBlue, 1) << method;
  }
  // Bilinear halfway between two pixels is their mean.
  RasterImage two(2, 1, 24);
  two.SetPixelColor(0, 0, RGBQUAD{0, 0, 100, 0});
  two.SetPixelColor(1, 0, RGBQUAD{0, 0, 200, 0});
  EXPECT_EQ(two.GetPixelColorInterpolated(0.5f, 0, 2, 5, nullptr).rgbRed, 150);
  RasterImage flat(6, 6, 24);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) flat.SetPixelColor(x, y, RGBQUAD{40, 80, 120, 0});
  RGBQUAD area = flat.GetAreaColorInterpolated(3, 3, 2, 2, 2, 5, nullptr);
  EXPECT_EQ(area.rgbRed, 120);
  EXPECT_EQ(area.rgbBlue, 40);
}

TEST(Sampling, RectangleCrossSections) {
  // The touching pair shares only the line x = 2, which has no area. Rectangles that are apart
  // must give zeros, not negative sides whose product could look like a positive area. The overlap
  // runs from (1, 1) to (2, 2).
  RasterRect2 a(0, 0, 2, 2), touching(2, 0, 3, 2), apart(5, 5, 6, 6), overlap(1, 1, 3, 3);
  EXPECT_EQ(a.CrossSection(touching).Surface(), 0.0f);
  EXPECT_EQ(a.CrossSection(apart).topRight.x, 0.0f);
  EXPECT_EQ(a.CrossSection(overlap).Surface(), 1.0f);
}

TEST(Resample, NearestKeepsEvenPixelsWhenHalving) {
  for (uint32_t bpp : {8u, 24u}) {
    RasterImage src = imagetest::Pattern(10, 8, bpp);
    RasterImage half;
    ASSERT_TRUE(src.Resample(5, 4, 1, &half));
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        // Output pixel (4, 3) must read source pixel (8, 6).
        RGBQUAD a = half.GetPixelColor(x, y), b = src.GetPixelColor(2 * x, 2 * y);
        EXPECT_EQ(a.rgbRed, b.rgbRed) << bpp;
        EXPECT_EQ(a.rgbGreen, b.rgbGreen) << bpp;
      }
  }
}

TEST(Resample, SameSizeChangesNothingAndZeroFails) {
  RasterImage src = imagetest::Pattern(6, 6, 24);
  RasterImage before(src);
  // A resize to the current size succeeds without touching a pixel. The refused calls below must
  // leave the image as it was, since they work in place.
  EXPECT_TRUE(src.Resample(6, 6, 0));
  EXPECT_TRUE(imagetest::SamePixels(src, before));
  EXPECT_FALSE(src.Resample(0, 6, 0));
  EXPECT_FALSE(src.Resample2(0, 6));
  EXPECT_FALSE(src.QIShrink(7, 6));
  EXPECT_STREQ(src.GetLastError(), "QIShrink can't enlarge image");
  EXPECT_TRUE(imagetest::SamePixels(src, before));
}

TEST(Resample, AreaAveragingOfAFlatPictureStaysFlat) {
  RasterImage src(300, 200, 24);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 300; ++x) src.SetPixelColor(x, y, RGBQUAD{30, 60, 90, 0});
  // 300 / 97 is not a whole number, so source pixels are split between neighbouring outputs. If
  // the shares did not add up to 1, the flat colour would drift.
  for (auto size : {std::pair{150, 100}, std::pair{97, 61}, std::pair{1, 1}}) {
    RasterImage out;
    ASSERT_TRUE(src.Resample(size.first, size.second, 0, &out));
    for (int32_t y = 0; y < size.second; ++y)
      for (int32_t x = 0; x < size.first; ++x) {
        RGBQUAD c = out.GetPixelColor(x, y);
        ASSERT_NEAR(c.rgbRed, 90, 1) << size.first << " at " << x << "," << y;
        ASSERT_NEAR(c.rgbBlue, 30, 1);
      }
  }
}

TEST(Resample, AreaAveragingAveragesTwoByTwo) {
  RasterImage src(4, 2, 24);
  // The left block averages (0 + 100 + 200 + 100) / 4 = 100 and the right one (40 + 40 + 80 + 0) /
  // 4 = 40.
  int values[2][4] = {{0, 100, 40, 40}, {200, 100, 80, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixelColor(x, y, RGBQUAD{0, 0, uint8_t(values[y][x]), 0});
  RasterImage out;
  ASSERT_TRUE(src.Resample(2, 1, 0, &out));
  EXPECT_NEAR(out.GetPixelColor(0, 0).rgbRed, 100, 1);
  EXPECT_NEAR(out.GetPixelColor(1, 0).rgbRed, 40, 1);
}

TEST(Resample, Resample2DoublesAndShrinks) {
  RasterImage src = imagetest::Pattern(8, 6, 24);
  RasterImage big;
  // Doubling with method 1 turns each source pixel into a 2x2 block, hence x / 2 and y / 2 below.
  ASSERT_TRUE(src.Resample2(16, 12, 1, 5, &big));
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(big.GetPixelColor(x, y).rgbRed, src.GetPixelColor(x / 2, y / 2).rgbRed);
  // Lanczos with the edge repeated keeps a flat border flat; white replacement would not.
  RasterImage flat(8, 8, 24);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) flat.SetPixelColor(x, y, RGBQUAD{0, 0, 50, 0});
  RasterImage repeated, whiteEdge;
  ASSERT_TRUE(flat.Resample2(16, 16, 6, 5, &repeated));
  ASSERT_TRUE(flat.Resample2(16, 16, 6, 1, &whiteEdge));
  EXPECT_NEAR(repeated.GetPixelColor(0, 0).rgbRed, 50, 1);
  EXPECT_NEAR(repeated.GetPixelColor(0, 0).rgbBlue, 0, 1);
  // The picture has no blue at all, so any blue at the corner comes from the white taken for
  // points outside it.
  EXPECT_GT(whiteEdge.GetPixelColor(0, 0).rgbBlue, 20);
  RasterImage small;
  ASSERT_TRUE(flat.Resample2(3, 3, 6, 5, &small));
  EXPECT_NEAR(small.GetPixelColor(1, 1).rgbRed, 50, 1);
}

TEST(Resample, SeparableLanczosMatchesThePerPixelSum) {
  RasterImage src = imagetest::Pattern(23, 17, 24);
  src.AlphaCreate();
  // Alpha varies along one row only, so both passes of a separable filter affect the result, which
  // is compared through rgbReserved.
  for (int32_t x = 0; x < 23; ++x) src.AlphaSet(x, 5, uint8_t(x * 10));
  RasterImage big;
  ASSERT_TRUE(src.Resample2(50, 40, 6, 5, &big));
  // Output column 0 maps to 0.5 * 0.46 - 0.5 = -0.27, left of the first pixel centre, so the edge
  // rule is exercised as well.
  float xs = 23.0f / 50, ys = 17.0f / 40;
  for (int32_t y = 0; y < 40; y += 3)
    for (int32_t x = 0; x < 50; x += 3) {
      RGBQUAD direct = src.GetPixelColorInterpolated((x + 0.5f) * xs - 0.5f, (y + 0.5f) * ys - 0.5f, 6, 5, nullptr);
      RGBQUAD fast = big.GetPixelColor(x, y);
      ASSERT_NEAR(fast.rgbRed, direct.rgbRed, 1) << x << "," << y;
      ASSERT_NEAR(fast.rgbGreen, direct.rgbGreen, 1);
      ASSERT_NEAR(fast.rgbBlue, direct.rgbBlue, 1);
      ASSERT_NEAR(fast.rgbReserved, direct.rgbReserved, 1);
    }
}

// Going from 4 to 2 columns, the first output takes three pixels, (30 + 60 + 90) / 3 = 60, and
// leaves 200 alone for the second. An even split would give 45 and 145, so this pins the uneven
// grouping.
TEST(Resample, QIShrinkFinishesAColumnWhenTheSumExceedsTheWidth) {
  RasterImage src(4, 1, 24);
  int reds[4] = {30, 60, 90, 200};
  for (int x = 0; x < 4; ++x) src.SetPixelColor(x, 0, RGBQUAD{0, 0, uint8_t(reds[x]), 0});
  RasterImage out;
  ASSERT_TRUE(src.QIShrink(2, 1, &out));
  EXPECT_EQ(out.GetPixelColor(0, 0).rgbRed, 60);
  EXPECT_EQ(out.GetPixelColor(1, 0).rgbRed, 200);
}

// Shrinking a picture of 256 colours reads its pixels and finds each average's palette entry by
// shortcuts; every pixel must be what the long way gives: the same picture at 24 bits averaged,
// then the nearest entry of the palette (the first of equals). A grey palette, a palette holding a
// grey twice beside colours, and a picture with an alpha plane (which shrinks by nearest pixels).
TEST(Resample, ShrinkingAPalettePictureMatchesTheLongWay) {
  // The fixed seed gives the same pictures on every run with a given C library.
  std::srand(11);
  for (int kind = 0; kind < 3; ++kind) {
    const int32_t w = 97, h = 61;
    RasterImage src(w, h, 8, 0);
    src.SetGrayPalette();
    if (kind == 1) {
      for (int i = 0; i < 256; i += 3) src.SetPaletteColor(uint8_t(i), uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
      // Neither 40 nor 200 is a multiple of 3, so the loop above left entry 40 grey. Grey 40 now
      // stands at both, and a search has to settle on 40, the first.
      src.SetPaletteColor(200, 40, 40, 40);  // a grey that stands at 40 too
    }
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) src.SetPixelIndex(x, y, uint8_t(std::rand() % 256));
    if (kind == 2) {
      src.AlphaCreate();
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) src.AlphaSet(x, y, uint8_t(std::rand() % 256));
    }
    // Both copies are taken after the palette, pixels and alpha are final; taken earlier, they
    // would no longer describe the same picture.
    RasterImage wide(src);
    ASSERT_TRUE(wide.IncreaseBpp(24));
    RasterImage nearest(src);
    // The second size shrinks by about 4.2 across but only 1.2 down, so the two axes need separate
    // kernel widths.
    for (auto [nw, nh] : {std::pair{40, 25}, std::pair{23, 50}, std::pair{11, 7}}) {
      RasterImage out;
      ASSERT_TRUE(src.Resample2(nw, nh, 6, 5, &out));
      const float xs = float(w) / float(nw), ys = float(h) / float(nh);
      for (int32_t y = 0; y < nh; ++y)
        for (int32_t x = 0; x < nw; ++x) {
          // At 40 columns xs is 2.425, so output column 0 averages an area 2.425 wide centred on
          // 0.7125.
          const RGBQUAD c = wide.GetAreaColorInterpolated((float(x) + 0.5f) * xs - 0.5f, (float(y) + 0.5f) * ys - 0.5f,
                                                          xs, ys, 6, 5, nullptr);
          // Indices are compared, not colours, so choosing the wrong one of two equal entries also
          // fails.
          ASSERT_EQ(out.GetPixelIndex(x, y), nearest.GetNearestIndex(c)) << kind << " " << nw << " " << x << "," << y;
        }
    }
  }
}
