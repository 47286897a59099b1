#pragma once
// The gutters between columns of running text that a domain's line pieces show, so that no line
// is joined across one: the map leaves columns in one region when a paragraph across the page
// stands right above them, and their lines share baselines.
#include <cstdint>
#include <vector>

#include "PageSections.h"

class PDFTextRun;

class TextGutters {
 public:
  // From the horizontal chains headed among runs (each a piece of a line).
  explicit TextGutters(const std::vector<PDFTextRun*>& runs);
  // Whether a gutter stands between a piece ending at end and one starting at start, on baseline.
  bool Parts(int64_t end, int64_t start, int64_t baseline) const;

 private:
  std::vector<ColumnGutter> gutters_;
};
