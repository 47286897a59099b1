#pragma once
// Finds tables drawn with ruling lines. It works on plain rule records (the caller turns its rule
// pieces into RuledSegment values, each carrying the piece's id) and answers with one
// RuledTableDesc per attempt: accepted grids of bordered cells, cell sets the grid resolver
// refused, and regions refused earlier, each with the ids of the pieces it used or threw away.
//
// One detector serves one detection: Detect, then GetTables, then destroy it; the grids the
// results point to live as long as the detector.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ResolvedGrid.h"
#include "RuledCell.h"
#include "RuledColourGroup.h"
#include "RuledRect.h"
#include "RuledSegment.h"
#include "RuledTableCandidate.h"
#include "RuledTableDesc.h"
#include "RuledToleranceTable.h"

class DocumentContext;

class RuledTableDetector {
 public:
  RuledTableDetector();
  ~RuledTableDetector();
  RuledTableDetector(const RuledTableDetector&) = delete;
  RuledTableDetector& operator=(const RuledTableDetector&) = delete;

  // True when at least one grid resolved as a table. Rejected attempts are recorded as well, so
  // read GetTables whatever the answer. Statistics go to document's block when it is given.
  bool Detect(const RuleList& rules, int32_t pageWidth, int32_t pageHeight, double scale,
              DocumentContext* document);
  std::vector<RuledTableDesc> GetTables() const;
  int32_t GetStatus() const { return status_; }
  const std::vector<ResolvedGrid*>& GetResolvedTables() const { return tables_; }
  const RuledToleranceTable& GetTolerances() const { return tolerances_; }

  // Input stages.
  void SetScale(double scale);
  void Reset();
  void FilterWhiteRules(RuleList& list);
  static std::vector<RuledColourGroup> GroupByColour(const RuleList& list);
  void SplitByOrientation();
  void DropThickRules(RuleList& h, RuleList& v);
  void JoinBlocks();

  // Rule merging and clean-up.
  void SnapVerticalRules(RuleList& v);
  void SnapHorizontalRules(RuleList& h);
  void RemoveOffColourRules(RuleList& list, RuleDirection direction);
  void MergeHorizontalRules(RuleList& h);
  void MergeVerticalRules(RuleList& v);
  void RemoveHorizontalBars(RuleList& h, const std::vector<int32_t>& verticalThicknesses);
  void RemoveVerticalBars(RuleList& v, const std::vector<int32_t>& horizontalThicknesses);
  void MergeParallelPairs(RuleList& h, RuleList& v);
  void MergeStackedRules(RuleList& h, RuleList& v);
  void RemoveTinyRules(RuleList& list);
  void StripOuterFrame(RuleList& h, RuleList& v);
  std::vector<int32_t> CollectThicknesses(const RuleList& list, RuleDirection direction) const;
  int32_t Mean(const std::vector<int32_t>& thicknesses);

  // Regions and acceptance.
  void FindRowCuts(const RuledRect& rect);
  void FindColumnCuts(const RuledRect& rect);
  std::vector<RuledRect> SplitRegion(const RuledRect& rect, const RuleList& cuts);
  int32_t CollectHorizontalRulesIn(const RuledRect& rect, RuleList& out) const;
  int32_t CollectVerticalRulesIn(const RuledRect& rect, RuleList& out) const;
  void FindRegionsColumnsFirst(const std::vector<RuledRect>& regions);
  void FindRegionsRowsFirst(const std::vector<RuledRect>& regions);
  void EvaluateCandidates();
  void TrimRulesAboveColumns(RuleList& h, const RuleList& v);
  void TrimColumnsAboveRules(const RuleList& h, RuleList& v);
  void DropShortRowRules(RuleList& h, const RuleList& v);
  void JoinCollinearRules(RuleList& h, RuleList& v);
  static double AverageGap(const RuleList& list, RuleDirection direction);

  // Crossings and cells.
  void BuildTables(RuledTableCandidate& candidate);
  void MergeOverlappingRules(RuleList& h, RuleList& v);
  void MergeTwoColourColumns(const std::vector<RuledColourGroup>& census, RuleList& v);
  void MergeDoubleRules(RuleList& h);
  void BuildCells(RuleList& h, RuleList& v);
  void AddMissingFrameRules(RuleList& h, RuleList& v, int32_t mh, int32_t mv);
  void AlignFrameRuleEnds(RuleList& h, RuleList& v);
  void ReplaceEdgeColumns(RuleList& h, RuleList& v);
  static RuledRect GetRulesBounds(const RuleList& list);
  // False when the cells overlap too much to be told apart in reasonable time.
  bool SeparateNestedCells();
  static std::vector<std::vector<RuledCell>> GroupNestedCells(std::vector<RuledCell> cells);
  static std::vector<std::vector<RuledCell>> GroupCellsByColumns(std::vector<RuledCell> cells);

