// The detection as a whole: input checks, the order of the stages, the results.
#include "RuledTableDetector.h"

#include <cmath>
#include <new>

#include "DocumentContext.h"
#include "RuledStatistics.h"

namespace {

// More colours than this and the page is a picture drawn with rules, not a table page.
constexpr size_t kMaxColours = 60;
// Scales beyond these would turn the tolerances into nonsense.
constexpr double kMinScale = 1.0 / 1024;
constexpr double kMaxScale = 1024;
// Edges beyond this many twips (about a kilometre) are not on any page; refusing them keeps every
// sum of a few edges inside 32 bits.
constexpr int32_t kMaxCoordinate = 1 << 26;

bool IsUsableRule(const RuledSegment& r) {
  auto inRange = [](int32_t v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; };
  return r.left <= r.right && r.top <= r.bottom && inRange(r.left) && inRange(r.right) && inRange(r.top) &&
         inRange(r.bottom);
}

}  // namespace

RuledTableDetector::RuledTableDetector() = default;

RuledTableDetector::~RuledTableDetector() = default;

void RuledTableDetector::Count(int statistic) { CountStatistic(document_, statistic); }

void RuledTableDetector::SetScale(double scale) { tolerances_.SetScale(scale); }

void RuledTableDetector::Reset() {
  tables_.clear();
  results_.clear();
  grids_.clear();
  currentGrid_ = nullptr;
  for (RuleList* list : {&input_, &blocks_, &horizontal_, &vertical_, &rowCuts_, &columnCuts_}) list->clear();
  regionPieces_.clear();
  candidates_.clear();
  cells_.clear();
  nestedCells_.clear();
  borderSources_.clear();
  discardedSources_.clear();
  overhangingSources_.clear();
  firstRuleHolding_.clear();
  firstRuleStartingWith_.clear();
  sourceIndexBuilt_ = false;
  minHorizontalThickness_ = -1;
  minVerticalThickness_ = -1;
  halfWidth_ = static_cast<float>(pageWidth_ / 2) + 0.5f;
  halfHeight_ = static_cast<float>(pageHeight_ / 2) + 0.5f;
  reserved_ = 0;
  status_ = 0;
}

bool RuledTableDetector::Detect(const RuleList& rules, int32_t pageWidth, int32_t pageHeight, double scale,
                                DocumentContext* document) {
  pageWidth_ = pageWidth;
  pageHeight_ = pageHeight;
  document_ = document;
  Reset();
  if (!std::isfinite(scale) || scale < kMinScale || scale > kMaxScale) return false;
  SetScale(scale);
  try {
    input_.reserve(rules.size());
    for (const RuledSegment& r : rules) {
      if (IsUsableRule(r)) {
        input_.push_back(r);
      } else {
        Count(kStatRuledRulesRefused);
      }
    }
    RunPipeline();
  } catch (const std::bad_alloc&) {
    // The stages before the region search work on the whole page: the detection fails, and the
    // tables recorded so far stay good.
    Count(kStatRuledOutOfMemory);
    RuleList().swap(input_);
    RuleList().swap(horizontal_);
    RuleList().swap(vertical_);
    RuleList().swap(blocks_);
  }
  return !tables_.empty();
}

void RuledTableDetector::RunPipeline() {
  FilterWhiteRules(input_);
  if (GroupByColour(input_).size() > kMaxColours) return;
  SortByTopLeft(input_);
  SplitByOrientation();
  DropThickRules(horizontal_, vertical_);
  JoinBlocks();
  if (horizontal_.empty() || vertical_.empty()) return;
  SortByTopLeft(horizontal_);
  SortByLeftTop(vertical_);

  CleanUpRules();
  if (horizontal_.size() < 2 || vertical_.size() < 2) {
    status_ = 3;
    return;
  }
  MergeParallelPairs(horizontal_, vertical_);
  MergeStackedRules(horizontal_, vertical_);
  RemoveTinyRules(horizontal_);
  RemoveTinyRules(vertical_);
  StripOuterFrame(horizontal_, vertical_);

  const std::vector<RuledRect> page{RuledRect{0, 0, pageWidth_, pageHeight_}};
  FindRegionsColumnsFirst(page);
  std::vector<RuledTableCandidate> columnsFirst;
  columnsFirst.swap(candidates_);
  FindRegionsRowsFirst(page);
  if (candidates_.size() <= columnsFirst.size()) candidates_.swap(columnsFirst);
  if (candidates_.empty()) {
    status_ = 3;
    return;
  }
  EvaluateCandidates();
}

void RuledTableDetector::CleanUpRules() {
  SnapVerticalRules(vertical_);
  SnapVerticalRules(vertical_);
  SnapHorizontalRules(horizontal_);
  RemoveOffColourRules(horizontal_, RuleDirection::kHorizontal);
  RemoveOffColourRules(vertical_, RuleDirection::kVertical);
  if (!horizontal_.empty()) MergeHorizontalRules(horizontal_);
  if (!vertical_.empty()) MergeVerticalRules(vertical_);
  if (!horizontal_.empty()) {
    RemoveHorizontalBars(horizontal_, CollectThicknesses(vertical_, RuleDirection::kVertical));
  }
  if (!vertical_.empty()) {
    RemoveVerticalBars(vertical_, CollectThicknesses(horizontal_, RuleDirection::kHorizontal));
  }
}

std::vector<RuledTableDesc> RuledTableDetector::GetTables() const { return results_; }
