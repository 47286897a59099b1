#pragma once
// Where a shape anchored in a paragraph of running text is measured from, so that it moves with
// the paragraph when the text above it sets longer or shorter than on the page. A word processor
// sets a region's first paragraph where the text before it ends, its space before included: that
// one is measured from the region's top, any later one from its own top; a paragraph that goes on
// from one left open for the region before keeps that one's top.
#include <cstdint>
#include <vector>

class ParagraphTops {
 public:
  void Reset() { *this = ParagraphTops(); }
  void BeginRegion(int32_t top);
  void EndRegion();
  // A paragraph of running text begins at top; runsOn when it goes on with the one left open.
  void BeginParagraph(int32_t top, bool runsOn);
  // The top the shapes of the paragraph begun last are measured from.
  int32_t AnchorTop() const { return anchorTop_; }

 private:
  struct Saved {
    int32_t anchorTop;
    bool set;
  };
  int32_t anchorTop_ = 0;
  bool set_ = false;  // a paragraph was begun in the region
  int32_t paragraphTop_ = 0;
  std::vector<Saved> saved_;
};
