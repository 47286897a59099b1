/*
 * Checks how RasterImage reads and writes TIFF, with ImageMagick and libtiff as independent
 * witnesses. Pictures encoded in memory are decoded again and also read by ImageMagick, files
 * written by ImageMagick are loaded and compared with its own raw output, and layouts that need
 * exact bytes are assembled by HandMadeTiff. Decoding goes through DecodeTiff for bytes in memory
 * and through Load for files on disk. Files go into a temporary directory, numbered where a test
 * loops over cases, so that one case does not overwrite another. The tests need ImageMagick's
 * command line tools to be installed.
 */
#include <gtest/gtest.h>

#include <string>
#include <tiffio.h>
#include <vector>

#include "CodecTestUtil.h"
#include "ImageTestUtil.h"
#include "MemStream.h"
#include "RasterImage.h"
#include "RasterImageTIF.h"

namespace {

// The frame has to be set before Decode, which uses it to choose the page. The result of Decode is
// dropped on purpose: callers look at IsValid, GetLastError and GetNumFrames of the returned
// picture, and these matter after a failed decode too.
RasterImage DecodeTiff(const std::vector<uint8_t>& bytes, int32_t frame = 0) {
  RasterImage img;
  img.SetFrame(frame);
  img.Decode(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_TIF);
  return img;
}

// Sends the tool's output to a file beside the picture and reads that back. A failing command
// gives an empty string, which then shows up as a mismatch in the caller's comparison. The path
// reaches the shell without quotes, so it must hold no blanks, and the format must hold no single
// quote.
std::string Identify(const std::string& format, const std::string& path) {
  std::string out = path + ".txt";
  std::string cmd = "/usr/bin/identify -format '" + format + "' " + path + " > " + out + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "";
  std::vector<uint8_t> text = imagetest::ReadFile(out);
  return std::string(text.begin(), text.end());
}

// A little-endian TIFF of one directory built by hand; values of more than 4 bytes go after it.
struct TiffEntry {
  // Entries are written in the order given, and TIFF wants them sorted by rising tag, so callers
  // must list them that way.
  uint16_t tag;
  uint16_t type;  // 3 short, 4 long
  // The value 0xFFFFFFFF is a placeholder that HandMadeTiff replaces with the offset of the pixel
  // data. Use it with type 4, as a short would keep only the low half of the offset.
  std::vector<uint32_t> values;
};

// Lays the file out as header, directory, long values, pixels. It takes two passes over the
// entries: the first adds up the long values so that the pixel offset is known, the second writes
// the entries with that offset filled in. The entries are taken by value because the second pass
// changes them.
std::vector<uint8_t> HandMadeTiff(std::vector<TiffEntry> entries, const std::vector<uint8_t>& pixels) {
  // The byte order mark for little-endian, the number 42 and the offset of the first directory,
  // which follows directly at byte 8.
  std::vector<uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [](std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](std::vector<uint8_t>& o, uint32_t v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
  };
  // Two bytes for the entry count, twelve for each entry and four for the offset of the next
  // directory. Nine entries take 2 + 108 + 4 = 114 bytes, so long values start at 122; if they
  // fill 6 bytes, the pixels start at 128.
  uint32_t dirSize = 2 + 12 * uint32_t(entries.size()) + 4;
  std::vector<uint8_t> extra;
  uint32_t pixelsAt = 8 + dirSize;
  for (auto& e : entries) {
    uint32_t size = (e.type == 3 ? 2 : 4) * uint32_t(e.values.size());
    // This test for long values must agree with the one in the writing loop below, or the pixel
    // offset would point to the wrong place.
    if (size > 4) pixelsAt += size;
  }
  put16(out, uint32_t(entries.size()));
  for (auto& e : entries) {
    // Every placeholder in an entry gets the same offset, so two strips given this way share one
    // block of pixel bytes.
    for (uint32_t& v : e.values)
      if (v == 0xFFFFFFFF) v = pixelsAt;  // the pixel data's offset
    uint32_t size = (e.type == 3 ? 2 : 4) * uint32_t(e.values.size());
    put16(out, e.tag);
    put16(out, e.type);
    put32(out, uint32_t(e.values.size()));
    std::vector<uint8_t> value;
    for (uint32_t v : e.values) e.type == 3 ? put16(value, v) : put32(value, v);
    if (size > 4) {
      // The offset counts from the start of the file: the header, the directory and the long
      // values gathered so far.
      put32(out, 8 + dirSize + uint32_t(extra.size()));
      extra.insert(extra.end(), value.begin(), value.end());
    } else {
      // Values of up to four bytes sit in the entry itself, starting at its first byte. Zeros fill
      // the rest so that each entry keeps its twelve bytes.
      value.resize(4);
      out.insert(out.end(), value.begin(), value.end());
    }
  }
  // A next-directory offset of zero ends the chain, so the file has one page.
  put32(out, 0);
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

}  // namespace

TEST(TiffCodec, RoundTripsAtEveryDepthAndCompression) {
  struct Case {
    uint32_t bpp;
    bool alpha;
    uint32_t option;      // 0: chosen by depth
    uint16_t compression; // written
    // The greatest difference allowed in a byte between the original and the decoded picture. Only
    // JPEG loses detail, so the other cases demand equality.
    int tolerance;
  } cases[] = {
      {1, false, 0, COMPRESSION_CCITTFAX4, 0}, {4, false, 0, COMPRESSION_LZW, 0},
      {8, false, 0, COMPRESSION_LZW, 0},       {24, false, 1, COMPRESSION_NONE, 0},
      {24, false, 0, COMPRESSION_JPEG, 40},    {24, true, 5, COMPRESSION_LZW, 0},
      {8, false, 32773, COMPRESSION_PACKBITS, 0}, {24, false, 8, COMPRESSION_ADOBE_DEFLATE, 0},
      {1, false, 3, COMPRESSION_CCITTFAX3, 0},
  };
  std::string dir = imagetest::TempDir();
  int n = 0;
  for (const Case& c : cases) {
    RasterImage img = imagetest::Pattern(37, 19, c.bpp);
    // White as entry 0 is the order the encoder writes. With black first it would rearrange the
    // palette of the picture itself, which OneBitPaletteIsWrittenMinIsWhite covers.
    if (c.bpp == 1) {
      img.SetPaletteColor(0, 255, 255, 255);
      img.SetPaletteColor(1, 0, 0, 0);
    }
    // The two resolutions differ so that swapping them would be noticed.
    img.SetXDPI(300);
    img.SetYDPI(200);
    img.SetCodecOption(c.option, RASTER_FORMAT_TIF);
    if (c.alpha) {
      img.AlphaCreate();
      // The ramp reaches 36 * 6 = 216, so it does not wrap within a byte. It touches row 5 only,
      // so a row put in the wrong place shows up.
      for (int32_t x = 0; x < 37; ++x) img.AlphaSet(x, 5, uint8_t(x * 6));
    }
    std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_TIF);
    ASSERT_FALSE(bytes.empty()) << img.GetLastError() << " " << c.bpp;
    RasterImage back = DecodeTiff(bytes);
    ASSERT_TRUE(back.IsValid()) << back.GetLastError();
    // After decoding, the codec option holds the compression found in the file. This shows what
    // option 0 was turned into, for example JPEG for 24 bits without alpha and LZW for 8 bits.
    EXPECT_EQ(back.GetCodecOption(RASTER_FORMAT_TIF), c.compression);
    EXPECT_EQ(back.GetXDPI(), 300);
    EXPECT_EQ(back.GetYDPI(), 200);
    EXPECT_EQ(back.AlphaIsValid(), c.alpha);
    EXPECT_LE(imagetest::MaxDifference(imagetest::ToRaw(img, c.alpha), imagetest::ToRaw(back, c.alpha)),
              c.tolerance)
        << c.bpp << " " << c.option;
    if (c.tolerance == 0) {
      EXPECT_EQ(back.GetBpp(), c.bpp);
    }
    std::string path = dir + "/ours" + std::to_string(n++) + ".tif";
    imagetest::WriteFile(path, bytes);
    // ImageMagick's reading is compared with the decoded picture, not with the original. Both
    // start from the same compressed data, so even the JPEG case has to match exactly.
    EXPECT_LE(imagetest::MaxDifference(imagetest::ConvertToRaw(path, c.alpha), imagetest::ToRaw(back, c.alpha)),
              0)
        << path;
  }
}

