// Every kept input of the font-program fuzz target loads or fails without harm.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FontProgramFuzzEntry.h"

TEST(FontProgramFuzzCorpus, EveryInputReplaysCleanly) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VOZIVO_FUZZ_CORPUS) + "/fontprogram")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(FuzzFontProgram(bytes.data(), bytes.size()), 0) << entry.path();
    ++inputs;
  }
  EXPECT_GT(inputs, 10);
}
