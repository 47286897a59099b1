#pragma once
// Replays a fuzz target's corpus (VOZIVO_FUZZ_CORPUS/<folder>) through its entry function: every seed
// and every crash case kept from fuzzing, whole and cut short every `step` bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline int ReplayCorpus(const char* folder, int (*entry)(const uint8_t*, size_t), size_t step) {
  int files = 0;
  for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(VOZIVO_FUZZ_CORPUS) / folder)) {
    std::ifstream in(file.path(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
    EXPECT_EQ(entry(bytes, data.size()), 0) << file.path();
    for (size_t cut = 0; cut < data.size(); cut += step) entry(bytes, cut);
    ++files;
  }
  return files;
}
