/*
 * Turns the library's path words into a PDFShape carrying paint, matrix and segments.
 * BuildShapeFromPath fetches the words, settles the colours, takes a checksum of the raw words,
 * may let collapserectpath rewrite them in place, and then has DecodePathWords append the
 * segments. The rewriting and the decoding both step through the words with OpLength, so a wrong
 * length there would throw both off. SplitLongStroke works on a finished shape and deals its
 * segments into copies without decoding again.
 */
#include "PathReading.h"

#include <algorithm>
#include <array>
#include <new>

#include "GlyphTemplateDatabase.h"
#include "PDFGraphicState.h"
#include "PDFShape.h"

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kHighlightColour = 0x0000C0;
constexpr ASFixed kHighlightOpacity = 0x4000;
constexpr size_t kLocalWords = 16384 / 4;

// Words an op takes, itself included; 1 for an unknown op.
int OpLength(int32_t op) {
  switch (op) {
    case kPDEMoveTo:
    case kPDELineTo: return 3;
    case kPDECurveTo: return 7;
    case kPDECurveToV:
    case kPDECurveToY:
    case kPDERect: return 5;
    default: return 1;
  }
}

struct Point {
  int32_t x, y;
};

bool SamePoint(Point a, Point b) { return a.x == b.x && a.y == b.y; }

// Whether four corners run along the axes: horizontal, vertical, horizontal back to the start's x,
// or vertical, horizontal, vertical back to the start's y.
bool IsAxisRectangle(const Point p[4]) {
  // Corners (0,0), (10,0), (10,5), (0,5) pass the first test; the same corners taken the other way
  // round, (0,0), (0,5), (10,5), (10,0), pass the second. A slanted side fails both.
  const bool horizontalFirst = p[1].y == p[0].y && p[2].x == p[1].x && p[3].y == p[2].y && p[3].x == p[0].x;
  const bool verticalFirst = p[1].x == p[0].x && p[2].y == p[1].y && p[3].x == p[2].x && p[3].y == p[0].y;
  return horizontalFirst || verticalFirst;
}

PDFPathSegment Segment(int32_t kind, std::initializer_list<ASFixedPoint> points) {
  PDFPathSegment s;
  s.kind = kind;
  s.pointCount = static_cast<int32_t>(points.size());
  s.hasPDFPoints = true;
  int i = 0;
  for (const ASFixedPoint& p : points) s.pdfPoints[i++] = p;
  return s;
}

