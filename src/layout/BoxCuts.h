#pragma once
// Cutting a group of boxes along one axis at every gap that no box crosses: the step the page's
// reading order and its sections are found by.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "PageGeometry.h"

// Boxes may touch or overlap by a hair (a border's half width) and still stand apart.
inline constexpr int32_t kBoxSlack = 20;

using BoxGroup = std::vector<int>;  // indices into a list of boxes

// The group cut at every gap across the page (across) or down it that no box crosses, the boxes on
// either side at least `apart` apart (negative: overlapping by that much at most), in order along
// the axis; one part when there is no such gap. The group must not be empty.
std::vector<BoxGroup> CutBoxesAlong(const std::vector<PDFRect>& boxes, const BoxGroup& group, bool across,
                                    int32_t apart);

// The same cut before its parts are built: the group's boxes in order along the axis and where each
// part after the first begins among them, so that parts are counted without building them.
struct OrderedCut {
  BoxGroup sorted;
  std::vector<size_t> begins;
  size_t Parts() const { return begins.size() + 1; }
};
OrderedCut CutInOrder(const std::vector<PDFRect>& boxes, BoxGroup group, bool across, int32_t apart);
std::vector<BoxGroup> PartsOf(OrderedCut cut);

// The group put in order of the boxes' left edges, boxes that begin level kept in the order they
// came in. Quick on a group already in that order up to a few boxes added at its end: a group that
// grows band by band down the page and is cut across again each time it grows.
void OrderByLeft(const std::vector<PDFRect>& boxes, BoxGroup& group);

// The strip down the page that every box added reaches into, from the latest left edge to the
// earliest right edge. While it is wider than the slack, every box overlaps every other across the
// page, so no group of them is ever cut across it (one column, whatever the group).
class CommonStrip {
 public:
  void Add(int32_t left, int32_t right) {
    latestLeft_ = std::max<int64_t>(latestLeft_, left);
    earliestRight_ = std::min<int64_t>(earliestRight_, right);
  }
  bool Holds() const { return latestLeft_ < earliestRight_ - kBoxSlack; }

 private:
  int64_t latestLeft_ = INT64_MIN;
  int64_t earliestRight_ = INT64_MAX;
};

