#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecTestUtil.h"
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
    EXPECT_FALSE(DecodeIco(bad).IsValid()) << c.offset;
  }
  for (size_t cut = 0; cut < good.size(); cut += 41) {
    std::vector<uint8_t> part(good.begin(), good.begin() + cut);
    DecodeIco(part);
  }
  RasterImage header;
  EXPECT_TRUE(header.CheckFormat(good.data(), uint32_t(good.size()), RASTER_FORMAT_ICO));
  EXPECT_EQ(header.GetWidth(), 16u);
}
