#include "Type3GlyphContent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "PDEContent.h"
#include "PDEImage.h"

namespace {

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, h = 0, v = 0;

  static Affine From(const ASFixedMatrix& m) {
    return {FixedToDouble(m.a), FixedToDouble(m.b), FixedToDouble(m.c), FixedToDouble(m.d), FixedToDouble(m.h),
            FixedToDouble(m.v)};
  }
  // Applies `first`, then this.
  Affine After(const Affine& first) const {
    return {first.a * a + first.b * c,          first.a * b + first.b * d,          first.c * a + first.d * c,
            first.c * b + first.d * d,          first.h * a + first.v * c + h,      first.h * b + first.v * d + v};
  }
  void Apply(double x, double y, double* outX, double* outY) const {
    *outX = a * x + c * y + h;
    *outY = b * x + d * y + v;
  }
};

class BoxBuilder {
 public:
  void Add(double x, double y) {
    left_ = std::min(left_, x);
    right_ = std::max(right_, x);
    bottom_ = std::min(bottom_, y);
    top_ = std::max(top_, y);
  }
  void AddMapped(const Affine& m, double x, double y) {
    double px, py;
    m.Apply(x, y, &px, &py);
    Add(px, py);
  }
  bool Any() const { return left_ <= right_; }
  Type3InkBox Box() const { return {left_, bottom_, right_, top_}; }

 private:
  double left_ = std::numeric_limits<double>::max(), bottom_ = std::numeric_limits<double>::max();
  double right_ = std::numeric_limits<double>::lowest(), top_ = std::numeric_limits<double>::lowest();
};

// Extremes of one coordinate of a cubic Bézier segment between its ends.
void AddBezierExtremes(double p0, double p1, double p2, double p3, std::vector<double>& ts) {
  const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) ts.push_back(-c / b);
    return;
  }
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return;
  ts.push_back((-b + std::sqrt(disc)) / (2 * a));
  ts.push_back((-b - std::sqrt(disc)) / (2 * a));
}

// The exact box of a curve: its ends and the points where it turns.
void AddCurve(BoxBuilder& box, const Affine& m, const double x[4], const double y[4]) {
  std::vector<double> ts{0.0, 1.0};
  AddBezierExtremes(x[0], x[1], x[2], x[3], ts);
  AddBezierExtremes(y[0], y[1], y[2], y[3], ts);
  for (double t : ts) {
    if (t < 0 || t > 1) continue;
    const double s = 1 - t, k0 = s * s * s, k1 = 3 * s * s * t, k2 = 3 * s * t * t, k3 = t * t * t;
    box.AddMapped(m, k0 * x[0] + k1 * x[1] + k2 * x[2] + k3 * x[3], k0 * y[0] + k1 * y[1] + k2 * y[2] + k3 * y[3]);
  }
}

// Adds the points a path's segments pass through; false for damaged path data.
bool AddPath(BoxBuilder& box, PDEPath path, const Affine& m) {
  const uint32_t size = PDEPathGetData(path, nullptr, 0);
  std::vector<int32_t> words(size / sizeof(int32_t));
  if (!words.empty()) PDEPathGetData(path, words.data(), static_cast<uint32_t>(words.size() * sizeof(int32_t)));
  double cx = 0, cy = 0;
  size_t i = 0;
  const auto take = [&](size_t count, double* out) {
    if (i + count > words.size()) return false;
    for (size_t k = 0; k < count; ++k) out[k] = FixedToDouble(words[i + k]);
    i += count;
    return true;
  };
  while (i < words.size()) {
    const int32_t op = words[i++];
    double p[6] = {};
    switch (op) {
      case kPDEMoveTo:
      case kPDELineTo:
        if (!take(2, p)) return false;
        box.AddMapped(m, p[0], p[1]);
        cx = p[0], cy = p[1];
        break;
      case kPDECurveTo:
      case kPDECurveToV:
      case kPDECurveToY: {
        const size_t count = op == kPDECurveTo ? 6 : 4;
        if (!take(count, p)) return false;
        double x[4] = {cx, p[0], p[2], p[4]}, y[4] = {cy, p[1], p[3], p[5]};
        if (op == kPDECurveToV) x[1] = cx, y[1] = cy, x[2] = p[0], y[2] = p[1], x[3] = p[2], y[3] = p[3];
        if (op == kPDECurveToY) x[2] = p[2], y[2] = p[3], x[3] = p[2], y[3] = p[3];
        AddCurve(box, m, x, y);
        cx = x[3], cy = y[3];
        break;
      }
      case kPDERect:
        if (!take(4, p)) return false;
        box.AddMapped(m, p[0], p[1]);
        box.AddMapped(m, p[0] + p[2], p[1]);
        box.AddMapped(m, p[0] + p[2], p[1] + p[3]);
        box.AddMapped(m, p[0], p[1] + p[3]);
        cx = p[0], cy = p[1];
        break;
      case kPDEClosePath:
        break;
      default:
        return false;
    }
  }
  return true;
}

