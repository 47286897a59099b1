#pragma once
// Helpers of the codec tests.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "RasterImage.h"

namespace imagetest {

// Largest difference of any byte between two raw pictures of the same layout; 1000 when the
// sizes differ or nothing was read.
inline int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1000;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

// One decode of bytes, with what it left and the memory it touched on the way.
struct MeasuredDecode {
  bool decoded;
  std::string message;
  long grownKb;
};

inline MeasuredDecode DecodeMeasured(const std::vector<uint8_t>& bytes, uint32_t type) {
  RasterImage img;
  long grown = PeakMemoryGrowthKb([&] { img.Decode(bytes.data(), uint32_t(bytes.size()), type); });
  return {img.IsValid(), img.GetLastError(), grown};
}

}  // namespace imagetest
