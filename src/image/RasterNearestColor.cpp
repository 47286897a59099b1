#include "RasterNearestColor.h"

#include <algorithm>
#include <climits>

RasterNearestColor::RasterNearestColor(const RGBQUAD* palette, uint32_t count, bool remember) {
  count = std::min(count, 256u);
  for (uint32_t i = 0; palette && i < count; ++i)
    sorted_.push_back(Entry{palette[i].rgbGreen, palette[i].rgbRed, palette[i].rgbBlue, uint8_t(i)});
  std::stable_sort(sorted_.begin(), sorted_.end(),
                   [](const Entry& a, const Entry& b) { return a.green < b.green; });
  if (remember && !sorted_.empty()) answers_.assign(size_t(1) << 24, 0);
}

uint8_t RasterNearestColor::Find(RGBQUAD c) {
  if (answers_.empty()) return Search(c);
  uint16_t& known = answers_[(size_t(c.rgbRed) << 16) | (size_t(c.rgbGreen) << 8) | c.rgbBlue];
  if (!known) known = uint16_t(Search(c) + 1);
  return uint8_t(known - 1);
}

uint8_t RasterNearestColor::Search(RGBQUAD c) const {
  if (sorted_.empty()) return 0;
  int32_t best = INT_MAX;
  uint8_t bestIndex = 0;
  auto consider = [&](const Entry& e) {
    int32_t dg = int32_t(e.green) - c.rgbGreen, dr = int32_t(e.red) - c.rgbRed,
            db = int32_t(e.blue) - c.rgbBlue;
    int32_t d = dg * dg + dr * dr + db * db;
    if (d < best || (d == best && e.index < bestIndex)) {
      best = d;
      bestIndex = e.index;
    }
  };
  size_t start = size_t(std::lower_bound(sorted_.begin(), sorted_.end(), c.rgbGreen,
                                         [](const Entry& e, uint8_t g) { return e.green < g; }) -
                        sorted_.begin());
  // Outward from the colour's green; a side ends once green alone is farther than the best.
  for (size_t i = start; i < sorted_.size(); ++i) {
    int32_t dg = int32_t(sorted_[i].green) - c.rgbGreen;
    if (dg * dg > best) break;
    consider(sorted_[i]);
  }
  for (size_t i = start; i-- > 0;) {
    int32_t dg = int32_t(c.rgbGreen) - sorted_[i].green;
    if (dg * dg > best) break;
    consider(sorted_[i]);
  }
  return bestIndex;
}
