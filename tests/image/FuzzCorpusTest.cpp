#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BmpFuzzEntry.h"
#include "ImageTestUtil.h"

namespace {

std::vector<std::filesystem::path> CorpusFiles(const std::string& target) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VOZIVO_FUZZ_CORPUS) + "/" + target))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

}  // namespace

// Every seed and every crash case found by the fuzzer goes through the fuzz entry again.
TEST(FuzzCorpus, BmpSeedsAndCrashCasesDecodeSafely) {
  std::vector<std::filesystem::path> files = CorpusFiles("bmp");
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    std::vector<uint8_t> data = imagetest::ReadFile(file.string());
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(FuzzBmpDecode(data.data(), data.size()), 0);
    // Every prefix of a seed is a damaged file of its own.
    for (size_t cut = 0; cut < data.size(); cut += 7) FuzzBmpDecode(data.data(), cut);
  }
}
