/*
 * Replaces axial and radial shadings by simpler page objects: a strip of colour bands stretched
 * over the region as a picture, or the region filled with the average colour. ApproximateShading
 * finds the region and the colour space, then hands both with the shading's function to Axial or
 * Radial. Axial makes the average shape before trying the picture, so it has something to return
 * when the axis is oblique, the strip would get too long or the picture cannot be made. A null
 * result means that nothing is drawn.
 */
#include "ShadingReading.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "ASError.h"
#include "CosObj.h"
#include "DocumentContext.h"
#include "PDEColorSpace.h"
#include "PDEForm.h"
#include "PDFClipContainer.h"
#include "PDFColorCollector.h"
#include "PDFFunctionEval.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "PDFShape.h"
#include "PackedBitmap.h"
#include "ReaderClipStatistics.h"

namespace {

constexpr int kBands = 256;
constexpr double kMaxExtensionBands = 16384;

struct Box {
  double minX, minY, maxX, maxY;
};

// Values beyond the 32-bit range stick at its ends and a NaN, the one value unequal to itself,
// becomes 0, since casting either directly would be undefined.
ASFixed Saturate(double v) {
  if (!(v == v)) return 0;
  return static_cast<ASFixed>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

PDFPathSegment RectSegment(double minX, double minY, double maxX, double maxY) {
  PDFPathSegment s;
  s.kind = PDFSEG_RECT;
  s.pointCount = 4;
  s.hasPDFPoints = true;
  s.pdfPoints[0] = {Saturate(minX), Saturate(maxY)};
  s.pdfPoints[1] = {Saturate(maxX), Saturate(maxY)};
  s.pdfPoints[2] = {Saturate(maxX), Saturate(minY)};
  s.pdfPoints[3] = {Saturate(minX), Saturate(minY)};
  return s;
}

// The region the shading may paint: the clip's one shape, or a local rectangle of the page box.
struct Region {
  // Borrowed in both cases: the clip container or local owns it, so it must not be deleted through
  // this pointer.
  PDFShape* shape = nullptr;  // the clip's, or local
  std::unique_ptr<PDFShape> local;
  Box box{};
};

// Returns false when nothing is to be painted. Reduce changes the caller's clip container itself,
// and Axial later attaches that same container to its picture.
bool FindRegion(const ShadingPlace& place, Region* region, DocumentContext* context) {
  PDFClipContainer* clip = place.clip;
  if (clip != nullptr) {
    clip->Reduce(place.pageBox.left, place.pageBox.top, place.pageBox.right, place.pageBox.bottom, false);
    if (clip->GetCount() == 0) {
      // A container without objects has two meanings: an empty region hides the shading
      // altogether, while a clip that holds no path leaves the whole page box to paint.
      if (clip->IsEmptyRegion()) {
        CountStatistic(context, kStatShadingClipEmpty);
        return false;
      }
      CountStatistic(context, kStatShadingClipNoPath);
      clip = nullptr;
    } else if (clip->GetCount() > 1 || clip->GetObject(0)->GetType() != PDFOBJ_SHAPE) {
      CountStatistic(context, kStatShadingClipNotOneShape);
      return false;
    }
  }
  if (clip != nullptr) {
    region->shape = static_cast<PDFShape*>(clip->GetObject(0));
    PDFRect b;
    if (!region->shape->GetBounds(&b, false)) return false;
    region->box = {double(std::min(b.left, b.right)), double(std::min(b.top, b.bottom)),
                   double(std::max(b.left, b.right)), double(std::max(b.top, b.bottom))};
    return true;
  }
  CountStatistic(context, kStatShadingNoClip);
  const ASFixedRect& p = place.pageBox;
  region->box = {double(std::min(p.left, p.right)), double(std::min(p.top, p.bottom)),
                 double(std::max(p.left, p.right)), double(std::max(p.top, p.bottom))};
  region->local.reset(new (std::nothrow) PDFShape);
  if (!region->local) return false;
  region->local->SetPaintOp(PDFPAINT_FILL);
  region->local->SetGenerated(true);
  if (!region->local->AddSegment(RectSegment(region->box.minX, region->box.minY, region->box.maxX, region->box.maxY),
                                 true))
    return false;
  region->shape = region->local.get();
  return true;
}

// The shading's colour at t: its function (or one function per component) through the colour space.
// The functions are read once, here.
class ShadingColours {
 public:
  // With an array, function i yields component i alone; a single function yields all components.
  // Surplus array entries are ignored. An error while reading keeps the functions read before it,
  // and components without a function evaluate to 0.
  ShadingColours(CosObj function, PDFColorCollector* collector)
      : collector_(collector), components_(std::clamp(collector->GetNumComponents(), 1, kMaxEvaluatedOutputs)) {
    PDFLTry([&] {
      if (CosObjGetType(function) == CosArray) {
        for (int i = 0; i < components_ && i < CosArrayLength(function); ++i)
          functions_.emplace_back(CosArrayGet(function, i), 1, false);
      } else {
        functions_.emplace_back(function, components_, false);
      }
    });
    perComponent_ = CosObjGetType(function) == CosArray;
  }
  int32_t At(float t) const {
    float outputs[kMaxEvaluatedOutputs] = {};
    for (size_t i = 0; i < functions_.size(); ++i) functions_[i].Evaluate(&t, perComponent_ ? &outputs[i] : outputs);
    ASFixed components[kMaxEvaluatedOutputs] = {};
    for (int i = 0; i < components_; ++i) components[i] = Saturate(double(outputs[i]) * 65536.0);
    int32_t colour = 0xFFFFFF;
    if (!collector_->ToRGB(components, &colour)) colour = 0xFFFFFF;
    return colour;
  }
  // The colours of the kBands evenly spaced points from t0 to t1, worked out once: the average
  // colour and the band strip both ask for them.
  const int32_t* Bands(float t0, float t1) const {
    // The cache does not remember its range: the first call fixes the colours, so every call on
    // one object has to pass the same t0 and t1.
    if (!banded_) {
      // Dividing by 255 rather than 256 puts the last band on t1: from 0 to 1, band 51 lies at
      // 0.2.
      for (int i = 0; i < kBands; ++i) bands_[i] = At(t0 + (t1 - t0) * float(i) / 255.0f);
      banded_ = true;
    }
    return bands_;
  }

 private:
  PDFColorCollector* collector_;
  int components_;
  std::vector<PDFFunctionEvaluator> functions_;
  bool perComponent_ = false;
  mutable int32_t bands_[kBands] = {};
  mutable bool banded_ = false;
};

// Averages each byte by itself and truncates: 128 bands of 0 and 128 of 255 give 32640 / 256 =
// 127.
int32_t AverageColour(const ShadingColours& colours, float t0, float t1) {
  const int32_t* bands = colours.Bands(t0, t1);
  int64_t sums[3] = {};
  for (int i = 0; i < kBands; ++i)
    for (int b = 0; b < 3; ++b) sums[b] += (bands[i] >> (8 * b)) & 0xFF;
  return int32_t(sums[0] / kBands) | int32_t(sums[1] / kBands) << 8 | int32_t(sums[2] / kBands) << 16;
}

// A geometry copy of the region painted in the average colour.
PDFShape* AverageShape(const Region& region, const ShadingPlace& place, int32_t colour) {
  PDFShape* s = PDFShape::CreateCopy(region.shape, false);
  if (s == nullptr) return nullptr;
  // A clip path may have no fill operation, so it gets one; the next line drops everything but the
  // two fill bits, which keeps an even-odd rule and loses stroking.
  if ((s->GetPaintOp() & (PDFPAINT_FILL | PDFPAINT_EVENODD_FILL)) == 0) s->SetPaintOp(PDFPAINT_FILL);
  s->SetPaintOp(s->GetPaintOp() & (PDFPAINT_FILL | PDFPAINT_EVENODD_FILL));
  s->SetGraphicState(place.gs, place.fillAlpha, place.strokeAlpha);
  s->SetFillColor(colour);
  s->SetStrokeColor(-1);
  s->SetOpaqueContext(place.opaqueContext);
  return s;
}

int RoundUpToEight(double d) { return (static_cast<int>(d) + 7) / 8 * 8; }

struct Strip {
  int n = kBands;
  // The number of repeated bands before the axis colours begin; bands from start + kBands on
  // repeat the last colour.
  int start = 0;
  double s = 0, e = 0;  // where the strip begins and ends along the axis
};

enum class Extension { kNone, kDone, kTooLong };

// Adds the bands that repeat the end colours where the region reaches beyond the axis.
Extension ExtendStrip(Strip* strip, double a, double b, double lo, double hi, bool leading, bool trailing,
                      DocumentContext* context) {
  // An axis of no length gives no band width to repeat, so a wanted extension is reported as too
  // long and the caller falls back to the average colour.
  if (a == b) return leading || trailing ? Extension::kTooLong : Extension::kNone;
  strip->s = a;
  strip->e = b;
  if (leading) {
    const double end = a < b ? lo : hi;
    if (a < b ? end < a : end > a) {
      // The gap in bands of (b - a) / 256 each, plus one for a dropped fraction. With a = 100, b =
      // 356 and the edge at 80 this gives 21, rounded up to 24; the strip then has 280 bands and
      // starts at 356 - 280 = 76, past the edge.
      const double d = (a - end) * (256.0 / (b - a)) + 1;
      if (d >= kMaxExtensionBands || d < 0) return Extension::kTooLong;
      const int k = RoundUpToEight(d);
      strip->start = k;
      strip->n = k + kBands;
      strip->s = b - std::trunc(strip->n * (b - a) / 256.0);
      CountStatistic(context, kStatShadingExtended);
    }
  }
  if (trailing && strip->s != b) {
    const double end = a < b ? hi : lo;
    if (a < b ? end > b : end < b) {
      // Counts in the bands of the strip as already lengthened at the front. Carrying on from s =
      // 76, n = 280 and b = 356 with an edge at 400, d is 45 and k is 48; the strip grows to 328
      // bands and ends at 76 + 328 = 404.
      const double d = (b - end) * (strip->n / (strip->s - b)) + 1;
      if (d >= kMaxExtensionBands || d < 0) return Extension::kTooLong;
      const int k = RoundUpToEight(d);
      const int n2 = strip->n + k;
      strip->e = strip->s - std::trunc(n2 * (strip->s - b) / strip->n);
      strip->n = n2;
      CountStatistic(context, kStatShadingExtended);
    }
  }
  return Extension::kDone;
}

// The strip's bands as a one-row picture; null when it is of one colour (*uniform then holds it).
BITMAPINFOHEADER* BandStrip(const ShadingColours& colours, const Strip& strip, float t0, float t1, int32_t* uniform) {
  const int32_t* band = colours.Bands(t0, t1);
  bool same = true;
  for (int k = 0; k < kBands; ++k) same = same && band[k] == band[0];
  if (same) {
    *uniform = band[0];
    return nullptr;
  }
  BITMAPINFOHEADER* dib = newdib(strip.n, 1, 24, nullptr);
  // Null has two causes, and the caller tells them apart by uniform, which is left untouched when
  // the bitmap could not be made.
  if (dib == nullptr) return nullptr;
  uint8_t* p = DibPixels(dib);
  for (int k = 0; k < strip.n; ++k, p += 3) {
    // Positions before the axis clamp to the first band and those after it to the last: with start
    // 24, k = 10 takes band 0 and k = 300 takes band 255.
    const int32_t c = band[std::clamp(k - strip.start, 0, kBands - 1)];
    // The colour has red in its low byte, while a 24-bit bitmap stores blue first.
    p[0] = uint8_t(c >> 16);
    p[1] = uint8_t(c >> 8);
    p[2] = uint8_t(c);
  }
  return dib;
}

struct ShadingDict {
  CosObj dict;
  float t0 = 0, t1 = 1;
};

void ReadDomain(ShadingDict* s, DocumentContext* context) {
  float domain[2] = {0, 1};
  if (dictgetfloatarray(s->dict, "Domain", domain, 2)) {
    s->t0 = domain[0];
    s->t1 = domain[1];
    if (s->t0 != 0 || s->t1 != 1) CountStatistic(context, kStatShadingOtherDomain);
  }
}

PDFObject* Axial(const ShadingDict& sd, Region& region, const ShadingPlace& place, const ShadingColours& colours,
                 PDFImageList* images, DocumentContext* context) {
  ASFixed coords[4];
  if (!dictgetfixedarray(sd.dict, "Coords", coords, 4)) {
    CountStatistic(context, kStatShadingNoCoords);
    return nullptr;
  }
  bool extend[2] = {false, false};
  const CosObj e = CosDictGetKeyString(sd.dict, "Extend");
  if (CosObjGetType(e) == CosArray && CosArrayLength(e) == 2 && CosObjGetType(CosArrayGet(e, 0)) == CosBoolean &&
      CosObjGetType(CosArrayGet(e, 1)) == CosBoolean) {
    extend[0] = CosBooleanValue(CosArrayGet(e, 0));
    extend[1] = CosBooleanValue(CosArrayGet(e, 1));
  }
  std::unique_ptr<PDFShape> average(AverageShape(region, place, AverageColour(colours, sd.t0, sd.t1)));
  if (!average) return nullptr;

  ASFixedPoint p0{coords[0], coords[1]};
  ASFixedPoint p1{coords[2], coords[3]};
  ASFixedMatrixTransform(&p0, place.matrix, &p0);
  ASFixedMatrixTransform(&p1, place.matrix, &p1);
  bool vertical;
  if (p0.h == p1.h) {
    vertical = true;
  } else if (p0.v == p1.v) {
    vertical = false;
  } else {
    // Neither difference is zero here, as equal coordinates were handled above, so both can be
    // divisors. A tilt of up to one in a thousand counts as straight: 5000 by 4 gives 1250 and is
    // horizontal, 5000 by 6 gives 833 and stays oblique.
    const int64_t dx = std::llabs(int64_t{p0.h} - p1.h);
    const int64_t dy = std::llabs(int64_t{p0.v} - p1.v);
    if (dx > dy && dx / dy >= 1000) {
      vertical = false;
    } else if (dy > dx && dy / dx >= 1000) {
      vertical = true;
    } else {
      CountStatistic(context, kStatShadingOblique);
      return average.release();
    }
  }
  CountStatistic(context, vertical ? kStatShadingVertical : kStatShadingHorizontal);
  const Box& box = region.box;
  Strip strip;
  const double a = vertical ? p0.v : p0.h;
  const double b = vertical ? p1.v : p1.h;
  if (ExtendStrip(&strip, a, b, vertical ? box.minY : box.minX, vertical ? box.maxY : box.maxX, extend[0], extend[1],
                  context) == Extension::kTooLong) {
    CountStatistic(context, kStatShadingTooManyBands);
    return average.release();
  }
  int32_t uniform = -1;
  BITMAPINFOHEADER* dib = BandStrip(colours, strip, sd.t0, sd.t1, &uniform);
  if (dib == nullptr) {
    if (uniform != -1) {
      CountStatistic(context, kStatShadingUniform);
      average->SetFillColor(uniform);
    }
    return average.release();
  }
  PDF_IMAGE_DATA* data = create_image_data(-1, dib, strip.n, 1, 24, -1, nullptr, 0, 0, false, 72, images);
  std::unique_ptr<PDFImage> image(data != nullptr ? new (std::nothrow) PDFImage : nullptr);
  if (!image) return average.release();
  image->SetGraphicState(place.gs, place.fillAlpha, place.strokeAlpha);
  // Negative when the axis runs towards smaller coordinates, which mirrors the picture so that its
  // first band still lies at the start.
  const ASFixed length = Saturate(strip.e - strip.s);
  // The bands lie along the picture's x direction. For a vertical axis the matrix sends that
  // direction to the page's y, and the single row is stretched across the width of the box.
  image->SetImageMatrix(vertical ? ASFixedMatrix{0, length, Saturate(box.maxX - box.minX), 0, Saturate(box.minX),
                                                 Saturate(strip.s)}
                                 : ASFixedMatrix{length, 0, 0, Saturate(box.maxY - box.minY), Saturate(strip.s),
                                                 Saturate(box.minY)});
  image->SetImageData(data);
  image->SetInterpolate(true);
  image->SetOpaqueContext(place.opaqueContext);
  image->SetClip(place.clip);
  return image.release();
}

PDFObject* Radial(const ShadingDict& sd, Region& region, const ShadingPlace& place, const ShadingColours& colours,
                  DocumentContext* context) {
  ASFixed c[6];
  if (!dictgetfixedarray(sd.dict, "Coords", c, 6)) {
    CountStatistic(context, kStatShadingNoCoords);
    return nullptr;
  }
  // Without a clip shape the average colour would cover the whole page box, so the local rectangle
  // is replaced by one around both circles. A clip's own shape is left as it is.
  if (region.local) {
    Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int circle = 0; circle < 2; ++circle) {
      const double x = c[3 * circle], y = c[3 * circle + 1], r = c[3 * circle + 2];
      // All four corners of the square around each circle are transformed, since a rotation can
      // make any of them the outermost.
      for (auto [dx, dy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}}) {
        ASFixedPoint p{Saturate(x + dx * r), Saturate(y + dy * r)};
        ASFixedMatrixTransform(&p, place.matrix, &p);
        b = {std::min(b.minX, double(p.h)), std::min(b.minY, double(p.v)), std::max(b.maxX, double(p.h)),
             std::max(b.maxY, double(p.v))};
      }
    }
    // region.shape points to this same object, so AverageShape copies the new rectangle.
    region.local->ClearSegments();
    region.local->AddSegment(RectSegment(b.minX, b.minY, b.maxX, b.maxY), true);
  }
  return AverageShape(region, place, AverageColour(colours, sd.t0, sd.t1));
}

}  // namespace

