// Frequency transform: known lines, flat pictures, and forward followed by inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "RasterImage.h"

namespace {

RasterImage Gray(uint32_t w, uint32_t h, uint8_t v) {
  RasterImage img(w, h, 8, 0);
  img.SetGrayPalette();
  img.Clear(v);
  return img;
}

TEST(FFT, LineTransforms) {
  double x[4] = {1, 0, 0, 0}, y[4] = {0, 0, 0, 0};
  ASSERT_TRUE(RasterImage::FFT(1, 2, x, y));
  double dx[4] = {1, 0, 0, 0}, dy[4] = {0, 0, 0, 0};
  ASSERT_TRUE(RasterImage::DFT(1, 4, dx, dy));
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(x[i], 0.25, 1e-12);
    EXPECT_NEAR(y[i], 0.0, 1e-12);
    EXPECT_NEAR(dx[i], 0.25, 1e-6);
    EXPECT_NEAR(dy[i], 0.0, 1e-6);
  }
  // Forward then inverse gives the line back, for both transforms.
  double a[8], b[8], a0[8], b0[8];
  for (int32_t i = 0; i < 8; ++i) {
    a[i] = a0[i] = std::sin(i * 1.3) * 50;
    b[i] = b0[i] = i * 3 - 7;
  }
  RasterImage::FFT(1, 3, a, b);
  RasterImage::FFT(-1, 3, a, b);
  double c[6] = {3, -1, 4, 1, -5, 9}, d[6] = {0, 2, 0, -2, 1, 0};
  double c0[6] = {3, -1, 4, 1, -5, 9}, d0[6] = {0, 2, 0, -2, 1, 0};
  RasterImage::DFT(1, 6, c, d);
  RasterImage::DFT(-1, 6, c, d);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(a[i], a0[i], 1e-9);
    EXPECT_NEAR(b[i], b0[i], 1e-9);
  }
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(c[i], c0[i], 1e-4);
    EXPECT_NEAR(d[i], d0[i], 1e-4);
  }
  EXPECT_TRUE(RasterImage::IsPowerOf2(1));
  EXPECT_FALSE(RasterImage::IsPowerOf2(0));
  EXPECT_FALSE(RasterImage::IsPowerOf2(96));
  EXPECT_TRUE(RasterImage::IsPowerOf2(128));
}

TEST(FFT, FlatPictureAndSizes) {
  RasterImage re = Gray(16, 8, 128), im = Gray(16, 8, 128);
  ASSERT_TRUE(re.FFT2(&re, &im, nullptr, nullptr, 1, false, false));
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      EXPECT_EQ(re.GetPixelIndex(x, y), 128);
      EXPECT_EQ(im.GetPixelIndex(x, y), 128);
    }
  // Odd sizes use the direct transform and keep their size; forcing raises to powers of two.
  RasterImage odd = Gray(100, 60, 128), out;
  ASSERT_TRUE(odd.FFT2(&odd, nullptr, &out, nullptr, 1, false, false));
  EXPECT_EQ(out.GetWidth(), 100u);
  EXPECT_EQ(out.GetHeight(), 60u);
  ASSERT_TRUE(odd.FFT2(&odd, nullptr, &out, nullptr, 1, true, true));
  EXPECT_EQ(out.GetWidth(), 128u);
  EXPECT_EQ(out.GetHeight(), 64u);
  // A 24-bit source is read as gray; the source itself is left alone when a destination is given.
  RasterImage colour(4, 4, 24, 0), dst;
  ASSERT_TRUE(colour.FFT2(&colour, nullptr, &dst, nullptr, 1, false, false));
  EXPECT_EQ(colour.GetBpp(), 24u);
  EXPECT_EQ(dst.GetBpp(), 8u);
  EXPECT_FALSE(colour.FFT2(nullptr, nullptr, &dst, nullptr, 1, false, false));
}

// A picture whose spectrum is exact in 8 bits (a level, a checkerboard, quarter-period cosine
// and sine waves) comes back from forward then inverse within one level of rounding.
TEST(FFT, ForwardThenInverseGivesThePictureBack) {
  for (int32_t size : {16, 32}) {
    RasterImage re = Gray(uint32_t(size), uint32_t(size), 0), im = Gray(uint32_t(size), uint32_t(size), 128);
    const int32_t cosq[4] = {1, 0, -1, 0}, sinq[4] = {0, 1, 0, -1};
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x) {
        int32_t v = 128 + 8 + 24 * (((x + y) & 1) ? -1 : 1) + 40 * cosq[x % 4] + 32 * sinq[y % 4];
        re.SetPixelIndex(x, y, uint8_t(v));
      }
    RasterImage original(re);
    RasterImage fre, fim;
    ASSERT_TRUE(re.FFT2(&re, &im, &fre, &fim, 1, false, false));
    RasterImage back, backIm;
    ASSERT_TRUE(re.FFT2(&fre, &fim, &back, &backIm, -1, false, false));
    int32_t worst = 0, worstIm = 0;
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x) {
        worst = std::max(worst, std::abs(back.GetPixelIndex(x, y) - original.GetPixelIndex(x, y)));
        worstIm = std::max(worstIm, std::abs(backIm.GetPixelIndex(x, y) - 128));
      }
    EXPECT_LE(worst, 1) << size;
    EXPECT_LE(worstIm, 1) << size;
  }
}

}  // namespace
