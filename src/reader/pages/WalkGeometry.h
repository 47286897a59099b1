#pragma once
// Small helpers of the content walk: boxes of rectangles, paths, the unit square and text runs
// under a matrix, point tests, angles, joined strings, and whole streams read into memory.
#include <cstddef>
#include <string>
#include <vector>

#include "ASFixed.h"
#include "ASStm.h"
#include "CosObj.h"
#include "PDEContent.h"
#include "PDEText.h"

// {min x, min y, max x, max y} in the rectangle's {left, top, right, bottom}.
ASFixedRect makerect(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2);
// The box of every point of the path's data mapped through the matrix (a rectangle by its four
// corners); false when the path has no point.
bool pathbounds(PDEPath path, const ASFixedMatrix* matrix, ASFixedRect* out);
// The box of the unit square's corners mapped through the matrix.
void unitsquarebounds(const ASFixedMatrix* matrix, ASFixedRect* out);
// Widens *out (a makerect box) by every run's quad mapped through the matrix; a run whose quad
// cannot be read is left out.
void textrunsbounds(PDEText text, const ASFixedMatrix* matrix, ASFixedRect* out);
// Both coordinates differ by at most one unit.
bool pointsnear(const ASFixedPoint& p, const ASFixedPoint& q);
double pointdistance(double x1, double y1, double x2, double y2);
// a + b brought into [0, 2 pi).
double normalizeangle(double a, double b);
// Every point mapped through the matrix in place.
void transformpoints(std::vector<ASFixedPoint>& points, const ASFixedMatrix* matrix);
// s1, a blank when asked, then s2.
std::u16string joinwstrings(const char16_t* s1, size_t len1, const char16_t* s2, size_t len2, bool blank);

// Reads the stream to its end in blocks of 4,096 bytes and closes it; the byte count. At most
// capacity bytes are copied into buffer (none when it is null), so a first call with none gives
// the size and a second fills a buffer of that size. A null stream gives 0.
size_t read_stm_data(ASStm stream, void* buffer, size_t capacity);
// The same for a stream object's decoded data.
size_t read_cos_stream_data(CosObj stream, void* buffer, size_t capacity);
