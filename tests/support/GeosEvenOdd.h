#pragma once
// GEOS as an independent check of the polygon clipper: a polygon of possibly self-intersecting,
// overlapping contours is turned into the valid GEOS geometry of its even-odd region (the linework
// is noded, polygonized, and each face kept when a point inside it is inside an odd number of
// contours). Only tests and benchmarks use this.
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <vector>

#include "PolygonClipper.h"

namespace geos_oracle {

struct Contour {
  std::vector<tVertex> v;
};
using Polygon = std::vector<Contour>;

// A tPolygon view of a test polygon; the vectors must outlive it.
struct Borrowed {
  std::vector<tContour> contours;
  std::vector<int32_t> holes;
  tPolygon polygon{0, nullptr, nullptr};
  explicit Borrowed(Polygon& p) {
    for (auto& c : p) contours.push_back(tContour{static_cast<int32_t>(c.v.size()), c.v.data()});
    holes.assign(p.size(), 0);
    polygon = tPolygon{static_cast<int32_t>(p.size()), holes.data(), contours.data()};
  }
};

inline void Notice(const char*, ...) {}

class Context {
 public:
  Context() : h_(GEOS_init_r()) {
    GEOSContext_setNoticeHandler_r(h_, Notice);
    GEOSContext_setErrorHandler_r(h_, Notice);
  }
  ~Context() { GEOS_finish_r(h_); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  GEOSContextHandle_t get() const { return h_; }

 private:
  GEOSContextHandle_t h_;
};

// Even-odd test of a point against every contour of the polygon.
inline bool InsideEvenOdd(const Polygon& p, double x, double y) {
  bool inside = false;
  for (const auto& c : p) {
    const size_t n = c.v.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const tVertex& a = c.v[i];
      const tVertex& b = c.v[j];
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
  }
  return inside;
}

inline GEOSGeometry* Ring(GEOSContextHandle_t h, const std::vector<tVertex>& v) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(v.size() + 1), 2);
  for (size_t i = 0; i <= v.size(); ++i) {
    const tVertex& p = v[i % v.size()];
    GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), p.x, p.y);
  }
  return GEOSGeom_createLineString_r(h, seq);
}

// The valid geometry of the polygon's even-odd region (caller destroys it).
inline GEOSGeometry* EvenOddRegion(GEOSContextHandle_t h, const Polygon& p) {
  std::vector<GEOSGeometry*> lines;
  for (const auto& c : p) {
    if (c.v.size() >= 3) lines.push_back(Ring(h, c.v));
  }
  if (lines.empty()) return GEOSGeom_createEmptyPolygon_r(h);
  GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(),
                                                  static_cast<unsigned>(lines.size()));
  GEOSGeometry* noded = GEOSUnaryUnion_r(h, all);
  GEOSGeom_destroy_r(h, all);
  if (noded == nullptr) throw std::runtime_error("GEOS could not node the linework");
  const GEOSGeometry* nodedRef = noded;
  GEOSGeometry* faces = GEOSPolygonize_r(h, &nodedRef, 1);
  GEOSGeom_destroy_r(h, noded);
  if (faces == nullptr) throw std::runtime_error("GEOS could not polygonize");
  std::vector<GEOSGeometry*> kept;
  for (int i = 0; i < GEOSGetNumGeometries_r(h, faces); ++i) {
    const GEOSGeometry* face = GEOSGetGeometryN_r(h, faces, i);
    GEOSGeometry* point = GEOSPointOnSurface_r(h, face);
    double x = 0;
    double y = 0;
    GEOSGeomGetX_r(h, point, &x);
    GEOSGeomGetY_r(h, point, &y);
    GEOSGeom_destroy_r(h, point);
    if (InsideEvenOdd(p, x, y)) kept.push_back(GEOSGeom_clone_r(h, face));
  }
  GEOSGeom_destroy_r(h, faces);
  GEOSGeometry* collection =
      GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, kept.data(), static_cast<unsigned>(kept.size()));
  GEOSGeometry* region = GEOSUnaryUnion_r(h, collection);
  GEOSGeom_destroy_r(h, collection);
  if (region == nullptr) throw std::runtime_error("GEOS could not union the faces");
  return region;
}

