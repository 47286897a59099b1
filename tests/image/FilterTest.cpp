// Neighbourhood filters on small pictures with known results, including pictures smaller than
// the window and flat pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ImageTestUtil.h"
#include "RasterImage.h"

namespace {

RasterImage Flat(uint32_t w, uint32_t h, uint32_t bpp, uint8_t v) {
  RasterImage img(w, h, bpp, 0);
  if (bpp == 8) img.SetGrayPalette();
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) img.SetPixelColor(int32_t(x), int32_t(y), RGBQUAD{v, v, v, 0});
  return img;
}

uint8_t Green(const RasterImage& img, int32_t x, int32_t y) { return img.GetPixelColor(x, y, false).rgbGreen; }

bool AllEqual(const RasterImage& img, uint8_t v) {
  for (uint32_t y = 0; y < img.GetHeight(); ++y)
    for (uint32_t x = 0; x < img.GetWidth(); ++x) {
      RGBQUAD c = img.GetPixelColor(int32_t(x), int32_t(y), false);
      if (c.rgbRed != v || c.rgbGreen != v || c.rgbBlue != v) return false;
    }
  return true;
}

// Every filter keeps a flat picture flat (or maps it to its known constant), at every depth and
// also when the picture is smaller than the window.
TEST(Filter, FlatPicturesTable) {
  const int32_t box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  struct Case {
    const char* name;
    bool (*run)(RasterImage&);
    int32_t expected;  // -1: the input level
  } cases[] = {
      {"box", [](RasterImage& i) { static const int32_t k[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1}; return i.Filter(k, 3, 9, 0); }, -1},
      {"erode", [](RasterImage& i) { return i.Erode(3); }, -1},
      {"dilate", [](RasterImage& i) { return i.Dilate(5); }, -1},
      {"edge", [](RasterImage& i) { return i.Edge(3); }, 255},
      {"contour", [](RasterImage& i) { return i.Contour(); }, 255},
      {"median", [](RasterImage& i) { return i.Median(7); }, -1},
      {"gauss", [](RasterImage& i) { return i.GaussianBlur(3.0f); }, -1},
      {"gauss big", [](RasterImage& i) { return i.GaussianBlur(40.0f); }, -1},
      {"unsharp", [](RasterImage& i) { return i.UnsharpMask(2.0f, 0.8f, 0); }, -1},
      {"selective", [](RasterImage& i) { return i.SelectiveBlur(2.0f, 25); }, -1},
      {"noise 0", [](RasterImage& i) { return i.Noise(0); }, -1},
      {"jitter", [](RasterImage& i) { return i.Jitter(3); }, -1},
      {"text blur", [](RasterImage& i) { return i.TextBlur(); }, -1},
      {"repair", [](RasterImage& i) { return i.Repair(0.25f, 2, 0); }, -1},
  };
  (void)box;
  const uint32_t sizes[][2] = {{9, 7}, {2, 1}, {1, 3}};
  for (const Case& c : cases)
    for (uint32_t bpp : {24u, 8u})
      for (const auto& size : sizes) {
        RasterImage img = Flat(size[0], size[1], bpp, 90);
        ASSERT_TRUE(c.run(img)) << c.name;
        EXPECT_TRUE(AllEqual(img, uint8_t(c.expected < 0 ? 90 : c.expected)))
            << c.name << " " << bpp << " bits " << size[0] << "x" << size[1];
      }
  RasterImage empty;
  EXPECT_FALSE(empty.Median(3));
  EXPECT_FALSE(empty.GaussianBlur(1.0f));
  EXPECT_FALSE(empty.Filter(box, 3, 9, 0));
}

