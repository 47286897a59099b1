#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CodecTestUtil.h"
#include "HandMadeImages.h"
#include "ImageTestUtil.h"
#include "MemStream.h"
#include "RasterImage.h"
#include "RasterImagePNG.h"

namespace {

RasterImage DecodePng(const std::vector<uint8_t>& bytes) {
  RasterImage img;
  img.Decode(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_PNG);
  return img;
}

// The IHDR's bit depth and colour type of a PNG stream.
std::pair<int, int> DepthAndType(const std::vector<uint8_t>& png) {
  if (png.size() < 26) return {-1, -1};
  return {png[24], png[25]};
}

// Writes a 4 x 3 palette PNG of three colours at the given bit depth; "alpha": a tRNS for two of them;
// "beyond": one pixel of index 3, past the palette.
const char* kShortPaletteScript = R"(import struct, sys, zlib
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
depth = int(sys.argv[2])
rows = [[0, 1, 2, 3 if "beyond" in sys.argv else 0], [2, 1, 0, 1], [0, 0, 1, 2]]
raw = b""
for r in rows:
    bits = "".join(format(v, "0%db" % depth) for v in r)
    bits += "0" * (-len(bits) % 8)
    raw += b"\0" + int(bits, 2).to_bytes(len(bits) // 8, "big")
out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 3, depth, 3, 0, 0, 0))
out += chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))
if "alpha" in sys.argv:
    out += chunk(b"tRNS", bytes([0, 128]))
out += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(out)
)";

bool HasChunk(const std::vector<uint8_t>& png, const char* name) {
  std::string s(png.begin(), png.end());
  return s.find(name) != std::string::npos;
}

}  // namespace

TEST(PngCodec, RoundTripsAtEveryDepthWithResolution) {
  struct Case {
    uint32_t bpp;
    bool alpha;
    int depth;
    int colorType;
  } cases[] = {{1, false, 1, 3}, {4, false, 4, 3}, {8, false, 8, 3}, {24, false, 8, 2}, {24, true, 8, 6}};
  std::string dir = imagetest::TempDir();
  for (const Case& c : cases) {
    for (uint32_t options : {0u, RASTER_PNG_INTERLACED, RASTER_PNG_STORED, RASTER_PNG_FAST,
                             RASTER_PNG_INTERLACED | RASTER_PNG_STORED}) {
      const uint32_t interlaced = options & RASTER_PNG_INTERLACED;
      RasterImage img = imagetest::Pattern(13, 9, c.bpp);
      img.SetXDPI(300);
      img.SetYDPI(72);
      img.SetCodecOption(options, RASTER_FORMAT_PNG);
      if (c.alpha) {
        img.AlphaCreate();
        for (int32_t x = 0; x < 13; ++x) img.AlphaSet(x, 2, uint8_t(x * 17));
      }
      std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_PNG);
      ASSERT_FALSE(bytes.empty()) << img.GetLastError();
      EXPECT_EQ(DepthAndType(bytes), std::make_pair(c.depth, c.colorType)) << c.bpp;
      EXPECT_EQ(bytes[28], interlaced);
      RasterImage back = DecodePng(bytes);
      ASSERT_TRUE(back.IsValid()) << back.GetLastError();
      EXPECT_EQ(back.GetBpp(), c.bpp);
      EXPECT_TRUE(imagetest::SamePixels(img, back));
      EXPECT_EQ(back.AlphaIsValid(), c.alpha);
      if (c.alpha) {
        EXPECT_EQ(back.AlphaGet(4, 2), 4 * 17);
      }
      EXPECT_EQ(back.GetXDPI(), 300);
      EXPECT_EQ(back.GetYDPI(), 72);
      EXPECT_EQ(back.GetCodecOption(RASTER_FORMAT_PNG), interlaced);
      std::string path = dir + "/ours" + std::to_string(c.bpp) + (c.alpha ? "a" : "") +
                         std::to_string(options) + ".png";
      imagetest::WriteFile(path, bytes);
      EXPECT_EQ(imagetest::ConvertToRaw(path, c.alpha), imagetest::ToRaw(img, c.alpha)) << path;
    }
  }
}

