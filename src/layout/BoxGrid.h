#pragma once
// A bucket grid over boxes in twips, so that a stage asks which of many objects may meet a box
// instead of testing them all. Boxes that cover many cells are kept apart and returned by every
// query. Answers are entry numbers in the order they were added, without repeats.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "PageGeometry.h"

class BoxGrid {
 public:
  explicit BoxGrid(int32_t cellSize = 720) : cellSize_(cellSize > 0 ? cellSize : 720) {}

  // Adds a box under the next entry number (0, 1, 2 ...) and returns it.
  int Add(const PDFRect& box);
  // Entries whose cells meet the box's cells, ascending; the caller tests the boxes themselves.
  void Query(const PDFRect& box, std::vector<int>& out) const;
  int Size() const { return count_; }

 private:
  static int64_t Key(int64_t cx, int64_t cy) { return (cx << 32) ^ (cy & 0xFFFFFFFF); }
  int64_t CellOf(int32_t v) const;

  int32_t cellSize_;
  int count_ = 0;
  std::unordered_map<int64_t, std::vector<int>> cells_;
  std::vector<int> large_;
  mutable std::vector<uint32_t> stamp_;
  mutable uint32_t query_ = 0;
};
