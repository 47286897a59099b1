// Shapes to and from the polygons of the polygon clipper.
#include <cstdlib>
#include <memory>
#include <vector>

#include "DocumentContext.h"
#include "ObjectStatistics.h"
#include "PDFShape.h"
#include "PathPoints.h"

namespace {

bool SameVertex(const tVertex& a, const tVertex& b) { return a.x == b.x && a.y == b.y; }

// v lies on the axis-parallel line from kept to next, between them.
bool OnVerticalRun(const tVertex& kept, const tVertex& v, const tVertex& next, int direction) {
  if (kept.x != v.x || v.x != next.x) return false;
  if (direction <= 0 && kept.y >= v.y && v.y >= next.y) return true;
  return direction >= 0 && kept.y <= v.y && v.y <= next.y;
}

bool OnHorizontalRun(const tVertex& kept, const tVertex& v, const tVertex& next, int direction) {
  if (kept.y != v.y || v.y != next.y) return false;
  return direction > 0 ? kept.x <= v.x && v.x <= next.x : kept.x >= v.x && v.x >= next.x;
}

// Removes every vertex but the first and the last that the test finds between the last kept
// vertex and the next one.
template <typename Test>
void RemoveRunMiddles(std::vector<tVertex>& v, Test onRun) {
  if (v.size() < 3) return;
  std::vector<tVertex> kept{v.front()};
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    if (!onRun(kept.back(), v[i], v[i + 1])) kept.push_back(v[i]);
  }
  kept.push_back(v.back());
  v.swap(kept);
}

void SimplifyContour(tContour& contour) {
  std::vector<tVertex> v;
  for (int32_t i = 0; i < contour.count; ++i) {
    if (v.empty() || !SameVertex(v.back(), contour.vertices[i])) v.push_back(contour.vertices[i]);
  }
  if (v.size() > 1 && SameVertex(v.back(), v.front())) v.pop_back();
  if (v.size() < 2) v.clear();
  RemoveRunMiddles(v, [](auto& k, auto& x, auto& n) { return OnVerticalRun(k, x, n, 0); });
  RemoveRunMiddles(v, [](auto& k, auto& x, auto& n) { return OnVerticalRun(k, x, n, -1); });
  RemoveRunMiddles(v, [](auto& k, auto& x, auto& n) { return OnHorizontalRun(k, x, n, 1); });
  RemoveRunMiddles(v, [](auto& k, auto& x, auto& n) { return OnHorizontalRun(k, x, n, -1); });
  // The cleaned contour never has more vertices than before: it fits the old array.
  contour.count = static_cast<int32_t>(v.size());
  std::copy(v.begin(), v.end(), contour.vertices);
  if (contour.count == 0) {
    std::free(contour.vertices);
    contour.vertices = nullptr;
  }
}

bool SameCycle(const tContour& a, const tContour& b) {
  const int32_t n = a.count;
  if (n != b.count) return false;
  if (n == 0) return true;
  for (int32_t start = 0; start < n; ++start) {
    for (int direction : {1, -1}) {
      bool same = true;
      for (int32_t i = 0; i < n && same; ++i) {
        same = SameVertex(a.vertices[i], b.vertices[((start + direction * i) % n + n) % n]);
      }
      if (same) return true;
    }
  }
  return false;
}

template <typename T>
T* Allocate(size_t n) {
  void* p = std::calloc(n == 0 ? 1 : n, sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

}  // namespace

void SimplifyPolygon(tPolygon& polygon) {
  for (int32_t c = 0; c < polygon.count; ++c) SimplifyContour(polygon.contour[c]);
}

bool PolygonsEqual(const tPolygon* a, const tPolygon* b) {
  if (a == nullptr || b == nullptr || a->count != b->count) return false;
  if (a->hole == nullptr || b->hole == nullptr || a->contour == nullptr || b->contour == nullptr) return false;
  for (int32_t c = 0; c < a->count; ++c) {
    if (a->hole[c] != b->hole[c] || !SameCycle(a->contour[c], b->contour[c])) return false;
  }
  return true;
}

bool PDFShape::ToPolygon(tPolygon* polygon, bool usePagePoints, bool strokeOutline, DocumentContext* context) {
  *polygon = tPolygon{0, nullptr, nullptr};
  std::unique_ptr<PDFShape> source(strokeOutline ? CreateStrokeOutline(usePagePoints) : CreateFlattened(usePagePoints));
  if (!source) return false;
  const int subpaths = source->GetSubpathCount();
  if (subpaths == 0) {
    CountStatistic(context, kStatShapeWithoutSubpaths);
    return false;
  }
  try {
    polygon->hole = Allocate<int32_t>(subpaths);
    polygon->contour = Allocate<tContour>(subpaths);
    polygon->count = subpaths;
    std::vector<tVertex> vertices;
    int c = -1;
    auto finish = [&] {
      if (c < 0) return;
      polygon->contour[c].vertices = Allocate<tVertex>(vertices.size());
      polygon->contour[c].count = static_cast<int32_t>(vertices.size());
      std::copy(vertices.begin(), vertices.end(), polygon->contour[c].vertices);
    };
    for (const PDFPathSegment& s : source->segments_) {
      if (s.kind == PDFSEG_MOVETO || s.kind == PDFSEG_RECT) {
        finish();
        ++c;
        vertices.clear();
      }
      if (c < 0) continue;  // nothing before the first subpath belongs to a contour
      auto vertex = [&](int p) {
        const PDFPoint q = PointOf(s, p, usePagePoints);
        return tVertex{static_cast<double>(q.x), static_cast<double>(q.y)};
      };
      switch (s.kind) {
        case PDFSEG_MOVETO:
        case PDFSEG_LINETO: vertices.push_back(vertex(0)); break;
        case PDFSEG_RECT:
          for (int p = 0; p < 4; ++p) vertices.push_back(vertex(p));
          break;
        case PDFSEG_CLOSEPATH:
          if (!vertices.empty()) vertices.push_back(vertices.front());
          break;
        default: polyfree(polygon); return false;
      }
    }
    finish();
  } catch (const std::exception&) {
    polyfree(polygon);
    return false;
  }
  SimplifyPolygon(*polygon);
  return true;
}

void PDFShape::SetFromPolygon(const tPolygon& polygon, bool pagePoints) {
  ClearSegments();
  SetMatrix(ASFixedMatrix{});
  for (int32_t c = 0; c < polygon.count; ++c) {
    const tContour& contour = polygon.contour[c];
    for (int32_t i = 0; i < contour.count; ++i) {
      PDFPathSegment s;
      s.kind = i == 0 ? PDFSEG_MOVETO : PDFSEG_LINETO;
      s.pointCount = 1;
      const int32_t x = TruncateToInt32(contour.vertices[i].x);
      const int32_t y = TruncateToInt32(contour.vertices[i].y);
      if (pagePoints) {
        s.pagePoints[0] = PDFPoint{x, y};
      } else {
        s.hasPDFPoints = true;
        s.pdfPoints[0] = ASFixedPoint{x, y};
      }
      if (!AddSegment(s, true)) break;
    }
    if (contour.count > 0) {
      PDFPathSegment close;
      close.kind = PDFSEG_CLOSEPATH;
      close.hasPDFPoints = !pagePoints;
      AddSegment(close, true);
    }
  }
  // Nothing left of the polygon: the shape has been clipped away.
  if (segments_.empty()) MarkDeleted();
}
