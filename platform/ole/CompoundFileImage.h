#pragma once
// Lays root-level streams out as a compound file and hands its bytes, in file order, to a sink.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ole {

struct CompoundFileStream {
  std::u16string name;
  const std::vector<uint8_t>* bytes;
};

// Receives the file piece by piece; false stops the writing.
using ByteSink = std::function<bool(const uint8_t* data, size_t size)>;

// Names must be distinct and valid (see CompoundFileWriter). False when the sink failed.
bool WriteCompoundFileImage(const std::vector<CompoundFileStream>& streams, const ByteSink& sink);

}  // namespace ole
