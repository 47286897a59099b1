#pragma once
// One colour of a colour census of a rule list: its rules (copies, in list order) and their
// positions in the list.
#include <cstdint>
#include <vector>

#include "RuledSegment.h"

struct RuledColourGroup {
  int32_t R = 0;
  int32_t G = 0;
  int32_t B = 0;
  int32_t count = 0;
  RuleList rules;
  std::vector<int32_t> indexes;
};
