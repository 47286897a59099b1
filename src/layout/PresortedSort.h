#pragma once
// Sorting a list that is mostly in order already. A region grown by merges is sorted again after
// each one, and its list is then the two regions' lists, each still in the order the last sort
// left it: a few long stretches, where a full sort would start from nothing every time.
#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// Sorts v stably by less when it is made of at most a sixteenth of its length in ascending
// stretches (each stretch found, then neighbouring stretches merged pass by pass), and returns
// true; otherwise (or out of memory) leaves v as it was and returns false, for the caller's own
// sort. The order is the one std::stable_sort gives, so also std::sort's where no two keys tie.
template <typename T, typename Less>
bool SortIfPresorted(std::vector<T>& v, Less less) {
  const size_t n = v.size();
  std::vector<size_t> bounds, next;
  std::vector<T> other;
  try {
    bounds.push_back(0);
    for (size_t i = 1; i < n; ++i) {
      if (!less(v[i], v[i - 1])) continue;
      if (bounds.size() > n / 16) return false;
      bounds.push_back(i);
    }
    bounds.push_back(n);
    if (bounds.size() <= 2) return true;
    // Everything the passes need is taken now, so that none of them can fail half done.
    next.reserve(bounds.size());
    other.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::vector<T>* from = &v;
  std::vector<T>* to = &other;
  while (bounds.size() > 2) {
    next.clear();
    next.push_back(0);
    size_t k = 0;
    for (; k + 2 < bounds.size(); k += 2) {
      // std::merge takes the first range's element of two equal ones: the order stays stable.
      std::merge(from->begin() + bounds[k], from->begin() + bounds[k + 1], from->begin() + bounds[k + 1],
                 from->begin() + bounds[k + 2], to->begin() + bounds[k], less);
      next.push_back(bounds[k + 2]);
    }
    if (k + 1 < bounds.size()) {
      std::copy(from->begin() + bounds[k], from->begin() + bounds[k + 1], to->begin() + bounds[k]);
      next.push_back(bounds[k + 1]);
    }
    bounds.swap(next);
    std::swap(from, to);
  }
  if (from != &v) v.swap(other);
  return true;
}
