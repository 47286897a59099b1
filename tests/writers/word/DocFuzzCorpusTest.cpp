// Every seed and every crash case kept from fuzzing the writer goes through the fuzz target's
// entry, whole and cut short: any call order gives a document that holds together.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../../fuzz/writers/DocFuzzEntry.h"

TEST(DocFuzzCorpus, CallsInAnyOrderGiveADocumentThatHoldsTogether) {
  const std::filesystem::path dir =
      std::filesystem::path(VOZIVO_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "doc_writer";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(FuzzDocWriterCalls(data, bytes.size()), 0) << entry.path();
    for (size_t cut = 0; cut < bytes.size(); cut += 37) FuzzDocWriterCalls(data, cut);
    ++files;
  }
  EXPECT_GT(files, 0);
}
