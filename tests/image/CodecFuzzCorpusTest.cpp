#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/CodecFuzzEntry.h"
#include "ImageTestUtil.h"

// Every seed and every crash case kept from fuzzing goes through the fuzz targets' entry, whole
// and cut short.
TEST(CodecFuzzCorpus, SeedsAndCrashCasesDecodeSafely) {
  struct Target {
    const char* folder;
    uint32_t type;
  } targets[] = {{"jpg", RASTER_FORMAT_JPG}, {"png", RASTER_FORMAT_PNG}, {"tif", RASTER_FORMAT_TIF},
                 {"gif", RASTER_FORMAT_GIF}, {"ico", RASTER_FORMAT_ICO}};
  std::filesystem::path corpus = std::filesystem::path(VOZIVO_TEST_DATA) / ".." / ".." / "fuzz" / "corpus";
  for (const Target& t : targets) {
    std::filesystem::path dir = corpus / t.folder;
    if (!std::filesystem::exists(dir)) continue;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::vector<uint8_t> data = imagetest::ReadFile(entry.path().string());
      EXPECT_EQ(FuzzCodecDecode(t.type, data.data(), data.size()), 0) << entry.path();
      for (size_t cut = 0; cut < data.size(); cut += 97) FuzzCodecDecode(t.type, data.data(), cut);
      ++files;
    }
    EXPECT_GT(files, 0) << t.folder;
  }
}
