#pragma once
// One result of a ruled-table detection: a table the grid resolver accepted (kind 1), a cell set
// it refused (kind 2) or a region refused before cells were made (kind 4). The grids belong to
// the detector and live as long as it does.
#include <cstdint>
#include <vector>

#include "RuledRect.h"
#include "RuledSegment.h"

struct ResolvedGrid;

enum RuledTableKind : int32_t {
  kRuledTableBuilt = 1,
  kRuledTableNotResolved = 2,
  kRuledTableRejected = 4,
};

struct RuledTableDesc {
  ResolvedGrid* grid = nullptr;
  int32_t kind = 0;
  std::vector<int32_t> borderSources;
  std::vector<int32_t> discardedSources;
  RuledRect rect;
  RuleList horizontal;
  RuleList vertical;
  uint8_t hasRegularGrid = 0;
  ResolvedGrid* regularGrid = nullptr;
  std::vector<int32_t> overhangingSources;
};
