#pragma once
// A property run of a story: the bytes (a CHPX's count byte and sprms, or a paragraph's or
// section's sprms) and the CPs it covers.
#include <cstdint>
#include <vector>

struct DocWriterRun {
  std::vector<uint8_t> bytes;
  int32_t startCp = 0;
  int32_t endCp = 0;
  bool closed = false;
};
