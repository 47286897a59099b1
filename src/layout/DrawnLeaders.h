#pragma once
// Leaders drawn rather than set: a row of small marks (a dotted or dashed border, dots drawn one by
// one) running on a line's baseline from its end towards its figure. They join a title to its
// page or price as a leader of dot characters does, so the line reaches as far as they do.
#include <cstdint>
#include <vector>

#include "PageGeometry.h"

class PDFObject;

class DrawnLeaders {
 public:
  // From the page's objects; only its shapes are looked at.
  explicit DrawnLeaders(const std::vector<PDFObject*>& objects);
  // How far across the page the line with box `line` reaches: up to the figure a leader drawn on
  // from its end leads to, or its own right edge.
  int32_t Reach(const PDFRect& line) const;
  bool Empty() const { return marks_.empty(); }

 private:
  std::vector<PDFRect> marks_;  // the shapes' boxes, by their left edges
};
