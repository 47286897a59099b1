#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CodecTestUtil.h"
#include "HandMadeImages.h"
#include "ImageTestUtil.h"
#include "MemStream.h"
#include "RasterImage.h"
#include "RasterImageBMP.h"

namespace {

RasterImage DecodeBmp(const std::vector<uint8_t>& bytes) {
  RasterImage img;
  img.Decode(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_BMP);
  return img;
}

// A bitmap file built by hand: file header, 40-byte header, palette, rows as given.
std::vector<uint8_t> HandMadeBmp(int32_t w, int32_t h, uint16_t bpp, uint32_t compression,
                                 const std::vector<uint8_t>& palette, const std::vector<uint8_t>& pixels,
                                 bool withFileHeader = true) {
  std::vector<uint8_t> out(withFileHeader ? 14 : 0);
  BITMAPINFOHEADER bi{40, w, h, 1, bpp, compression, uint32_t(pixels.size()), 0, 0,
                      uint32_t(palette.size() / 4), 0};
  uint8_t raw[40];
  WriteBitmapInfoHeader(raw, bi);
  if (withFileHeader) {
    BITMAPFILEHEADER bf{0x4D42, uint32_t(14 + 40 + palette.size() + pixels.size()), 0, 0,
                        uint32_t(14 + 40 + palette.size())};
    WriteBitmapFileHeader(out.data(), bf);
  }
  out.insert(out.end(), raw, raw + 40);
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

}  // namespace

TEST(BmpCodec, RoundTripsAtEveryDepth) {
  struct Case {
    uint32_t bpp;
    bool alpha;
  } cases[] = {{1, false}, {4, false}, {8, false}, {24, false}, {24, true}};
  std::string dir = imagetest::TempDir();
  for (const Case& c : cases) {
    RasterImage img = imagetest::Pattern(13, 7, c.bpp);
    if (c.alpha) {
      img.AlphaCreate();
      for (int32_t x = 0; x < 13; ++x) img.AlphaSet(x, 3, uint8_t(x * 19));
    }
    std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_BMP);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(ReadLE16(bytes.data() + 28), c.alpha ? 32 : c.bpp);
    RasterImage back = DecodeBmp(bytes);
    ASSERT_TRUE(back.IsValid()) << back.GetLastError();
    EXPECT_EQ(back.GetBpp(), c.bpp);
    EXPECT_TRUE(imagetest::SamePixels(img, back)) << c.bpp;
    EXPECT_EQ(back.AlphaIsValid(), c.alpha);
    if (c.alpha) {
      EXPECT_EQ(back.AlphaGet(5, 3), 5 * 19);
      EXPECT_EQ(back.AlphaGet(5, 4), 255);
    }
    // ImageMagick reads our file as the same picture.
    std::string path = dir + "/ours" + std::to_string(c.bpp) + (c.alpha ? "a" : "") + ".bmp";
    imagetest::WriteFile(path, bytes);
    EXPECT_EQ(imagetest::ConvertToRaw(path, false), imagetest::ToRaw(img, false)) << path;
  }
}

