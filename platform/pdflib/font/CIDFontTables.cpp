// The W and W2 arrays of CID fonts: "c [values ...]" gives consecutive CIDs from c their own
// values; "first last values" gives a range one value.
#include <cmath>

#include "CosRead.h"
#include "FontRecord.h"

using namespace fontcos;

namespace {

// Entries of one array the reader takes; a larger array is damaged or hostile.
constexpr int32_t kMaxElements = 1 << 20;

bool CIDOf(CosObj o, uint32_t* cid) {
  double v;
  if (!NumberOf(o, &v) || v < 0 || v > 0xFFFFFFFF) return false;
  *cid = uint32_t(v);
  return true;
}

}  // namespace

void LoadCIDMetrics(CosObj array, bool vertical, CIDMetrics* metrics) {
  if (!Is(array, CosArray)) return;
  const int32_t stride = vertical ? 3 : 1;
  int32_t n = std::min(CosArrayLength(array), kMaxElements);
  for (int32_t i = 0; i < n;) {
    uint32_t first;
    if (!CIDOf(CosArrayGet(array, i), &first)) return;
    CosObj next = CosArrayGet(array, i + 1);
    if (Is(next, CosArray)) {
      std::vector<double> values;
      NumbersOf(next, &values, 0, size_t(kMaxElements));
      auto list = std::make_shared<std::vector<std::array<float, 3>>>();
      for (size_t k = 0; k + size_t(stride) <= values.size(); k += size_t(stride))
        list->push_back({float(values[k]), stride == 3 ? float(values[k + 1]) : 0.0f, stride == 3 ? float(values[k + 2]) : 0.0f});
      if (!list->empty() && uint64_t(first) + list->size() - 1 <= 0xFFFFFFFF)
        metrics->Set(first, first + uint32_t(list->size() - 1), CIDMetricRun{list, {}, 0});
      i += 2;
      continue;
    }
    uint32_t last;
    std::array<float, 3> v{};
    if (!CIDOf(next, &last) || last < first) return;
    for (int32_t k = 0; k < stride; ++k) {
      double value;
      if (!NumberOf(CosArrayGet(array, i + 2 + k), &value)) return;
      v[size_t(k)] = float(value);
    }
    metrics->Set(first, last, CIDMetricRun{nullptr, v, 0});
    i += 2 + stride;
  }
}