TEST(Filter, KnownValues) {
  // Identity kernel with divisor 0 reproduces the picture.
  RasterImage p = imagetest::Pattern(6, 5, 24), before(p);
  const int32_t identity[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  ASSERT_TRUE(p.Filter(identity, 3, 0, 0));
  EXPECT_TRUE(imagetest::SamePixels(p, before));

  // A single white pixel: erode removes it, dilate grows a 3 x 3 square.
  RasterImage dot = Flat(7, 7, 24, 0);
  dot.SetPixelColor(3, 3, RGBQUAD{255, 255, 255, 0});
  RasterImage grown(dot);
  ASSERT_TRUE(dot.Erode(3));
  EXPECT_TRUE(AllEqual(dot, 0));
  ASSERT_TRUE(grown.Dilate(3));
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 7; ++x)
      EXPECT_EQ(Green(grown, x, y), (std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1) ? 255 : 0) << x << "," << y;

  // Median of a salt pixel on a flat field removes it; a 2-pixel-wide stripe survives n = 3.
  RasterImage salt = Flat(5, 5, 8, 40);
  salt.SetPixelIndex(2, 2, 250);
  ASSERT_TRUE(salt.Median(3));
  EXPECT_EQ(salt.GetPixelIndex(2, 2), 40);

  // Edge of a step: 255 - (max - min) next to it, white away from it.
  RasterImage step = Flat(6, 1, 24, 10);
  for (int32_t x = 3; x < 6; ++x) step.SetPixelColor(x, 0, RGBQUAD{110, 110, 110, 0});
  ASSERT_TRUE(step.Edge(3));
  EXPECT_EQ(Green(step, 0, 0), 255);
  EXPECT_EQ(Green(step, 2, 0), 155);
  EXPECT_EQ(Green(step, 3, 0), 155);

  // A 3-tap sum at a corner uses 4 taps and rescales.
  const int32_t sum[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  RasterImage corner = Flat(3, 3, 24, 0);
  corner.SetPixelColor(0, 0, RGBQUAD{100, 100, 100, 0});
  ASSERT_TRUE(corner.Filter(sum, 3, 9, 0));
  EXPECT_EQ(Green(corner, 0, 0), 25);  // 100 * 9 / (9 * 4)
  EXPECT_EQ(Green(corner, 1, 1), 11);  // 100 / 9

  // Unsharp mask with a threshold above 255 changes nothing.
  RasterImage sharp = imagetest::Pattern(8, 8, 24), sharpBefore(sharp);
  ASSERT_TRUE(sharp.UnsharpMask(2.0f, 1.0f, 256));
  EXPECT_TRUE(imagetest::SamePixels(sharp, sharpBefore));

  // Noise with a fixed seed is reproducible; level 0 changes nothing (checked above).
  RasterImage n1 = Flat(6, 6, 24, 128), n2(n1);
  std::srand(7);
  ASSERT_TRUE(n1.Noise(60));
  std::srand(7);
  ASSERT_TRUE(n2.Noise(60));
  EXPECT_TRUE(imagetest::SamePixels(n1, n2));
  EXPECT_FALSE(AllEqual(n1, 128));
}

TEST(Filter, GaussianKernelAndBlur) {
  float* raw = nullptr;
  int32_t length = RasterImage::MakeGaussianKernel(1.0f, &raw);
  std::unique_ptr<float[]> kernel(raw);
  ASSERT_EQ(length, 3);
  EXPECT_FLOAT_EQ(kernel[0], kernel[2]);
  EXPECT_NEAR(kernel[0] + kernel[1] + kernel[2], 1.0f, 1e-6);
  EXPECT_GT(kernel[1], kernel[0]);
  float* none = nullptr;
  EXPECT_EQ(RasterImage::MakeGaussianKernel(1e9f, &none), 0);  // refused, not gigabytes
  EXPECT_EQ(none, nullptr);

  // A blur spreads a bright line symmetrically and keeps the total light.
  RasterImage line = Flat(21, 3, 24, 0);
  for (int32_t y = 0; y < 3; ++y) line.SetPixelColor(10, y, RGBQUAD{200, 200, 200, 0});
  ASSERT_TRUE(line.GaussianBlur(2.0f));
  EXPECT_EQ(Green(line, 9, 1), Green(line, 11, 1));
  EXPECT_LT(Green(line, 10, 1), 200);
  EXPECT_GT(Green(line, 8, 1), 0);
  int32_t total = 0;
  for (int32_t x = 0; x < 21; ++x) total += Green(line, x, 1);
  EXPECT_NEAR(total, 200, 12);

  // A palette picture is widened for the blur and brought back to its depth.
  RasterImage pal = imagetest::Pattern(9, 9, 4);
  ASSERT_TRUE(pal.GaussianBlur(1.0f));
  EXPECT_EQ(pal.GetBpp(), 4u);

  // With a destination the source stays as it was.
  RasterImage src = imagetest::Pattern(9, 9, 24), keep(src), out;
  ASSERT_TRUE(src.GaussianBlur(2.0f, &out));
  EXPECT_TRUE(imagetest::SamePixels(src, keep));
  EXPECT_EQ(out.GetWidth(), 9u);
}

TEST(Filter, RepairAndJitter) {
  // A lone spike has strong curvature: radius 0.25 brings it down to its surroundings.
  RasterImage spike = Flat(5, 5, 8, 0);
  spike.SetPixelIndex(2, 2, 255);
  RasterImage holder;
  ASSERT_TRUE(holder.RepairChannel(&spike, 0.25f));
  EXPECT_EQ(spike.GetPixelIndex(2, 2), 0);
  EXPECT_FALSE(holder.RepairChannel(nullptr, 0.25f));
  // Jitter of radius 0 moves nothing.
  RasterImage p = imagetest::Pattern(7, 6, 24), before(p);
  ASSERT_TRUE(p.Jitter(0));
  EXPECT_TRUE(imagetest::SamePixels(p, before));
}

TEST(Filter, SelectionLimitsTheWork) {
  RasterImage img = Flat(8, 8, 24, 0);
  img.SetPixelColor(4, 4, RGBQUAD{255, 255, 255, 0});
  ASSERT_TRUE(img.SelectionAddRect(RECT{0, 8, 4, 0}));  // columns 0 to 4
  ASSERT_TRUE(img.Dilate(3));
  EXPECT_EQ(Green(img, 3, 4), 255);
  EXPECT_EQ(Green(img, 5, 4), 0);
  ASSERT_TRUE(img.GaussianBlur(2.0f));
  EXPECT_EQ(Green(img, 5, 4), 0);  // next to the bright pixel, but outside
  EXPECT_LT(Green(img, 4, 4), 255);
}

}  // namespace

