#pragma once
// A region of the page that may hold one ruled table, with the rules lying strictly inside it.
#include "RuledRect.h"
#include "RuledSegment.h"

struct RuledTableCandidate {
  RuledRect rect{0, 0, -1, -1};
  RuleList horizontal;
  RuleList vertical;
};