TEST(PngCodec, ReadsWhatImageMagickWrites) {
  std::string dir = imagetest::TempDir();
  struct Case {
    const char* options;
    bool alpha;
    uint32_t bpp;
    int tolerance = 0;  // 16-bit samples: the high byte here, rounded there
  } cases[] = {
      {"gradient:red-blue -depth 16", false, 24, 1},
      {"gradient:red-blue -depth 8 -interlace PNG -define png:color-type=2", false, 24},
      {"gradient:white-black -colorspace Gray -depth 8", false, 8},
      {"gradient:white-black -colorspace Gray -depth 2 -define png:bit-depth=2", false, 4},
      {"gradient:white-black -colorspace Gray -depth 16", false, 8, 1},
      {"gradient:red-blue -alpha set -channel A -evaluate set 40% +channel -depth 8 -define png:color-type=6", true, 24},
      {"gradient:white-black -colorspace Gray -alpha set -channel A -evaluate set 70% +channel -depth 8 "
       "-define png:color-type=4",
       true, 8},
      {"gradient:red-blue -colors 9 -define png:color-type=3", false, 4},
      {"gradient:red-blue -colors 60 PNG8:", false, 8},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir + "/im" + std::to_string(n++) + ".png";
    std::string opts = c.options;
    std::string prefix;
    if (opts.size() > 5 && opts.substr(opts.size() - 5) == "PNG8:") {
      prefix = "PNG8:";
      opts = opts.substr(0, opts.size() - 5);
    }
    ASSERT_TRUE(imagetest::RunConvert("-size 23x17 " + opts + " " + prefix + path)) << c.options;
    RasterImage img;
    ASSERT_TRUE(img.Load(path.c_str(), RASTER_FORMAT_PNG)) << img.GetLastError();
    EXPECT_EQ(img.GetBpp(), c.bpp) << c.options;
    EXPECT_EQ(img.AlphaIsValid(), c.alpha) << c.options;
    EXPECT_LE(imagetest::MaxDifference(imagetest::ConvertToRaw(path, c.alpha), imagetest::ToRaw(img, c.alpha)), c.tolerance) << c.options;
  }
}

TEST(PngCodec, TransparencyByIndexColourAndPalette) {
  // A colour palette with a transparent entry 5: written as entry 0, the image left as it was.
  RasterImage pal = imagetest::Pattern(8, 4, 4);
  pal.SetTransIndex(5);
  RasterImage before(pal);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(pal, RASTER_FORMAT_PNG);
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(imagetest::SamePixels(pal, before));
  EXPECT_EQ(pal.GetPaletteColor(5), before.GetPaletteColor(5));
  RasterImage back = DecodePng(bytes);
  EXPECT_EQ(back.GetTransIndex(), 0);
  EXPECT_EQ(back.GetPaletteColor(0).rgbRed, before.GetPaletteColor(5).rgbRed);
  EXPECT_TRUE(imagetest::SamePixels(before, back));

  // A gray ramp is written as gray without a palette, its transparent value kept.
  RasterImage gray(6, 3, 8, 0);
  gray.SetGrayPalette();
  gray.SetPixelIndex(1, 1, 77);
  gray.SetTransIndex(77);
  bytes = imagetest::EncodeToMemory(gray, RASTER_FORMAT_PNG);
  EXPECT_EQ(DepthAndType(bytes), std::make_pair(8, 0));
  EXPECT_FALSE(HasChunk(bytes, "PLTE"));
  EXPECT_EQ(DecodePng(bytes).GetTransIndex(), 77);

  // True colour with a transparent colour.
  RasterImage rgb = imagetest::Pattern(5, 5, 24);
  RGBQUAD key = rgb.GetPixelColor(2, 2);
  rgb.SetTransColor(key);
  rgb.SetTransIndex(0);
  back = DecodePng(imagetest::EncodeToMemory(rgb, RASTER_FORMAT_PNG));
  EXPECT_EQ(back.GetTransIndex(), 0);
  EXPECT_EQ(back.GetTransColor(), key);

  // With an alpha plane the pixels of the transparent colour become invisible.
  rgb.AlphaCreate();
  back = DecodePng(imagetest::EncodeToMemory(rgb, RASTER_FORMAT_PNG));
  EXPECT_EQ(back.AlphaGet(2, 2), 0);
  EXPECT_EQ(back.AlphaGet(1, 2), 255);

  // Palette alpha.
  RasterImage soft = imagetest::Pattern(4, 4, 4);
  for (uint8_t i = 0; i < 3; ++i) {
    RGBQUAD c = soft.GetPaletteColor(i);
    c.rgbReserved = uint8_t(i * 50);
    soft.SetPaletteColor(i, c);
  }
  for (uint8_t i = 3; i < 16; ++i) {
    RGBQUAD c = soft.GetPaletteColor(i);
    c.rgbReserved = 255;
    soft.SetPaletteColor(i, c);
  }
  soft.AlphaPaletteEnable(true);
  back = DecodePng(imagetest::EncodeToMemory(soft, RASTER_FORMAT_PNG));
  EXPECT_TRUE(back.AlphaPaletteIsEnabled());
  EXPECT_EQ(back.GetPaletteColor(1).rgbReserved, 50);
  EXPECT_EQ(back.GetPaletteColor(9).rgbReserved, 255);

  // A colour palette with an alpha plane goes out as colour with alpha; its transparent index
  // stays transparent.
  std::string dir = imagetest::TempDir();
  for (int32_t transparent : {-1, 3}) {
    RasterImage mixed = imagetest::Pattern(9, 5, 8);
    mixed.AlphaCreate();
    for (int32_t x = 0; x < 9; ++x) mixed.AlphaSet(x, 1, uint8_t(x * 30));
    mixed.SetTransIndex(transparent);
    bytes = imagetest::EncodeToMemory(mixed, RASTER_FORMAT_PNG);
    ASSERT_FALSE(bytes.empty()) << mixed.GetLastError();
    EXPECT_EQ(DepthAndType(bytes), std::make_pair(8, 6));
    std::string path = dir + "/mixed" + std::to_string(transparent) + ".png";
    imagetest::WriteFile(path, bytes);
    EXPECT_EQ(imagetest::MaxDifferenceRgba(imagetest::ConvertToRaw(path, true), imagetest::ToRaw(mixed, true)), 0);
  }
}

