#pragma once
// The sibling tree of one storage's directory entries: a red-black tree ordered by the
// container's name order, which readers search by name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ole {

// Shorter names sort first; names of one length compare unit by unit in upper case.
int CompareEntryNames(std::u16string_view a, std::u16string_view b);

struct SiblingLinks {
  uint32_t left = 0xFFFFFFFF;   // index into the input names, or none
  uint32_t right = 0xFFFFFFFF;
  uint8_t color = 1;            // 0 red, 1 black
};

struct SiblingTree {
  uint32_t root = 0xFFFFFFFF;   // index into the input names, or none
  std::vector<SiblingLinks> links;  // one per input name, in input order
};

// A balanced tree over distinct names: the middle name of each range is its root; when the
// deepest level is incomplete its nodes are red, so every path holds the same number of
// black nodes.
SiblingTree BuildSiblingTree(const std::vector<std::u16string>& names);

}  // namespace ole
