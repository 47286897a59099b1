#pragma once
// The page object of a vector path: the segments of one path element with its paint operation.
// Paths are simplified as they are built (unless the shape was made by the program), carry a
// checksum of their segments for quick equality, and offer bounds, rectangle recognition, subpath
// tests, flattening of curves, stroke outlines and conversion to and from clipper polygons.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "PDFImageData.h"
#include "PDFObject.h"
#include "PDFPathSegment.h"
#include "PolygonClipper.h"

class DocumentContext;

// Paint operation bits.
enum PDFPaintOperation : int32_t {
  PDFPAINT_STROKE = 1,
  PDFPAINT_FILL = 2,         // non-zero winding
  PDFPAINT_EVENODD_FILL = 4,
};

class PDFShape : public PDFObject {
 public:
  PDFShape() = default;
  ~PDFShape() override;

  PDFObject* Clone() override;
  bool IsEqual(PDFObject* other) override;
  bool IsOpaque() override;
  bool IsStroked() override;
  bool IsFilled() override;
  void Transform(const ASFixedMatrix* m, double zoom) override;
  PDF_OBJECT_TYPE GetType() override { return PDFOBJ_SHAPE; }
  // Every point of the path (a curve by its box, a rectangle by its corners) lies inside quad.
  virtual bool IsPathInside(const PDFPoint quad[4], bool usePagePoints);

  int32_t GetPaintOp() const { return paintOp_; }
  void SetPaintOp(int32_t op) { paintOp_ = op; }
  int32_t GetPathCRC() const { return pathCRC_; }
  void SetPathCRC(int32_t crc) { pathCRC_ = crc; }
  int32_t GetPathChecksum() const { return static_cast<int32_t>(checksum_); }
  PDF_IMAGE_DATA* GetFillImage() const { return fillImage_; }
  void SetFillImage(PDF_IMAGE_DATA* image) { fillImage_ = image; }

  // Room for at least n segments (a multiple of 4, at least twice what there was when it grows);
  // false when memory runs out.
  bool ReserveSegments(int n);
  // Appends a segment. With PDF points they are taken as given or mapped through the shape's
  // matrix; the path is simplified on the way unless the shape is generated. False when memory
  // runs out.
  bool AddSegment(const PDFPathSegment& segment, bool asGiven);
  // A LineTo at (x, y): page twips, or twentieths of a point turned back into PDF points.
  bool AddLineTo(double x, double y, bool pagePoints);
  void ClearSegments();
  // The segments, or null when there are none.
  PDFPathSegment* GetSegments(int* count);
  int GetSegmentCount() const { return static_cast<int>(segments_.size()); }
  void AddToChecksum(const PDFPathSegment& segment);
  void SubtractFromChecksum(const PDFPathSegment& segment);

  int GetPointCount() const;
  int GetSubpathCount() const;
  bool HasNoCurves() const;
  bool IsEmptyPath() const;
  bool IsBox();
  // One rectangle: a single Rect segment, or a MoveTo and three LineTos (and a ClosePath) whose
  // points form an axis-parallel rectangle (that form needs corners to write to).
  bool GetRectangle(PDFPoint corners[4], bool usePagePoints) const;
  using PDFObject::GetBounds;  // the object's bounds beside the path's own
  bool GetBounds(PDFRect* rect, bool usePagePoints) const;
  bool GetSegmentRangeBounds(int first, int last, PDFRect* rect, bool usePagePoints) const;
  bool HasOverlappingSubpaths();
  bool IsSeparateRectangles();
  // False when the path has curves or rectangles; else *found tells whether a subpath crosses itself.
  bool HasSelfIntersection(bool* found, bool usePagePoints) const;
  bool IsSubpathSelfIntersecting(int first, int last, bool usePagePoints) const;

  // A new shape like source: with style its colours, graphic state, opacities and order number and
  // no segments; without, a copy of its segments. Null when memory runs out.
  static PDFShape* CreateCopy(PDFShape* source, bool style);
  // A generated copy whose curves and rectangles became lines; null for an unknown segment kind.
  PDFShape* CreateFlattened(bool usePagePoints);
  // The end point's LineTo after the points that flatten the curve p0..p3 (p0 is the current point).
  void AddBezier(const PDFPoint p[4], bool pagePoints);
  void FlattenCurve(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, int level,
                    bool pagePoints);
  // The outline of the stroke as a fillable path of lines; null unless the shape is stroked.
  PDFShape* CreateStrokeOutline(bool usePagePoints);

  // The flattened path (or its stroke outline) as a polygon of one contour per subpath.
  bool ToPolygon(tPolygon* polygon, bool usePagePoints, bool strokeOutline, DocumentContext* context = nullptr);
  // Replaces the path by the polygon's contours (identity matrix); an empty polygon deletes the shape.
  void SetFromPolygon(const tPolygon& polygon, bool pagePoints);
  // Drops the subpaths of a stroked, unfilled shape that lie wholly off the page.
  void RemoveOffPageSubpaths(int pageWidth, int pageHeight);

  void Trace(const char* text) {}
  void Dump(std::FILE* stream, const char* prefix);

 private:
  // The subpaths as [first, last) segment ranges, each starting at a MoveTo or a Rect.
  std::vector<std::pair<int, int>> SubpathRanges() const;
  void RemoveLastSegment();
  bool Simplify(const PDFPathSegment& added);

  int32_t paintOp_ = 0;
  uint32_t checksum_ = 0;  // wrapping sum over the segments
  int32_t pathCRC_ = 0;
  PDF_IMAGE_DATA* fillImage_ = nullptr;  // not counted
  std::vector<PDFPathSegment> segments_;
};

// Cleans a polygon: repeated vertices, a closing copy of the first vertex and vertices in the middle
// of axis-parallel runs go; contours of fewer than two vertices become empty.
void SimplifyPolygon(tPolygon& polygon);
// Same contours with the same hole flags, each the same cyclic vertex sequence in either direction.
bool PolygonsEqual(const tPolygon* a, const tPolygon* b);
