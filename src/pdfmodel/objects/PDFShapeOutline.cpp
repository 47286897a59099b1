// The outline of a stroke: a closed contour around each open subpath (caps at its ends), two
// contours (outer and inner edge) around each closed one.
#include <cmath>
#include <memory>
#include <vector>

#include "PDFShape.h"
#include "PathPoints.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds half up on the positive side; negative values are truncated.
int32_t RoundOutline(double x) {
  const double t = std::trunc(x);
  return TruncateToInt32(x - t >= 0.5 ? x + 0.5 : x);
}

// Sums that leave the coordinate range saturate.
PDFPoint Shifted(PDFPoint v, double dx, double dy) {
  return PDFPoint{TruncateToInt32(static_cast<double>(v.x) + dx), TruncateToInt32(static_cast<double>(v.y) + dy)};
}

PDFPoint Offset(PDFPoint v, double angle, double distance) {
  return Shifted(v, RoundOutline(distance * std::cos(angle)), RoundOutline(distance * std::sin(angle)));
}

double Direction(PDFPoint from, PDFPoint to) {
  return std::atan2(static_cast<double>(to.y) - from.y, static_cast<double>(to.x) - from.x);
}

// The signed turn from angle s to angle e, in (-pi, pi].
double ShortTurn(double s, double e) {
  double d = std::remainder(e - s, 2 * kPi);
  if (d <= -kPi) d += 2 * kPi;
  return d;
}

struct Subpath {
  std::vector<PDFPoint> vertices;
  bool closed = false;
};

class OutlineBuilder {
 public:
  OutlineBuilder(PDFShape* out, const PDFGraphicState& gs, int64_t width, bool usePagePoints)
      : out_(out),
        usePagePoints_(usePagePoints),
        w_(static_cast<double>(width)),
        hC_(static_cast<double>((width + 1) / 2)),
        hF_(static_cast<double>(width / 2)),
        u_(usePagePoints ? 1.0 : 3276.8),
        cap_(gs.GetLineCap()),
        join_(gs.GetLineJoin()),
        miterLimit_(gs.GetMiterLimit() / 65536.0) {}

  bool Add(const Subpath& path);

 private:
  using Side = std::vector<PDFPoint>;
  void AddCap(Side& r, PDFPoint v, PDFPoint neighbour);
  void AddJoin(Side& r, Side& l, PDFPoint prev, PDFPoint v, PDFPoint next);
  void AddOuterJoin(Side& outer, PDFPoint v, double a1, double a2, double t, double outerSide);
  bool Emit(PDFPoint p, int32_t kind);

  PDFShape* out_;
  bool usePagePoints_;
  double w_;
  double hC_;  // half the width, rounded up
  double hF_;  // rounded down
  double u_;   // one twip
  int32_t cap_;
  int32_t join_;
  double miterLimit_;
};

void OutlineBuilder::AddCap(Side& r, PDFPoint v, PDFPoint neighbour) {
  const double a = Direction(v, neighbour);
  const double normal = a + kPi / 2;
  switch (cap_) {
    case 2: {  // projecting square: half the width beyond the end
      const PDFPoint back{RoundOutline(w_ * std::cos(a)), RoundOutline(w_ * std::sin(a))};
      const PDFPoint p = Offset(v, a + kPi / 4, hC_ * std::sqrt(2.0));
      const PDFPoint q = Offset(v, a - kPi / 4, hF_ * std::sqrt(2.0));
      r.push_back(Shifted(p, -back.x, -back.y));
      r.push_back(Shifted(q, -back.x, -back.y));
      break;
    }
    case 1: {  // round: one cubic from one side to the other, bulging backwards
      const PDFPoint a0 = Offset(v, normal, hC_);
      const PDFPoint b0 = Offset(v, normal, -hF_);
      const PDFPoint k{RoundOutline(2 * w_ / 3 * std::cos(a)), RoundOutline(2 * w_ / 3 * std::sin(a))};
      const PDFPoint curve[4] = {a0, Shifted(a0, -k.x, -k.y), Shifted(b0, -k.x, -k.y), b0};
      r.push_back(a0);
      PDFShape arc;
      arc.SetGenerated(true);
      arc.AddBezier(curve, usePagePoints_);
      int n = 0;
      const PDFPathSegment* s = arc.GetSegments(&n);
      for (int i = 0; i < n; ++i) r.push_back(PointOf(s[i], 0, usePagePoints_));
      break;
    }
    default:  // butt
      r.push_back(Offset(v, normal, hC_));
      r.push_back(Offset(v, normal, -hF_));
      break;
  }
}

void OutlineBuilder::AddOuterJoin(Side& outer, PDFPoint v, double a1, double a2, double t, double outerSide) {
  const double spread = std::fabs(1 / std::sin(t / 2));
  const PDFPoint miter = Offset(v, a1 + t / 2, hC_ / std::fabs(std::sin(std::fabs(t) / 2)));
  const double s = a1 + outerSide;
  const double e = a2 + outerSide;
  if (join_ == 0 && spread <= miterLimit_) {
    outer.push_back(miter);
    return;
  }
  if (join_ == 1) {
    if (spread <= (hC_ + u_) / hC_) {
      outer.push_back(miter);
      return;
    }
    double step = 2 * std::acos((hC_ - u_) / hC_);
    if (!(step > 0)) step = kPi / 6;
    // The arc goes the short way round from the incoming to the outgoing offset.
    const double turn = ShortTurn(s, e);
    const double span = std::fabs(turn);
    if (span / step > 1) {
      const int k = static_cast<int>(span / step) + 1;
      outer.push_back(Offset(v, s, hC_));
      for (int j = 0; j <= k; ++j) outer.push_back(Offset(v, s + turn * j / k, hC_));
      outer.push_back(Offset(v, e, hC_));
      return;
    }
  }
  outer.push_back(Offset(v, s, hC_));
  outer.push_back(Offset(v, e, hC_));
}

