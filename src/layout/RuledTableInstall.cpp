// Tables of the ruled-table detector: the domain's thin rule pieces go to the detector as plain
// rule records, and each grid it accepts becomes a table with one cell per grid cell.
#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "DocumentContext.h"
#include "PDFTable.h"
#include "ResolvedGrid.h"
#include "RuledPieceConversion.h"
#include "RuledTableDetector.h"
#include "TableStatistics.h"

namespace {

constexpr size_t kMinRules = 8;
constexpr size_t kMaxDetectedRules = 5000;
// Collecting stops one past this, at 10001 rules, which is enough for Detect to tell that there
// are too many.
constexpr size_t kMaxCollectedRules = 10000;

tHVLine BorderFromRule(const RuledSegment& rule) {
  tHVLine line;
  line.id = 0;
  line.order = 0;
  line.colour = RuledSegmentColour(rule);
  line.x = rule.left;
  line.y = rule.top;
  line.width = static_cast<int32_t>(int64_t(rule.right) - rule.left);
  line.height = static_cast<int32_t>(int64_t(rule.bottom) - rule.top);
  return line;
}

// The limits fall, so the first one exceeded is the only one counted: 1300 ms counts under 1200,
// and exactly 100 ms as short.
void CountDetectionTime(DocumentContext* document, double ms) {
  static const struct {
    double over;
    int statistic;
  } buckets[] = {{2000, kStatRuledTime2000}, {1500, kStatRuledTime1500}, {1200, kStatRuledTime1200},
                 {1000, kStatRuledTime1000}, {500, kStatRuledTime500},   {200, kStatRuledTime200},
                 {100, kStatRuledTime100}};
  for (const auto& b : buckets)
    if (ms > b.over) return CountStatistic(document, b.statistic);
  CountStatistic(document, kStatRuledTimeShort);
}

// Halving the range keeps the difference of two edges within 32 bits: 1073741823 less -1073741824
// is 2147483647, which just fits.
int32_t RoundedEdge(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

// The detector's answers for these rules; empty when it is not run or runs out of memory, which
// fails this page's ruled tables only.
std::vector<RuledTableDesc> Detect(RuledTableDetector& detector, const RuleList& rules, int32_t width, int32_t height,
                                   DocumentContext* document) {
  if (rules.size() < kMinRules) {
    CountStatistic(document, kStatRuledTooFewRules);
    return {};
  }
  // The larger limit is tested first; after the smaller one it would never be reached.
  if (rules.size() > kMaxCollectedRules) {
    CountStatistic(document, kStatRuledFarTooManyRules);
    return {};
  }
  if (rules.size() > kMaxDetectedRules) {
    CountStatistic(document, kStatRuledTooManyRules);
    return {};
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<RuledTableDesc> tables;
  try {
    detector.Detect(rules, width, height, 1.0, document);
    tables = detector.GetTables();
  } catch (const std::bad_alloc&) {
    // A run that fails here is left out of the time statistics.
    CountStatistic(document, kStatRuledOutOfMemoryAtPage);
    return {};
  }
  const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  CountDetectionTime(document, elapsed);
  return tables;
}

// One cell per grid cell, each with the four borders of its grid cell; null when memory runs out.
PDFTable* TableFromGrid(const RuledTableDesc& desc, DocumentContext* document) {
  // Both the flag and the pointer must be there for the regular grid to be used. Only that grid
  // supplies spans and grid positions; cells of the plain grid are placed by their index alone.
  const bool regular = desc.hasRegularGrid == 1 && desc.regularGrid != nullptr;
  const ResolvedGrid* grid = regular ? desc.regularGrid : desc.grid;
  if (grid == nullptr) return nullptr;
  std::unique_ptr<PDFTable> table(new (std::nothrow) PDFTable());
  if (table == nullptr) return nullptr;
  table->SetDocument(document);
  for (size_t i = 0; i < grid->rows.size(); ++i) {
    const auto& cells = grid->rows[i].cells;
    for (size_t j = 0; j < cells.size(); ++j) {
      const TableGridCell& w = cells[j];
      table->AddCell(static_cast<int32_t>(i), static_cast<int32_t>(j));
      // The setters below work on the current cell, so without one the build ends, and the
      // unique_ptr frees the table begun.
      if (table->GetCurrentCell() < 0) return nullptr;
      if (regular) {
        table->SetCellRowSpan(w.rowSpan);
        table->SetCellColumnSpan(w.columnSpan);
        table->SetCellGridRow(w.gridRow);
        table->SetCellGridColumn(w.gridColumn);
      }
      table->SetCellLeftBorder(BorderFromRule(w.leftBorder));
      table->SetCellRightBorder(BorderFromRule(w.rightBorder));
      table->SetCellTopBorder(BorderFromRule(w.topBorder));
      table->SetCellBottomBorder(BorderFromRule(w.bottomBorder));
    }
  }
  // From here the caller holds the table.
  return table.release();
}

// Border pieces are consumed and their shapes kept out of the table; every other piece of the
// region that the detector did not throw away keeps its shape out too. Overhanging pieces stay.
void MarkPieces(tHVLine* first, const RuledTableDesc& desc) {
  const std::unordered_set<int32_t> overhanging(desc.overhangingSources.begin(), desc.overhangingSources.end());
  const std::unordered_set<int32_t> border(desc.borderSources.begin(), desc.borderSources.end());
  const std::unordered_set<int32_t> discarded(desc.discardedSources.begin(), desc.discardedSources.end());
  for (tHVLine* p = first; p != nullptr; p = p->next) {
    // Tested before the border set, so a piece named in both stays unmarked.
    if (p->deleted || overhanging.count(p->id) != 0) continue;
    if (border.count(p->id) != 0) p->consumed = p->ownerExcluded = true;
    else if (discarded.count(p->id) == 0) p->ownerExcluded = true;
  }
}

void ClearMarks(tHVLine* first) {
  for (tHVLine* p = first; p != nullptr; p = p->next) p->consumed = p->ownerExcluded = false;
}

// Chooses the grid by the same test as TableFromGrid; the two must stay in step for the statistics
// to describe the table built.
size_t RuledCellCount(const RuledTableDesc& desc) {
  const ResolvedGrid* grid = desc.hasRegularGrid == 1 && desc.regularGrid != nullptr ? desc.regularGrid : desc.grid;
  return grid != nullptr ? grid->ruledCells.size() : 0;
}

void CountInstalled(DocumentContext* document, const RuledTableDesc& desc) {
  CountStatistic(document, kStatRuledInstalled);
  static const int bySize[] = {kStatRuledInstalled2Cells, kStatRuledInstalled3Cells, kStatRuledInstalled4Cells,
                               kStatRuledInstalled5Cells};
  const size_t cells = RuledCellCount(desc);
  // Sizes 2 to 5 map to entries 0 to 3; other sizes count only in the total.
  if (cells >= 2 && cells <= 5) CountStatistic(document, bySize[cells - 2]);
  if (desc.grid != nullptr && desc.grid->borderColourCount > 1) CountStatistic(document, kStatRuledInstalledColoured);
}

}  // namespace

// Turns the pieces into rules that keep their piece's id, and it is by these ids that MarkPieces
// finds the pieces behind each grid again. Returns the number of tables installed; a grid that
// isn't built, or a table that is refused, is counted and passed over without stopping the others.
int PDFObjectDomain::CollectHVLinesFromPathsForNewTable() {
  tHVLineList list;
  BuildHVLines(list, true, false, true);
  TraceStage("CollectHVLinesFromPathsForNewTable", list.first);
  int installed = 0;
  try {
    RuleList rules;
    // Each edge is clamped, while width and height go in as they are.
    for (tHVLine* p = list.first; p != nullptr && rules.size() <= kMaxCollectedRules; p = p->next)
      rules.push_back(RuledSegmentFromPiece(RoundedEdge(p->x), RoundedEdge(p->y), p->width, p->height, p->colour, p->id));
    RuledTableDetector detector;
    const std::vector<RuledTableDesc> tables = Detect(detector, rules, pageWidth_, pageHeight_, document_);
    for (const RuledTableDesc& desc : tables) {
      if (desc.kind == kRuledTableNotResolved) CountStatistic(document_, kStatRuledNotResolved);
      else if (desc.kind == kRuledTableRejected) CountStatistic(document_, kStatRuledRejected);
      else if (desc.kind != kRuledTableBuilt) CountStatistic(document_, kStatRuledOtherKind);
      if (desc.kind != kRuledTableBuilt) continue;
      PDFTable* table = TableFromGrid(desc, document_);
      if (table == nullptr) {
        CountStatistic(document_, kStatRuledOutOfMemoryAtPage);
        continue;
      }
      // The marks go on before InstallTable, which is given the same pieces.
      MarkPieces(list.first, desc);
      // Measured before the table is handed over. From 120 up it counts as wide, from 40 to 119 as
      // medium, and below that not at all.
      const int widest = table->GetMaxBorderWidth();
      if (widest >= 120) CountStatistic(document_, kStatRuledBorderWide);
      else if (widest >= 40) CountStatistic(document_, kStatRuledBorderMedium);
      if (InstallTable(table, list.first, true)) {
        ++installed;
        CountInstalled(document_, desc);
      } else {
        // The refused table's marks must come off, or they would still be on the pieces when the
        // next grid is installed.
        ClearMarks(list.first);
        CountStatistic(document_, kStatRuledRefused);
      }
    }
  } catch (const std::bad_alloc&) {
    // Tables installed before memory ran out stay and are still counted, and the tidying below
    // runs either way.
    CountStatistic(document_, kStatRuledOutOfMemoryAtPage);
  }
  // The pieces point at path segments through their sources, so they are freed before the paths
  // are tidied.
  FreeHVLines(list);
  RemoveEmptyPaths();
  Compact();
  SortByOrderNumber();
  return installed;
}
