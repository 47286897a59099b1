#pragma once
// What the compound-file fuzz target does with one input; the tests replay the seeds through it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CompoundFileReader.h"
#include "PropertySetReader.h"

inline int FuzzCompoundFileRead(const uint8_t* data, size_t size) {
  ole::CompoundFileReader reader;
  if (!reader.OpenBytes(std::vector<uint8_t>(data, data + size))) return 0;
  for (const std::u16string& path : reader.StreamPaths()) {
    std::vector<uint8_t> bytes;
    if (!reader.ReadStream(path, &bytes)) continue;
    ole::PropertySetReader properties;
    properties.Parse(bytes);
  }
  return 0;
}