TEST(TiffCodec, OneBitPaletteIsWrittenMinIsWhite) {
  RasterImage img = imagetest::Pattern(20, 6, 1);
  img.SetPaletteColor(0, 0, 0, 0);
  img.SetPaletteColor(1, 255, 255, 255);
  // The copy must be taken before encoding, since encoding reorders the palette and the pixels of
  // the picture passed in.
  RasterImage before(img);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_TIF);
  ASSERT_FALSE(bytes.empty());
  // The caller's image now has the light entry first, showing the same picture.
  EXPECT_EQ(img.GetPaletteColor(0).rgbRed, 255);
  EXPECT_TRUE(imagetest::SamePixels(before, img));
  RasterImage back = DecodeTiff(bytes);
  EXPECT_TRUE(imagetest::SamePixels(before, back));
  EXPECT_EQ(back.GetPaletteColor(0).rgbRed, 255);
}

TEST(TiffCodec, MultiPageFiles) {
  RasterImage a = imagetest::Pattern(10, 8, 8), b = imagetest::Pattern(12, 9, 24), c = imagetest::Pattern(7, 5, 1);
  // Without this a 24-bit page would be written as JPEG, and the exact comparison of the second
  // page further down would fail.
  b.SetCodecOption(1, RASTER_FORMAT_TIF);
  RasterImage* pages[] = {&a, &b, &c};
  std::string path = imagetest::TempDir() + "/three.tif";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // This picture stays empty. It only runs the encoder and holds its error message; the pixels
  // come from the list of pages.
  RasterImage writer;
  ASSERT_TRUE(writer.Encode(f, pages, 3, RASTER_FORMAT_TIF)) << writer.GetLastError();
  // Closing flushes the buffered data, which has to reach the disk before the file is read by
  // name.
  std::fclose(f);
  EXPECT_EQ(Identify("%p ", path), "0 1 2 ");
  std::vector<uint8_t> bytes = imagetest::ReadFile(path);
  RasterImage second = DecodeTiff(bytes, 1);
  ASSERT_TRUE(second.IsValid());
  EXPECT_EQ(second.GetWidth(), 12u);
  EXPECT_EQ(second.GetNumFrames(), 3);
  EXPECT_TRUE(imagetest::SamePixels(b, second));
  // Frames count from 0, so 3 is the first one past the end. The number of pages is still
  // reported, which lets a caller correct the request.
  RasterImage missing = DecodeTiff(bytes, 3);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_STREQ(missing.GetLastError(), "Error: page not present in TIFF file");
  EXPECT_EQ(missing.GetNumFrames(), 3);

  TIFF* tif = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  // Page numbers count from 0, beside the number of pages.
  for (int i = 1; i <= 3; ++i) {
    uint16_t page = 0, count = 0;
    // libtiff owns the string and may release it on moving to another directory, so it is compared
    // before the next read.
    char* name = nullptr;
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_PAGENUMBER, &page, &count));
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_PAGENAME, &name));
    EXPECT_EQ(page, i - 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::string(name), "Page " + std::to_string(i));
    // Moves on to the next page. On the last pass there is none left and the call returns 0, which
    // is ignored because the loop ends there anyway.
    TIFFReadDirectory(tif);
  }
  TIFFClose(tif);

  RasterImage* none[] = {nullptr};
  EXPECT_FALSE(writer.Encode(f, none, 1, RASTER_FORMAT_TIF));
  EXPECT_FALSE(writer.Encode(static_cast<FILE*>(nullptr), pages, 3, RASTER_FORMAT_TIF));
}

