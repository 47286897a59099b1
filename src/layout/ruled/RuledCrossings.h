#pragma once
// Where the horizontal and vertical rules of one candidate table cross, kept compactly: a crossing
// is a (row rule, column rule) pair, and its point is the row rule's middle y and the column
// rule's middle x, so one int32 per crossing is enough.
#include <cstdint>
#include <optional>
#include <vector>

#include "RuledSegment.h"
#include "RuledToleranceTable.h"

struct RuledCrossing {
  int32_t x = -1;
  int32_t y = -1;
  int32_t hIndex = -1;
  int32_t vIndex = -1;
};

class RuledCrossings {
 public:
  // reach: how far right of a row rule's end a column rule may stand and still cross it.
  RuledCrossings(const RuleList& h, const RuleList& v, const RuledToleranceTable& tolerances, int64_t reach);

  size_t Count() const { return columns_.size(); }
  // The crossings in row-major order (row rule, then column rule).
  RuledCrossing At(size_t index) const;
  bool Has(int32_t hIndex, int32_t vIndex) const;

  // The first crossing o, rows then columns after q, such that o, (o's row, q's column) and
  // (q's row, o's column) all cross and o lies more than minSize right of and below q.
  // Spends budget on the work done; nullopt when there is none or the budget ran out.
  // tooClose is raised when crossings were passed over for lying too close to q.
  std::optional<RuledCrossing> FindOppositeCorner(const RuledCrossing& q, int64_t minSize, int64_t& budget,
                                                  bool& tooClose) const;

 private:
  RuledCrossing Make(int32_t hIndex, int32_t vIndex) const;
  // Row i's crossings are columns_[rowStart_[i] .. rowStart_[i + 1]), column indices ascending.
  std::vector<int32_t> columns_;
  std::vector<size_t> rowStart_;
  // For each column rule, the row rules crossing it, ascending.
  std::vector<std::vector<int32_t>> rowsOfColumn_;
  std::vector<int32_t> rowY_;
  std::vector<int32_t> columnX_;
};
