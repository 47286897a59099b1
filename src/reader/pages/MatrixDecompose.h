#pragma once
// The rotation, scales and mirroring of a 16.16 matrix, as the readers and writers need them.
#include "ASFixed.h"

class DocumentContext;

// angle: degrees in 16.16 in [0, 360) of the x axis; xScale, yScale: lengths of the axes (16.16);
// mirrored: 1 when the y axis turns the other way. True when the axes are perpendicular (within
// 0.03 radians); a skewed matrix still fills the outputs, gives false and is counted.
bool DecomposeMatrix(const ASFixedMatrix* m, int* angle, int* xScale, int* yScale, int* mirrored,
                     DocumentContext* context = nullptr);
