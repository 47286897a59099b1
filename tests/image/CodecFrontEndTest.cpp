#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "FileStream.h"
#include "ImageTestUtil.h"
#include "MemStream.h"
#include "RasterImage.h"

TEST(FrontEnd, MemoryEncodeNeedsAnEmptyBufferPointer) {
  RasterImage img = imagetest::Pattern(3, 2, 24);
  uint8_t dummy = 0;
  uint8_t* buffer = &dummy;
  int32_t size = 0;
  EXPECT_FALSE(img.Encode(buffer, size, RASTER_FORMAT_BMP));
  EXPECT_STREQ(img.GetLastError(), "the buffer must be empty");
  EXPECT_EQ(buffer, &dummy);
  buffer = nullptr;
  ASSERT_TRUE(img.Encode(buffer, size, RASTER_FORMAT_BMP));
  EXPECT_EQ(size, int32_t(img.GetSize() + 14));
  RasterImage::FreeMemory(buffer);
}

TEST(FrontEnd, UnknownFormatsAndEmptyImagesFailWithTheirMessages) {
  RasterImage img = imagetest::Pattern(3, 2, 24);
  MemStream out;
  out.Open();
  EXPECT_FALSE(img.Encode(&out, 0));
  EXPECT_STREQ(img.GetLastError(), "Encode: Unknown format");
  EXPECT_FALSE(img.Encode(&out, 7));
  EXPECT_FALSE(img.Encode(&out, nullptr, 0, RASTER_FORMAT_PNG));
  EXPECT_STREQ(img.GetLastError(), "Multipage Encode, Unsupported operation for this format");
  EXPECT_FALSE(img.Decode(static_cast<ByteStream*>(nullptr), 1));
  EXPECT_STREQ(img.GetLastError(), "null file handler");
  EXPECT_FALSE(img.Encode(static_cast<ByteStream*>(nullptr), 1));
  EXPECT_STREQ(img.GetLastError(), "null file handler");
  RasterImage empty;
  EXPECT_FALSE(empty.Encode(&out, RASTER_FORMAT_BMP));
  EXPECT_STREQ(empty.GetLastError(), "null image!!!");
  uint8_t junk[32] = {1, 2, 3};
  EXPECT_FALSE(img.Decode(junk, sizeof(junk), 9));
  EXPECT_STREQ(img.GetLastError(), "Decode: Unknown or wrong format");
  EXPECT_FALSE(img.Decode(junk, sizeof(junk), 0));
  EXPECT_STREQ(img.GetLastError(), "Decode: Unknown or wrong format");
  EXPECT_TRUE(img.IsValid()) << "a failed decode leaves the picture alone";
  EXPECT_FALSE(img.CheckFormat(nullptr, 0, 1));
  EXPECT_STREQ(img.GetLastError(), "invalid or empty buffer");
  EXPECT_FALSE(img.LoadResource(nullptr, 0, 1));
  EXPECT_STREQ(img.GetLastError(), "Unable to load resource!");
}

TEST(FrontEnd, DetectionFindsABmpAndCheckFormatReadsOnlyTheSize) {
  RasterImage img = imagetest::Pattern(9, 4, 8);
  std::vector<uint8_t> bmp = imagetest::EncodeToMemory(img, RASTER_FORMAT_BMP);
  RasterImage detected(bmp.data(), uint32_t(bmp.size()), 0);
  ASSERT_TRUE(detected.IsValid()) << detected.GetLastError();
  EXPECT_EQ(detected.GetType(), uint32_t(RASTER_FORMAT_BMP));
  EXPECT_TRUE(imagetest::SamePixels(img, detected));
  RasterImage probe;
  EXPECT_TRUE(probe.CheckFormat(bmp.data(), uint32_t(bmp.size()), RASTER_FORMAT_BMP));
  EXPECT_FALSE(probe.IsValid());
  EXPECT_EQ(probe.GetWidth(), 9u);
  EXPECT_EQ(probe.GetHeight(), 4u);
  EXPECT_EQ(probe.GetEscape(), -1);
  RasterImage other;
  EXPECT_FALSE(other.CheckFormat(bmp.data(), uint32_t(bmp.size()), RASTER_FORMAT_JPG));
}

TEST(FrontEnd, Encode2RgbaWritesBottomRowFirst) {
  RasterImage img(2, 1, 24);
  img.SetPixelColor(0, 0, RGBQUAD{3, 2, 1, 0});
  img.SetPixelColor(1, 0, RGBQUAD{6, 5, 4, 0});
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  ASSERT_TRUE(img.Encode2RGBA(buffer, size));
  ASSERT_EQ(size, 8);
  const uint8_t expected[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), std::vector<uint8_t>(expected, expected + 8));
  RasterImage::FreeMemory(buffer);
}

TEST(FrontEnd, FullDiskIsAFailure) {
  FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  RasterImage img = imagetest::Pattern(64, 64, 24);
  EXPECT_FALSE(img.Encode(full, RASTER_FORMAT_BMP));
  EXPECT_STREQ(img.GetLastError(), "Encode: write error");
  std::fclose(full);
  FILE* full2 = std::fopen("/dev/full", "wb");
  FileStream stream(full2);
  EXPECT_FALSE(img.Encode2RGBA(&stream));
  std::fclose(full2);
}

TEST(FrontEnd, SaveAndLoadThroughNamedFiles) {
  std::string dir = imagetest::TempDir();
  std::string path = dir + "/picture.bmp";
  RasterImage img = imagetest::Pattern(5, 5, 4);
  ASSERT_TRUE(img.Save(path.c_str(), RASTER_FORMAT_BMP));
  RasterImage loaded;
  ASSERT_TRUE(loaded.Load(path.c_str(), RASTER_FORMAT_JPG)) << "detection rescues a wrong type";
  EXPECT_TRUE(imagetest::SamePixels(img, loaded));
  RasterImage missing;
  EXPECT_FALSE(missing.Load((dir + "/none.bmp").c_str(), RASTER_FORMAT_BMP));
  // A save that fails leaves the earlier file as it was.
  RasterImage empty;
  EXPECT_FALSE(empty.Save(path.c_str(), RASTER_FORMAT_BMP));
  RasterImage again(path.c_str(), RASTER_FORMAT_BMP);
  EXPECT_TRUE(imagetest::SamePixels(img, again));
}
