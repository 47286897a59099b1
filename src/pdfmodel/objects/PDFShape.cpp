#include "PDFShape.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "PathPoints.h"

PDFShape::~PDFShape() {
  MarkDeleted();
  ClearSegments();
}

PDFObject* PDFShape::Clone() {
  PDFShape* copy = new (std::nothrow) PDFShape;
  if (copy == nullptr) return nullptr;
  CopyTo(copy);
  copy->paintOp_ = paintOp_;
  copy->fillImage_ = fillImage_;
  if (!copy->ReserveSegments(GetSegmentCount())) {
    delete copy;
    return nullptr;
  }
  for (const PDFPathSegment& s : segments_) {
    if (!copy->AddSegment(s, true)) {
      delete copy;
      return nullptr;
    }
  }
  return copy;
}

bool PDFShape::IsEqual(PDFObject* other) {
  if (other == nullptr || other->GetType() != PDFOBJ_SHAPE) return false;
  auto* shape = static_cast<PDFShape*>(other);
  if (pathCRC_ != shape->pathCRC_ || checksum_ != shape->checksum_ || !PDFObject::IsEqual(other) ||
      paintOp_ != shape->paintOp_)
    return false;
  if (segments_.empty() || segments_.size() != shape->segments_.size()) return false;
  for (size_t i = 0; i < segments_.size(); ++i) {
    const PDFPathSegment& a = segments_[i];
    const PDFPathSegment& b = shape->segments_[i];
    if (a.kind != b.kind || a.pointCount != b.pointCount) return false;
    for (int p = 0; p < UsedPoints(a); ++p) {
      if (a.pdfPoints[p].h != b.pdfPoints[p].h || a.pdfPoints[p].v != b.pdfPoints[p].v) return false;
    }
  }
  return true;
}

bool PDFShape::IsOpaque() {
  return (paintOp_ & (PDFPAINT_FILL | PDFPAINT_EVENODD_FILL)) != 0 && IsOpaqueContext() && IsPlain();
}

bool PDFShape::IsStroked() {
  if (paintOp_ == 1) return true;
  if (paintOp_ != 3 && paintOp_ != 5) return false;
  // A stroke of no width in the fill's own colour and opacity adds nothing to the fill.
  const bool repeatsFill = GetFillColor() == GetStrokeColor() && GetLineWidth() < 1 &&
                           GetFillOpacity() == GetStrokeOpacity();
  return !repeatsFill;
}

bool PDFShape::IsFilled() { return paintOp_ >= 2 && paintOp_ <= 5; }

void PDFShape::Transform(const ASFixedMatrix* m, double zoom) {
  if (segments_.empty()) {
    MarkDeleted();
    return;
  }
  bool any = false;
  PDFRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (PDFPathSegment& s : segments_) {
    for (int p = 0; p < UsedPoints(s); ++p) {
      if (s.hasPDFPoints && m != nullptr) {
        ASFixedPoint mapped;
        ASFixedMatrixTransform(&mapped, m, &s.pdfPoints[p]);
        s.pagePoints[p] = FixedPointToTwips(mapped.h, mapped.v, zoom);
      }
      box = Widen(box, s.pagePoints[p]);
      any = true;
    }
  }
  PDFPoint* q = Quad();
  if (!any) box = PDFRect{};
  q[0] = {box.left, box.top};
  q[1] = {box.right, box.top};
  q[2] = {box.right, box.bottom};
  q[3] = {box.left, box.bottom};
}

bool PDFShape::IsPathInside(const PDFPoint quad[4], bool usePagePoints) {
  if (segments_.empty()) return false;
  for (const PDFPathSegment& s : segments_) {
    if (s.kind == PDFSEG_CLOSEPATH) continue;
    PDFPoint points[4];
    int n = 0;
    if (s.kind == PDFSEG_CURVETO && s.pointCount == 4) {
      PDFPoint curve[4];
      for (int p = 0; p < 4; ++p) curve[p] = PointOf(s, p, usePagePoints);
      const PDFRect b = GetBezierBounds(curve);
      points[n++] = {b.left, b.top};
      points[n++] = {b.right, b.top};
      points[n++] = {b.right, b.bottom};
      points[n++] = {b.left, b.bottom};
    } else {
      for (int p = 0; p < UsedPoints(s); ++p) points[n++] = PointOf(s, p, usePagePoints);
    }
    for (int p = 0; p < n; ++p) {
      if (!IsPointInQuad(quad, points[p], 0)) return false;
    }
  }
  return true;
}