// Decodes the words into segments of shape; false when memory runs out.
void DecodePathWords(const int32_t* w, int32_t count, PDFShape* shape) {
  ASFixedPoint current{0, 0};
  ASFixedPoint start{0, 0};
  auto add = [&](const PDFPathSegment& s) {
    if (!shape->AddSegment(s, false)) throw std::bad_alloc();
  };
  for (int32_t i = 0; i < count;) {
    const int32_t op = w[i];
    const int length = OpLength(op);
    if (i + length > count) break;  // the data ends inside an op
    const int32_t* a = w + i + 1;
    switch (op) {
      case kPDEMoveTo:
        current = start = {a[0], a[1]};
        add(Segment(PDFSEG_MOVETO, {current}));
        break;
      case kPDELineTo:
        current = {a[0], a[1]};
        add(Segment(PDFSEG_LINETO, {current}));
        break;
      case kPDECurveTo: {
        const ASFixedPoint end{a[4], a[5]};
        // A curve is stored with four points, its starting point first, so the three curve ops
        // have to supply current themselves.
        add(Segment(PDFSEG_CURVETO, {current, {a[0], a[1]}, {a[2], a[3]}, end}));
        current = end;
        break;
      }
      case kPDECurveToV: {
        const ASFixedPoint end{a[2], a[3]};
        // The V form has no first control point of its own: the current point doubles as it. In
        // the Y form below, the end point doubles as the second.
        add(Segment(PDFSEG_CURVETO, {current, current, {a[0], a[1]}, end}));
        current = end;
        break;
      }
      case kPDECurveToY: {
        const ASFixedPoint end{a[2], a[3]};
        add(Segment(PDFSEG_CURVETO, {current, {a[0], a[1]}, end, end}));
        current = end;
        break;
      }
      case kPDERect: {
        const ASFixed x = a[0], y = a[1], width = a[2], height = a[3];
        // Such a rectangle adds no segment and leaves current and start alone; a path of nothing
        // else ends up as no shape.
        const bool placeholder = (width == fixedPositiveInfinity && height == fixedPositiveInfinity) ||
                                 (width == -1 && height == -1);
        if (!placeholder) {
          // The corner is summed in 64 bits and clamped, since x and width may each fit in 32 bits
          // while their sum does not: 2147483000 + 1000 becomes 2147483647.
          const ASFixed right = static_cast<ASFixed>(std::clamp<int64_t>(int64_t{x} + width, INT32_MIN, INT32_MAX));
          const ASFixed top = static_cast<ASFixed>(std::clamp<int64_t>(int64_t{y} + height, INT32_MIN, INT32_MAX));
          add(Segment(PDFSEG_RECT, {{x, y}, {right, y}, {right, top}, {x, top}}));
          current = start = {x, y};
        }
        break;
      }
      case kPDEClosePath:
        if (i != 0) {
          add(Segment(PDFSEG_CLOSEPATH, {}));
          current = start;
        }
        break;
      default:
        break;
    }
    i += length;
  }
}

// The colours a path is painted with; -1 where that paint is not done.
void PaintColours(int32_t op, const PDFGraphicState* gs, int32_t* fill, int32_t* stroke) {
  *fill = -1;
  *stroke = -1;
  if (gs == nullptr) return;
  if ((op & (kPDEFill | kPDEEOFill)) != 0) *fill = gs->GetFillRGB();
  if ((op & kPDEStroke) != 0) *stroke = gs->GetStrokeRGB();
}

}  // namespace

// Works on the words in place: move-to 0 0, line-tos 10 0, 10 5 and 0 5 and a close-path are 13
// words and become rectangle 0 0 10 5 with *count 5. Subpaths before the rectangle stay as they
// are, but a rectangle followed by anything else ends the scan.
void collapserectpath(int32_t* words, int32_t* count) {
  const int32_t n = *count;
  for (int32_t i = 0; i < n;) {
    const int32_t op = words[i];
    if (op != kPDEMoveTo || i + 12 > n) {
      i += OpLength(op);
      continue;
    }
    Point p[4] = {{words[i + 1], words[i + 2]}, {}, {}, {}};
    bool lines = true;
    for (int k = 1; k < 4 && lines; ++k) {
      const int32_t at = i + 3 * k;
      lines = words[at] == kPDELineTo;
      p[k] = {words[at + 1], words[at + 2]};
    }
    if (!lines || !IsAxisRectangle(p)) {
      i += OpLength(op);
      continue;
    }
    int32_t j = i + 12;
    if (j + 3 <= n && words[j] == kPDELineTo && SamePoint({words[j + 1], words[j + 2]}, p[0])) j += 3;
    if (j < n && words[j] == kPDEClosePath) j += 1;
    if (j != n) return;  // more follows: the path stays as it is
    // Three corners are enough, since the fourth repeats an x and a y already among them.
    const int32_t left = std::min({p[0].x, p[1].x, p[2].x}), right = std::max({p[0].x, p[1].x, p[2].x});
    const int32_t bottom = std::min({p[0].y, p[1].y, p[2].y}), top = std::max({p[0].y, p[1].y, p[2].y});
    words[i] = kPDERect;
    words[i + 1] = left;
    words[i + 2] = bottom;
    words[i + 3] = static_cast<int32_t>(std::min<int64_t>(int64_t{right} - left, INT32_MAX));
    words[i + 4] = static_cast<int32_t>(std::min<int64_t>(int64_t{top} - bottom, INT32_MAX));
    *count = i + 5;
    return;
  }
}

