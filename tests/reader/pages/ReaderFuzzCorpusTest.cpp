/*
 * Replays each entry of the corpus directory through the reader's fuzz entry point, expecting 0
 * back.
 */
#include "ReaderFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TEST(ReaderFuzzCorpus, EveryInputRunsThrough) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(READER_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(reader_fuzz::FuzzReader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++inputs;
  }
  // An empty or nearly empty READER_CORPUS would otherwise pass without testing anything.
  EXPECT_GE(inputs, 10);
}
