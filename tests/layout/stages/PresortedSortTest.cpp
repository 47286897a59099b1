// Sorting lists made of ascending stretches gives what a stable sort gives, ties in list order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "PresortedSort.h"

namespace {

using Item = std::pair<int, int>;  // key, place in the list before sorting

// Looks at the key alone, so items with equal keys are ties; comparing whole items later also
// compares their places and shows a tie that was put out of order.
bool ByKey(const Item& a, const Item& b) { return a.first < b.first; }

// A list of `stretches` ascending stretches of keys in 0..range (small ranges make many ties).
std::vector<Item> Stretches(std::mt19937& random, int length, int stretches, int range) {
  std::vector<int> keys(static_cast<size_t>(length));
  for (int& k : keys) k = static_cast<int>(random() % static_cast<unsigned>(range));
  // Integer division can leave a short stretch over: 1000 in 7 gives 142 each, and the last 6 keys
  // form an eighth.
  const int each = std::max(1, length / std::max(1, stretches));
  for (int from = 0; from < length; from += each) std::sort(keys.begin() + from, keys.begin() + std::min(length, from + each));
  std::vector<Item> items;
  for (int i = 0; i < length; ++i) items.emplace_back(keys[static_cast<size_t>(i)], i);
  return items;
}

TEST(PresortedSort, GivesTheStableOrderOrLeavesTheListAlone) {
  // The fixed seed gives the same lists on every run, so a failure can be repeated.
  std::mt19937 random(7);
  const struct {
    int length, stretches, range;
  } cases[] = {{0, 1, 5}, {1, 1, 5}, {2, 2, 5}, {16, 2, 3}, {100, 1, 1000}, {1000, 2, 10}, {1000, 7, 1000},
               {1000, 62, 50}, {1000, 63, 1000}, {1000, 300, 1000}, {5000, 33, 4}};
  for (const auto& c : cases) {
    for (int round = 0; round < 20; ++round) {
      std::vector<Item> items = Stretches(random, c.length, c.stretches, c.range);
      std::vector<Item> expected = items;
      std::stable_sort(expected.begin(), expected.end(), ByKey);
      const std::vector<Item> before = items;
      // Either answer is accepted, but a refusal must leave the list exactly as it was.
      if (SortIfPresorted(items, ByKey))
        EXPECT_EQ(items, expected) << c.length << " in " << c.stretches;
      else
        EXPECT_EQ(items, before) << c.length << " in " << c.stretches;
    }
  }
}

TEST(PresortedSort, SortsListsOfFewStretchesItself) {
  std::mt19937 random(11);
  // 4000 keys in 40 stretches of 100.
  std::vector<Item> items = Stretches(random, 4000, 40, 100000);
  EXPECT_TRUE(SortIfPresorted(items, ByKey));
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), ByKey));
  // One ascending stretch turned round descends throughout, so a new stretch starts at every
  // element but for equal neighbours, which the wide key range keeps few.
  std::vector<Item> reversed = Stretches(random, 4000, 1, 100000);
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_FALSE(SortIfPresorted(reversed, ByKey)) << "every element a stretch: left to the caller's sort";
}

}  // namespace