// The expected pixels come from ImageMagick reading its own file, so an error made alike by this
// encoder and decoder cannot hide here. Only the CMYK case allows a difference of one level.
TEST(TiffCodec, ReadsWhatImageMagickWrites) {
  std::string dir = imagetest::TempDir();
  struct Case {
    const char* options;
    bool alpha;
    int tolerance;
  } cases[] = {
      {"gradient:red-blue -depth 8", false, 0},
      {"gradient:red-blue -depth 8 -compress LZW", false, 0},
      {"gradient:red-blue -depth 8 -compress JPEG", false, 0},
      {"gradient:red-blue -depth 8 -define tiff:tile-geometry=16x16", false, 0},
      {"gradient:white-black -colorspace Gray -depth 8 -define tiff:tile-geometry=16x16", false, 0},
      {"gradient:white-black -monochrome -compress Fax", false, 0},
      {"gradient:white-black -monochrome -compress Group4 -define tiff:photometric=min-is-black", false, 0},
      {"gradient:red-blue -depth 8 -colors 12", false, 0},
      {"gradient:red-blue -depth 8 -colorspace CMYK", false, 1},
      {"gradient:red-blue -depth 8 -alpha set -channel A -evaluate set 30% +channel", true, 0},
      {"gradient:white-black -colorspace Gray -depth 8 -alpha set -channel A -evaluate set 30% +channel",
       true, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir + "/im" + std::to_string(n++) + ".tif";
    // Neither side is a multiple of 16, so the tiled cases have tiles reaching past the picture:
    // 37 is two tiles and 5 columns, 21 is one tile and 5 rows. At one bit per pixel a row fills
    // four bytes and 5 bits of a fifth.
    ASSERT_TRUE(imagetest::RunConvert("-size 37x21 " + std::string(c.options) + " " + path)) << c.options;
    RasterImage img;
    ASSERT_TRUE(img.Load(path.c_str(), RASTER_FORMAT_TIF)) << img.GetLastError() << " " << c.options;
    EXPECT_LE(imagetest::MaxDifference(imagetest::ConvertToRaw(path, c.alpha), imagetest::ToRaw(img, c.alpha)),
              c.tolerance)
        << c.options;
  }
}

TEST(TiffCodec, OrientationTagsTurnThePicture) {
  std::string dir = imagetest::TempDir();
  const char* orientations[] = {"TopRight", "BottomRight", "BottomLeft", "LeftTop",
                                "RightTop", "RightBottom", "LeftBottom"};
  for (const char* o : orientations) {
    std::string path = dir + "/" + o + ".tif";
    // The gradient runs from top to bottom and is the same in every column, so the lime dot beside
    // the corner is what reveals a left-right mirroring. The -orient option sets the tag and
    // leaves the stored pixels alone, so the turning is left to the reader. Unequal sides make the
    // quarter turns visible.
    ASSERT_TRUE(imagetest::RunConvert("-size 7x4 gradient:red-blue -fill lime -draw 'point 1,0' -depth 8 -orient " +
                                      std::string(o) + " " + path));
    RasterImage img;
    ASSERT_TRUE(img.Load(path.c_str(), RASTER_FORMAT_TIF)) << img.GetLastError();
    std::string raw = path + ".rgb";
    ASSERT_TRUE(imagetest::RunConvert(path + " -auto-orient -depth 8 rgb:" + raw));
    EXPECT_EQ(imagetest::ReadFile(raw), imagetest::ToRaw(img, false)) << o;
  }
}

TEST(TiffCodec, SixteenBitGrayAndLab) {
  std::string dir = imagetest::TempDir();
  std::string dim = dir + "/dim.tif";
  // Samples up to 6 % of full scale, the last row black.
  ASSERT_TRUE(imagetest::RunConvert("-size 6x9 gradient:'gray(6%)'-black -colorspace Gray -depth 16 " + dim));
  RasterImage img;
  ASSERT_TRUE(img.Load(dim.c_str(), RASTER_FORMAT_TIF)) << img.GetLastError();
  EXPECT_EQ(img.GetBpp(), 8u);
  // Rows count from the bottom, so row 8 is the brightest and row 0 the black one. Six percent of
  // full scale would narrow to about 15; a value of 240 or more shows that the decoder stretches
  // this dim range instead.
  EXPECT_GE(img.GetPixelGray(0, 8), 240);
  EXPECT_EQ(img.GetPixelGray(0, 0), 0);

  // CIE Lab: L = 255, a = b = 0 and L = 0.
  std::vector<uint8_t> lab = HandMadeTiff({{256, 3, {2}}, {257, 3, {1}}, {258, 3, {8, 8, 8}}, {259, 3, {1}},
                                           {262, 3, {8}}, {273, 4, {0xFFFFFFFF}}, {277, 3, {3}},
                                           {278, 3, {1}}, {279, 4, {6}}},
                                          {255, 0, 0, 0, 0, 0});
  // Six bytes of pixel data make two pixels of three samples, white first and black second.
  RasterImage labImage = DecodeTiff(lab);
  ASSERT_TRUE(labImage.IsValid()) << labImage.GetLastError();
  RGBQUAD white = labImage.GetPixelColor(0, 0), black = labImage.GetPixelColor(1, 0);
  // The exact results are pinned, including that full lightness comes out slightly off pure white
  // and zero lightness as 8 rather than 0.
  EXPECT_EQ(white.rgbRed, 255);
  EXPECT_EQ(white.rgbGreen, 254);
  EXPECT_EQ(white.rgbBlue, 254);
  EXPECT_EQ(black.rgbRed, 8);
  EXPECT_EQ(black.rgbGreen, 8);
  EXPECT_EQ(black.rgbBlue, 8);
}

TEST(TiffCodec, DamagedAndUnsupportedFilesFailCleanly) {
  // Gray and alpha in planes of their own (here both from the same bytes) are put side by side.
  std::vector<uint8_t> planes(32, 0x80);
  // Both strip offsets are placeholders and become the same address. Each plane takes 4 * 4 = 16
  // bytes, so gray and alpha both read 0x80.
  RasterImage img = DecodeTiff(HandMadeTiff({{256, 3, {4}}, {257, 3, {4}}, {258, 3, {8, 8}}, {259, 3, {1}},
                                             {262, 3, {1}}, {273, 4, {0xFFFFFFFF, 0xFFFFFFFF}},
                                             {277, 3, {2}}, {278, 3, {4}}, {279, 4, {16, 16}},
                                             {284, 3, {2}}},
                                            planes));
  ASSERT_TRUE(img.IsValid()) << img.GetLastError();
  EXPECT_EQ(img.GetPixelIndex(3, 3), 0x80);
  EXPECT_EQ(img.AlphaGet(3, 3), 0x80);

  // 12-bit samples: the top 8 bits of each, never a byte past the row.
  RasterImage twelve = DecodeTiff(HandMadeTiff({{256, 3, {3}}, {257, 3, {1}}, {258, 3, {12}}, {259, 3, {1}},
                                                {262, 3, {1}}, {273, 4, {0xFFFFFFFF}}, {277, 3, {1}},
                                                {278, 3, {1}}, {279, 4, {5}}},
                                               {0xAB, 0xC1, 0x23, 0x45, 0x60}));
  ASSERT_TRUE(twelve.IsValid()) << twelve.GetLastError();
  // The five bytes hold the samples 0xABC, 0x123 and 0x456 and four bits of padding. Dropping the
  // low four bits of each leaves 0xAB, 0x12 and 0x45.
  EXPECT_EQ(twelve.GetPixelIndex(0, 0), 0xAB);
  EXPECT_EQ(twelve.GetPixelIndex(1, 0), 0x12);
  EXPECT_EQ(twelve.GetPixelIndex(2, 0), 0x45);

  RasterImage pattern = imagetest::Pattern(64, 64, 8);
  pattern.SetCodecOption(1, RASTER_FORMAT_TIF);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(pattern, RASTER_FORMAT_TIF);
  // The cuts fall inside the header, a little after it, in the middle and just before the end. How
  // much can still be decoded depends on where the cut lies, so the results are not compared.
  for (size_t cut : {size_t(4), size_t(100), bytes.size() / 2, bytes.size() - 10}) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
    RasterImage r = DecodeTiff(part);  // no crash; a file without its directory fails
    (void)r;
  }
  // The header points to a directory at byte 8, exactly where the data ends.
  RasterImage none = DecodeTiff({'I', 'I', 42, 0, 8, 0, 0, 0});
  EXPECT_FALSE(none.IsValid());
  std::vector<uint8_t> junk(bytes.size(), 0x5A);
  EXPECT_FALSE(DecodeTiff(junk).IsValid());

  RasterImage header;
  // CheckFormat fills in the size without decoding pixels, which is why the width is known while
  // the picture is still not valid.
  EXPECT_TRUE(header.CheckFormat(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_TIF));
  EXPECT_EQ(header.GetWidth(), 64u);
  EXPECT_FALSE(header.IsValid());
}

