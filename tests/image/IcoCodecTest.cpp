#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecTestUtil.h"
#include "HandMadeImages.h"
#include "ImageTestUtil.h"
#include "MemStream.h"
#include "RasterImage.h"

namespace {

RasterImage DecodeIco(const std::vector<uint8_t>& bytes, int32_t frame = 0) {
  RasterImage img;
  img.SetFrame(frame);
  img.Decode(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_ICO);
  return img;
}

}  // namespace

TEST(IcoCodec, RoundTripsWithTransparency) {
  std::string dir = imagetest::TempDir();
  int n = 0;
  for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
    RasterImage img = imagetest::Pattern(20, 16, bpp);
    std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_ICO);
    ASSERT_FALSE(bytes.empty()) << img.GetLastError();
    EXPECT_EQ(bytes[6 + 2], bpp == 8 ? 0 : img.GetNumColors() & 0xFF);
    RasterImage back = DecodeIco(bytes);
    ASSERT_TRUE(back.IsValid()) << bpp;
    EXPECT_EQ(back.GetType(), RASTER_FORMAT_ICO);
    EXPECT_TRUE(imagetest::SamePixels(img, back)) << bpp;
    std::string path = dir + "/ours" + std::to_string(n++) + ".ico";
    imagetest::WriteFile(path, bytes);
    EXPECT_EQ(imagetest::ConvertToRaw(path, false), imagetest::ToRaw(img, false)) << path;
  }
  // 32 bits: the alpha plane, masked pixels at 0.
  RasterImage rgba = imagetest::Pattern(12, 10, 24);
  rgba.AlphaCreate();
  for (int32_t x = 0; x < 12; ++x) rgba.AlphaSet(x, 2, uint8_t(x * 20));
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(rgba, RASTER_FORMAT_ICO);
  EXPECT_EQ(ReadLE16(bytes.data() + 6 + 6), 32);
  RasterImage back = DecodeIco(bytes);
  ASSERT_TRUE(back.AlphaIsValid());
  EXPECT_EQ(back.AlphaGet(0, 2), 0);
  EXPECT_EQ(back.AlphaGet(5, 2), 100);
  EXPECT_EQ(back.AlphaGet(5, 3), 255);
  std::string path = dir + "/rgba.ico";
  imagetest::WriteFile(path, bytes);
  EXPECT_EQ(imagetest::ConvertToRaw(path, true), imagetest::ToRaw(back, true));

  // A palette icon whose masked corner gets an index no pixel uses.
  RasterImage pal(8, 8, 4, 0);
  pal.SetStdPalette();
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) pal.SetPixelIndex(x, y, uint8_t((x + y) % 3));
  pal.AlphaCreate();
  pal.AlphaSet(0, 0, 0);
  pal.AlphaSet(7, 7, 0);
  bytes = imagetest::EncodeToMemory(pal, RASTER_FORMAT_ICO);
  back = DecodeIco(bytes);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetTransIndex(), 15);
  EXPECT_EQ(back.GetPixelIndex(0, 0), 15);
  EXPECT_EQ(back.GetPixelIndex(7, 7), 15);
  EXPECT_EQ(back.GetPixelIndex(1, 0), 1);
}

