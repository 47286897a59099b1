#pragma once
// Cutting a group of boxes along one axis at every gap that no box crosses: the step the page's
// reading order and its sections are found by.
#include <cstdint>
#include <vector>

#include "PageGeometry.h"

// Boxes may touch or overlap by a hair (a border's half width) and still stand apart.
inline constexpr int32_t kBoxSlack = 20;

using BoxGroup = std::vector<int>;  // indices into a list of boxes

// The group cut at every gap across the page (across) or down it that no box crosses, the boxes on
// either side at least `apart` apart (negative: overlapping by that much at most), in order along
// the axis; one part when there is no such gap. The group must not be empty.
std::vector<BoxGroup> CutBoxesAlong(const std::vector<PDFRect>& boxes, const BoxGroup& group, bool across,
                                    int32_t apart);

// How many columns the group stands in: its parts cut across the page.
size_t ColumnsOfBoxes(const std::vector<PDFRect>& boxes, const BoxGroup& group);
