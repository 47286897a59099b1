#pragma once
// Boolean operations on polygons of straight-edged contours (a scan-beam sweep). Contours may be
// concave, self-intersecting and nested; the inside of a polygon is decided by the even-odd rule over
// all of its contours, so a hole is simply a contour inside another one. Input hole flags are ignored;
// the result flags every contour as outer contour (0) or hole (1).
#include <cstdint>

struct tVertex {
  double x;
  double y;
};

// One closed contour: the last vertex joins the first.
struct tContour {
  int32_t count;
  tVertex* vertices;
};

// count contours; hole[i] is 1 when contour i is a hole. Arrays are malloc'ed (polyfree frees them).
struct tPolygon {
  int32_t count;
  int32_t* hole;
  tContour* contour;
};

enum tClipOperation : int32_t {
  CLIP_DIFFERENCE = 0,  // subject minus clip
  CLIP_INTERSECTION = 1,
  CLIP_XOR = 2,
  CLIP_UNION = 3,
};

// Computes op(subject, clip) into result, which receives newly allocated arrays; result may be the
// same object as subject or clip (that input is then replaced). The inputs are otherwise unchanged.
// Returns false with an empty result when an input is malformed (negative counts, missing arrays,
// NaN or infinite vertices) or memory runs out; callers treat an empty result as nothing left.
bool polyclip(tClipOperation op, tPolygon* subject, tPolygon* clip, tPolygon* result);

// Frees every contour's vertices, the hole flags and the contours; count 0, pointers null.
void polyfree(tPolygon* polygon);
