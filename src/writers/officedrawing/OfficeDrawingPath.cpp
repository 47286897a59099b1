// Collecting a path and turning it into a freeform shape.
#include <algorithm>
#include <cmath>
#include <new>

#include "ClampedMath.h"
#include "OfficeDrawing.h"
#include "OfficeDrawingProperties.h"

namespace {

constexpr int kMaxSegmentCount = 8191;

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

// The segments MergeSegments would leave of points [begin, end), without changing them.
uint32_t CountMergedSegments(const std::vector<OfficeDrawing::PathPoint>& path, size_t begin, size_t end) {
  uint32_t segments = 0;
  int previousType = -1;
  int previousCount = 0;
  for (size_t i = begin; i < end; ++i) {
    int type = path[i].Type();
    if (type == OfficeDrawing::kVertex) continue;
    if ((type == OfficeDrawing::kLineTo || type == OfficeDrawing::kCurveTo) && previousType == type &&
        previousCount + path[i].Count() <= kMaxSegmentCount) {
      previousCount += path[i].Count();
    } else {
      ++segments;
      previousCount = path[i].Count();
    }
    previousType = type;
  }
  return segments;
}

uint32_t CountVertices(const std::vector<OfficeDrawing::PathPoint>& path, size_t begin, size_t end) {
  return uint32_t(std::count_if(path.begin() + std::ptrdiff_t(begin), path.begin() + std::ptrdiff_t(end),
                                [](const OfficeDrawing::PathPoint& p) { return p.Type() != OfficeDrawing::kClose; }));
}

bool Fits(uint32_t vertices, uint32_t segments) {
  return vertices <= OfficeDrawing::kMaxWrittenVertices && segments <= OfficeDrawing::kMaxWrittenSegments;
}

// LibreOffice joins the end of a cut piece of more than about 32,000 points back to its start with a
// stray line; pieces of this size draw as the whole did.
constexpr uint32_t kCutPieceVertices = 32000;

// Cuts one subpath too long for a shape into consecutive open pieces that share their joining
// points; a close becomes a line back to the subpath's start, as a piece has no start of its own.
void CutSubpath(const std::vector<OfficeDrawing::PathPoint>& path, size_t begin, size_t end,
                std::vector<std::vector<OfficeDrawing::PathPoint>>& pieces) {
  using Point = OfficeDrawing::PathPoint;
  const Point start = path[begin];
  std::vector<Point> piece{path[begin]};
  Point current = start;
  // Raw segments never merge below their count, so counting them keeps a piece within bounds.
  uint32_t vertices = 1, segments = 1;
  size_t i = begin + 1;
  while (i < end) {
    size_t next = i;
    while (next < end && path[next].Type() == OfficeDrawing::kVertex) ++next;  // curve control points
    next = std::min(next + 1, end);
    std::vector<Point> segment(path.begin() + std::ptrdiff_t(i), path.begin() + std::ptrdiff_t(next));
    if (segment.back().Type() == OfficeDrawing::kClose)
      segment.back() = Point{start.x, start.y, SegmentWord(OfficeDrawing::kLineTo, 1)};
    if (vertices + uint32_t(segment.size()) > kCutPieceVertices || !Fits(vertices + uint32_t(segment.size()), segments + 1)) {
      pieces.push_back(std::move(piece));
      piece.assign(1, Point{current.x, current.y, SegmentWord(OfficeDrawing::kMoveTo, 0)});
      vertices = segments = 1;
    }
    piece.insert(piece.end(), segment.begin(), segment.end());
    vertices += uint32_t(segment.size());
    ++segments;
    current = segment.back();
    i = next;
  }
  pieces.push_back(std::move(piece));
}

struct XY {
  int32_t x, y;
};
using Outline = std::vector<XY>;

// The part of a closed outline on one side of a horizontal line (edges cut where they cross it).
Outline ClipAt(const Outline& in, int32_t limit, bool keepBelow) {
  Outline out;
  const auto inside = [&](const XY& p) { return keepBelow ? p.y >= limit : p.y <= limit; };
  for (size_t i = 0; i < in.size(); ++i) {
    const XY& previous = in[i == 0 ? in.size() - 1 : i - 1];
    const XY& current = in[i];
    if (inside(current) != inside(previous)) {
      double t = double(limit - previous.y) / double(current.y - previous.y);
      out.push_back({int32_t(std::lround(previous.x + t * (double(current.x) - previous.x))), limit});
    }
    if (inside(current)) out.push_back(current);
  }
  return out;
}

// A filled path of straight edges as its outlines; false when it has curves.
bool Outlines(const std::vector<OfficeDrawing::PathPoint>& path, std::vector<Outline>& outlines) {
  XY start{0, 0};
  bool open = false;
  for (const auto& p : path) {
    int type = p.Type();
    if (type == OfficeDrawing::kCurveTo || type == OfficeDrawing::kVertex) return false;
    if (type == OfficeDrawing::kClose) {
      open = false;
    } else if (type == OfficeDrawing::kMoveTo || !open) {
      start = type == OfficeDrawing::kMoveTo ? XY{p.x, p.y} : start;
      outlines.emplace_back(1, type == OfficeDrawing::kMoveTo ? XY{p.x, p.y} : start);
      if (type != OfficeDrawing::kMoveTo) outlines.back().push_back({p.x, p.y});
      open = true;
    } else {
      outlines.back().push_back({p.x, p.y});
    }
  }
  return true;
}

std::vector<OfficeDrawing::PathPoint> OutlinesAsPath(const std::vector<Outline>& outlines) {
  std::vector<OfficeDrawing::PathPoint> path;
  for (const Outline& o : outlines) {
    path.push_back({o[0].x, o[0].y, SegmentWord(OfficeDrawing::kMoveTo, 0)});
    for (size_t i = 1; i < o.size(); ++i) path.push_back({o[i].x, o[i].y, SegmentWord(OfficeDrawing::kLineTo, 1)});
    path.push_back({0, 0, SegmentWord(OfficeDrawing::kClose, 1)});
  }
  return path;
}

// The outlines cut into bands across the page, each within one shape's limits: every band holds
// the parts of all outlines inside it, so it fills exactly as the whole path does there. False
// when a band too thin to cut again is still beyond the limits.
bool CutIntoBands(const std::vector<Outline>& outlines, int32_t top, int32_t bottom,
                  std::vector<std::vector<OfficeDrawing::PathPoint>>& pieces) {
  std::vector<Outline> band;
  for (const Outline& o : outlines) {
    Outline clipped = ClipAt(ClipAt(o, top, true), bottom, false);
    if (clipped.size() >= 3) band.push_back(std::move(clipped));
  }
  if (band.empty()) return true;
  std::vector<OfficeDrawing::PathPoint> path = OutlinesAsPath(band);
  if (Fits(CountVertices(path, 0, path.size()), CountMergedSegments(path, 0, path.size()))) {
    pieces.push_back(std::move(path));
    return true;
  }
  if (bottom - top < 2) return false;
  int32_t middle = top + (bottom - top) / 2;
  return CutIntoBands(band, top, middle, pieces) && CutIntoBands(band, middle, bottom, pieces);
}

}  // namespace

