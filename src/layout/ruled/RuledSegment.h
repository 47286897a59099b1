#pragma once
// A rule of the ruled-table detector: an axis-aligned rectangle in twips (y down) with its colour
// and the ids of the rule pieces it was made from, so that the caller can tell which pieces ended
// up as table borders.
#include <cstdint>
#include <vector>

struct RuledSegment {
  int32_t top = 0;
  int32_t left = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t R = 0;
  int32_t G = 0;
  int32_t B = 0;
  uint8_t flag = 0;
  std::vector<int32_t> sources;
};

using RuleList = std::vector<RuledSegment>;

// Which way a rule list runs: thickness and length are read across and along it.
enum class RuleDirection { kHorizontal, kVertical };

inline int32_t HorizontalThickness(const RuledSegment& r) { return r.bottom - r.top; }
inline int32_t VerticalThickness(const RuledSegment& r) { return r.right - r.left; }
inline int32_t HorizontalLength(const RuledSegment& r) { return r.right - r.left; }
inline int32_t VerticalLength(const RuledSegment& r) { return r.bottom - r.top; }
inline int32_t Thickness(const RuledSegment& r, RuleDirection d) {
  return d == RuleDirection::kHorizontal ? HorizontalThickness(r) : VerticalThickness(r);
}
inline int32_t Length(const RuledSegment& r, RuleDirection d) {
  return d == RuleDirection::kHorizontal ? HorizontalLength(r) : VerticalLength(r);
}
// Area in 64 bits: rules may span a whole page in both directions.
inline int64_t RuleArea(const RuledSegment& r) {
  return int64_t(r.bottom - r.top) * int64_t(r.right - r.left);
}

inline bool SameColour(const RuledSegment& a, const RuledSegment& b) {
  return a.R == b.R && a.G == b.G && a.B == b.B;
}
inline bool IsWhite(const RuledSegment& r) { return r.R == 255 && r.G == 255 && r.B == 255; }
inline bool IsBlack(const RuledSegment& r) { return r.R == 0 && r.G == 0 && r.B == 0; }

// a becomes the union of a and b; b's ids are appended as they are.
void JoinRule(RuledSegment& a, const RuledSegment& b);
// The same, but ids a already holds are not appended again.
void JoinRuleMergingIds(RuledSegment& a, const RuledSegment& b);
// Appends b's ids to a without changing a's rectangle.
void AppendSources(RuledSegment& a, const RuledSegment& b);

// Stable sorts, so that rules with equal keys keep their list order.
void SortByTopLeft(RuleList& list);
void SortByLeftTop(RuleList& list);

// A rule made by the detector itself (frame completion, edge replacement): no ids.
RuledSegment MakeSyntheticRule(int32_t top, int32_t left, int32_t right, int32_t bottom, int32_t grey);
