#pragma once
// Path elements into PDFShape objects: the library's path words decoded into segments in the
// page-matrix space of the reading pass, filled rectangles drawn as four lines collapsed into one
// rectangle, and long stroked paths cut into pieces that later stages handle in bounded time.
#include <cstdint>
#include <memory>
#include <vector>

#include "ASFixed.h"
#include "PDEContent.h"

class PDFGraphicState;
class PDFShape;

// A new shape owned by the caller, or null (no data, malformed data, nothing left, or a white path
// painted with Darken, which changes nothing). highlight: the clip reader's look (a light red fill
// at a quarter opacity).
PDFShape* BuildShapeFromPath(PDEPath path, const ASFixedMatrix* matrix, const PDFGraphicState* gs, ASFixed fillAlpha,
                             ASFixed strokeAlpha, bool highlight, int blendMode);

// A move-to, three line-tos along the axes (a line-to back to the start and a close-path may
// follow) at the very end of the path words becomes one rectangle op; *count shrinks accordingly.
void collapserectpath(int32_t* words, int32_t* count);

// Stroked paths of more points than this are cut into pieces of about half as many.
inline constexpr int kMaxStrokePoints = 8000;
inline constexpr int kStrokePiecePoints = 4000;

// The pieces of a long stroked, unfilled shape: its segments dealt in order into style copies, a
// new piece starting at a move-to or rectangle once the current one has kStrokePiecePoints points.
std::vector<std::unique_ptr<PDFShape>> SplitLongStroke(PDFShape* shape);