Affine ElementMatrix(PDEElement element) {
  ASFixedMatrix m;
  try {
    PDEElementGetMatrix(element, &m);
  } catch (const PDFLException&) {
    return {};
  }
  if (m.a == 0 && m.b == 0 && m.c == 0 && m.d == 0 && m.h == 0 && m.v == 0) return {};
  return Affine::From(m);
}

bool IsInvertingDecode(const PDEImageAttrs& attrs) {
  return (attrs.flags & kPDEImageHaveDecode) && attrs.decode[0] == fixedOne && attrs.decode[1] == 0;
}

}  // namespace

bool ReadType3GlyphObjects(PDEContent content, const ASFixedMatrix& matrix, Type3InkBox* box) {
  BoxBuilder builder;
  const Affine outer = Affine::From(matrix);
  try {
    const int32_t count = PDEContentGetNumElems(content);
    for (int32_t i = 0; i < count; ++i) {
      const PDEElement element = PDEContentGetElem(content, i);
      const Affine m = outer.After(ElementMatrix(element));
      switch (PDEObjectGetType(element)) {
        case kPDEPath:
          if (PDEPathGetPaintOp(element) != kPDEInvisible && !AddPath(builder, element, m)) return false;
          break;
        case kPDEImage:
          for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) builder.AddMapped(m, u, v);
          break;
        default:
          return false;
      }
    }
  } catch (const PDFLException&) {
    return false;
  }
  *box = builder.Any() ? builder.Box() : Type3InkBox{};
  return true;
}

int classify_glyph_content(PDEContent content) {
  bool paths = false;
  try {
    const int32_t count = PDEContentGetNumElems(content);
    if (count == 0) return kType3ContentEmpty;
    for (int32_t i = 0; i < count; ++i) {
      const PDEType type = PDEObjectGetType(PDEContentGetElem(content, i));
      if (type != kPDEPath && type != kPDEImage) return kType3ContentOther;
      paths |= type == kPDEPath;
    }
  } catch (const PDFLException&) {
    return kType3ContentOther;
  }
  return paths ? kType3ContentPaths : kType3ContentImages;
}

bool get_single_glyph_image(PDEContent content, Type3GlyphBitmap* bitmap) {
  try {
    if (PDEContentGetNumElems(content) != 1) return false;
    const PDEElement element = PDEContentGetElem(content, 0);
    if (PDEObjectGetType(element) != kPDEImage || !get_glyph_image_mask(element, bitmap)) return false;
    PDEElementGetMatrix(element, &bitmap->matrix);
    return true;
  } catch (const PDFLException&) {
    return false;
  }
}

bool get_glyph_image_mask(PDEImage image, Type3GlyphBitmap* bitmap) {
  try {
    PDEImageAttrs attrs;
    PDEImageGetAttrs(image, &attrs, sizeof attrs);
    if (!(attrs.flags & kPDEImageIsMask) || PDEImageHasSMask(image) || attrs.width <= 0 || attrs.height <= 0)
      return false;
    const size_t rowBytes = (size_t(attrs.width) + 7) / 8;
    const size_t size = rowBytes * size_t(attrs.height);
    if (PDEImageGetDataLen(image) < size) return false;
    bitmap->bits.assign(PDEImageGetDataLen(image), 0);
    PDEImageGetData(image, 0, bitmap->bits.data());
    bitmap->bits.resize(size);
    // A stencil mask paints its 0 samples unless its decode array turns that round.
    if (!IsInvertingDecode(attrs))
      for (uint8_t& byte : bitmap->bits) byte = static_cast<uint8_t>(~byte);
    bitmap->width = attrs.width;
    bitmap->height = attrs.height;
    return true;
  } catch (const PDFLException&) {
    bitmap->bits.clear();
    return false;
  }
}