// A tRNS chunk of one entry gives entry 0 that alpha; only alpha 0 makes it the transparent
// index. Compared with ImageMagick.
TEST(PngCodec, SingleTransparencyEntryKeepsItsAlpha) {
  std::string dir = imagetest::TempDir();
  std::vector<uint8_t> plte = {200, 10, 10, 10, 200, 10, 10, 10, 200, 250, 250, 250};
  std::vector<std::vector<uint8_t>> rows = {{0, 1, 2, 3}, {3, 2, 1, 0}};
  for (uint8_t alpha : {uint8_t(128), uint8_t(0)}) {
    std::vector<uint8_t> png = imagetest::HandMadePng(
        4, 2, 8, 3, {imagetest::PngChunk("PLTE", plte), imagetest::PngChunk("tRNS", {alpha})}, rows);
    std::string path = dir + "/trns" + std::to_string(alpha) + ".png";
    imagetest::WriteFile(path, png);
    RasterImage img = DecodePng(png);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    EXPECT_EQ(img.GetTransIndex(), alpha ? -1 : 0);
    EXPECT_EQ(img.AlphaPaletteIsEnabled(), alpha != 0);
    EXPECT_EQ(imagetest::MaxDifferenceRgba(imagetest::ConvertToRaw(path, true), imagetest::ToRaw(img, true)), 0)
        << int(alpha);
  }
}

