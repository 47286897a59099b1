// The detector's first stages: white rules, the colour census, rules and blocks by orientation,
// thick rules, and near-square blocks joined to each other and to the rules they continue.
#include <algorithm>
#include <cmath>
#include <map>

#include "RuledStatistics.h"
#include "RuledTableDetector.h"

namespace {

// A rule must be this much longer than thick (scaled twips) to count as a rule, not a block.
constexpr int64_t kMinLengthOverThickness = 23;
// Rules this thick or thicker are bands, not rules.
constexpr int32_t kMaxRuleThickness = 115;

bool SameEdges(const RuledSegment& a, const RuledSegment& b) {
  return a.top == b.top && a.left == b.left && a.right == b.right && a.bottom == b.bottom;
}

// Walks neighbours of a sorted list and joins the second of a pair into the first when they
// touch; each rule takes part in one join at most.
RuleList JoinTouchingPairs(const RuleList& list, bool (*touch)(const RuledSegment&, const RuledSegment&)) {
  RuleList out;
  out.reserve(list.size());
  size_t i = 0;
  while (i < list.size()) {
    if (i + 1 < list.size() && touch(list[i], list[i + 1])) {
      RuledSegment joined = list[i];
      JoinRule(joined, list[i + 1]);
      out.push_back(std::move(joined));
      i += 2;
    } else {
      out.push_back(list[i]);
      ++i;
    }
  }
  return out;
}

bool TouchInRow(const RuledSegment& a, const RuledSegment& b) { return a.top == b.top && a.right == b.left; }
bool TouchInColumn(const RuledSegment& a, const RuledSegment& b) { return a.left == b.left && a.bottom == b.top; }

// Joins each block to the first rule of a sorted list that shares its key edge and continues it
// end to end; returns the blocks that found no rule.
template <typename KeyOf, typename Continues>
RuleList JoinBlocksToRules(const RuleList& blocks, RuleList& rules, KeyOf key, Continues continues) {
  RuleList left;
  for (const RuledSegment& block : blocks) {
    const int32_t k = key(block);
    auto first = std::lower_bound(rules.begin(), rules.end(), k,
                                  [&](const RuledSegment& r, int32_t v) { return key(r) < v; });
    auto last = std::upper_bound(first, rules.end(), k,
                                 [&](int32_t v, const RuledSegment& r) { return v < key(r); });
    auto rule = std::find_if(first, last, [&](const RuledSegment& r) { return continues(r, block); });
    if (rule != last) {
      JoinRule(*rule, block);
    } else {
      left.push_back(block);
    }
  }
  return left;
}

}  // namespace

void RuledTableDetector::FilterWhiteRules(RuleList& list) {
  RuleList white;
  RuleList others;
  for (const RuledSegment& r : list) (IsWhite(r) ? white : others).push_back(r);
  if (white.empty()) return;
  Count(kStatRuledWhiteRules);
  // A few dark rules among many white ones are text decoration: the table is the white one.
  list = others.size() >= 6 ? std::move(others) : std::move(white);
}

std::vector<RuledColourGroup> RuledTableDetector::GroupByColour(const RuleList& list) {
  std::vector<RuledColourGroup> groups;
  std::map<std::array<int32_t, 3>, size_t> groupOf;
  for (size_t i = 0; i < list.size(); ++i) {
    const RuledSegment& r = list[i];
    auto [it, added] = groupOf.try_emplace({r.R, r.G, r.B}, groups.size());
    if (added) {
      RuledColourGroup g;
      g.R = r.R;
      g.G = r.G;
      g.B = r.B;
      groups.push_back(std::move(g));
    }
    RuledColourGroup& g = groups[it->second];
    ++g.count;
    g.rules.push_back(r);
    g.indexes.push_back(static_cast<int32_t>(i));
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const RuledColourGroup& a, const RuledColourGroup& b) { return a.count > b.count; });
  return groups;
}

RuledColourGroup RuledTableDetector::FindDominantColour(const RuleList& list) {
  std::vector<RuledColourGroup> groups = GroupByColour(list);
  RuledColourGroup dominant;
  if (groups.empty()) return dominant;
  dominant.R = groups[0].R;
  dominant.G = groups[0].G;
  dominant.B = groups[0].B;
  dominant.count = groups[0].count;
  return dominant;
}

void RuledTableDetector::SplitByOrientation() {
  const double scale = tolerances_.scale;
  auto keepThinnest = [&](int32_t& thinnest, int64_t scaledThickness) {
    int32_t t = static_cast<int32_t>(std::lround(double(scaledThickness) / scale));
    if (thinnest == -1 || t < thinnest) thinnest = t;
  };
  for (const RuledSegment& r : input_) {
    int64_t w = static_cast<int64_t>(double(r.right - r.left) * scale);
    int64_t h = static_cast<int64_t>(double(r.bottom - r.top) * scale);
    if (w >= h && w - h >= kMinLengthOverThickness) {
      horizontal_.push_back(r);
      keepThinnest(minHorizontalThickness_, h);
    } else if (h > w && h - w >= kMinLengthOverThickness) {
      vertical_.push_back(r);
      keepThinnest(minVerticalThickness_, w);
    } else {
      blocks_.push_back(r);
    }
  }
}