// Samples wider than a byte and floating-point samples keep their precision down to the byte,
// with straight (not premultiplied) colours: every level exactly as ImageMagick narrows it, alpha
// included.
TEST(TiffCodec, WideAndFloatingSamplesMatchImageMagick) {
  std::string dir = imagetest::TempDir();
  // Over 64 columns this alpha rises from about 0.0016 to 0.1. With associated alpha the colours
  // are stored multiplied by it and must be divided back, where small rounding errors grow most.
  const char* lowAlpha = "-alpha set -channel A -fx '(i+1)/w*0.1' +channel";
  // Starts at 0 in the first column and ends at 63/64, so the case of a fully transparent pixel is
  // included.
  const char* ramp = "-alpha set -channel A -fx 'i/w' +channel";
  struct Case {
    std::string options;
    bool alpha;
    // The depth counts colour only. Alpha is held apart, so a colour picture with alpha is still
    // 24 bits, and gray or palette pictures with alpha are 8.
    uint32_t bpp;
  } cases[] = {
      {std::string(lowAlpha) + " -depth 16", true, 24},
      {std::string(lowAlpha) + " -depth 16 -define tiff:alpha=associated", true, 24},
      {std::string(lowAlpha) + " -depth 8 -define tiff:alpha=associated", true, 24},
      {"-depth 16", false, 24},
      {"-define quantum:format=floating-point -depth 32 -compress Zip", false, 24},
      {std::string(ramp) + " -define quantum:format=floating-point -depth 32 -compress Zip", true, 24},
      {"-colorspace Gray -define quantum:format=floating-point -depth 32 -compress Zip", false, 8},
      {"-colorspace Gray -define quantum:format=floating-point -depth 64 -compress Zip", false, 8},
      {"-colorspace Gray " + std::string(ramp) + " -depth 16", true, 8},
      {std::string(ramp) + " -depth 8", true, 24},
      {std::string(lowAlpha) + " -depth 8", true, 24},
      {std::string(ramp) + " -depth 8 -type PaletteAlpha", true, 8},
      {"-depth 8 -type Palette", false, 8},
      {"-depth 16 -type Palette", false, 8},
      {"-colorspace Gray " + std::string(ramp) + " -depth 8", true, 8},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir + "/wide" + std::to_string(n++) + ".tif";
    ASSERT_TRUE(imagetest::RunConvert("-size 64x4 gradient:orange-navy " + c.options + " " + path)) << c.options;
    RasterImage img;
    ASSERT_TRUE(img.Load(path.c_str(), RASTER_FORMAT_TIF)) << img.GetLastError() << " " << c.options;
    EXPECT_EQ(img.GetBpp(), c.bpp) << c.options;
    EXPECT_EQ(img.AlphaIsValid(), c.alpha) << c.options;
    // Alpha is requested on both sides even where the file has none, so every case is compared
    // over the same four channels.
    EXPECT_LE(imagetest::MaxDifferenceRgba(imagetest::ConvertToRaw8(path, true), imagetest::ToRaw(img, true)), 0)
        << c.options;
  }
}

