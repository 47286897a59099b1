#pragma once
// The points of one free-form shape as the shape properties want them: each point carries a
// segment word (type << 13 | count); curves keep their two control points as vertices without a
// segment of their own.
#include <cstdint>
#include <string>
#include <vector>

struct RTFPathBounds {
  int32_t left, top, right, bottom;
};

class RTFPath {
 public:
  enum PointType : uint16_t { kLineTo = 0, kCurveTo = 1, kMoveTo = 2, kClose = 3, kVertexOnly = 7 };

  void Clear() { points_.clear(); }
  void MoveTo(int32_t x, int32_t y) { Add(kMoveTo, 0, x, y); }
  void LineTo(int32_t x, int32_t y) { Add(kLineTo, 1, x, y); }
  void CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
  void ClosePath() { Add(kClose, 1, 0, 0); }

  // False when there is nothing to paint: fewer than 2 points, or a path that begins with a close.
  bool Bounds(RTFPathBounds* bounds) const;
  // Joins runs of line-tos (and of curve-tos) into one segment each, as long as the count fits
  // in the 13 bits of a segment word.
  void MergeRuns();
  // The pVerticies and pSegmentInfo shape properties, vertices relative to the bounds' corner.
  void AppendVertexProperties(std::string& out, const RTFPathBounds& bounds) const;

 private:
  struct Point {
    int32_t x, y;
    uint16_t type, count;
  };
  void Add(uint16_t type, uint16_t count, int32_t x, int32_t y) { points_.push_back({x, y, type, count}); }

  std::vector<Point> points_;
};
