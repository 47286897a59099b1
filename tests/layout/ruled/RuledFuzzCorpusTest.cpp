#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "RuledFuzzEntry.h"

// Every seed and every crash case kept from fuzzing goes through the fuzz target's entry, whole
// and cut short; the seeds that draw tables must still give them.
TEST(RuledFuzzCorpus, SeedsAndCrashCasesRunSafely) {
  const std::filesystem::path dir = std::filesystem::path(VOZIVO_FUZZ_CORPUS) / "ruled";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(FuzzRuledDetector(data.data(), data.size()), 0) << entry.path();
    for (size_t cut = 0; cut < data.size(); cut += 23) FuzzRuledDetector(data.data(), cut);
    ++files;
  }
  EXPECT_GT(files, 0);
  for (const char* seed : {"grid", "merged_header", "two_tables"}) {
    std::ifstream in(dir / seed, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RuledTableDetector detector;
    EXPECT_TRUE(detector.Detect(RuledFuzzRules(data.data(), data.size()), 30000, 30000, 1.0, nullptr)) << seed;
  }
}
