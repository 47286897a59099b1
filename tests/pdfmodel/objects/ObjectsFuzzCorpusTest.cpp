#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../../fuzz/pdfmodel/ObjectsFuzzEntry.h"

// Every seed and every crash case kept from fuzzing goes through the fuzz targets' entries, whole
// and cut short.
TEST(ObjectsFuzzCorpus, SeedsAndCrashCasesRunSafely) {
  struct Target {
    const char* folder;
    int (*entry)(const uint8_t*, size_t);
  } targets[] = {{"polyclip", objects_fuzz::FuzzPolyclip}, {"shapes", objects_fuzz::FuzzShapes}};
  const std::filesystem::path corpus = std::filesystem::path(VOZIVO_TEST_DATA) / ".." / ".." / "fuzz" / "corpus";
  for (const Target& t : targets) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus / t.folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
      EXPECT_EQ(t.entry(data.data(), data.size()), 0) << entry.path();
      for (size_t cut = 0; cut < data.size(); cut += 7) t.entry(data.data(), cut);
      ++files;
    }
    EXPECT_GT(files, 0) << t.folder;
  }
}