// The areas of a result that also holds lines and points (where inputs only touch), as one geometry.
inline GEOSGeometry* PolygonalPart(GEOSContextHandle_t h, GEOSGeometry* g) {
  if (g == nullptr || GEOSGeomTypeId_r(h, g) != GEOS_GEOMETRYCOLLECTION) return g;
  std::vector<GEOSGeometry*> parts;
  for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(h, g, i);
    const int type = GEOSGeomTypeId_r(h, part);
    if (type == GEOS_POLYGON || type == GEOS_MULTIPOLYGON) parts.push_back(GEOSGeom_clone_r(h, part));
  }
  GEOSGeom_destroy_r(h, g);
  GEOSGeometry* collection =
      GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, parts.data(), static_cast<unsigned>(parts.size()));
  GEOSGeometry* polygonal = GEOSUnaryUnion_r(h, collection);
  GEOSGeom_destroy_r(h, collection);
  return polygonal;
}

inline GEOSGeometry* Apply(GEOSContextHandle_t h, tClipOperation op, const GEOSGeometry* a, const GEOSGeometry* b) {
  switch (op) {
    case CLIP_DIFFERENCE: return PolygonalPart(h, GEOSDifference_r(h, a, b));
    case CLIP_INTERSECTION: return PolygonalPart(h, GEOSIntersection_r(h, a, b));
    case CLIP_XOR: return PolygonalPart(h, GEOSSymDifference_r(h, a, b));
    default: return PolygonalPart(h, GEOSUnion_r(h, a, b));
  }
}

inline int HoleCount(GEOSContextHandle_t h, const GEOSGeometry* g) {
  int holes = 0;
  for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(h, g, i);
    if (GEOSGeomTypeId_r(h, part) == GEOS_POLYGON) holes += GEOSGetNumInteriorRings_r(h, part);
  }
  return holes;
}

inline double Area(GEOSContextHandle_t h, const GEOSGeometry* g) {
  double area = 0;
  GEOSArea_r(h, g, &area);
  return area;
}

// A polygon of 1 to maxContours contours with 3 to maxVertices vertices each, coordinates from coord.
template <typename Coordinate>
Polygon RandomContours(std::mt19937& rng, int maxContours, int maxVertices, Coordinate coord) {
  std::uniform_int_distribution<int> contours(1, maxContours);
  std::uniform_int_distribution<int> vertices(3, maxVertices);
  Polygon p(contours(rng));
  for (auto& c : p) {
    c.v.resize(vertices(rng));
    for (auto& v : c.v) {
      const double x = coord(rng);
      v = tVertex{x, coord(rng)};
    }
  }
  return p;
}

// Random contours inside the square [0, size]: they cross themselves and each other, which makes
// holes.
inline Polygon RandomPolygon(std::mt19937& rng, int maxContours, int maxVertices, double size) {
  std::uniform_real_distribution<double> coord(0.0, size);
  return RandomContours(rng, maxContours, maxVertices, coord);
}

// Every coordinate on a coarse grid of step 10 in [0, 10 x cells]: edges meet in shared vertices, run
// along each other, and three or more cross in one point.
inline Polygon RandomGridPolygon(std::mt19937& rng, int maxContours, int maxVertices, int cells) {
  std::uniform_int_distribution<int> cell(0, cells);
  return RandomContours(rng, maxContours, maxVertices, [&](std::mt19937& r) { return cell(r) * 10.0; });
}

// A star-shaped contour around (cx, cy): n vertices at jittered, evenly spread angles (gaps below
// 1.5 x 360/n degrees) with radii in [r0, r1], so it never crosses itself.
inline Contour Star(std::mt19937& rng, double cx, double cy, double r0, double r1, int n) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Contour c;
  for (int i = 0; i < n; ++i) {
    const double a = (i + 0.5 * unit(rng)) * 6.283185307179586 / n;
    const double r = r0 + (r1 - r0) * unit(rng);
    c.v.push_back(tVertex{cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return c;
}

// A simple polygon with a simple hole: a star with a smaller star inside it. With 12 outer vertices
// no outer edge comes nearer the centre than 0.2 x cos(22.5 degrees) = 0.185 of size, beyond the
// hole's 0.15.
inline Polygon RandomPolygonWithHole(std::mt19937& rng, double size) {
  std::uniform_real_distribution<double> centre(size * 0.3, size * 0.7);
  const double cx = centre(rng);
  const double cy = centre(rng);
  return Polygon{Star(rng, cx, cy, size * 0.2, size * 0.3, 12), Star(rng, cx, cy, size * 0.05, size * 0.15, 8)};
}

}  // namespace geos_oracle
