#include "DeflateHuffman.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxSymbols = 288;
constexpr int kAbsoluteMaxBits = 15;

struct HeapNode {
  uint32_t freq;
  uint8_t depth;  // height of the subtree: ties go to the shallower one, keeping codes short
  int16_t node;
};

bool Before(const HeapNode& a, const HeapNode& b) {
  return a.freq != b.freq ? a.freq < b.freq : a.depth < b.depth;
}

// A binary min-heap of nodes; small (at most 288 leaves) and rebuilt for each tree.
class NodeHeap {
 public:
  void Push(HeapNode n) {
    items_[size_] = n;
    int i = size_++;
    while (i > 0) {
      const int parent = (i - 1) / 2;
      if (!Before(items_[i], items_[parent])) break;
      std::swap(items_[i], items_[parent]);
      i = parent;
    }
  }
  HeapNode Pop() {
    HeapNode top = items_[0];
    items_[0] = items_[--size_];
    int i = 0;
    for (;;) {
      const int l = 2 * i + 1, r = l + 1;
      int best = i;
      if (l < size_ && Before(items_[l], items_[best])) best = l;
      if (r < size_ && Before(items_[r], items_[best])) best = r;
      if (best == i) break;
      std::swap(items_[i], items_[best]);
      i = best;
    }
    return top;
  }
  int Size() const { return size_; }

 private:
  HeapNode items_[2 * kMaxSymbols];
  int size_ = 0;
};

}  // namespace

void BuildCodeLengths(const uint32_t* freq, int count, int maxBits, uint8_t* lengths) {
  std::memset(lengths, 0, count);
  int used[kMaxSymbols];
  int usedCount = 0;
  for (int s = 0; s < count; ++s)
    if (freq[s] != 0) used[usedCount++] = s;
  if (usedCount < 2) {
    // One or no symbol: two one-bit codes, the used one and a neighbour.
    const int first = usedCount == 1 ? used[0] : 0;
    const int second = first == 0 ? 1 : 0;
    lengths[first] = 1;
    lengths[second] = 1;
    return;
  }

  // Leaves are 0..count-1; inner nodes follow. parent[] links every node to its parent.
  int16_t parent[2 * kMaxSymbols];
  NodeHeap heap;
  for (int i = 0; i < usedCount; ++i) heap.Push({freq[used[i]], 0, static_cast<int16_t>(used[i])});
  int next = count;
  while (heap.Size() > 1) {
    const HeapNode a = heap.Pop();
    const HeapNode b = heap.Pop();
    parent[a.node] = static_cast<int16_t>(next);
    parent[b.node] = static_cast<int16_t>(next);
    heap.Push({a.freq + b.freq, static_cast<uint8_t>(std::max(a.depth, b.depth) + 1), static_cast<int16_t>(next)});
    ++next;
  }
  const int root = next - 1;
  // Inner nodes are created after their children, so walking down from the root in reverse
  // creation order meets every parent before its children.
  uint8_t depth[2 * kMaxSymbols];
  depth[root] = 0;
  for (int n = root - 1; n >= count; --n) depth[n] = depth[parent[n]] + 1;

  int lengthCount[kAbsoluteMaxBits + 2] = {};
  int overflow = 0;
  for (int i = 0; i < usedCount; ++i) {
    int d = depth[parent[used[i]]] + 1;
    if (d > maxBits) {
      d = maxBits;
      ++overflow;
    }
    lengthCount[d]++;
  }
  if (overflow == 0) {
    for (int i = 0; i < usedCount; ++i) lengths[used[i]] = static_cast<uint8_t>(depth[parent[used[i]]] + 1);
    return;
  }
  // Repair two leaves at a time: a leaf of the deepest level below the limit moves one level down
  // and an overflowing leaf becomes its sibling.
  while (overflow > 0) {
    int bits = maxBits - 1;
    while (lengthCount[bits] == 0) --bits;
    lengthCount[bits]--;
    lengthCount[bits + 1] += 2;
    lengthCount[maxBits]--;
    overflow -= 2;
  }
  // Hand the lengths out again: longest to the least frequent.
  std::stable_sort(used, used + usedCount, [freq](int a, int b) { return freq[a] < freq[b]; });
  int k = 0;
  for (int bits = maxBits; bits >= 1; --bits)
    for (int c = lengthCount[bits]; c > 0; --c) lengths[used[k++]] = static_cast<uint8_t>(bits);
}

void AssignCanonicalCodes(const uint8_t* lengths, int count, uint16_t* codes) {
  int lengthCount[kAbsoluteMaxBits + 1] = {};
  for (int s = 0; s < count; ++s) lengthCount[lengths[s]]++;
  lengthCount[0] = 0;
  uint16_t nextCode[kAbsoluteMaxBits + 1] = {};
  uint32_t code = 0;
  for (int bits = 1; bits <= kAbsoluteMaxBits; ++bits) {
    code = (code + lengthCount[bits - 1]) << 1;
    nextCode[bits] = static_cast<uint16_t>(code);
  }
  for (int s = 0; s < count; ++s) {
    const int len = lengths[s];
    if (len == 0) {
      codes[s] = 0;
      continue;
    }
    uint32_t c = nextCode[len]++;
    uint32_t reversed = 0;
    for (int i = 0; i < len; ++i) {
      reversed = (reversed << 1) | (c & 1);
      c >>= 1;
    }
    codes[s] = static_cast<uint16_t>(reversed);
  }
}