void RuledTableDetector::DropThickRules(RuleList& h, RuleList& v) {
  std::erase_if(h, [](const RuledSegment& r) { return HorizontalThickness(r) >= kMaxRuleThickness; });
  std::erase_if(v, [](const RuledSegment& r) { return VerticalThickness(r) >= kMaxRuleThickness; });
}

void RuledTableDetector::JoinBlocks() {
  // Blocks drawn twice at one place are one block.
  SortByTopLeft(blocks_);
  RuleList once;
  once.reserve(blocks_.size());
  for (size_t i = 0; i < blocks_.size();) {
    if (i + 1 < blocks_.size() && SameEdges(blocks_[i], blocks_[i + 1])) {
      RuledSegment b = blocks_[i];
      if (!blocks_[i + 1].sources.empty()) b.sources.push_back(blocks_[i + 1].sources.front());
      once.push_back(std::move(b));
      i += 2;
    } else {
      once.push_back(blocks_[i]);
      ++i;
    }
  }
  blocks_ = std::move(once);

  SortByTopLeft(blocks_);
  blocks_ = JoinTouchingPairs(blocks_, TouchInRow);
  SortByLeftTop(blocks_);
  blocks_ = JoinTouchingPairs(blocks_, TouchInColumn);

  // A block at the end of a rule is the rest of that rule (a dash, a corner square).
  SortByTopLeft(horizontal_);
  SortByLeftTop(vertical_);
  SortByLeftTop(blocks_);
  blocks_ = JoinBlocksToRules(
      blocks_, vertical_, [](const RuledSegment& r) { return r.left; },
      [](const RuledSegment& rule, const RuledSegment& b) { return rule.top == b.bottom || rule.bottom == b.top; });
  SortByTopLeft(blocks_);
  blocks_ = JoinBlocksToRules(
      blocks_, horizontal_, [](const RuledSegment& r) { return r.top; },
      [](const RuledSegment& rule, const RuledSegment& b) { return rule.left == b.right || rule.right == b.left; });

  // What is left may be a corner or a dot of either direction.
  for (const RuledSegment& b : blocks_) {
    vertical_.push_back(b);
    horizontal_.push_back(b);
  }
}

void RuledTableDetector::RemoveWhiteRules(RuleList& list) {
  if (std::erase_if(list, IsWhite) > 0) Count(kStatRuledWhiteRules);
}

void RuledTableDetector::RemoveHairlines(RuleList& list) {
  std::erase_if(list, [](const RuledSegment& r) { return r.right - r.left <= 1; });
}

std::optional<RuledSegment> RuledTableDetector::FindRule(const RuleList& list, int32_t id) {
  for (const RuledSegment& r : list) {
    if (!r.sources.empty() && r.sources.front() == id) return r;
  }
  return std::nullopt;
}

void RuledTableDetector::ConvertBlockRuns() {
  // Runs of two or more blocks touching end to end in one column, then in one row, become rules.
  auto convertRuns = [](RuleList& blocks, bool (*touch)(const RuledSegment&, const RuledSegment&), RuleList& rules) {
    RuleList rest;
    for (size_t i = 0; i < blocks.size();) {
      size_t end = i + 1;
      RuledSegment run = blocks[i];
      while (end < blocks.size() && touch(blocks[end - 1], blocks[end])) JoinRule(run, blocks[end++]);
      if (end - i >= 2) {
        rules.push_back(std::move(run));
      } else {
        rest.push_back(blocks[i]);
      }
      i = end;
    }
    blocks = std::move(rest);
  };
  SortByLeftTop(blocks_);
  convertRuns(blocks_, TouchInColumn, vertical_);
  SortByTopLeft(blocks_);
  convertRuns(blocks_, TouchInRow, horizontal_);
  for (const RuledSegment& b : blocks_) {
    if (!b.sources.empty()) discardedSources_.push_back(b.sources.front());
  }
  blocks_.clear();
}

size_t RuledTableDetector::CountSources(const RuleList& list) {
  size_t n = 0;
  for (const RuledSegment& r : list) n += r.sources.size();
  return n;
}

std::vector<std::array<int32_t, 3>> RuledTableDetector::CollectColours(const RuleList& list) {
  std::vector<std::array<int32_t, 3>> colours;
  colours.reserve(list.size());
  for (const RuledSegment& r : list) colours.push_back({r.R, r.G, r.B});
  return colours;
}