  // Grid resolution and results.
  void RecordCellGroup(const RuledTableCandidate& candidate);
  void RecordRejected(const RuledTableCandidate& candidate);
  void ResolveGrid();
  RuleList CollectTableRules(ResolvedGrid& grid);
  void CollectOverhangingSources(const ResolvedGrid& grid, const RuleList& rules);
  void CollectBorderSources();
  static bool HasSpans(const ResolvedGrid& grid);
  static int32_t GetCellSpan(const ResolvedGrid& grid, int32_t row, int32_t column, int which);
  static bool ContainsPosition(const std::vector<std::pair<int32_t, int32_t>>& positions, int32_t row,
                               int32_t column);
  std::unique_ptr<ResolvedGrid> BuildRegularGrid(const ResolvedGrid& grid);
  void SortDiscardedSources(RuledTableDesc& record);
  int32_t FindRuleBySource(int32_t id);

  // Operations on rule lists that the detection itself does not use.
  void RemoveWhiteRules(RuleList& list);
  static void RemoveHairlines(RuleList& list);
  static std::optional<RuledSegment> FindRule(const RuleList& list, int32_t id);
  void ConvertBlockRuns();
  // The most frequent colour and its count (zeros for an empty list); its rule lists stay empty.
  static RuledColourGroup FindDominantColour(const RuleList& list);
  static size_t CountSources(const RuleList& list);
  static std::vector<std::array<int32_t, 3>> CollectColours(const RuleList& list);

  // Working lists, readable for tests and for the caller's diagnostics.
  RuleList& Input() { return input_; }
  RuleList& Blocks() { return blocks_; }
  RuleList& Horizontal() { return horizontal_; }
  RuleList& Vertical() { return vertical_; }
  RuleList& RowCuts() { return rowCuts_; }
  RuleList& ColumnCuts() { return columnCuts_; }
  std::vector<RuledRect>& RegionPieces() { return regionPieces_; }
  std::vector<RuledTableCandidate>& Candidates() { return candidates_; }
  std::vector<RuledCell>& Cells() { return cells_; }
  std::vector<RuledCell>& NestedCells() { return nestedCells_; }
  std::vector<int32_t>& DiscardedSources() { return discardedSources_; }
  std::vector<int32_t>& BorderSources() { return borderSources_; }
  std::vector<int32_t>& OverhangingSources() { return overhangingSources_; }
  int32_t MinHorizontalThickness() const { return minHorizontalThickness_; }
  int32_t MinVerticalThickness() const { return minVerticalThickness_; }
  void SetDocument(DocumentContext* document) { document_ = document; }

 private:
  void RunPipeline();
  void CleanUpRules();
  void FindRegions(const std::vector<RuledRect>& regions, bool rowsFirst);
  bool FindCuts(const RuledRect& region, bool rowsFirst, std::vector<RuledRect>& pieces);
  void EvaluateCandidate(RuledTableCandidate& candidate);
  void BuildSourceIndex();
  void Count(int statistic);

  std::vector<ResolvedGrid*> tables_;
  std::vector<RuledTableDesc> results_;
  int32_t status_ = 0;
  int32_t pageWidth_ = 0;
  int32_t pageHeight_ = 0;
  int32_t minHorizontalThickness_ = -1;
  int32_t minVerticalThickness_ = -1;
  float halfWidth_ = 0;
  float halfHeight_ = 0;
  int32_t reserved_ = 0;
  ResolvedGrid* currentGrid_ = nullptr;
  std::vector<int32_t> borderSources_;
  std::vector<int32_t> discardedSources_;
  RuleList input_;
  RuleList blocks_;
  RuleList horizontal_;
  RuleList vertical_;
  RuleList rowCuts_;
  RuleList columnCuts_;
  std::vector<RuledRect> regionPieces_;
  std::vector<RuledTableCandidate> candidates_;
  std::vector<RuledCell> cells_;
  std::vector<int32_t> overhangingSources_;
  std::vector<RuledCell> nestedCells_;
  DocumentContext* document_ = nullptr;

  RuledToleranceTable tolerances_;
  // Every grid made, kept until the detector goes; results and tables point into it.
  std::vector<std::unique_ptr<ResolvedGrid>> grids_;
  // Input rules by id: the first holding an id anywhere, and the first whose first id it is.
  std::vector<std::pair<int32_t, int32_t>> firstRuleHolding_;
  std::vector<std::pair<int32_t, int32_t>> firstRuleStartingWith_;
  bool sourceIndexBuilt_ = false;
};
