#pragma once
// What the page objects' fuzz targets do with one input; the tests replay the seed corpora through
// the same functions.
//   polyclip: byte 0 the operation; then per polygon a contour count byte and, per contour, a vertex
//             count byte and vertices of two 16-bit coordinates, where a few values stand for NaN,
//             infinities and huge numbers.
//   shapes:   byte 0 the paint operation, byte 1 line cap and join, byte 2 the line width; then
//             segments of one kind byte and four points of two 16-bit coordinates each.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "PDFShape.h"
#include "PolygonClipper.h"

namespace objects_fuzz {

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int16_t Word() { return static_cast<int16_t>(Byte() | Byte() << 8); }
  bool Done() const { return at_ >= size_; }
  double Coordinate() {
    const int16_t w = Word();
    switch (w) {
      case 0x7FF0: return std::numeric_limits<double>::quiet_NaN();
      case 0x7FF1: return std::numeric_limits<double>::infinity();
      case 0x7FF2: return -std::numeric_limits<double>::infinity();
      case 0x7FF3: return 1e300;
      case 0x7FF4: return 1e-300;
      default: return w / 4.0;
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

struct OwnedPolygon {
  std::vector<std::vector<tVertex>> vertices;
  std::vector<tContour> contours;
  std::vector<int32_t> holes;
  tPolygon polygon{0, nullptr, nullptr};
  bool finite = true;

  explicit OwnedPolygon(Reader& in) {
    const int count = in.Byte() % 8;
    for (int c = 0; c < count; ++c) {
      std::vector<tVertex>& v = vertices.emplace_back(in.Byte() % 40);
      for (tVertex& p : v) {
        p = tVertex{in.Coordinate(), in.Coordinate()};
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      }
    }
    for (auto& v : vertices) contours.push_back(tContour{static_cast<int32_t>(v.size()), v.data()});
    holes.assign(contours.size(), 0);
    polygon = tPolygon{static_cast<int32_t>(contours.size()), holes.data(), contours.data()};
  }
};

// A result has what its counts say, and only finite vertices.
inline void CheckPolygon(const tPolygon& p) {
  if (p.count < 0 || (p.count > 0 && (p.contour == nullptr || p.hole == nullptr))) __builtin_trap();
  for (int32_t c = 0; c < p.count; ++c) {
    if (p.contour[c].count < 3 || p.contour[c].vertices == nullptr || (p.hole[c] != 0 && p.hole[c] != 1)) __builtin_trap();
    for (int32_t i = 0; i < p.contour[c].count; ++i) {
      if (!std::isfinite(p.contour[c].vertices[i].x) || !std::isfinite(p.contour[c].vertices[i].y)) __builtin_trap();
    }
  }
}

inline int FuzzPolyclip(const uint8_t* data, size_t size) {
  Reader in(data, size);
  const auto op = static_cast<tClipOperation>(in.Byte() % 4);
  OwnedPolygon subject(in);
  OwnedPolygon clip(in);
  tPolygon result{0, nullptr, nullptr};
  const bool ok = polyclip(op, &subject.polygon, &clip.polygon, &result);
  if (!ok && result.count != 0) __builtin_trap();
  if (ok) CheckPolygon(result);
  // Clipping the result again by the clip stays well-formed too.
  tPolygon again{0, nullptr, nullptr};
  if (ok && polyclip(CLIP_INTERSECTION, &result, &clip.polygon, &again)) CheckPolygon(again);
  polyfree(&again);
  polyfree(&result);
  return 0;
}

inline int FuzzShapes(const uint8_t* data, size_t size) {
  Reader in(data, size);
  PDFShape shape;
  shape.SetPaintOp(in.Byte() % 6);
  PDFGraphicState gs;
  const uint8_t style = in.Byte();
  gs.SetLineCap(style & 3);
  gs.SetLineJoin(style >> 2 & 3);
  gs.SetMiterLimit((style >> 4) * fixedOne);
  gs.MarkSet();
  shape.SetGraphicState(&gs, fixedOne, fixedOne);
  shape.SetLineWidth(in.Byte() * 635);
  static constexpr int32_t kKinds[] = {PDFSEG_MOVETO, PDFSEG_LINETO, PDFSEG_CURVETO, PDFSEG_RECT, PDFSEG_CLOSEPATH, 3};
  for (int n = 0; !in.Done() && n < 200; ++n) {
    PDFPathSegment s;
    s.kind = kKinds[in.Byte() % 6];
    s.pointCount = s.kind == PDFSEG_CURVETO || s.kind == PDFSEG_RECT ? 4 : s.kind == PDFSEG_CLOSEPATH ? 0 : 1;
    s.hasPDFPoints = n % 3 != 0;
    for (int p = 0; p < 4; ++p) {
      const int16_t x = in.Word();
      const int16_t y = in.Word();
      s.pagePoints[p] = PDFPoint{x, y};
      s.pdfPoints[p] = ASFixedPoint{x * 256, y * 256};
    }
    shape.AddSegment(s, true);
  }
  for (bool pagePoints : {true, false}) {
    for (bool outline : {false, true}) {
      tPolygon polygon{0, nullptr, nullptr};
      if (shape.ToPolygon(&polygon, pagePoints, outline)) {
        PDFShape back;
        back.SetFromPolygon(polygon, pagePoints);
        polyfree(&polygon);
      }
    }
  }
  bool found = false;
  shape.HasSelfIntersection(&found, true);
  PDFPoint corners[4];
  shape.GetRectangle(corners, true);
  shape.HasOverlappingSubpaths();
  shape.IsSeparateRectangles();
  shape.RemoveOffPageSubpaths(12240, 15840);
  const ASFixedMatrix m{fixedOne, 0, 0, -fixedOne, 0, 792 * fixedOne};
  shape.Transform(&m, 1.0);
  std::unique_ptr<PDFObject> copy(shape.Clone());
  return 0;
}

}  // namespace objects_fuzz