TEST(IcoCodec, SeveralImagesLargeImagesAndCursors) {
  RasterImage a = imagetest::Pattern(16, 16, 8), b = imagetest::Pattern(32, 32, 24), c = imagetest::Pattern(48, 48, 4);
  RasterImage* pages[] = {&a, &b, &c};
  MemStream out;
  out.Open();
  RasterImage writer;
  ASSERT_TRUE(writer.Encode(&out, pages, 3, RASTER_FORMAT_ICO)) << writer.GetLastError();
  std::vector<uint8_t> bytes(out.GetBuffer(false), out.GetBuffer(false) + out.Size());
  EXPECT_EQ(ReadLE16(bytes.data() + 4), 3);
  EXPECT_EQ(ReadLE32(bytes.data() + 6 + 12), 54u);
  EXPECT_EQ(ReadLE32(bytes.data() + 22 + 12), 54u + ReadLE32(bytes.data() + 6 + 8));
  RasterImage* originals[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    RasterImage img = DecodeIco(bytes, i);
    ASSERT_TRUE(img.IsValid()) << i;
    EXPECT_EQ(img.GetNumFrames(), 3);
    EXPECT_TRUE(imagetest::SamePixels(*originals[i], img)) << i;
  }
  RasterImage missing = DecodeIco(bytes, 3);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.GetNumFrames(), 3);
  std::string path = imagetest::TempDir() + "/three.ico";
  imagetest::WriteFile(path, bytes);
  EXPECT_EQ(std::system(("test $(/usr/bin/identify " + path + " | wc -l) -eq 3").c_str()), 0);

  // Above 255 pixels: an embedded PNG stream.
  RasterImage big = imagetest::Pattern(300, 300, 24);
  bytes = imagetest::EncodeToMemory(big, RASTER_FORMAT_ICO);
  EXPECT_EQ(bytes[6], 0);
  EXPECT_EQ(bytes[7], 0);
  EXPECT_EQ(bytes[22 + 1], 'P');
  RasterImage back = DecodeIco(bytes);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetWidth(), 300u);
  EXPECT_EQ(back.GetType(), RASTER_FORMAT_ICO);
  EXPECT_TRUE(imagetest::SamePixels(big, back));

  // A cursor is read like an icon; ImageMagick's icons too.
  bytes = imagetest::EncodeToMemory(a, RASTER_FORMAT_ICO);
  bytes[2] = 2;
  EXPECT_TRUE(imagetest::SamePixels(a, DecodeIco(bytes)));
  std::string im = imagetest::TempDir() + "/im.ico";
  ASSERT_TRUE(imagetest::RunConvert("-size 24x24 gradient:red-blue -alpha set -channel A -evaluate set 50% +channel " + im));
  RasterImage fromIm;
  ASSERT_TRUE(fromIm.Load(im.c_str(), RASTER_FORMAT_ICO));
  EXPECT_LE(imagetest::MaxDifference(imagetest::ConvertToRaw(im, true), imagetest::ToRaw(fromIm, true)), 0);
}

TEST(IcoCodec, HostileDirectoriesAreRefused) {
  RasterImage a = imagetest::Pattern(16, 16, 8);
  std::vector<uint8_t> good = imagetest::EncodeToMemory(a, RASTER_FORMAT_ICO);
  struct Case {
    size_t offset;
    uint8_t value;
  } cases[] = {
      {6, 200},           // entry wider than the bitmap
      {22 + 4, 0x40},     // bitmap header width
      {22 + 14, 16},      // 16 bits per pixel
      {22 + 16, 1},       // compressed
      {6 + 15, 0x7F},     // body offset far past the end
      {0, 1},             // reserved
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    bad[c.offset] = c.value;
    RasterImage img = DecodeIco(bad);
    EXPECT_FALSE(img.IsValid()) << c.offset;
    EXPECT_STRNE(img.GetLastError(), "") << c.offset;
  }
  // Cut anywhere before the mask (64 bytes here), the icon fails and says why.
  for (size_t cut = 0; cut < good.size() - 64; cut += 41) {
    std::vector<uint8_t> part(good.begin(), good.begin() + cut);
    RasterImage img = DecodeIco(part);
    EXPECT_FALSE(img.IsValid()) << cut;
    EXPECT_STRNE(img.GetLastError(), "") << cut;
  }
  RasterImage beyond = DecodeIco(good, 1);
  EXPECT_STREQ(beyond.GetLastError(), "ICO: image not present in file");
  // A header that announces 65535 images in six bytes sets no memory aside for them.
  imagetest::MeasuredDecode many = imagetest::DecodeMeasured({0, 0, 1, 0, 0xFF, 0xFF}, RASTER_FORMAT_ICO);
  EXPECT_EQ(many.message, "ICO: icon directory truncated");
  EXPECT_LT(many.grownKb, 256);
  RasterImage header;
  EXPECT_TRUE(header.CheckFormat(good.data(), uint32_t(good.size()), RASTER_FORMAT_ICO));
  EXPECT_EQ(header.GetWidth(), 16u);
}