bool PDFShape::ReserveSegments(int n) {
  const size_t capacity = segments_.capacity();
  if (n <= static_cast<int>(capacity)) return true;
  try {
    // Doubling keeps a path added segment by segment linear in its length.
    segments_.reserve((std::max(static_cast<size_t>(n), 2 * capacity) + 3) / 4 * 4);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void PDFShape::AddToChecksum(const PDFPathSegment& s) { checksum_ += SegmentChecksum(s); }

void PDFShape::SubtractFromChecksum(const PDFPathSegment& s) { checksum_ -= SegmentChecksum(s); }

void PDFShape::RemoveLastSegment() {
  SubtractFromChecksum(segments_.back());
  segments_.pop_back();
}

bool PDFShape::AddSegment(const PDFPathSegment& segment, bool asGiven) {
  if (!ReserveSegments(GetSegmentCount() + 1)) return false;
  PDFPathSegment added;
  added.kind = segment.kind;
  added.pointCount = std::clamp(segment.pointCount, 0, 4);
  added.hasPDFPoints = segment.hasPDFPoints;
  added.owner = this;
  for (int p = 0; p < added.pointCount; ++p) {
    added.pagePoints[p] = segment.pagePoints[p];
    if (!segment.hasPDFPoints) continue;
    if (asGiven) {
      added.pdfPoints[p] = segment.pdfPoints[p];
    } else {
      ASFixedMatrixTransform(&added.pdfPoints[p], &GetMatrix(), &segment.pdfPoints[p]);
    }
  }
  if (IsGenerated() || segments_.empty() || !Simplify(added)) {
    segments_.push_back(added);
    AddToChecksum(added);
  }
  return true;
}

// Applies the clean-ups of a path being read; true when the segment was dealt with here (dropped,
// merged or put in place of another), false when it is simply to be appended.
bool PDFShape::Simplify(const PDFPathSegment& added) {
  const size_t n = segments_.size();
  const PDFPathSegment& prev = segments_[n - 1];
  const PDFPathSegment* prev2 = n >= 2 ? &segments_[n - 2] : nullptr;
  switch (added.kind) {
    case PDFSEG_MOVETO:
      if (prev.kind != PDFSEG_MOVETO) return false;
      RemoveLastSegment();
      return false;
    case PDFSEG_LINETO:
      if (prev.kind == PDFSEG_LINETO && prev.hasPDFPoints && added.hasPDFPoints &&
          SamePoint(prev.pdfPoints[0], added.pdfPoints[0]))
        return true;
      if (prev2 != nullptr && (prev2->kind == PDFSEG_MOVETO || prev2->kind == PDFSEG_LINETO) &&
          prev.kind == PDFSEG_LINETO && prev2->hasPDFPoints && prev.hasPDFPoints && added.hasPDFPoints &&
          IsOnAxisBetween(prev2->pdfPoints[0], prev.pdfPoints[0], added.pdfPoints[0])) {
        RemoveLastSegment();
      }
      return false;
    case PDFSEG_CLOSEPATH: {
      if (prev.kind == PDFSEG_RECT || prev.kind == PDFSEG_MOVETO || prev.kind == PDFSEG_CLOSEPATH) return true;
      if (prev2 != nullptr && prev2->kind == PDFSEG_MOVETO && prev.kind == PDFSEG_LINETO && prev2->hasPDFPoints &&
          prev.hasPDFPoints && added.hasPDFPoints) {
        const PDFPathSegment move = *prev2;
        segments_.push_back(move);
        AddToChecksum(move);
        return true;
      }
      if (n < 4) return false;
      const PDFPathSegment* s = &segments_[n - 4];
      if (s[0].kind != PDFSEG_MOVETO || s[1].kind != PDFSEG_LINETO || s[2].kind != PDFSEG_LINETO ||
          s[3].kind != PDFSEG_LINETO)
        return false;
      for (int i = 0; i < 4; ++i) {
        if (s[i].hasPDFPoints != added.hasPDFPoints) return false;
      }
      PDFPoint p[4];
      for (int i = 0; i < 4; ++i) p[i] = PointOf(s[i], 0, !added.hasPDFPoints);
      // Drawn with a horizontal first edge only.
      if (!(p[0].y == p[1].y && p[1].x == p[2].x && p[3].x == p[0].x && p[3].y == p[2].y)) return false;
      PDFPathSegment rect;
      rect.kind = PDFSEG_RECT;
      rect.pointCount = 4;
      rect.hasPDFPoints = added.hasPDFPoints;
      rect.owner = this;
      for (int i = 0; i < 4; ++i) {
        rect.pdfPoints[i] = s[i].pdfPoints[0];
        rect.pagePoints[i] = s[i].pagePoints[0];
      }
      for (int i = 0; i < 4; ++i) RemoveLastSegment();
      segments_.push_back(rect);
      AddToChecksum(rect);
      return true;
    }
    default:
      return false;
  }
}

bool PDFShape::AddLineTo(double x, double y, bool pagePoints) {
  PDFPathSegment s;
  s.kind = PDFSEG_LINETO;
  s.pointCount = 1;
  if (pagePoints) {
    s.pagePoints[0] = PDFPoint{TruncateToInt32(x), TruncateToInt32(y)};
  } else {
    s.hasPDFPoints = true;
    s.pdfPoints[0] = ASFixedPoint{TruncateToInt32(x * 0.05 * 65536), TruncateToInt32(y * 0.05 * 65536)};
  }
  return AddSegment(s, true);
}

void PDFShape::ClearSegments() {
  std::vector<PDFPathSegment>().swap(segments_);
  checksum_ = 0;
}

PDFPathSegment* PDFShape::GetSegments(int* count) {
  if (count != nullptr) *count = GetSegmentCount();
  return segments_.empty() ? nullptr : segments_.data();
}

int PDFShape::GetPointCount() const {
  int n = 0;
  for (const PDFPathSegment& s : segments_) {
    switch (s.kind) {
      case PDFSEG_CURVETO: n += 3; break;
      case PDFSEG_RECT: n += 5; break;
      case PDFSEG_MOVETO:
      case PDFSEG_LINETO:
      case PDFSEG_CLOSEPATH: n += 1; break;
      default: break;
    }
  }
  return n;
}

int PDFShape::GetSubpathCount() const {
  return static_cast<int>(std::count_if(segments_.begin(), segments_.end(), [](const PDFPathSegment& s) {
    return s.kind == PDFSEG_MOVETO || s.kind == PDFSEG_RECT;
  }));
}

bool PDFShape::HasNoCurves() const {
  return std::none_of(segments_.begin(), segments_.end(),
                      [](const PDFPathSegment& s) { return s.kind == PDFSEG_CURVETO; });
}

bool PDFShape::IsEmptyPath() const {
  return std::all_of(segments_.begin(), segments_.end(), [](const PDFPathSegment& s) {
    return s.kind == PDFSEG_MOVETO || s.kind == PDFSEG_CLOSEPATH;
  });
}

bool PDFShape::IsBox() {
  if (IsStroked() || !IsFilled()) return false;
  const size_t n = segments_.size();
  if (n != 4 && n != 5) return false;
  if (segments_[0].kind != PDFSEG_MOVETO) return false;
  for (size_t i = 1; i < 4; ++i) {
    if (segments_[i].kind != PDFSEG_LINETO) return false;
  }
  return n == 4 || segments_[4].kind == PDFSEG_CLOSEPATH;
}

bool PDFShape::GetRectangle(PDFPoint corners[4], bool usePagePoints) const {
  const size_t n = segments_.size();
  if (n == 1 && segments_[0].kind == PDFSEG_RECT) {
    if (corners != nullptr) {
      for (int i = 0; i < 4; ++i) corners[i] = PointOf(segments_[0], i, usePagePoints);
    }
    return true;
  }
  if (corners == nullptr || (n != 4 && n != 5)) return false;
  if (segments_[0].kind != PDFSEG_MOVETO || (n == 5 && segments_[4].kind != PDFSEG_CLOSEPATH)) return false;
  PDFPoint p[4];
  for (size_t i = 0; i < 4; ++i) {
    if (i > 0 && segments_[i].kind != PDFSEG_LINETO) return false;
    p[i] = PointOf(segments_[i], 0, usePagePoints);
  }
  const bool horizontalFirst = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  const bool verticalFirst = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
  if (!horizontalFirst && !verticalFirst) return false;
  for (int i = 0; i < 4; ++i) corners[i] = p[i];
  return true;
}

bool PDFShape::GetBounds(PDFRect* rect, bool usePagePoints) const {
  return GetSegmentRangeBounds(0, GetSegmentCount(), rect, usePagePoints);
}

bool PDFShape::GetSegmentRangeBounds(int first, int last, PDFRect* rect, bool usePagePoints) const {
  *rect = PDFRect{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  if (segments_.empty() || first < 0 || first >= last || last > GetSegmentCount()) return false;
  for (int i = first; i < last; ++i) *rect = Widen(*rect, SegmentBounds(segments_[i], usePagePoints));
  return true;
}

std::vector<std::pair<int, int>> PDFShape::SubpathRanges() const {
  std::vector<std::pair<int, int>> ranges;
  for (int i = 0; i < GetSegmentCount(); ++i) {
    const int32_t kind = segments_[i].kind;
    if (kind == PDFSEG_MOVETO || kind == PDFSEG_RECT) {
      if (!ranges.empty()) ranges.back().second = i;
      ranges.emplace_back(i, GetSegmentCount());
    }
  }
  return ranges;
}

bool PDFShape::HasOverlappingSubpaths() {
  if (paintOp_ & PDFPAINT_EVENODD_FILL) return GetSubpathCount() >= 2;
  if (!IsFilled()) return false;
  PDFRect before;
  bool haveBefore = false;
  for (auto [first, last] : SubpathRanges()) {
    PDFRect box;
    GetSegmentRangeBounds(first, last, &box, true);
    box = WidenEmpty(box);
    if (haveBefore && BoxesOverlap(box, before)) return true;
    before = box;
    haveBefore = true;
  }
  return false;
}

bool PDFShape::IsSeparateRectangles() {
  if (!IsFilled() || IsStroked()) return false;
  std::vector<PDFRect> boxes;
  for (const PDFPathSegment& s : segments_) {
    if (s.kind != PDFSEG_RECT) return false;
    boxes.push_back(WidenEmpty(SegmentBounds(s, true)));
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      if (BoxesOverlap(boxes[i], boxes[j])) return false;
    }
  }
  return true;
}

bool PDFShape::HasSelfIntersection(bool* found, bool usePagePoints) const {
  for (const PDFPathSegment& s : segments_) {
    if (s.kind != PDFSEG_MOVETO && s.kind != PDFSEG_LINETO && s.kind != PDFSEG_CLOSEPATH) return false;
  }
  *found = false;
  for (auto [first, last] : SubpathRanges()) {
    if (IsSubpathSelfIntersecting(first, last, usePagePoints)) {
      *found = true;
      break;
    }
  }
  return true;
}

bool PDFShape::IsSubpathSelfIntersecting(int first, int last, bool usePagePoints) const {
  while (last > first && segments_[last - 1].kind == PDFSEG_CLOSEPATH) --last;
  std::vector<PDFPoint> v;
  for (int i = first; i < last; ++i) v.push_back(PointOf(segments_[i], 0, usePagePoints));
  while (v.size() > 1 && v.back().x == v.front().x && v.back().y == v.front().y) v.pop_back();
  const size_t n = v.size();
  if (n < 4) return false;  // every pair of edges of a triangle shares a vertex
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // the closing edge meets the first
      if (SegmentsIntersect(v[i], v[(i + 1) % n], v[j], v[(j + 1) % n], nullptr) == 3) return true;
    }
  }
  return false;
}

