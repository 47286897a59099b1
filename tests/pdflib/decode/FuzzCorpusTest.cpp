#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pdflib/ImageDecodeFuzzEntry.h"

// Every seed and every crash case kept from fuzzing goes through the target's entry, whole and cut short.
TEST(ImageDecodeFuzzCorpus, DataDecodesSafely) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VOZIVO_FUZZ_CORPUS) / "imagedecode")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
    EXPECT_EQ(FuzzImageDecode(bytes, data.size()), 0) << entry.path();
    for (size_t cut = 0; cut < data.size(); cut += 61) FuzzImageDecode(bytes, cut);
    ++files;
  }
  EXPECT_GT(files, 0);
}