TEST(BmpCodec, ReadsWhatImageMagickWrites) {
  std::string dir = imagetest::TempDir();
  std::string source = dir + "/source.png";
  ASSERT_TRUE(imagetest::RunConvert("-size 29x11 gradient:red-blue -fill green -draw 'point 3,2' " + source));
  struct Case {
    const char* options;
    bool alpha;         // compare the alpha channel too
    int tolerance = 0;  // 4-bit channels: ImageMagick shifts them without filling the low bits
  } cases[] = {
      {"BMP3:", false},                                    // 24 bits, 40-byte header
      {"BMP:", false},                                     // 24 bits, 124-byte header
      {"BMP2:", false},                                    // 12-byte core header
      {"-type Palette BMP3:", false},                      // 8 bits
      {"-type Palette BMP:", false},                       // palette after a 124-byte header
      {"-colors 12 BMP3:", false},                         // 4 bits
      {"-monochrome BMP3:", false},                        // 1 bit
      {"-monochrome BMP:", false},                         // 1 bit, 108-byte header
      {"-type Palette -compress RLE BMP3:", false},        // RLE8
      {"-define bmp:subtype=RGB565 BMP:", false},          // 16 bits with masks
      {"-define bmp:subtype=RGB555 BMP:", false},          // 16 bits with masks
      // 16 and 32 bits with an alpha mask
      {"-alpha set -channel A -fx i/w +channel -define bmp:subtype=ARGB4444 BMP:", true, 15},
      {"-alpha set -channel A -fx i/w +channel BMP:", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir + "/im" + std::to_string(n++) + ".bmp";
    std::string target = std::string(c.options);
    std::string options = target.substr(0, target.find_last_of(' ') == std::string::npos ? 0 : target.find_last_of(' '));
    std::string prefix = target.substr(target.find_last_of(' ') == std::string::npos ? 0 : target.find_last_of(' ') + 1);
    ASSERT_TRUE(imagetest::RunConvert(source + " " + options + " " + prefix + path)) << c.options;
    RasterImage img(path.c_str(), RASTER_FORMAT_BMP);
    ASSERT_TRUE(img.IsValid()) << c.options << ": " << img.GetLastError();
    EXPECT_EQ(img.GetWidth(), 29u);
    EXPECT_EQ(img.GetHeight(), 11u);
    EXPECT_EQ(img.AlphaIsValid(), c.alpha) << c.options;
    std::vector<uint8_t> ours = imagetest::ToRaw(img, c.alpha);
    std::vector<uint8_t> theirs = imagetest::ConvertToRaw(path, c.alpha);
    ASSERT_EQ(ours.size(), theirs.size()) << c.options;
    for (size_t i = 0; i < ours.size(); ++i)
      ASSERT_LE(std::abs(int(ours[i]) - int(theirs[i])), c.tolerance) << c.options << " byte " << i;
  }
}

// Bit-field channels of any width and place are scaled to bytes (all ones is 255), each by its
// own mask; the alpha mask of a long header gives the alpha plane.
TEST(BmpCodec, BitFieldChannelsScaleByTheirOwnMasks) {
  std::string dir = imagetest::TempDir();
  struct Case {
    const char* name;
    uint32_t bpp, headerSize;
    uint32_t masks[4];
    int tolerance;     // ImageMagick widens a 6-bit blue by a shift, narrows 10 bits a level lower
    bool alphaLikeIm;  // ImageMagick widens 1- and 2-bit alphas by a shift (1 is half opaque)
  } cases[] = {
      {"5-5-6", 16, 40, {0xF800, 0x07C0, 0x003F, 0}, 3, true},
      {"1-5-5-5", 16, 124, {0x7C00, 0x03E0, 0x001F, 0x8000}, 0, false},
      {"10-10-10-2", 32, 108, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, 1, false},
  };
  for (const Case& c : cases) {
    const uint32_t w = 64, h = 3;
    std::vector<std::vector<uint32_t>> pixels(h, std::vector<uint32_t>(w));
    for (uint32_t x = 0; x < w; ++x) {
      pixels[0][x] = 0xFFFFFFFF;  // every channel at its largest
      pixels[1][x] = x * 0x01010101u * 4;
      pixels[2][x] = ~(x * 0x00410203u);
    }
    std::vector<uint8_t> bytes = imagetest::HandMadeBitfieldBmp(w, h, c.bpp, c.headerSize, c.masks, pixels);
    std::string path = dir + "/" + std::string(c.name) + ".bmp";
    imagetest::WriteFile(path, bytes);
    RasterImage img = DecodeBmp(bytes);
    ASSERT_TRUE(img.IsValid()) << c.name << ": " << img.GetLastError();
    RGBQUAD top = img.GetPixelColor(5, 2, true);
    EXPECT_EQ(top.rgbRed, 255) << c.name;
    EXPECT_EQ(top.rgbGreen, 255) << c.name;
    EXPECT_EQ(top.rgbBlue, 255) << c.name;
    bool alpha = c.masks[3] != 0;
    EXPECT_EQ(img.AlphaIsValid(), alpha) << c.name;
    if (alpha) {
      EXPECT_EQ(top.rgbReserved, 255) << c.name;
    }
    if (c.alphaLikeIm) {
      EXPECT_LE(imagetest::MaxDifferenceRgba(imagetest::ConvertToRaw(path, true), imagetest::ToRaw(img, true)),
                c.tolerance)
          << c.name;
    } else {
      EXPECT_LE(imagetest::MaxDifference(imagetest::ConvertToRaw(path, false), imagetest::ToRaw(img, false)),
                c.tolerance)
          << c.name;
      EXPECT_EQ(img.AlphaGet(3, 1), 0) << c.name;
    }
  }
}

TEST(BmpCodec, TopDownBareDibCoreHeaderAndSixteenBits) {
  // 2 x 2, 24 bits, top-down: first file row is the top of the picture.
  std::vector<uint8_t> rows = {1, 1, 1, 2, 2, 2, 0, 0, 3, 3, 3, 4, 4, 4, 0, 0};
  RasterImage top = DecodeBmp(HandMadeBmp(2, -2, 24, 0, {}, rows));
  ASSERT_TRUE(top.IsValid()) << top.GetLastError();
  EXPECT_EQ(top.GetPixelColor(0, 1).rgbRed, 1) << "stored row 1 is the top";
  EXPECT_EQ(top.GetPixelColor(1, 0).rgbRed, 4);

  // A bare DIB: pixels right after the colour table.
  std::vector<uint8_t> pal = {0, 0, 0, 0, 10, 20, 30, 0};
  RasterImage bare = DecodeBmp(HandMadeBmp(8, 1, 1, 0, pal, {0x0F, 0, 0, 0}, false));
  ASSERT_TRUE(bare.IsValid()) << bare.GetLastError();
  EXPECT_EQ(bare.GetPixelIndex(3, 0), 0);
  EXPECT_EQ(bare.GetPixelIndex(4, 0), 1);
  EXPECT_EQ(bare.GetPixelColor(4, 0).rgbRed, 30);

  // Core header with 3-byte palette entries, 1 x 1 at 1 bit: a 34-byte file.
  std::vector<uint8_t> core = {'B', 'M', 34, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0,
                               12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0,
                               0, 0, 0, 50, 60, 70,
                               0x80, 0, 0, 0};
  RasterImage coreImg = DecodeBmp(core);
  ASSERT_TRUE(coreImg.IsValid()) << coreImg.GetLastError();
  EXPECT_EQ(coreImg.GetPixelColor(0, 0).rgbRed, 70);
  EXPECT_EQ(coreImg.GetPixelColor(0, 0).rgbBlue, 50);

  // 16 bits without masks is 5-5-5: 0x7C00 is full red.
  RasterImage sixteen = DecodeBmp(HandMadeBmp(1, 1, 16, 0, {}, {0x00, 0x7C, 0, 0}));
  ASSERT_TRUE(sixteen.IsValid()) << sixteen.GetLastError();
  EXPECT_EQ(sixteen.GetBpp(), 24u);
  EXPECT_EQ(sixteen.GetPixelColor(0, 0).rgbRed, 255);
  EXPECT_EQ(sixteen.GetPixelColor(0, 0).rgbBlue, 0);
}

TEST(BmpCodec, ThirtyTwoBitsWithZeroAlphaIsOpaque) {
  RasterImage img = DecodeBmp(HandMadeBmp(2, 1, 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}));
  ASSERT_TRUE(img.IsValid()) << img.GetLastError();
  EXPECT_EQ(img.AlphaGet(0, 0), 255);
  EXPECT_EQ(img.AlphaGet(1, 0), 255);
  EXPECT_EQ(img.GetPixelColor(1, 0).rgbRed, 6);
}

