// Every kept input of the Type 3 glyph fuzz target is read without harm.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Type3GlyphFuzzEntry.h"

TEST(Type3GlyphFuzzCorpus, EveryInputReplaysCleanly) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VOZIVO_SOURCE_DIR) + "/fuzz/corpus/type3glyph")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(type3_fuzz::FuzzType3Glyph(bytes.data(), bytes.size()), 0) << entry.path();
    ++inputs;
  }
  EXPECT_GE(inputs, 8);
  glyphdbuse({}, nullptr);
}
