/*
 * Pins down the image class's storage contract: how a DIB is sized, laid out and zeroed, which
 * attribute values are accepted, and who owns the pixels. Images pass through copy, transfer,
 * ghosting, adoption of a foreign DIB, import from an array and dump with reload, and each time
 * the test checks what travels along and what stays behind. Row 0 is the bottom row throughout.
 * Expected pixels come from the shared test pattern or from values set in the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ImageTestUtil.h"
#include "RasterImage.h"

TEST(RasterImage, CreateRejectsEmptyAndOversizedPictures) {
  RasterImage img;
  EXPECT_EQ(img.Create(0, 10, 24, 0), nullptr);
  EXPECT_STREQ(img.GetLastError(), "RasterImage::Create : width and height must be greater than zero");
  // 65536 x 65536 at 24 bits needs 3 * 2^32 bytes, which wraps to 0 in 32 bits, so the limit must
  // be tested in wider arithmetic. 16384 x 16384 needs 805306368 bytes, which fits 32 bits and
  // must fail on the limit itself.
  struct Case {
    uint32_t w, h, bpp;
  } tooBig[] = {{65536, 65536, 24}, {16384, 16384, 24}, {0x80000000u, 1, 1}, {1, 0xFFFFFFFFu, 1},
                {0xFFFFFFFFu, 0xFFFFFFFFu, 24}};
  for (const Case& c : tooBig) {
    EXPECT_EQ(img.Create(c.w, c.h, c.bpp, 0), nullptr) << c.w << "x" << c.h;
    EXPECT_STREQ(img.GetLastError(), "RASTER_MAX_MEMORY exceeded");
  }
}

TEST(RasterImage, CreateRoundsTheDepthAndZeroFills) {
  // Rows are padded to 4 bytes. 100 pixels at 1 bit take 13 bytes, stored as 16; at 4 bits they
  // take 50, stored as 52.
  struct Case {
    uint32_t asked, bpp, colours, effWidth;
  } cases[] = {{0, 1, 2, 16}, {1, 1, 2, 16}, {3, 4, 16, 52}, {4, 4, 16, 52},
               {5, 8, 256, 100}, {8, 8, 256, 100}, {16, 24, 0, 300}, {32, 24, 0, 300}};
  for (const Case& c : cases) {
    RasterImage img;
    ASSERT_NE(img.Create(100, 3, c.asked, 0), nullptr);
    EXPECT_EQ(img.GetBpp(), c.bpp) << c.asked;
    EXPECT_EQ(img.GetNumColors(), c.colours);
    EXPECT_EQ(img.GetEffWidth(), c.effWidth);
    // Header, 4-byte palette entries, then rows: at 4 bits that is 40 + 64 + 156 = 260 bytes.
    EXPECT_EQ(img.GetSize(), 40 + c.colours * 4 + c.effWidth * 3);
    EXPECT_EQ(img.GetBits(0), img.GetDIB() + 40 + c.colours * 4);
    EXPECT_EQ(img.GetBits(2), img.GetBits(0) + 2 * c.effWidth);
    EXPECT_EQ(img.GetBits(3), nullptr);
    const uint8_t* dib = img.GetDIB();
    for (uint32_t i = 40; i < img.GetSize(); ++i) ASSERT_EQ(dib[i], 0) << "byte " << i;
  }
}

TEST(RasterImage, DpiIsStoredAsPixelsPerMetre) {
  RasterImage img(4, 4, 24);
  // Zero falls back to 96 DPI, and 96 / 0.0254 = 3779.5 is rounded to 3780.
  img.SetXDPI(0);
  EXPECT_EQ(img.GetXDPI(), 96);
  EXPECT_EQ(img.GetHeader().biXPelsPerMeter, 3780);
  img.SetYDPI(300);
  EXPECT_EQ(img.GetHeader().biYPelsPerMeter, 11811);
  EXPECT_EQ(ReadLE32(img.GetDIB() + 28), 11811u) << "the DIB's own header follows";
  // Found by the fuzzer: a resolution beyond what pixels per metre can hold.
  img.SetXDPI(INT32_MAX);
  // The conversion multiplies by about 39.37, so the result must be capped at INT32_MAX instead of
  // wrapping.
  EXPECT_EQ(img.GetHeader().biXPelsPerMeter, INT32_MAX);
}

TEST(RasterImage, AttributeRules) {
  RasterImage rgb(2, 2, 24);
  // A 24-bit image has no palette index to mark, so 5 is stored as 0, while -1 still switches
  // transparency off.
  rgb.SetTransIndex(5);
  EXPECT_EQ(rgb.GetTransIndex(), 0);
  rgb.SetTransIndex(-1);
  EXPECT_FALSE(rgb.IsTransparent());
  EXPECT_FALSE(rgb.SetType(9));
  EXPECT_EQ(rgb.GetType(), 0u);
  EXPECT_TRUE(rgb.SetType(RASTER_FORMAT_PNG));
  rgb.SetCodecOption(0x10, 0);
  EXPECT_EQ(rgb.GetCodecOption(RASTER_FORMAT_PNG), 0x10u) << "type 0 means the image's own type";
  // Only the low 16 bits are kept, even with the second argument true.
  rgb.SetFlags(0x12345678, true);
  EXPECT_EQ(rgb.GetFlags(), 0x5678u);
  rgb.SetJpegQualityF(-3);
  EXPECT_EQ(rgb.GetJpegQualityF(), 0.0f);
  rgb.SetJpegQualityF(89.6f);
  EXPECT_EQ(rgb.GetJpegQuality(), 90);
  EXPECT_STREQ(RasterImage::GetVersion(), "RasterImage 6.0.0");
}

// Case is ignored and letters after the third do not count, so "jfif" matches by "jfi". Names
// shorter than three letters and null give 0.
TEST(RasterImage, TypeIdFromNameLooksAtThreeLetters) {
  struct Case {
    const char* name;
    uint32_t type;
  } cases[] = {{"bmp", 1}, {"JPEG", 3}, {"jpe", 3}, {"jfif", 3}, {"gif", 2}, {"Png", 4},
               {"ico", 5}, {"CUR", 5}, {"tiff", 6}, {"tga", 0}, {"jp", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(RasterImage::GetTypeIdFromName(c.name), c.type) << c.name;
  EXPECT_EQ(RasterImage::GetTypeIdFromName(nullptr), 0u);
}

TEST(RasterImage, ClearFillsByDepth) {
  RasterImage one(9, 2, 1);
  one.Clear(7);
  EXPECT_EQ(one.GetBits(0)[0], 255);
  RasterImage four(3, 1, 4);
  // Only the low four bits of 0x23 count. The 3 is repeated in both halves of the byte: 0x33 = 51
  // = 3 * 17.
  four.Clear(0x23);
  EXPECT_EQ(four.GetBits(0)[0], 3 * 17);
}

TEST(RasterImage, TransferEmptiesTheSource) {
  RasterImage from = imagetest::Pattern(5, 3, 8);
  from.AlphaCreate();
  RasterImage to(2, 2, 24);
  ASSERT_TRUE(to.Transfer(from));
  EXPECT_FALSE(from.IsValid());
  EXPECT_EQ(from.GetWidth(), 0u);
  // The stored row size must be reset with the width, or later offsets would be computed for
  // pixels that have moved away.
  EXPECT_EQ(from.GetInfo().effWidth, 0u);
  EXPECT_EQ(to.GetWidth(), 5u);
  EXPECT_TRUE(to.AlphaIsValid());
  EXPECT_EQ(to.GetPixelIndex(1, 1), (7 + 3) % 256);
}

TEST(RasterImage, GhostSharesAndNeverFrees) {
  RasterImage owner = imagetest::Pattern(4, 4, 24);
  {
    // The inner scope runs the ghost's destructor before the owner is checked, which shows that it
    // leaves the shared pixels alone.
    RasterImage ghost;
    ghost.Ghost(&owner);
    EXPECT_EQ(ghost.GetDIB(), owner.GetDIB());
    EXPECT_FALSE(ghost.Destroy());
    EXPECT_EQ(ghost.Create(2, 2, 8), nullptr);
  }
  EXPECT_TRUE(owner.IsValid());
  EXPECT_EQ(owner.GetPixelColor(1, 0).rgbBlue, 11);
}

TEST(RasterImage, CopyDuplicatesPixelsSelectionAndAlphaButNotLayers) {
  RasterImage src = imagetest::Pattern(6, 4, 4);
  src.AlphaCreate();
  src.AlphaSet(2, 1, 77);
  src.SelectionAddPixel(3, 2);
  src.LayerCreate();
  RasterImage copy(src);
  EXPECT_TRUE(imagetest::SamePixels(src, copy));
  EXPECT_NE(copy.GetDIB(), src.GetDIB());
  EXPECT_EQ(copy.AlphaGet(2, 1), 77);
  EXPECT_EQ(copy.SelectionGet(3, 2), 255);
  EXPECT_EQ(copy.GetNumLayers(), 0);
  // With the three copy flags off, the size and palette still come across, but the pixels read as
  // 0 and there is no alpha plane.
  RasterImage noPixels(src, false, false, false);
  EXPECT_EQ(noPixels.GetPixelIndex(1, 1), 0);
  EXPECT_EQ(noPixels.GetPaletteColor(9).rgbRed, src.GetPaletteColor(9).rgbRed) << "palette kept";
  EXPECT_FALSE(noPixels.AlphaIsValid());
}

TEST(RasterImage, AdoptsAPackedDib) {
  RasterImage src = imagetest::Pattern(3, 2, 8);
  // The image takes this very buffer as its DIB, so the test does not free it.
  uint8_t* dib = static_cast<uint8_t*>(std::malloc(src.GetSize()));
  std::memcpy(dib, src.GetDIB(), src.GetSize());
  // Offset 24 is the horizontal resolution. The default is written back into the adopted buffer
  // too, not just into the image's own header.
  WriteLE32(dib + 24, 0);  // no resolution: 96 DPI
  RasterImage adopted(dib);
  EXPECT_EQ(adopted.GetDIB(), dib);
  EXPECT_EQ(adopted.GetType(), uint32_t(RASTER_FORMAT_BMP));
  EXPECT_EQ(adopted.GetXDPI(), 96);
  EXPECT_EQ(ReadLE32(dib + 24), 3780u);
  EXPECT_TRUE(imagetest::SamePixels(src, adopted));
}

TEST(RasterImage, CreateFromArrayFlipsAndTakesAlphaFrom32Bits) {
  const uint8_t bgra[2 * 2 * 4] = {1, 2, 3, 40, 4, 5, 6, 50, 7, 8, 9, 60, 10, 11, 12, 70};
  RasterImage img;
  // Four bytes per pixel and two pixels make the row stride of 8. The second source pixel {4, 5,
  // 6, 50} ends up at (1, 1), so its alpha is 50, and the last source pixel ends up at (1, 0) with
  // red 12.
  ASSERT_TRUE(img.CreateFromArray(bgra, 2, 2, 32, 8, true));
  EXPECT_EQ(img.GetBpp(), 24u);
  // Source row 0 lands in stored row 1 (the top).
  EXPECT_EQ(img.GetPixelColor(0, 1).rgbBlue, 1);
  EXPECT_EQ(img.AlphaGet(1, 1), 50);
  EXPECT_EQ(img.GetPixelColor(1, 0).rgbRed, 12);
  EXPECT_FALSE(img.CreateFromArray(bgra, 2, 2, 16, 8, false));
  EXPECT_FALSE(img.CreateFromArray(nullptr, 2, 2, 8, 8, false));
}

TEST(RasterImage, DumpRoundTripsAndItsSizeCountsHeaderPixelsAndAlpha) {
  RasterImage img = imagetest::Pattern(5, 3, 24);
  img.AlphaCreate();
  img.AlphaSet(4, 2, 9);
  img.SetXDPI(150);
  uint32_t size = img.DumpSize();
  // A row of 5 pixels pads to 16 bytes, so GetSize is 40 + 48 = 88 and the whole dump is 543
  // bytes, 15 of them alpha.
  EXPECT_EQ(size, 40 + 396 + img.GetSize() + 1 + 5 * 3 + 3);
  std::vector<uint8_t> buffer(size);
  EXPECT_EQ(img.Dump(buffer.data()), size);
  RasterImage back;
  EXPECT_EQ(back.UnDump(buffer.data()), size);
  EXPECT_TRUE(imagetest::SamePixels(img, back));
  EXPECT_EQ(back.AlphaGet(4, 2), 9);
  EXPECT_EQ(back.GetXDPI(), 150);
  // A null buffer writes nothing and reports 0 bytes.
  EXPECT_EQ(img.Dump(nullptr), 0u);
}

TEST(RasterImage, DumpCarriesLayers) {
  RasterImage img = imagetest::Pattern(2, 2, 8);
  img.LayerCreate();
  // The layer differs from its parent in size and depth, so the dump has to carry a full image for
  // it.
  img.GetLayer(0)->Create(3, 1, 24);
  img.GetLayer(0)->SetPixelColor(2, 0, RGBQUAD{1, 2, 3, 0});
  std::vector<uint8_t> buffer(img.DumpSize());
  img.Dump(buffer.data());
  RasterImage back;
  EXPECT_EQ(back.UnDump(buffer.data()), buffer.size());
  ASSERT_EQ(back.GetNumLayers(), 1);
  // The parent pointer must be set to the image being loaded; an address carried over from the
  // dump would name the old owner.
  EXPECT_EQ(back.GetLayer(0)->GetParent(), &back);
  EXPECT_EQ(back.GetLayer(0)->GetPixelColor(2, 0).rgbRed, 3);
}

TEST(RasterImage, FramesAreNullWithoutFrameArray) {
  RasterImage img(2, 2, 8);
  EXPECT_EQ(img.GetFrameImage(-1), nullptr);
  EXPECT_EQ(img.GetFrameImage(0), nullptr);
}