// A directory that promises more picture than its strips can unpack to is refused before any
// memory is set aside for the pixels.
TEST(TiffCodec, PicturesLargerThanTheirDataAreRefused) {
  struct Case {
    const char* what;
    uint32_t compression, bits, photometric;
  } cases[] = {
      {"uncompressed", 1, 8, 1}, {"LZW", 5, 8, 1}, {"PackBits", 32773, 8, 1}, {"Deflate", 8, 8, 1},
      {"Group 4", 4, 1, 0}, {"JPEG", 7, 8, 2},
  };
  for (const Case& c : cases) {
    // The JPEG case is the one in colour and needs three samples per pixel, with one bit count for
    // each.
    uint32_t samples = c.photometric == 2 ? 3 : 1;
    std::vector<uint32_t> bits(samples, c.bits);
    std::vector<uint8_t> strip(200, 0);
    // The directory claims 12000 x 12000 pixels: 144,000,000 bytes in 8-bit gray, three times that
    // in colour, and 18,000,000 at one bit. The single strip holds 200 bytes.
    std::vector<uint8_t> bytes = HandMadeTiff({{256, 4, {12000}}, {257, 4, {12000}}, {258, 3, bits},
                                               {259, 3, {c.compression}}, {262, 3, {c.photometric}},
                                               {273, 4, {0xFFFFFFFF}}, {277, 3, {samples}},
                                               {278, 4, {12000}}, {279, 4, {200}}},
                                              strip);
    imagetest::MeasuredDecode result = imagetest::DecodeMeasured(bytes, RASTER_FORMAT_TIF);
    EXPECT_FALSE(result.decoded) << c.what;
    EXPECT_EQ(result.message, "TIFF: image data too short for the picture's size") << c.what;
    // The limit of 8 MB lies well below the smallest buffer these pictures would need, about 17 MB
    // for the one-bit case, so reserving the pixels first would be caught.
    EXPECT_LT(result.grownKb, 8 * 1024) << c.what;
  }
}