TEST(BmpCodec, RunLengthRunsStopAtTheRowEnd) {
  std::vector<uint8_t> pal(256 * 4, 0);
  // 4 x 2 at 8 bits: a run of 9 on row 0 (only 4 fit), end of line, literal 3 bytes + pad, end.
  std::vector<uint8_t> rle = {9, 5, 0, 0, 0, 3, 7, 8, 9, 0, 0, 1};
  RasterImage img = DecodeBmp(HandMadeBmp(4, 2, 8, 1, pal, rle));
  ASSERT_TRUE(img.IsValid()) << img.GetLastError();
  for (int x = 0; x < 4; ++x) EXPECT_EQ(img.GetPixelIndex(x, 0), 5);
  EXPECT_EQ(img.GetPixelIndex(0, 1), 7);
  EXPECT_EQ(img.GetPixelIndex(2, 1), 9);
  EXPECT_EQ(img.GetPixelIndex(3, 1), 0);
  // RLE4: run of 5 alternating nibbles of 0x12, delta down one row, literal of 3 nibbles.
  std::vector<uint8_t> pal16(16 * 4, 0);
  std::vector<uint8_t> rle4 = {5, 0x12, 0, 2, 0, 1, 0, 3, 0xAB, 0xC0, 0, 1};
  RasterImage four = DecodeBmp(HandMadeBmp(6, 2, 4, 2, pal16, rle4));
  ASSERT_TRUE(four.IsValid()) << four.GetLastError();
  int row0[6] = {1, 2, 1, 2, 1, 0};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(four.GetPixelIndex(x, 0), row0[x]) << x;
  EXPECT_EQ(four.GetPixelIndex(5, 1), 0xA);
  EXPECT_EQ(four.GetPixelIndex(4, 1), 0);
}