namespace {

// Median, erosion and dilation of a gray picture agree with ImageMagick's away from the border
// (the two treat the border differently).
TEST(Filter, InteriorAgreesWithImageMagick) {
  struct Case {
    const char* name;
    const char* imageMagick;
    bool (*ours)(RasterImage&);
  } cases[] = {
      {"median", "-statistic median 3x3", [](RasterImage& i) { return i.Median(3); }},
      {"erode", "-morphology Erode Square:1", [](RasterImage& i) { return i.Erode(3); }},
      {"dilate", "-morphology Dilate Square:1", [](RasterImage& i) { return i.Dilate(3); }},
  };
  const int32_t w = 17, h = 11;
  RasterImage source(w, h, 24, 0);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      uint8_t v = uint8_t(seed >> 16);
      source.SetPixelColor(x, y, RGBQUAD{v, v, v, 0});
    }
  std::string dir = imagetest::TempDir(), file = dir + "/noise.bmp";
  ASSERT_TRUE(source.Save(file.c_str(), RASTER_FORMAT_BMP));
  for (const Case& c : cases) {
    std::string out = dir + "/" + c.name + ".rgb";
    ASSERT_TRUE(imagetest::RunConvert(file + " " + c.imageMagick + " -depth 8 rgb:" + out)) << c.name;
    std::vector<uint8_t> theirs = imagetest::ReadFile(out);
    ASSERT_EQ(theirs.size(), size_t(w) * h * 3) << c.name;
    RasterImage mine(source);
    ASSERT_TRUE(c.ours(mine)) << c.name;
    std::vector<uint8_t> ours = imagetest::ToRaw(mine, false);
    for (int32_t row = 1; row < h - 1; ++row)
      for (int32_t x = 1; x < w - 1; ++x) {
        size_t i = (size_t(row) * w + x) * 3;
        EXPECT_EQ(ours[i], theirs[i]) << c.name << " at " << x << ", row " << row << " from the top";
      }
  }
}

}  // namespace