void PDFShape::RemoveOffPageSubpaths(int pageWidth, int pageHeight) {
  if (!IsStroked() || IsFilled()) return;
  const auto ranges = SubpathRanges();
  // Segments before the first subpath stay.
  const int lead = ranges.empty() ? GetSegmentCount() : ranges.front().first;
  std::vector<PDFPathSegment> kept(segments_.begin(), segments_.begin() + lead);
  for (auto [first, last] : ranges) {
    PDFRect box;
    GetSegmentRangeBounds(first, last, &box, true);
    if (box.right < 1 || box.left >= pageWidth || box.bottom < 1 || box.top >= pageHeight) continue;
    kept.insert(kept.end(), segments_.begin() + first, segments_.begin() + last);
  }
  segments_.swap(kept);
  checksum_ = 0;
  for (const PDFPathSegment& s : segments_) AddToChecksum(s);
  if (segments_.empty()) MarkDeleted();
}

void PDFShape::Dump(std::FILE* stream, const char* prefix) {
  static const char* const kWords[] = {"::MoveTo ", "::LineTo ", "::CurveTo ", "", "", "::Rect ", "::ClosePath "};
  std::fprintf(stream, "%s.Shape(%d).PaintOp = %d\n", prefix, GetOrderNumber(), paintOp_);
  for (const PDFPathSegment& s : segments_) {
    if (s.kind >= 0 && s.kind <= PDFSEG_CLOSEPATH) std::fputs(kWords[s.kind], stream);
    for (int p = 0; p < UsedPoints(s); ++p) std::fprintf(stream, "[%d, %d] ", s.pagePoints[p].x, s.pagePoints[p].y);
    std::fputc('\n', stream);
  }
}
