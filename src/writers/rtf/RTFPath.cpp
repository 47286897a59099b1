#include "RTFPath.h"

#include <algorithm>

#include "RTFEscape.h"

namespace {
constexpr uint32_t kMaxSegmentCount = 8191;
}

void RTFPath::CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  Add(kVertexOnly, 0, x1, y1);
  Add(kVertexOnly, 0, x2, y2);
  Add(kCurveTo, 1, x3, y3);
}

bool RTFPath::Bounds(RTFPathBounds* bounds) const {
  if (points_.size() < 2 || points_[0].type == kClose) return false;
  bool any = false;
  for (const Point& p : points_) {
    if (p.type == kClose) continue;
    if (!any) *bounds = {p.x, p.y, p.x, p.y};
    any = true;
    bounds->left = std::min(bounds->left, p.x);
    bounds->top = std::min(bounds->top, p.y);
    bounds->right = std::max(bounds->right, p.x);
    bounds->bottom = std::max(bounds->bottom, p.y);
  }
  return any;
}

void RTFPath::MergeRuns() {
  uint16_t previousType = kVertexOnly;
  size_t previousSegment = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    Point& p = points_[i];
    if (p.type == kVertexOnly) continue;
    const bool sameRun = (p.type == kLineTo || p.type == kCurveTo) && p.type == previousType &&
                         uint32_t(p.count) + points_[previousSegment].count <= kMaxSegmentCount;
    if (sameRun) {
      p.count = uint16_t(p.count + points_[previousSegment].count);
      points_[previousSegment].type = kVertexOnly;
      points_[previousSegment].count = 0;
    }
    previousType = p.type;
    previousSegment = i;
  }
}

void RTFPath::AppendVertexProperties(std::string& out, const RTFPathBounds& bounds) const {
  size_t vertices = 0, segments = 0;
  for (const Point& p : points_) {
    vertices += p.type != kClose;
    segments += p.type != kVertexOnly;
  }
  out += "{\\sp{\\sn pVerticies}{\\sv 8;";
  AppendNumber(out, int64_t(vertices));
  for (const Point& p : points_) {
    if (p.type == kClose) continue;
    out += ";(";
    AppendNumber(out, int64_t(p.x) - bounds.left);
    out += ',';
    AppendNumber(out, int64_t(p.y) - bounds.top);
    out += ')';
  }
  out += "}}";
  out += "{\\sp{\\sn pSegmentInfo}{\\sv 2;";
  AppendNumber(out, int64_t(segments) + 1);
  for (const Point& p : points_) {
    if (p.type == kVertexOnly) continue;
    out += ';';
    AppendNumber(out, (uint32_t(p.type) << 13) | p.count);
  }
  out += ";32768}}\n";
}
