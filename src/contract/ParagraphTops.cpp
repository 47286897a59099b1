/*
 * Tracks the top that anchored shapes are measured from, with a stack that gives the surrounding
 * region its state back when a nested one ends.
 */
#include "ParagraphTops.h"

void ParagraphTops::BeginRegion(int32_t top) {
  saved_.push_back({anchorTop_, set_});
  anchorTop_ = top;
  set_ = false;
}

void ParagraphTops::EndRegion() {
  if (saved_.empty()) {
    anchorTop_ = 0;
    set_ = false;
    return;
  }
  anchorTop_ = saved_.back().anchorTop;
  set_ = saved_.back().set;
  saved_.pop_back();
}

void ParagraphTops::BeginParagraph(int32_t top, bool runsOn) {
  if (runsOn) {
    // paragraphTop_ is not saved per region, so it still holds the open paragraph's top.
    anchorTop_ = paragraphTop_;
  } else {
    if (set_) anchorTop_ = top;
    paragraphTop_ = anchorTop_;
  }
  set_ = true;
}
