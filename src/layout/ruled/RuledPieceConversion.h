#pragma once
// The seam between the domain's rule pieces ({x, y, width, height}, colour 0x00BBGGRR, id) and
// the detector's records, in both directions.
#include <cstdint>

#include "RuledSegment.h"

// One piece as a detector rule: its rectangle, its colour split into components, its id.
RuledSegment RuledSegmentFromPiece(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour, int32_t id);

// A rule's colour as 0x00BBGGRR, each component taken as its low byte.
int32_t RuledSegmentColour(const RuledSegment& rule);