// A colour map whose 16-bit values fall between byte levels (just above, just below and nearly
// half-way) reads each colour at the nearest level, as ImageMagick narrows it.
TEST(TiffCodec, PaletteColourMapBetweenLevelsReadsAsImageMagickDoes) {
  // TIFF stores all reds first, then all greens, then all blues. A byte level n corresponds to the
  // 16-bit value 257 * n.
  std::vector<uint32_t> map;
  // 200 of 257 is more than half a step, so each red rounds up: entry 0 reads as 1 and entry 1 as
  // 17.
  for (uint32_t i = 0; i < 16; ++i) map.push_back(257 * (i * 16) + 200);
  // 100 below a level is less than half a step, so the greens read as 255, 239 and so on down to
  // 15. Cutting off the low byte would give one less.
  for (uint32_t i = 0; i < 16; ++i) map.push_back(257 * (255 - i * 16) - 100);
  // Even entries lie 128 above a level and round down, odd ones lie 129 above and round up: entry
  // 2 reads as 6, entry 3 as 10.
  for (uint32_t i = 0; i < 16; ++i) map.push_back(257 * (i * 3) + 128 + (i % 2));
  // The high half of each byte comes first, so the sixteen pixels use the entries 0 to 15 once
  // each, in order.
  std::vector<uint8_t> pixels = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  std::vector<uint8_t> bytes =
      HandMadeTiff({{256, 4, {16}}, {257, 4, {1}}, {258, 3, {4}}, {259, 3, {1}}, {262, 3, {3}},
                    {273, 4, {0xFFFFFFFF}}, {277, 3, {1}}, {278, 4, {1}}, {279, 4, {8}}, {320, 3, map}},
                   pixels);
  std::string path = imagetest::TempDir() + "/palette16.tif";
  imagetest::WriteFile(path, bytes);
  RasterImage img = DecodeTiff(bytes);
  ASSERT_TRUE(img.IsValid()) << img.GetLastError();
  EXPECT_EQ(imagetest::MaxDifference(imagetest::ConvertToRaw8(path, false), imagetest::ToRaw(img, false)), 0);
}

