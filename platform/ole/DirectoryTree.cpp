#include "DirectoryTree.h"

#include <algorithm>
#include <numeric>

namespace ole {

namespace {

char16_t UpperCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
  return c;
}

struct Builder {
  const std::vector<uint32_t>& order;  // input indices sorted by name
  SiblingTree& tree;
  int redDepth;  // depth whose nodes are red, or -1

  // Builds the range [begin, end) of the sorted order at the given depth; returns its root.
  uint32_t Build(size_t begin, size_t end, int depth) {
    if (begin >= end) return 0xFFFFFFFF;
    size_t middle = begin + (end - begin) / 2;
    uint32_t node = order[middle];
    SiblingLinks& links = tree.links[node];
    links.color = depth == redDepth ? 0 : 1;
    links.left = Build(begin, middle, depth + 1);
    links.right = Build(middle + 1, end, depth + 1);
    return node;
  }
};

int DepthOf(size_t count) {
  int depth = -1;
  while (count > 0) {
    count /= 2;  // the larger half of a middle split
    ++depth;
  }
  return depth;
}

}  // namespace

int CompareEntryNames(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = UpperCase(a[i]), y = UpperCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

SiblingTree BuildSiblingTree(const std::vector<std::u16string>& names) {
  SiblingTree tree;
  tree.links.resize(names.size());
  std::vector<uint32_t> order(names.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return CompareEntryNames(names[a], names[b]) < 0;
  });
  size_t n = names.size();
  bool perfect = ((n + 1) & n) == 0;  // 2^k - 1 nodes fill every level
  Builder builder{order, tree, perfect ? -1 : DepthOf(n)};
  tree.root = builder.Build(0, n, 0);
  return tree;
}

}  // namespace ole