TEST(BmpCodec, DamagedFilesFailCleanly) {
  RasterImage good = imagetest::Pattern(16, 8, 8);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(good, RASTER_FORMAT_BMP);
  auto patched = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> b = bytes;
    WriteLE32(b.data() + offset, value);
    return b;
  };
  auto patched2 = [&](size_t o1, uint32_t v1, size_t o2, uint32_t v2) {
    std::vector<uint8_t> b = bytes;
    WriteLE32(b.data() + o1, v1);
    WriteLE32(b.data() + o2, v2);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    const char* message;
  } cases[] = {
      {"empty", {}, "Not a BMP"},
      {"file header only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14), "Error reading BMP info"},
      {"header cut", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 30), "Error reading BMP info"},
      {"pixels cut", std::vector<uint8_t>(bytes.begin(), bytes.end() - 5), "BMP pixel data truncated"},
      {"palette cut", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100), "BMP pixel data truncated"},
      {"huge width", patched(18, 0x7FFFFFFF), "BMP pixel data truncated"},
      {"huge height", patched(22, 0x40000000), "BMP pixel data truncated"},
      {"huge run-length picture", patched2(18, 0x7FFFFFFF, 30, 1), "BMP: image data too short for the picture's size"},
      {"run-length picture beyond the data", patched2(18, 20000, 30, 1), "BMP: image data too short for the picture's size"},
      {"width beyond the data", patched(18, 20000), "BMP pixel data truncated"},
      {"negative width", patched(18, 0xFFFFFFF0), "Error reading BMP info"},
      {"zero height", patched(22, 0), "Error reading BMP info"},
      {"lowest height", patched(22, 0x80000000), "Error reading BMP info"},
      {"offset past the end", patched(10, 0x10000), "BMP pixel data truncated"},
      {"offset beyond 2 GiB", patched(10, 0xFFFFFF00), "BMP pixel data truncated"},
      {"palette count huge", patched(46, 0xFFFFFFF0), "Error reading BMP info"},
      {"odd header size", patched(14, 41), "Error reading BMP info"},
      {"unknown compression", patched(30, 9), "compression type not supported"},
      {"two bits per pixel", patched(28, 2), "BMP: unsupported bit count"},
      {"no bit count", patched(28, 0), "BMP: unsupported bit count"},
  };
  for (const Case& c : cases) {
    RasterImage img(2, 2, 24);
    EXPECT_FALSE(img.Decode(c.data.data(), uint32_t(c.data.size()), RASTER_FORMAT_BMP)) << c.what;
    EXPECT_STREQ(img.GetLastError(), c.message) << c.what;
    EXPECT_EQ(img.GetWidth(), 2u) << c.what << ": the caller's picture is untouched";
  }
}

TEST(BmpCodec, RunLengthCodesMustMatchTheDepth) {
  // Found by the fuzzer: RLE8 codes on a 1-bit picture wrote a byte per pixel into packed rows.
  std::vector<uint8_t> crash =
      imagetest::ReadFile(std::string(VOZIVO_FUZZ_CORPUS) + "/bmp/crash-rle8-on-4-bits.bmp");
  ASSERT_FALSE(crash.empty());
  RasterImage img;
  EXPECT_FALSE(img.Decode(crash.data(), uint32_t(crash.size()), RASTER_FORMAT_BMP));
  EXPECT_STREQ(img.GetLastError(), "compression type not supported");
  struct Case {
    uint32_t bpp, compression;
  } mismatched[] = {{1, 1}, {4, 1}, {1, 2}, {8, 2}};
  for (const Case& c : mismatched) {
    RasterImage source = imagetest::Pattern(16, 4, c.bpp);
    std::vector<uint8_t> bytes = imagetest::EncodeToMemory(source, RASTER_FORMAT_BMP);
    WriteLE32(bytes.data() + 30, c.compression);
    RasterImage out;
    EXPECT_FALSE(out.Decode(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_BMP)) << c.bpp;
    EXPECT_STREQ(out.GetLastError(), "compression type not supported");
  }
}

TEST(BmpCodec, EscapeStopsWithCancelled) {
  RasterImage good = imagetest::Pattern(4, 4, 8);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(good, RASTER_FORMAT_BMP);
  RasterImage img;
  img.SetEscape(1);
  EXPECT_FALSE(img.Decode(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_BMP));
  EXPECT_STREQ(img.GetLastError(), "Cancelled");
}
