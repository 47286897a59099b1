// Copies of a shape and the flattening of its curves into lines.
#include <cmath>
#include <new>

#include "PDFShape.h"
#include "PathPoints.h"

namespace {

constexpr double kDistanceToleranceSquare = 4.0;  // two units
constexpr double kAngleTolerance = 0.2617993877991494;  // 15 degrees
constexpr double kCollinearity = 1e-30;
constexpr int kMaxLevel = 10;
constexpr double kPi = 3.14159265358979323846;

// The turning angle between two directions, folded into [0, pi].
double Turn(double a1, double a2) {
  double d = std::fabs(a2 - a1);
  if (d >= kPi) d = 2 * kPi - d;
  return d;
}

double SquaredDistance(double x1, double y1, double x2, double y2) {
  return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

// Squared distance of a control point from the chord p1-p4, measured to the chord's nearer end
// when its projection falls outside it.
double DistanceFromChord(double x, double y, double x1, double y1, double x4, double y4, double t) {
  if (t <= 0) return SquaredDistance(x, y, x1, y1);
  if (t >= 1) return SquaredDistance(x, y, x4, y4);
  return SquaredDistance(x, y, x1 + t * (x4 - x1), y1 + t * (y4 - y1));
}

PDFPathSegment OnePointSegment(const PDFPathSegment& s, int32_t kind, int point, bool usePagePoints) {
  PDFPathSegment out;
  out.kind = kind;
  out.pointCount = kind == PDFSEG_CLOSEPATH ? 0 : 1;
  if (usePagePoints) {
    out.pagePoints[0] = s.pagePoints[point];
  } else {
    out.hasPDFPoints = true;
    out.pdfPoints[0] = s.pdfPoints[point];
  }
  return out;
}

}  // namespace

PDFShape* PDFShape::CreateCopy(PDFShape* source, bool style) {
  PDFShape* copy = new (std::nothrow) PDFShape;
  if (copy == nullptr) return nullptr;
  copy->SetMatrix(source->GetMatrix());
  for (int i = 0; i < 4; ++i) copy->Quad()[i] = source->Quad()[i];
  copy->SetBounds(source->GetBounds());
  copy->SetLineWidth(source->GetLineWidth());
  copy->paintOp_ = source->paintOp_;
  copy->fillImage_ = source->fillImage_;
  if (source->IsGenerated()) copy->SetGenerated(true);
  if (style) {
    copy->SetFillColor(source->GetFillColor());
    copy->SetStrokeColor(source->GetStrokeColor());
    copy->SetGraphicState(&source->GraphicState(), fixedOne, fixedOne);
    // The source's opacities already hold its state's and its group's: taking them over keeps the
    // copy looking like the source instead of applying the state a second time.
    copy->SetFillOpacity(source->GetFillOpacity());
    copy->SetStrokeOpacity(source->GetStrokeOpacity());
    copy->SetPlain(source->IsPlain());
    copy->SetOrderNumber(source->GetOrderNumber());
  } else {
    try {
      copy->segments_ = source->segments_;
    } catch (const std::exception&) {
      delete copy;
      return nullptr;
    }
    for (PDFPathSegment& s : copy->segments_) s.owner = copy;
  }
  return copy;
}

PDFShape* PDFShape::CreateFlattened(bool usePagePoints) {
  PDFShape* flat = CreateCopy(this, true);
  if (flat == nullptr) return nullptr;
  flat->SetGenerated(true);
  bool ok = flat->ReserveSegments(GetSegmentCount());
  for (size_t i = 0; ok && i < segments_.size(); ++i) {
    const PDFPathSegment& s = segments_[i];
    switch (s.kind) {
      case PDFSEG_MOVETO:
      case PDFSEG_LINETO:
      case PDFSEG_CLOSEPATH:
        ok = flat->AddSegment(OnePointSegment(s, s.kind, 0, usePagePoints), true);
        break;
      case PDFSEG_CURVETO: {
        PDFPoint p[4];
        for (int k = 0; k < 4; ++k) p[k] = PointOf(s, k, usePagePoints);
        flat->AddBezier(p, usePagePoints);
        break;
      }
      case PDFSEG_RECT:
        ok = flat->AddSegment(OnePointSegment(s, PDFSEG_MOVETO, 0, usePagePoints), true);
        for (int k = 1; ok && k < 4; ++k) ok = flat->AddSegment(OnePointSegment(s, PDFSEG_LINETO, k, usePagePoints), true);
        if (ok) ok = flat->AddSegment(OnePointSegment(s, PDFSEG_CLOSEPATH, 0, usePagePoints), true);
        break;
      default:
        ok = false;
        break;
    }
  }
  if (!ok) {
    delete flat;
    return nullptr;
  }
  return flat;
}

void PDFShape::AddBezier(const PDFPoint p[4], bool pagePoints) {
  // PDF points are flattened in twentieths of a point, so that the tolerances mean the same.
  const double scale = pagePoints ? 1.0 : 20.0 / 65536.0;
  FlattenCurve(p[0].x * scale, p[0].y * scale, p[1].x * scale, p[1].y * scale, p[2].x * scale, p[2].y * scale,
               p[3].x * scale, p[3].y * scale, 0, pagePoints);
  PDFPathSegment end;
  end.kind = PDFSEG_LINETO;
  end.pointCount = 1;
  if (pagePoints) {
    end.pagePoints[0] = p[3];
  } else {
    end.hasPDFPoints = true;
    end.pdfPoints[0] = ASFixedPoint{p[3].x, p[3].y};
  }
  AddSegment(end, true);
}

void PDFShape::FlattenCurve(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                            int level, bool pagePoints) {
  if (level > kMaxLevel) return;
  const double x12 = (x1 + x2) / 2, y12 = (y1 + y2) / 2;
  const double x23 = (x2 + x3) / 2, y23 = (y2 + y3) / 2;
  const double x34 = (x3 + x4) / 2, y34 = (y3 + y4) / 2;
  const double x123 = (x12 + x23) / 2, y123 = (y12 + y23) / 2;
  const double x234 = (x23 + x34) / 2, y234 = (y23 + y34) / 2;
  const double x1234 = (x123 + x234) / 2, y1234 = (y123 + y234) / 2;

  const double dx = x4 - x1;
  const double dy = y4 - y1;
  const double d2 = std::fabs((x2 - x4) * dy - (y2 - y4) * dx);
  const double d3 = std::fabs((x3 - x4) * dy - (y3 - y4) * dx);
  const bool significant2 = d2 > kCollinearity;
  const bool significant3 = d3 > kCollinearity;
  const double chord = dx * dx + dy * dy;
  const double a12 = std::atan2(y2 - y1, x2 - x1);
  const double a23 = std::atan2(y3 - y2, x3 - x2);
  const double a34 = std::atan2(y4 - y3, x4 - x3);

  if (significant2 && significant3) {
    if ((d2 + d3) * (d2 + d3) <= kDistanceToleranceSquare * chord && Turn(a12, a23) + Turn(a23, a34) < kAngleTolerance) {
      AddLineTo(x23, y23, pagePoints);
      return;
    }
  } else if (significant3) {
    if (d3 * d3 <= kDistanceToleranceSquare * chord && Turn(a23, a34) < kAngleTolerance) {
      AddLineTo(x2, y2, pagePoints);
      AddLineTo(x3, y3, pagePoints);
      return;
    }
  } else if (significant2) {
    if (d2 * d2 <= kDistanceToleranceSquare * chord && Turn(a12, a23) < kAngleTolerance) {
      AddLineTo(x2, y2, pagePoints);
      AddLineTo(x3, y3, pagePoints);
      return;
    }
  } else {
    // All four points on one line.
    double e2;
    double e3;
    if (chord == 0) {
      e2 = SquaredDistance(x2, y2, x1, y1);
      e3 = SquaredDistance(x3, y3, x4, y4);
    } else {
      const double t2 = ((x2 - x1) * dx + (y2 - y1) * dy) / chord;
      const double t3 = ((x3 - x1) * dx + (y3 - y1) * dy) / chord;
      if (t2 > 0 && t2 < 1 && t3 > 0 && t3 < 1) return;
      e2 = DistanceFromChord(x2, y2, x1, y1, x4, y4, t2);
      e3 = DistanceFromChord(x3, y3, x1, y1, x4, y4, t3);
    }
    if (e2 > e3) {
      if (e2 < kDistanceToleranceSquare) {
        AddLineTo(x2, y2, pagePoints);
        return;
      }
    } else if (e3 < kDistanceToleranceSquare) {
      AddLineTo(x3, y3, pagePoints);
      return;
    }
  }
  FlattenCurve(x1, y1, x12, y12, x123, y123, x1234, y1234, level + 1, pagePoints);
  FlattenCurve(x1234, y1234, x234, y234, x34, y34, x4, y4, level + 1, pagePoints);
}
