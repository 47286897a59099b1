#include "RuledPieceConversion.h"

RuledSegment RuledSegmentFromPiece(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour, int32_t id) {
  RuledSegment r;
  r.top = y;
  r.left = x;
  r.right = static_cast<int32_t>(int64_t(x) + width);
  r.bottom = static_cast<int32_t>(int64_t(y) + height);
  r.R = colour & 0xFF;
  r.G = (colour >> 8) & 0xFF;
  r.B = (colour >> 16) & 0xFF;
  r.sources.push_back(id);
  return r;
}

int32_t RuledSegmentColour(const RuledSegment& rule) {
  return ((rule.B & 0xFF) << 16) | ((rule.G & 0xFF) << 8) | (rule.R & 0xFF);
}
