#pragma once
// The general filters of PDF (Flate and LZW with their predictors, ASCII85, ASCIIHex, RunLength),
// decoded as far as they go, stopping as soon as `wanted` bytes have come out.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "CosObj.h"

struct FilterStep {
  std::string name;  // full name ("FlateDecode")
  CosObj parms;      // its DecodeParms dictionary, or null
};

// The decoded bytes, at most `wanted` of them; *truncated when the data ran out or was damaged first.
std::string DecodeGeneralFilters(std::string_view encoded, const std::vector<FilterStep>& steps, size_t wanted,
                                 bool* truncated);

// Defined with the stream filters of the object layer.
bool IsGeneralFilter(const std::string& name);