PDFObject* ApproximateShading(PDEShading shading, const ShadingPlace& place, PDFImageList* images,
                              PDFColorTransformCollection* transforms, DocumentContext* context) {
  if (shading == nullptr || place.matrix == nullptr || (context != nullptr && !context->Options().readShadings))
    return nullptr;
  CountStatistic(context, kStatShadings);
  ShadingDict sd;
  sd.dict = PDEShadingGetCosObj(shading);
  Region region;
  if (!FindRegion(place, &region, context)) return nullptr;

  const CosType type = CosObjGetType(sd.dict);
  if (type != CosDict && type != CosStream) {
    CountStatistic(context, kStatShadingBadObject);
    return nullptr;
  }
  PDFColorCollector collector(transforms);
  // Stays false when the entry is missing, the space cannot be made or a library error leaves the
  // block early.
  bool spaceSet = false;
  PDFLTry([&] {
    const CosObj spaceObject = CosDictGetKeyString(sd.dict, "ColorSpace");
    if (CosObjGetType(spaceObject) == CosNull) return;
    PDEColorSpace space = PDEColorSpaceCreateFromCosObj(spaceObject);
    if (space == nullptr) return;
    spaceSet = collector.SetColorSpace(space, ASAtomFromString("RelativeColorimetric"));
    PDERelease(space);
  });
  if (!spaceSet) {
    CountStatistic(context, kStatShadingColourSpaceFailed);
    return nullptr;
  }
  const CosObj shadingType = CosDictGetKeyString(sd.dict, "ShadingType");
  if (CosObjGetType(shadingType) != CosInteger) {
    CountStatistic(context, kStatShadingTypeNotInteger);
    return nullptr;
  }
  ReadDomain(&sd, context);
  // Keeps a plain pointer to collector, which therefore has to outlive it.
  const ShadingColours colours(CosDictGetKeyString(sd.dict, "Function"), &collector);
  PDFObject* result = nullptr;
  // An error raised inside leaves result null, as the assignment is then never reached.
  PDFLTry([&] {
    switch (CosIntegerValue(shadingType)) {
      case 2:
        CountStatistic(context, kStatShadingAxial);
        result = Axial(sd, region, place, colours, images, context);
        break;
      case 3:
        CountStatistic(context, kStatShadingRadial);
        result = Radial(sd, region, place, colours, context);
        break;
      default: CountStatistic(context, kStatShadingUnsupportedType); break;
    }
  });
  return result;
}
