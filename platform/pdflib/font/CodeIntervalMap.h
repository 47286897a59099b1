#pragma once
// Character codes of one length mapped by intervals, as CMaps define them: a later definition wins
// over the part of an earlier one it overlaps. Value must provide Advance(n): the value that the
// code n places after the interval's first code maps to.
#include <cstdint>
#include <iterator>
#include <map>

template <typename Value>
class CodeIntervalMap {
 public:
  struct Interval {
    uint32_t high;
    Value value;  // mapping of the interval's first code
  };

  void Set(uint32_t low, uint32_t high, const Value& value) {
    if (high < low) return;
    auto it = intervals_.upper_bound(low);
    if (it != intervals_.begin()) --it;
    while (it != intervals_.end() && it->first <= high) {
      uint32_t l = it->first;
      Interval old = it->second;
      if (old.high < low) {
        ++it;
        continue;
      }
      it = intervals_.erase(it);
      if (l < low) intervals_.emplace(l, Interval{low - 1, old.value});
      if (old.high > high) intervals_.emplace(high + 1, Interval{old.high, old.value.Advance(high + 1 - l)});
    }
    intervals_.emplace(low, Interval{high, value});
  }

  // The value of code, or false when no interval holds it.
  bool Find(uint32_t code, Value* value) const {
    auto it = intervals_.upper_bound(code);
    if (it == intervals_.begin()) return false;
    --it;
    if (code > it->second.high) return false;
    *value = it->second.value.Advance(code - it->first);
    return true;
  }

  bool Empty() const { return intervals_.empty(); }
  size_t Size() const { return intervals_.size(); }
  const std::map<uint32_t, Interval>& Intervals() const { return intervals_; }

 private:
  std::map<uint32_t, Interval> intervals_;  // by first code
};
