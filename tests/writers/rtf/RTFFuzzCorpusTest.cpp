// Every seed and every crash case kept from fuzzing the writer goes through the fuzz target's
// entry, whole and cut short: any call order gives a file whose groups balance.
#include "../../../fuzz/writers/RtfFuzzEntry.h"
#include "RTFTestSupport.h"

TEST(RTFFuzzCorpus, CallsInAnyOrderKeepTheFileWellFormed) {
  const std::filesystem::path dir = std::filesystem::path(VOZIVO_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "rtf_writer";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string bytes = rtf_test::ReadFile(entry.path());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(FuzzRtfWriterCalls(data, bytes.size()), 0) << entry.path();
    for (size_t cut = 0; cut < bytes.size(); cut += 37) FuzzRtfWriterCalls(data, cut);
    ++files;
  }
  EXPECT_GT(files, 0);
}
