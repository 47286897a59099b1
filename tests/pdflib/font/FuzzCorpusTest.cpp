#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pdflib/FontFuzzEntry.h"

// Every seed and every crash case kept from fuzzing goes through the targets' entries, whole and
// cut short.
TEST(FontFuzzCorpus, MapsParseSafely) {
  struct Target {
    const char* folder;
    int (*entry)(const uint8_t*, size_t);
  } targets[] = {{"cmap", FuzzCMap}, {"tounicode", FuzzToUnicode}};
  for (const Target& t : targets) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VOZIVO_FUZZ_CORPUS) / t.folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
      EXPECT_EQ(t.entry(bytes, data.size()), 0) << entry.path();
      for (size_t cut = 0; cut < data.size(); cut += 53) t.entry(bytes, cut);
      ++files;
    }
    EXPECT_GT(files, 0) << t.folder;
  }
}
