// Collecting a path and turning it into a freeform shape.
#include <algorithm>
#include <new>

#include "ClampedMath.h"
#include "OfficeDrawing.h"
#include "OfficeDrawingProperties.h"

namespace {

constexpr int kMaxSegmentCount = 8191;
constexpr uint32_t kMaxWrittenSegments = 65528;

uint16_t SegmentWord(int type, int count) { return uint16_t(type << 13 | (count & 0x1FFF)); }

bool Between(int32_t v, int32_t a, int32_t b) { return (a <= v && v <= b) || (b <= v && v <= a); }

struct Bounds {
  int32_t left, top, right, bottom;
};

Bounds PathBounds(const std::vector<OfficeDrawing::PathPoint>& path) {
  Bounds b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const auto& p : path) {
    if (p.Type() == OfficeDrawing::kClose) continue;
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  return b;
}

// Joins runs of line-tos and runs of curve-tos into one segment each; returns the segments.
uint32_t MergeSegments(std::vector<OfficeDrawing::PathPoint>& path) {
  uint32_t segments = 0;
  OfficeDrawing::PathPoint* previous = nullptr;
  for (auto& p : path) {
    int type = p.Type();
    if (type == OfficeDrawing::kVertex) continue;
    if (previous != nullptr && (type == OfficeDrawing::kLineTo || type == OfficeDrawing::kCurveTo) &&
        previous->Type() == type && previous->Count() + p.Count() <= kMaxSegmentCount) {
      p.segment = SegmentWord(type, previous->Count() + p.Count());
      previous->segment = SegmentWord(OfficeDrawing::kVertex, 0);
    } else {
      ++segments;
    }
    previous = &p;
  }
  return segments;
}

uint16_t Clamp16(int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, 0xFFFF)); }

// The vertex and segment arrays (each with its 6-byte array header) as complex data.
void AppendGeometry(OfficeArtPropertyTable& table, const std::vector<OfficeDrawing::PathPoint>& path,
                    const Bounds& b, uint32_t vertices, uint32_t segments) {
  table.AppendWord(uint16_t(vertices));
  table.AppendWord(uint16_t(vertices));
  table.AppendWord(0xFFF0);  // elements of two 16-bit values
  for (const auto& p : path) {
    if (p.Type() == OfficeDrawing::kClose) continue;
    table.AppendWord(Clamp16(int64_t(p.x) - b.left));
    table.AppendWord(Clamp16(int64_t(p.y) - b.top));
  }
  table.AppendWord(uint16_t(segments + 1));
  table.AppendWord(uint16_t((segments + 4) / 4 * 4));
  table.AppendWord(2);
  for (const auto& p : path)
    if (p.Type() != OfficeDrawing::kVertex) table.AppendWord(p.segment);
  table.AppendWord(0x8000);
}

}  // namespace

void OfficeDrawing::BeginPath() { path_.clear(); }

void OfficeDrawing::MoveTo(int32_t x, int32_t y) { AddPathPoint(x, y, kMoveTo, 0); }

void OfficeDrawing::LineTo(int32_t x, int32_t y) { AddPathPoint(x, y, kLineTo, 1); }

void OfficeDrawing::CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  AddPathPoint(x1, y1, kVertex, 0);
  AddPathPoint(x2, y2, kVertex, 0);
  AddPathPoint(x3, y3, kCurveTo, 1);
}

void OfficeDrawing::ClosePath() { AddPathPoint(0, 0, kClose, 1); }

void OfficeDrawing::AddPathPoint(int32_t x, int32_t y, int type, int count) {
  PathPoint point{x, y, SegmentWord(type, count)};
  size_t n = path_.size();
  if (type == kLineTo && n >= 1) {
    const PathPoint& last = path_[n - 1];
    if (last.Type() == kLineTo && last.x == x && last.y == y) return;  // repeated point
    if (n >= 2 && last.Type() == kLineTo && path_[n - 2].Type() == kLineTo) {
      const PathPoint& first = path_[n - 2];
      // Three points on one horizontal or vertical line: the middle one moves to the new one.
      bool horizontal = first.y == last.y && last.y == y && Between(last.x, first.x, x);
      bool vertical = first.x == last.x && last.x == x && Between(last.y, first.y, y);
      if (horizontal || vertical) {
        path_[n - 1].x = x;
        path_[n - 1].y = y;
        return;
      }
    }
  }
  try {
    if (path_.capacity() == 0) path_.reserve(1024);
    path_.push_back(point);
  } catch (const std::bad_alloc&) {
    // The point is dropped.
  }
}

bool OfficeDrawing::PaintPath(FSPA* anchor, bool anchoredToParagraph, int32_t paragraphTop,
                              bool behindText, const char* link, const uint8_t* clientAnchor,
                              int anchorLength) {
  if (path_.size() < 2 || path_[0].Type() == kClose) {
    path_.clear();
    return false;
  }
  Bounds b = PathBounds(path_);
  OfficeDrawingShape* shape = NewShape(OfficeDrawingShape::kFreeform, OfficeDrawingShape::kAdded);
  if (shape == nullptr) {
    path_.clear();
    return false;
  }
  *anchor = FSPA{shape->spid, b.left, b.top, b.right, b.bottom, FSPA::kPageAnchored, 0};
  if (anchoredToParagraph) {
    anchor->yaTop = Clamped32(int64_t(b.top) - paragraphTop);
    anchor->yaBottom = Clamped32(int64_t(b.bottom) - paragraphTop + 1);
    anchor->flags = FSPA::kParagraphAnchored;
  }
  shape->SetClientAnchor(clientAnchor, anchorLength);

  uint32_t segments = MergeSegments(path_);
  uint32_t closes = uint32_t(std::count_if(path_.begin(), path_.end(),
                                           [](const PathPoint& p) { return p.Type() == kClose; }));
  uint32_t vertices = uint32_t(path_.size()) - closes;
  if (vertices > kMaxCompleteVertices) {
    complete_ = false;
    ++longPaths_;
  }
  bool geometry = vertices <= kMaxWrittenVertices && segments <= kMaxWrittenSegments;
  if (!geometry) ++pathsWithoutPoints_;
  if (geometry) AppendGeometry(shape->primary, path_, b, vertices, segments);

  OfficeArtPropertyTable& p = shape->primary;
  p.Add(officeart::kGeoRight, false, false, Clamped32(int64_t(b.right) - b.left));
  p.Add(officeart::kGeoBottom, false, false, Clamped32(int64_t(b.bottom) - b.top));
  p.Add(officeart::kShapePath, false, false, 4);
  if (geometry) {
    p.Add(officeart::kPVertices, true, true, int32_t(4 * vertices));
    p.Add(officeart::kPSegmentInfo, true, true, int32_t(2 * segments + 8));
  }
  ApplyFillStyle(*shape);
  ApplyLineStyle(*shape);
  int32_t buttons = AttachHyperlink(*shape, link) ? officeart::kLinkButton : 0;
  if (behindText) buttons |= officeart::kBehindText;
  if (buttons) p.Add(officeart::kGroupShapeBooleans, false, false, buttons);
  shape->tertiary.Add(officeart::kPosRelH, false, false, officeart::kRelativeToPage);
  // A shape set from its paragraph has no vertical reference of its own: readers take the
  // anchor's (the paragraph, which its offsets are measured from), as the property's default is;
  // a value written was read as the anchor's line by one reader and as the page by another.
  if (!anchoredToParagraph) shape->tertiary.Add(officeart::kPosRelV, false, false, officeart::kRelativeToPage);
  path_.clear();
  return true;
}