PDFShape* BuildShapeFromPath(PDEPath path, const ASFixedMatrix* matrix, const PDFGraphicState* gs, ASFixed fillAlpha,
                             ASFixed strokeAlpha, bool highlight, int blendMode) {
  int32_t op = 0;
  uint32_t size = 0;
  if (PDFLTry([&] {
        op = PDEPathGetPaintOp(path);
        size = PDEPathGetData(path, nullptr, 0);
      }) != kASErrNone ||
      size == 0 || size % 4 != 0)
    return nullptr;
  std::array<int32_t, kLocalWords> local;
  std::vector<int32_t> heap;
  int32_t* words = local.data();
  if (size / 4 > kLocalWords) {
    heap.resize(size / 4);
    words = heap.data();
  }
  if (PDFLTry([&] { size = PDEPathGetData(path, words, size); }) != kASErrNone) return nullptr;
  int32_t count = static_cast<int32_t>(size / 4);

  int32_t fill = -1;
  int32_t stroke = -1;
  PaintColours(op, gs, &fill, &stroke);
  // Tested on the path's own colours, before highlight replaces the fill; -1 counts like white
  // because that paint leaves no mark.
  if (blendMode == PDFBLEND_DARKEN && (fill == -1 || fill == kWhite) && (stroke == -1 || stroke == kWhite))
    return nullptr;
  if (highlight) {
    fill = kHighlightColour;
    fillAlpha = kHighlightOpacity;
  }

  auto shape = std::make_unique<PDFShape>();
  shape->ReserveSegments(count / 3 + 1);
  shape->SetPaintOp(op);
  shape->SetGraphicState(gs, fillAlpha, strokeAlpha);
  shape->SetMatrix(*matrix);
  shape->SetFillColor(fill);
  shape->SetStrokeColor(stroke);
  shape->UpdateLineWidth();
  // The checksum has to come before the collapse, which changes both the words and count.
  shape->SetPathCRC(static_cast<int32_t>(crc32raw(words, static_cast<size_t>(count) * 4)));
  // Filling closes an open outline by itself, but a stroke along three line-tos draws three sides
  // and a rectangle would add the fourth, so stroked paths keep their words.
  if (shape->IsFilled() && !shape->IsStroked()) collapserectpath(words, &count);
  DecodePathWords(words, count, shape.get());
  if (shape->GetSegmentCount() == 0) return nullptr;
  return shape.release();
}

std::vector<std::unique_ptr<PDFShape>> SplitLongStroke(PDFShape* shape) {
  std::vector<std::unique_ptr<PDFShape>> pieces;
  int count = 0;
  const PDFPathSegment* segments = shape->GetSegments(&count);
  int piecePoints = 0;
  for (int i = 0; i < count; ++i) {
    const PDFPathSegment& s = segments[i];
    const bool startsSubpath = s.kind == PDFSEG_MOVETO || s.kind == PDFSEG_RECT;
    // With subpaths of 3000 points each, the second joins the first because 3000 is below 4000,
    // and the third opens a new piece at 6000. A cut comes only where a subpath starts, so a
    // single long one stays whole however many points it has.
    if (pieces.empty() || (startsSubpath && piecePoints >= kStrokePiecePoints)) {
      std::unique_ptr<PDFShape> piece(PDFShape::CreateCopy(shape, true));
      if (!piece) throw std::bad_alloc();
      piece->SetOpaqueContext(shape->IsOpaqueContext());
      pieces.push_back(std::move(piece));
      piecePoints = 0;
    }
    if (!pieces.back()->AddSegment(s, true)) throw std::bad_alloc();
    piecePoints += s.pointCount;
  }
  return pieces;
}
