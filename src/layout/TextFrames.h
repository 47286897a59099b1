#pragma once
// The frames drawn over a domain's area: stroked outlines of several lines' height. Runs on one
// line are not joined across a frame's edge: the first line of a framed box that stands beside a
// paragraph, on its baseline, is the box's and not the end of the paragraph's line.
#include <vector>

#include "PageGeometry.h"

class PDFObjectDomain;
class PDFTextRun;

class TextFrames {
 public:
  // The frames among the objects of the domain and the domains above it that meet its area, looked
  // for at the first question.
  explicit TextFrames(PDFObjectDomain& domain) : domain_(domain) {}
  // Whether a frame taller than two lines of P and B holds the end of P or the start of B but not
  // both (a frame around a word or a cell of one line belongs to its line). Horizontal runs only.
  bool Part(const PDFTextRun& P, const PDFTextRun& B);

 private:
  void Collect();

  PDFObjectDomain& domain_;
  bool collected_ = false;
  std::vector<PDFRect> frames_;
};
