/*
 * Finds the closest palette entry by searching a copy of the palette sorted by green, outward from
 * the wanted green. Find first consults an optional table of earlier answers and falls back on
 * Search. Because Find writes to that table, threads must not share one object without locking.
 */
#include "RasterNearestColor.h"

#include <algorithm>
#include <climits>

namespace {

constexpr uint32_t kSlotBits = 18;
constexpr size_t kSlots = size_t{1} << kSlotBits;
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

}  // namespace

RasterNearestColor::RasterNearestColor(const RGBQUAD* palette, uint32_t count, bool remember) {
  // An index has to fit in one byte.
  count = std::min(count, 256u);
  for (uint32_t i = 0; palette && i < count; ++i)
    sorted_.push_back(Entry{palette[i].rgbGreen, palette[i].rgbRed, palette[i].rgbBlue, uint8_t(i)});
  std::stable_sort(sorted_.begin(), sorted_.end(),
                   [](const Entry& a, const Entry& b) { return a.green < b.green; });
  if (remember && !sorted_.empty()) answers_.assign(kSlots, kEmpty);
}

uint8_t RasterNearestColor::Find(RGBQUAD c) {
  if (answers_.empty()) return Search(c);
  const uint32_t colour = uint32_t(c.rgbRed) << 16 | uint32_t(c.rgbGreen) << 8 | c.rgbBlue;
  // The top 18 bits of the product pick the slot. Colours that share a slot simply replace each
  // other, since the stored colour is compared before an answer is used.
  uint32_t& slot = answers_[(colour * 2654435761u) >> (32 - kSlotBits)];
  if (slot != kEmpty && slot >> 8 == colour) return uint8_t(slot);
  const uint8_t index = Search(c);
  slot = colour << 8 | index;
  return index;
}

uint8_t RasterNearestColor::Search(RGBQUAD c) const {
  if (sorted_.empty()) return 0;
  int32_t best = INT_MAX;
  uint8_t bestIndex = 0;
  auto consider = [&](const Entry& e) {
    int32_t dg = int32_t(e.green) - c.rgbGreen, dr = int32_t(e.red) - c.rgbRed,
            db = int32_t(e.blue) - c.rgbBlue;
    int32_t d = dg * dg + dr * dr + db * db;
    // Entries arrive in order of green, not of index, so ties need this explicit check.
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
    // Equality goes on: with a best of 25, a green difference of 5 may still tie with a lower
    // index, while 6 gives 36 and stops.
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