// 16-bit samples narrowed to bytes each to the nearest level, colours and alpha alike, on every path
// that narrows them: RGB, RGB with an unassociated and an associated alpha, gray with alpha, Deflate
// with the horizontal predictor, a palette whose 16-bit map falls between levels; and samples in
// planes of their own, in strips and in tiles, as ImageMagick writes them. The files, written byte by
// byte, hold every level's rounding boundaries (257 n + 128 rounds down, + 129 up).
TEST(TiffCodec, SixteenBitSamplesRoundToTheNearestLevelAsImageMagickDoes) {
  // 65462 is 254.7 levels: 255.
  std::vector<uint8_t> samples;
  // The six samples make two RGB pixels, low byte first. 32896 is exactly 257 * 128, while 32767
  // and 32768 lie on either side of the boundary between 127 and 128.
  for (uint32_t v : {65462u, 128u, 129u, 32896u, 32767u, 32768u}) {
    samples.push_back(uint8_t(v));
    samples.push_back(uint8_t(v >> 8));
  }
  RasterImage two = DecodeTiff(HandMadeTiff({{256, 3, {2}}, {257, 3, {1}}, {258, 3, {16, 16, 16}}, {259, 3, {1}},
                                             {262, 3, {2}}, {273, 4, {0xFFFFFFFF}}, {277, 3, {3}}, {278, 3, {1}},
                                             {279, 4, {12}}},
                                            samples));
  ASSERT_TRUE(two.IsValid()) << two.GetLastError();
  RGBQUAD first = two.GetPixelColor(0, 0), second = two.GetPixelColor(1, 0);
  // The channels are compared as int so that a failure prints all six as numbers rather than as
  // characters.
  EXPECT_EQ((std::vector<int>{first.rgbRed, first.rgbGreen, first.rgbBlue, second.rgbRed, second.rgbGreen,
                              second.rgbBlue}),
            (std::vector<int>{255, 0, 1, 128, 127, 128}));

  struct Case {
    const char* file;
    bool alpha;
    uint32_t bpp;
    const char* rewrite;  // ImageMagick's options to write the file again with, or null
  } cases[] = {{"rgb16.tif", false, 24, nullptr},
               {"rgb16-deflate-predictor.tif", false, 24, nullptr},
               {"rgba16-unassociated.tif", true, 24, nullptr},
               {"rgba16-associated.tif", true, 24, nullptr},
               {"graya16.tif", true, 8, nullptr},
               {"palette8-map16.tif", false, 8, nullptr},
               {"rgba16-planes.tif", true, 24, nullptr},
               {"rgba16-unassociated.tif", true, 24, "-interlace plane"},
               {"rgba16-associated.tif", true, 24, "-interlace plane -define tiff:alpha=associated"},
               {"rgb16.tif", false, 24, "-interlace plane -define tiff:tile-geometry=16x16"}};
  std::string dir = imagetest::TempDir();
  int n = 0;
  for (const Case& c : cases) {
    // Names the case in each failure message. A null rewrite is replaced by an empty string, since
    // a null pointer cannot be appended to a std::string.
    SCOPED_TRACE(std::string(c.file) + " " + (c.rewrite ? c.rewrite : ""));
    std::string path = dir + "/sixteen" + std::to_string(n++) + ".tif";
    const std::string seed = std::string(VOZIVO_FUZZ_CORPUS) + "/tif/" + c.file;
    // Cases without options are copied byte for byte; the others are written anew by ImageMagick,
    // which yields the separate planes and the tiles. Either way the test works on a copy in the
    // temporary directory and leaves the corpus unchanged.
    if (c.rewrite)
      ASSERT_TRUE(imagetest::RunConvert(seed + " " + c.rewrite + " " + path));
    else
      imagetest::WriteFile(path, imagetest::ReadFile(seed));
    std::vector<uint8_t> bytes = imagetest::ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    RasterImage img = DecodeTiff(bytes);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    EXPECT_EQ(img.GetBpp(), c.bpp);
    EXPECT_EQ(img.AlphaIsValid(), c.alpha);
    // ImageMagick reads the same file that was decoded, rewritten or not, so any change made by
    // rewriting affects both sides alike.
    EXPECT_EQ(imagetest::MaxDifferenceRgba(imagetest::ConvertToRaw8(path, true), imagetest::ToRaw(img, true)), 0);
  }
}