// Damaged files must not make libpng set aside memory for more than the picture.
TEST(PngCodec, HugeChunksAndShortDataAreRefusedWithoutMemory) {
  std::vector<uint8_t> plte = {0, 0, 0, 255, 255, 255};
  std::vector<std::vector<uint8_t>> rows(12, std::vector<uint8_t>(16, 1));
  // A text chunk that claims a gigabyte and ends after a few bytes.
  std::vector<uint8_t> text = imagetest::PngChunk("tEXt", {'d', 'a', 't', 'e', 0, '2', '0'}, 1258291237);
  text.resize(text.size() - 4);
  std::vector<uint8_t> bomb = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const auto& chunk : {imagetest::PngHeaderChunk(16, 12, 8, 3), imagetest::PngChunk("PLTE", plte), text})
    bomb.insert(bomb.end(), chunk.begin(), chunk.end());
  imagetest::MeasuredDecode bombed = imagetest::DecodeMeasured(bomb, RASTER_FORMAT_PNG);
  EXPECT_FALSE(bombed.decoded);
  EXPECT_NE(bombed.message, "");
  EXPECT_LT(bombed.grownKb, 16 * 1024);

  // Text that is not even valid compressed data is stepped over unread in a whole file.
  std::vector<uint8_t> whole = imagetest::HandMadePng(
      16, 12, 8, 3, {imagetest::PngChunk("PLTE", plte), imagetest::PngChunk("zTXt", std::vector<uint8_t>(300, 'x'))},
      rows);
  EXPECT_TRUE(DecodePng(whole).IsValid());

  // A picture far larger than its compressed data can hold is refused before any pixel work.
  std::vector<uint8_t> few = imagetest::HandMadePng(20000, 20000, 1, 0, {}, rows);
  imagetest::MeasuredDecode tooShort = imagetest::DecodeMeasured(few, RASTER_FORMAT_PNG);
  EXPECT_FALSE(tooShort.decoded);
  EXPECT_EQ(tooShort.message, "PNG: image data too short for the picture's size");
  EXPECT_LT(tooShort.grownKb, 16 * 1024);
}

TEST(PngCodec, DamagedFilesFailCleanly) {
  RasterImage img = imagetest::Pattern(40, 30, 24);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_PNG);
  RasterImage out;
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
  EXPECT_FALSE(out.Decode(cut.data(), uint32_t(cut.size()), RASTER_FORMAT_PNG));
  EXPECT_STREQ(out.GetLastError(), "Read Error");
  std::vector<uint8_t> flipped = bytes;
  flipped[bytes.size() / 2] ^= 0x55;
  EXPECT_FALSE(out.Decode(flipped.data(), uint32_t(flipped.size()), RASTER_FORMAT_PNG));
  std::vector<uint8_t> huge = bytes;
  huge[16] = 0x7F;  // width beyond libpng's limit
  EXPECT_FALSE(out.Decode(huge.data(), uint32_t(huge.size()), RASTER_FORMAT_PNG));
  EXPECT_FALSE(out.IsValid());
  EXPECT_FALSE(out.Decode(bytes.data(), 7, RASTER_FORMAT_PNG));

  RasterImage header;
  EXPECT_TRUE(header.CheckFormat(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_PNG));
  EXPECT_EQ(header.GetWidth(), 40u);
}

// Palettes shorter than the bit depth allows (three entries at 2, 4 and 8 bits, with and without
// alpha for the first two): made with Python's zlib, read as ImageMagick reads them, and written again.
TEST(PngCodec, ShortPalettesReadAndWriteAgain) {
  std::string dir = imagetest::TempDir();
  const std::string script = dir + "/short_palette.py";
  imagetest::WriteFile(script, std::vector<uint8_t>(kShortPaletteScript, kShortPaletteScript + std::strlen(kShortPaletteScript)));
  for (int depth : {2, 4, 8})
    for (const char* variant : {"plain", "alpha", "beyond"}) {
      SCOPED_TRACE(std::to_string(depth) + " " + variant);
      const std::string path = dir + "/short" + std::to_string(depth) + variant + ".png";
      ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + path + " " + std::to_string(depth) + " " + variant)
                                .c_str()),
                0);
      RasterImage img;
      ASSERT_TRUE(img.Load(path.c_str(), RASTER_FORMAT_PNG)) << img.GetLastError();
      // ImageMagick shows a pixel past the palette with its first entry, and says so in its exit code.
      const std::string raw = path + ".rgba";
      std::system((std::string(imagetest::kConvert) + " " + path + " -depth 8 rgba:" + raw + " 2>/dev/null").c_str());
      const std::vector<uint8_t> expected = imagetest::ReadFile(raw);
      EXPECT_EQ(imagetest::MaxDifferenceRgba(expected, imagetest::ToRaw(img, true)), 0);
      const std::string again = path + ".again.png";
      ASSERT_TRUE(img.Save(again.c_str(), RASTER_FORMAT_PNG)) << img.GetLastError();
      EXPECT_EQ(imagetest::MaxDifferenceRgba(expected, imagetest::ConvertToRaw(again, true)), 0);
    }
}
