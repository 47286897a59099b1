#include <gtest/gtest.h>

#include <cstdio>

#include "FileStream.h"
#include "ImageTestUtil.h"
#include "RasterImage.h"

// A write that the disk refuses is a failed encode, never a finished file.
TEST(CodecFullDisk, EveryEncoderReportsTheFailedWrite) {
  struct Case {
    uint32_t type;
    uint32_t bpp;
  } cases[] = {{RASTER_FORMAT_JPG, 24}, {RASTER_FORMAT_JPG, 8}, {RASTER_FORMAT_PNG, 24},
               {RASTER_FORMAT_PNG, 4}, {RASTER_FORMAT_TIF, 24}, {RASTER_FORMAT_TIF, 1},
               {RASTER_FORMAT_GIF, 8}, {RASTER_FORMAT_GIF, 24},
               {RASTER_FORMAT_ICO, 8}, {RASTER_FORMAT_ICO, 24}};
  for (const Case& c : cases) {
    RasterImage img = imagetest::Pattern(300, 200, c.bpp);
    if (c.bpp == 8) img.SetGrayPalette();
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    FileStream file(full);
    EXPECT_FALSE(img.Encode(&file, c.type)) << c.type << " " << c.bpp;
    EXPECT_STRNE(img.GetLastError(), "") << c.type;
    std::fclose(full);
  }
  RasterImage a = imagetest::Pattern(300, 200, 8), b = imagetest::Pattern(300, 200, 24);
  RasterImage* pages[] = {&a, &b};
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  FileStream file(full);
  RasterImage writer;
  EXPECT_FALSE(writer.Encode(&file, pages, 2, RASTER_FORMAT_TIF));
  std::fclose(full);
  RasterImage c = imagetest::Pattern(300, 200, 8);
  RasterImage* frames[] = {&a, &c};
  full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  FileStream animation(full);
  EXPECT_FALSE(writer.Encode(&animation, frames, 2, RASTER_FORMAT_GIF));
  std::fclose(full);
}
