/*
 * Computes bounding boxes of page content in fixed-point coordinates and provides small point,
 * angle, string and stream helpers. The path and unit-square functions start from an inverted box
 * and widen it by each mapped point, while the text function widens a box the caller has already
 * set. Points are mapped before they are compared, so a rotated shape gets the upright box around
 * its mapped corners. Library calls that may raise run inside PDFLTry, and a failure becomes a
 * false, skipped or short result.
 */
#include "WalkGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "ASError.h"

namespace {

void Widen(ASFixedRect* box, const ASFixedPoint& p) {
  box->left = std::min(box->left, p.h);
  box->top = std::min(box->top, p.v);
  box->right = std::max(box->right, p.h);
  box->bottom = std::max(box->bottom, p.v);
}

// Inverted on purpose: the first point passed to Widen replaces all four sides.
ASFixedRect EmptyBox() { return {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}; }

ASFixedPoint Mapped(const ASFixedMatrix* m, ASFixed x, ASFixed y) {
  ASFixedPoint p{x, y};
  ASFixedMatrixTransform(&p, m, &p);
  return p;
}

}  // namespace

ASFixedRect makerect(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Curve control points count too, so the box can be larger than the drawn curve. On false, *out is
// left untouched.
bool pathbounds(PDEPath path, const ASFixedMatrix* matrix, ASFixedRect* out) {
  std::vector<int32_t> words;
  if (PDFLTry([&] {
        // The call without a buffer gives the size in bytes, hence the division by 4 to get words.
        words.resize(PDEPathGetData(path, nullptr, 0) / 4);
        words.resize(PDEPathGetData(path, words.data(), uint32_t(words.size() * 4)) / 4);
      }) != kASErrNone)
    return false;
  ASFixedRect box = EmptyBox();
  bool any = false;
  auto add = [&](ASFixed x, ASFixed y) {
    Widen(&box, Mapped(matrix, x, y));
    any = true;
  };
  for (size_t i = 0; i < words.size();) {
    const int32_t op = words[i];
    // Coordinate pairs after the operator word: a kPDECurveTo has 3, so it fills words i to i + 6
    // and the walk moves on by 7.
    const size_t points = op == kPDEMoveTo || op == kPDELineTo ? 1 : op == kPDECurveTo ? 3
                          : op == kPDECurveToV || op == kPDECurveToY ? 2 : 0;
    if (op == kPDERect && i + 4 < words.size()) {
      const ASFixed x = words[i + 1], y = words[i + 2], w = words[i + 3], h = words[i + 4];
      add(x, y), add(x + w, y), add(x + w, y + h), add(x, y + h);
      i += 5;
    } else if (points > 0 && i + 2 * points < words.size()) {
      for (size_t k = 0; k < points; ++k) add(words[i + 1 + 2 * k], words[i + 2 + 2 * k]);
      i += 1 + 2 * points;
    } else {
      ++i;  // close-path, or an operation this walk does not know
    }
  }
  if (any && out != nullptr) *out = box;
  return any;
}

void unitsquarebounds(const ASFixedMatrix* matrix, ASFixedRect* out) {
  ASFixedRect box = EmptyBox();
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{fixedOne, 0}, std::pair{fixedOne, fixedOne}, std::pair{0, fixedOne}})
    Widen(&box, Mapped(matrix, x, y));
  *out = box;
}

void textrunsbounds(PDEText text, const ASFixedMatrix* matrix, ASFixedRect* out) {
  int32_t runs = 0;
  if (PDFLTry([&] { runs = PDETextGetNumRuns(text); }) != kASErrNone) return;
  for (int32_t i = 0; i < runs; ++i) {
    ASFixedQuad quad;
    if (PDFLTry([&] { PDETextGetQuad(text, kPDETextRun, i, &quad); }) != kASErrNone) continue;
    for (const ASFixedPoint& p : {quad.tl, quad.tr, quad.br, quad.bl}) Widen(out, Mapped(matrix, p.h, p.v));
  }
}

bool pointsnear(const ASFixedPoint& p, const ASFixedPoint& q) {
  // Widened to 64 bits because the difference of two 32-bit coordinates can overflow.
  return std::abs(int64_t{p.h} - q.h) <= 1 && std::abs(int64_t{p.v} - q.v) <= 1;
}

double pointdistance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

double normalizeangle(double a, double b) {
  constexpr double kTurn = 2 * std::numbers::pi;
  double angle = std::fmod(a + b, kTurn);
  // fmod keeps the sign of the sum: pi/2 + -pi gives -pi/2, which becomes 3 pi/2. A tiny negative
  // angle can round up to a full turn here, so the return turns that into 0.
  if (angle < 0) angle += kTurn;
  return angle >= kTurn ? 0 : angle;
}

void transformpoints(std::vector<ASFixedPoint>& points, const ASFixedMatrix* matrix) {
  for (ASFixedPoint& p : points) ASFixedMatrixTransform(&p, matrix, &p);
}

std::u16string joinwstrings(const char16_t* s1, size_t len1, const char16_t* s2, size_t len2, bool blank) {
  std::u16string joined;
  if (s1 != nullptr) joined.append(s1, len1);
  if (blank) joined += u' ';
  if (s2 != nullptr) joined.append(s2, len2);
  return joined;
}

size_t read_stm_data(ASStm stream, void* buffer, size_t capacity) {
  if (stream == nullptr) return 0;
  size_t total = 0;
  char block[4096];
  PDFLTry([&] {
    for (;;) {
      const size_t got = ASStmRead(block, 1, sizeof block, stream);
      if (buffer != nullptr && total < capacity)
        std::memcpy(static_cast<char*>(buffer) + total, block, std::min(got, capacity - total));
      // Counts bytes beyond capacity as well: 6,000 bytes read with a capacity of 5,000 copy 4,096
      // and then 904, yet return 6,000.
      total += got;
      if (got < sizeof block) break;
    }
  });
  // Outside the guarded block, so the stream is closed after a read error too; the count then
  // covers the blocks read before it.
  ASStmClose(stream);
  return total;
}

size_t read_cos_stream_data(CosObj stream, void* buffer, size_t capacity) {
  ASStm opened = nullptr;
  if (PDFLTry([&] { opened = CosStreamOpenStm(stream, cosOpenFiltered); }) != kASErrNone) return 0;
  return read_stm_data(opened, buffer, capacity);
}