void OutlineBuilder::AddJoin(Side& r, Side& l, PDFPoint prev, PDFPoint v, PDFPoint next) {
  const double a1 = Direction(prev, v);
  const double a2 = Direction(v, next);
  const double d = a2 - a1;
  const double t = d > 0 ? d - kPi : d + kPi;  // the corner angle; pi goes straight on
  if (t == 0) return;
  // The R side lies at -90 degrees from the direction of travel, the L side at +90.
  Side& inner = t > 0 ? r : l;
  Side& outer = t > 0 ? l : r;
  const double innerSide = t > 0 ? -kPi / 2 : kPi / 2;
  inner.push_back(Offset(v, a1 + innerSide, hF_));
  inner.push_back(Offset(v, a2 + innerSide, hF_));
  AddOuterJoin(outer, v, a1, a2, t, -innerSide);
}

bool OutlineBuilder::Emit(PDFPoint p, int32_t kind) {
  PDFPathSegment s;
  s.kind = kind;
  s.pointCount = kind == PDFSEG_CLOSEPATH ? 0 : 1;
  if (usePagePoints_) {
    s.pagePoints[0] = p;
  } else {
    s.hasPDFPoints = true;
    s.pdfPoints[0] = ASFixedPoint{p.x, p.y};
  }
  return out_->AddSegment(s, true);
}

bool OutlineBuilder::Add(const Subpath& path) {
  const std::vector<PDFPoint>& v = path.vertices;
  const size_t m = v.size();
  if (m < 2) return true;
  Side r;
  Side l;
  if (path.closed) {
    for (size_t i = 0; i < m; ++i) AddJoin(r, l, v[(i + m - 1) % m], v[i], v[(i + 1) % m]);
  } else {
    AddCap(r, v[0], v[1]);
    for (size_t i = 1; i + 1 < m; ++i) AddJoin(r, l, v[i - 1], v[i], v[i + 1]);
    AddCap(r, v[m - 1], v[m - 2]);
  }
  bool ok = true;
  for (size_t i = 0; ok && i < r.size(); ++i) ok = Emit(r[i], i == 0 ? PDFSEG_MOVETO : PDFSEG_LINETO);
  if (ok && path.closed && !r.empty()) ok = Emit({}, PDFSEG_CLOSEPATH);
  for (size_t i = 0; ok && i < l.size(); ++i) {
    ok = Emit(l[l.size() - 1 - i], i == 0 && (path.closed || r.empty()) ? PDFSEG_MOVETO : PDFSEG_LINETO);
  }
  if (ok && !(r.empty() && l.empty())) ok = Emit({}, PDFSEG_CLOSEPATH);
  return ok;
}

// The flattened path cut at its MoveTos; false for a segment other than MoveTo, LineTo, ClosePath.
bool SplitSubpaths(PDFShape& flat, bool usePagePoints, std::vector<Subpath>& subpaths) {
  int n = 0;
  const PDFPathSegment* s = flat.GetSegments(&n);
  std::vector<std::vector<const PDFPathSegment*>> groups;
  for (int i = 0; i < n; ++i) {
    if (s[i].kind != PDFSEG_MOVETO && s[i].kind != PDFSEG_LINETO && s[i].kind != PDFSEG_CLOSEPATH) return false;
    if (s[i].kind == PDFSEG_MOVETO || groups.empty()) groups.emplace_back();
    groups.back().push_back(&s[i]);
  }
  for (auto& group : groups) {
    if (group.size() < 2) continue;
    Subpath path;
    path.closed = group.back()->kind == PDFSEG_CLOSEPATH;
    for (const PDFPathSegment* segment : group) {
      if (segment->kind != PDFSEG_CLOSEPATH) path.vertices.push_back(PointOf(*segment, 0, usePagePoints));
    }
    subpaths.push_back(std::move(path));
  }
  return true;
}

}  // namespace

PDFShape* PDFShape::CreateStrokeOutline(bool usePagePoints) {
  if (!(paintOp_ & PDFPAINT_STROKE)) return nullptr;
  std::unique_ptr<PDFShape> flat(CreateFlattened(usePagePoints));
  if (!flat || GetLineWidth() <= 0) return nullptr;
  const int64_t width = usePagePoints ? GetLineWidth() / 635 : static_cast<int64_t>(GetLineWidth() * 65536.0 / 12700);
  std::vector<Subpath> subpaths;
  try {
    if (!SplitSubpaths(*flat, usePagePoints, subpaths)) return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
  flat->ClearSegments();
  flat->paintOp_ = paintOp_;
  OutlineBuilder builder(flat.get(), GraphicState(), width, usePagePoints);
  try {
    for (const Subpath& path : subpaths) {
      if (!builder.Add(path)) return nullptr;
    }
  } catch (const std::exception&) {
    return nullptr;
  }
  return flat.release();
}
