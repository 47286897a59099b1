#pragma once
// Helpers of the codec tests.
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace imagetest {

// Largest difference of any byte between two raw pictures of the same layout; 1000 when the
// sizes differ or nothing was read.
inline int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1000;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

}  // namespace imagetest
