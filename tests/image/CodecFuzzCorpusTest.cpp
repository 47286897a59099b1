#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CodecFuzzEntry.h"
#include "ImageTestUtil.h"

// Every seed and every crash case kept from fuzzing goes through the fuzz targets' entry, whole
// and cut short.
TEST(CodecFuzzCorpus, SeedsAndCrashCasesDecodeSafely) {
  struct Target {
    const char* folder;
    uint32_t type;
    size_t cutStep;  // every cutStep-th prefix of a seed is a damaged file of its own
  } targets[] = {{"bmp", RASTER_FORMAT_BMP, 7}, {"jpg", RASTER_FORMAT_JPG, 97}, {"png", RASTER_FORMAT_PNG, 97},
                 {"tif", RASTER_FORMAT_TIF, 97}, {"gif", RASTER_FORMAT_GIF, 97}, {"ico", RASTER_FORMAT_ICO, 97}};
  for (const Target& t : targets) {
    std::filesystem::path dir = std::filesystem::path(VOZIVO_FUZZ_CORPUS) / t.folder;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::vector<uint8_t> data = imagetest::ReadFile(entry.path().string());
      EXPECT_EQ(FuzzCodecDecode(t.type, data.data(), data.size()), 0) << entry.path();
      for (size_t cut = 0; cut < data.size(); cut += t.cutStep) FuzzCodecDecode(t.type, data.data(), cut);
      ++files;
    }
    EXPECT_GT(files, 0) << t.folder;
  }
}
