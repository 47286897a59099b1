#pragma once
// What survives of a shape in HTML, which has no paths: its axis-parallel rectangles as boxes and
// its horizontal and vertical edges as thin filled boxes in the line's colour. Curves and slanted
// edges are dropped.
#include <cstdint>
#include <vector>

#include "PageGeometry.h"

class PDFShape;

struct HtmlBox {
  int32_t left = 0, top = 0, width = 0, height = 0;  // twips
  bool filled = false;
  int32_t fillColor = -1;
  bool stroked = false;
  int32_t strokeColor = -1;
  int32_t lineWidth = 0;  // twips
  bool operator==(const HtmlBox&) const = default;
};

// The boxes of a shape and the shapes chained after it. zoom is the page's zoom (line widths are
// kept in EMU at zoom 1).
std::vector<HtmlBox> ShapeBoxes(PDFShape* shape, double zoom);

// The collector over a path's points, for shapes and for tests: four points at most are kept.
class HtmlBoxCollector {
 public:
  HtmlBoxCollector(bool filled, int32_t fillColor, bool stroked, int32_t strokeColor, int32_t thickness)
      : filled_(filled), fillColor_(fillColor), stroked_(stroked), strokeColor_(strokeColor), thickness_(thickness) {}

  void MoveTo(PDFPoint p);
  void LineTo(PDFPoint p);
  void ClosePath();
  void CurveTo();
  void Rect(const PDFPoint corners[4]);
  // The edges still held, as lines (after the last segment).
  void Finish() { Flush(); }
  const std::vector<HtmlBox>& Boxes() const { return boxes_; }

 private:
  void TestFour();
  void Flush();
  void AddEdge(PDFPoint a, PDFPoint b);

  bool filled_;
  int32_t fillColor_;
  bool stroked_;
  int32_t strokeColor_;
  int32_t thickness_;
  PDFPoint points_[4];
  int count_ = 0;
  std::vector<HtmlBox> boxes_;
};