// Whole subpaths in order, as many to a piece as the format's limits take; an open subpath too long
// on its own is cut. A filled path stays whole (written as its box) unless its pieces lie apart.
std::vector<std::vector<OfficeDrawing::PathPoint>> OfficeDrawing::SplitPath(const std::vector<PathPoint>& path,
                                                                              bool filled, bool stroked) {
  const bool cutSubpaths = !filled;
  // Bands would show their cuts when stroked.
  const auto whole = [&] { return stroked ? std::vector<std::vector<PathPoint>>{path} : FilledInBands(path); };
  std::vector<std::vector<PathPoint>> pieces;
  std::vector<PathPoint> piece;
  uint32_t vertices = 0, segments = 0;
  const auto flush = [&] {
    if (piece.size() >= 2) pieces.push_back(std::move(piece));
    piece.clear();
    vertices = segments = 0;
  };
  size_t begin = 0;
  while (begin < path.size()) {
    size_t end = begin + 1;
    while (end < path.size() && path[end].Type() != kMoveTo) ++end;
    uint32_t v = CountVertices(path, begin, end);
    uint32_t s = CountMergedSegments(path, begin, end);
    if (!Fits(vertices + v, segments + s)) flush();
    if (Fits(v, s)) {
      piece.insert(piece.end(), path.begin() + std::ptrdiff_t(begin), path.begin() + std::ptrdiff_t(end));
      vertices += v;
      segments += s;
    } else if (cutSubpaths) {
      CutSubpath(path, begin, end, pieces);
    } else {
      return whole();
    }
    begin = end;
  }
  flush();
  if (!cutSubpaths) {
    // Outlines filled apart fill the same only where their pieces do not meet (a hole in another
    // piece would be filled): otherwise the path is cut into bands.
    std::vector<Bounds> boxes;
    for (const auto& p : pieces) boxes.push_back(PathBounds(p));
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        if (boxes[i].left <= boxes[j].right && boxes[j].left <= boxes[i].right &&
            boxes[i].top <= boxes[j].bottom && boxes[j].top <= boxes[i].bottom)
          return whole();
  }
  return pieces;
}

// A filled path of straight edges cut into bands; one with curves, or too dense to cut, stays whole.
std::vector<std::vector<OfficeDrawing::PathPoint>> OfficeDrawing::FilledInBands(const std::vector<PathPoint>& path) {
  std::vector<Outline> outlines;
  if (!Outlines(path, outlines)) return {path};
  Bounds b = PathBounds(path);
  std::vector<std::vector<PathPoint>> pieces;
  if (!CutIntoBands(outlines, b.top, b.bottom, pieces) || pieces.empty()) return {path};
  return pieces;
}

namespace {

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

void OfficeDrawing::BeginPath() {
  path_.clear();
  pieces_.clear();
}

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
  if (!pieces_.empty()) {
    path_ = std::move(pieces_.back());
    pieces_.pop_back();
  } else {
    if (path_.size() < 2 || path_[0].Type() == kClose) {
      path_.clear();
      return false;
    }
    const uint32_t vertices = CountVertices(path_, 0, path_.size());
    if (vertices > kMaxCompleteVertices) {
      complete_ = false;
      ++longPaths_;
    }
    if (!Fits(vertices, CountMergedSegments(path_, 0, path_.size()))) {
      // Too long for one shape: painted piece by piece, the next ones by the calls to come.
      pieces_ = SplitPath(path_, fill_.filled, line_.stroked);
      if (pieces_.size() > 1) ++splitPaths_;
      std::reverse(pieces_.begin(), pieces_.end());
      path_ = std::move(pieces_.back());
      pieces_.pop_back();
    }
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
  bool geometry = Fits(vertices, segments);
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
