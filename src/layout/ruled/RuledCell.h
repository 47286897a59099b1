#pragma once
// A cell found between four crossing points of a ruling-line grid, with the rules on its sides
// clipped to it. The grid resolver takes lists of these.
#include <cstdint>

#include "RuledSegment.h"

struct RuledCell {
  int32_t top = 0;
  int32_t left = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  RuledSegment leftBorder;
  RuledSegment topBorder;
  RuledSegment rightBorder;
  RuledSegment bottomBorder;
};