// Icons whose masked pixels share their index or colour with visible pixels: nothing visible
// may vanish, and the decoded picture must go out as PNG too. Compared with ImageMagick.
TEST(IcoCodec, MaskedPixelsNeverTakeVisiblePixelsAlong) {
  struct Case {
    const char* name;
    uint32_t bpp;
    std::vector<imagetest::Rgb> palette;
    uint32_t (*pixel)(uint32_t x, uint32_t y);
    bool keepsAlpha;         // no index or colour is free for the masked pixels
    int32_t transparent;     // expected transparent index otherwise
  } cases[] = {
      // Black and white, masked pixels black like half the visible ones.
      {"mono", 1, {{0, 0, 0}, {255, 255, 255}}, [](uint32_t x, uint32_t y) { return (x / 4 + y / 4) % 2; }, true, -1},
      // Sixteen colours, three in use: a free index takes the masked pixels.
      {"four-bit", 4, std::vector<imagetest::Rgb>(16, {0, 0, 0}), [](uint32_t x, uint32_t y) { return (x + y) % 3; }, false, 15},
      // True colour, masked pixels black like visible ones.
      {"true colour shared", 24, {}, [](uint32_t x, uint32_t y) { return (x + y) % 2 ? 0x102030u : 0u; }, true, -1},
      // True colour, masked pixels of a colour no visible pixel has: that colour is transparent.
      {"true colour own", 24, {}, [](uint32_t x, uint32_t y) { return (x + y) % 2 ? 0x102030u : 0x405060u; }, false, 0},
  };
  std::string dir = imagetest::TempDir();
  int n = 0;
  for (Case& c : cases) {
    if (c.bpp == 4)
      for (int i = 1; i < 16; ++i) c.palette[size_t(i)] = {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 5)};
    const uint32_t w = 32, h = 32;
    std::vector<std::vector<uint32_t>> pixels(h, std::vector<uint32_t>(w));
    std::vector<std::vector<int>> mask(h, std::vector<int>(w));
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        mask[y][x] = x < 6 || y < 6;
        pixels[y][x] = mask[y][x] ? 0 : c.pixel(x, y);
        if (c.bpp == 24 && mask[y][x] && !c.keepsAlpha) pixels[y][x] = 0xFF00FF;
      }
    std::string path = dir + "/masked" + std::to_string(n++) + ".ico";
    imagetest::WriteFile(path, imagetest::HandMadeIcon(w, h, c.bpp, c.palette, pixels, mask));
    RasterImage icon;
    ASSERT_TRUE(icon.Load(path.c_str(), RASTER_FORMAT_ICO)) << c.name << ": " << icon.GetLastError();
    EXPECT_EQ(icon.GetBpp(), c.bpp) << c.name;
    EXPECT_EQ(icon.AlphaIsValid(), c.keepsAlpha) << c.name;
    if (!c.keepsAlpha) {
      EXPECT_EQ(icon.GetTransIndex(), c.transparent) << c.name;
    }
    std::vector<uint8_t> expected = imagetest::ConvertToRaw(path, true);
    EXPECT_EQ(imagetest::MaxDifferenceRgba(expected, imagetest::ToRaw(icon, true)), 0) << c.name;

    std::string png = path + ".png";
    ASSERT_TRUE(icon.Save(png.c_str(), RASTER_FORMAT_PNG)) << c.name << ": " << icon.GetLastError();
    EXPECT_EQ(imagetest::MaxDifferenceRgba(expected, imagetest::ConvertToRaw(png, true)), 0) << c.name;
  }
}
