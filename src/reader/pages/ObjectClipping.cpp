/*
 * Applies the clips of a page's objects to the objects themselves. ClipPageObjects walks the
 * children of root once and hands each clipped one to the routine for its type: shapes are cut as
 * polygons, images are cropped to a box and, if the clip still cuts them, may become the fill of a
 * clipped outline, and text runs are kept whole or dropped. ClipShape does the polygon work for
 * shapes and also tells the image path whether a clip cuts a quad. Objects are only marked deleted
 * on the way and replacements are added to root, which is compacted at the end.
 */
#include "ObjectClipping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <tuple>

#include "DocumentContext.h"
#include "MatrixDecompose.h"
#include "PDFClipContainer.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTextRun.h"
#include "PictureEncoding.h"
#include "RasterImage.h"
#include "ReaderClipStatistics.h"

namespace {

// Crop factors beyond this are not tried: the edges then fall where whole pixels allow.
constexpr int kMaxCropFactor = 16;
// A crop never enlarges a picture beyond this many pixels.
constexpr int64_t kMaxCropPixels = int64_t{1} << 26;

// Frees the polygon when the scope ends, so the early returns of ClipShape need no clean-up.
// IntersectInto may exchange the contents meanwhile; whatever is held last is freed.
struct PolygonGuard {
  tPolygon polygon{};
  ~PolygonGuard() { polyfree(&polygon); }
};

int32_t VertexTotal(const tPolygon& p) {
  // The sum runs in 64 bits and is capped, so very many vertices cannot overflow the 32-bit
  // result.
  int64_t total = 0;
  for (int32_t i = 0; i < p.count; ++i) total += p.contour[i].count;
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

void CountPolygonSize(const tPolygon& p, DocumentContext* context) {
  if (context == nullptr) return;
  context->CountMax(kStatClipMaxContours, p.count);
  context->CountMax(kStatClipMaxVertices, VertexTotal(p));
}

// Replaces current by the intersection with clip when that differs; true then.
bool IntersectInto(tPolygon* current, tPolygon* clip, DocumentContext* context) {
  tPolygon cut{};
  polyclip(CLIP_INTERSECTION, current, clip, &cut);
  // An unchanged result is thrown away, so that callers can tell a clip that cuts from one that
  // merely surrounds.
  if (PolygonsEqual(current, &cut)) {
    polyfree(&cut);
    return false;
  }
  if (PolygonsEqual(clip, &cut)) CountStatistic(context, kStatClipResultIsClipPath);
  // The old polygon is freed first because the plain assignment below hands over the arrays of
  // cut; cut must not be freed after that. The clip polygon stays with the caller.
  polyfree(current);
  *current = cut;
  return true;
}

// The shape's path becomes the clipped polygon; its quad and bounds follow the new path, so that
// the layout and the writers place what is left and not the shape as drawn before the cut.
void TakePolygon(PDFShape* shape, const tPolygon& polygon) {
  shape->SetFromPolygon(polygon, true);
  shape->Transform(nullptr, 1.0);
  shape->UpdateBounds();
}

// The clipped stroke as a filled outline of the stroke's colour.
void TakeStrokeOutline(PDFShape* shape, const tPolygon& outline) {
  TakePolygon(shape, outline);
  // The outline already includes the line's thickness, so the shape keeps no line width of its
  // own.
  shape->SetLineWidth(0);
  shape->SetPaintOp(PDFPAINT_FILL);
  shape->SetFillColor(shape->GetStrokeColor());
}

// Equal edges do not count as inverted: such a box is merely thin, and Widened deals with it.
bool Inverted(const PDFRect& r) { return r.left > r.right || r.top > r.bottom; }

// A box of no width or height grows by one twip so that overlap tests can see it.
PDFRect Widened(PDFRect r) {
  if (r.left == r.right) ++r.right;
  if (r.top == r.bottom) ++r.bottom;
  return r;
}

// Boxes that do not meet give an inverted result, which IsEmpty catches: 0 to 10 with 20 to 30
// gives left 20 and right 10.
PDFRect Intersection(const PDFRect& a, const PDFRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const PDFRect& r) { return r.left >= r.right || r.top >= r.bottom; }

bool SameRect(const PDFRect& a, const PDFRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

PDFRect QuadBox(const PDFPoint quad[4]) {
  PDFRect r;
  GetQuadBounds(quad, &r.left, &r.top, &r.right, &r.bottom);
  return r;
}

// Ownership passes to this function: an object that root refuses is deleted, so a caller must not
// touch it after false.
bool AppendTo(PDFObjectDomain* root, PDFObject* object) {
  if (root->AddChild(object)) return true;
  delete object;
  return false;
}

// ----- Shapes -----

// A clip of one shape child: a shape inside a rectangular clip keeps its path; a rectangle shape
// around the clip path becomes the clip path in the rectangle's paint. True when handled.
bool ClipShapeBySingleShape(PDFShape* o, PDFShape* k, PDFObjectDomain* root, DocumentContext* context) {
  PDFPoint quad[4];
  if (k->GetRectangle(quad, true) && o->IsPathInside(quad, true)) {
    CountStatistic(context, kStatClipShapeInsideRect);
    o->SetClip(nullptr);
    return true;
  }
  // When the clip path lies wholly inside the rectangle, the intersection is the clip path itself,
  // so it can be copied with its own segments instead of going through polygons.
  if (!o->GetRectangle(quad, true) || !k->IsPathInside(quad, true)) return false;
  CountStatistic(context, kStatClipPathInsideShape);
  if (PDFShape* s = PDFShape::CreateCopy(k, false)) {
    s->SetGraphicState(o->GetGraphicState(), o->GetFillOpacity(), o->GetStrokeOpacity());
    s->SetFillColor(o->GetFillColor());
    s->SetStrokeColor(o->GetStrokeColor());
    s->SetOrderNumber(o->GetOrderNumber());
    s->SetClip(nullptr);
    AppendTo(root, s);
  }
  o->MarkDeleted();
  return true;
}

// A filled rectangle under a text clip shows the clip's glyphs in the rectangle's colour.
bool FillTextClip(PDFShape* o, PDFObjectDomain* text, PDFObjectDomain* root) {
  PDFPoint quad[4];
  if (!o->GetRectangle(quad, true) || (o->GetPaintOp() & (PDFPAINT_FILL | PDFPAINT_EVENODD_FILL)) == 0) return false;
  for (int i = 0; i < text->GetChildCount(); ++i) {
    PDFObject* child = text->GetChild(i);
    if (child == nullptr) continue;
    // The clip's own child stays untouched; a copy of it goes to root with the rectangle's colour
    // and order number.
    PDFObject* clone = child->Clone();
    if (clone == nullptr) continue;
    clone->SetFillColor(o->GetFillColor());
    // A text run has a textColor besides the fill colour, and both must change.
    if (clone->GetType() == PDFOBJ_TEXTRUN) static_cast<PDFTextRun*>(clone)->textColor = o->GetFillColor();
    clone->SetOrderNumber(o->GetOrderNumber());
    clone->SetClip(nullptr);
    AppendTo(root, clone);
  }
  o->MarkDeleted();
  return true;
}

void CountShapeKind(PDFShape* o, DocumentContext* context) {
  const bool filled = o->IsFilled();
  const bool stroked = o->IsStroked();
  CountStatistic(context, filled && stroked ? kStatClipShapesFilledStroked
                          : filled         ? kStatClipShapesFilled
                          : stroked        ? kStatClipShapesStroked
                                           : kStatClipShapesNeither);
}

void ClipShapeObject(PDFShape* o, PDFClipContainer* c, PDFObjectDomain* root, DocumentContext* context) {
  // With a single child the exact shortcuts are tried first, since they keep the original paths.
  // Whatever they do not handle goes to ClipShape, which replaces a path that is cut by a polygon.
  if (c->GetCount() == 1) {
    PDFObject* k = c->GetObject(0);
    if (k != nullptr && k->GetType() == PDFOBJ_SHAPE &&
        ClipShapeBySingleShape(o, static_cast<PDFShape*>(k), root, context))
      return;
    if (k != nullptr && k->GetType() == PDFOBJ_DOMAIN && FillTextClip(o, static_cast<PDFObjectDomain*>(k), root))
      return;
  }
  if (o->IsDeleted()) return;
  CountShapeKind(o, context);
  ClipShape(o, c, root, context);
}

// ----- Images -----

// A temporary shape of the image's quad, in page points.
std::unique_ptr<PDFShape> QuadShape(const PDFPoint quad[4]) {
  std::unique_ptr<PDFShape> t(new (std::nothrow) PDFShape);
  if (!t) return nullptr;
  t->SetGenerated(true);
  t->SetPaintOp(PDFPAINT_FILL);
  PDFPathSegment rect;
  rect.kind = PDFSEG_RECT;
  rect.pointCount = 4;
  // Just the page points are filled in, so the segment must say that it has no PDF points.
  rect.hasPDFPoints = false;
  for (int i = 0; i < 4; ++i) rect.pagePoints[i] = quad[i];
  if (!t->AddSegment(rect, true)) return nullptr;
  return t;
}

// The picture of an upright image still cut by its clip: the clipped outline filled with it.
void ReplaceByFilledOutline(PDFImage* o, PDFShape* outline, PDFObjectDomain* root, DocumentContext* context) {
  int angle = 0, xScale = 0, yScale = 0, mirrored = 0;
  // The angle is in 16.16, so even a fraction of a degree counts as turned. A turned, mirrored or
  // skewed image stays an image.
  if (!DecomposeMatrix(&o->GetMatrix(), &angle, &xScale, &yScale, &mirrored, context) || angle != 0 || mirrored)
    return;
  PDFShape* s = PDFShape::CreateCopy(outline, false);
  if (s == nullptr) return;
  s->SetGraphicState(o->GetGraphicState(), o->GetFillOpacity(), o->GetStrokeOpacity());
  // The shape's fill gets a reference of its own, apart from the one that the image holds.
  imagedataaddref(o->GetImageData());
  s->SetFillImage(o->GetImageData());
  s->Transform(nullptr, 1.0);
  s->UpdateBounds();
  s->SetClip(nullptr);
  s->SetOrderNumber(o->GetOrderNumber());
  s->SetOpaqueContext(o->IsOpaque());
  // The image goes only once root has accepted the shape; otherwise it stays, so the picture is
  // not lost.
  if (AppendTo(root, s)) {
    o->MarkDeleted();
    CountStatistic(context, kStatClipImagesToShapes);
  }
}

// Deletes o for a clip that leaves nothing of it; false when o stays.
bool DeleteImage(PDFImage* o, DocumentContext* context, int statistic) {
  CountStatistic(context, statistic);
  o->MarkDeleted();
  o->SetClip(nullptr);
  return true;
}

void ClipImageObject(PDFImage* o, PDFClipContainer* c, PDFObjectDomain* root, PDFImageList* images,
                     DocumentContext* context) {
  CountStatistic(context, kStatClipImages);
  const PDFRect whole = QuadBox(o->Quad());
  for (int i = 0; i < c->GetCount() && !o->IsDeleted(); ++i) {
    PDFObject* k = c->GetObject(i);
    if (k == nullptr) continue;
    // A child that is a domain is a text clip, and an image under one is removed, not cut to the
    // glyphs.
    if (k->GetType() == PDFOBJ_DOMAIN) {
      DeleteImage(o, context, kStatClipImagesByText);
      return;
    }
    PDFRect s;
    if (k->GetType() != PDFOBJ_SHAPE || !static_cast<PDFShape*>(k)->GetBounds(&s, true)) continue;
    const PDFRect b = o->GetBounds();
    if (Inverted(b) || Inverted(s)) {
      DeleteImage(o, context, kStatClipImagesNoOverlap);
      return;
    }
    // For example, an image from 0 to 100 under a clip from 40 to 200 keeps 40 to 100.
    const PDFRect keep = SameRect(b, s) ? b : Intersection(Widened(b), Widened(s));
    if (IsEmpty(keep)) {
      DeleteImage(o, context, kStatClipImagesNoOverlap);
      return;
    }
    std::unique_ptr<PDFShape> t = QuadShape(o->Quad());
    if (!t) continue;
    // The temporary shape is a probe: ClipShape cuts it by the whole container, not just by child
    // i, and the result tells whether the clip cuts the image's quad.
    bool cut = ClipShape(t.get(), c, root, context);
    // A probe with nothing left means the same for the image. Marking it deleted also ends the
    // loop through its condition.
    if (t->IsDeleted()) {
      o->MarkDeleted();
      CountStatistic(context, kStatClipImagesClippedAway);
      continue;
    }
    if (!SameRect(keep, whole)) {
      CountStatistic(context, kStatClipImagesCropped);
      CropImageToRect(o, whole, keep, images, context);
      // The crop has moved the quad, so the question is asked again. A quad from 0 to 100 is cut
      // by a rectangle from 0 to 50, but once cropped to 0 to 50 it is not, and the image can stay
      // an image.
      t = QuadShape(o->Quad());
      if (!t) continue;
      const bool cutAgain = ClipShape(t.get(), c, root, context);
      if (cutAgain != cut) {
        CountStatistic(context, kStatClipImagesOtherOutcome);
        cut = cutAgain;
      }
    }
    // A cut that remains after cropping has an outline that a box cannot give, so the clipped
    // outline takes the picture as its fill.
    if (cut && !t->IsDeleted()) {
      ReplaceByFilledOutline(o, t.get(), root, context);
    } else if (!cut) {
      CountStatistic(context, kStatClipImagesInside);
    }
  }
  // This waits until the loop is over because c is the image's own clip and is read throughout.
  o->SetClip(nullptr);
}

// ----- Text runs -----

void ClipTextRun(PDFTextRun* o, PDFClipContainer* c, DocumentContext* context) {
  // Glyphs are not cut. A run is dropped when its box misses the box of any one clip shape; a run
  // partly outside is kept whole and counted.
  CountStatistic(context, kStatClipTextRuns);
  // A rotated run is tested by the box around its rotated quad when it has one.
  const PDFRect r = QuadBox(o->hasRotatedQuad ? o->rotatedQuad : o->Quad());
  for (int i = 0; i < c->GetCount(); ++i) {
    PDFObject* k = c->GetObject(i);
    PDFRect s;
    if (k == nullptr || k->GetType() != PDFOBJ_SHAPE || !static_cast<PDFShape*>(k)->GetBounds(&s, true)) continue;
    const PDFRect overlap = Intersection(Widened(r), Widened(s));
    if (Inverted(r) || Inverted(s) || IsEmpty(overlap)) {
      CountStatistic(context, kStatClipRunsDeleted);
      o->MarkDeleted();
      break;
    }
    if (!SameRect(overlap, Widened(r))) CountStatistic(context, kStatClipRunsPartlyOutside);
  }
  o->SetClip(nullptr);
}

// ----- Cropping -----

// The smallest factor (up to the limit) by which the picture's pixels may be multiplied so that the
// crop edges fall within 10 twips of the exact ones; 1 when no search is needed or none fits.
int CropFactor(int pixels, int length, double r0, double r1, int target0, int target1, int* first, int* last) {
  *first = static_cast<int>(pixels * r0);
  *last = static_cast<int>(std::ceil(pixels * r1));
  // A length of 0 is also how CropImageToRect asks for factor 1 with the edges on whole source
  // pixels.
  if (*last - *first == 1 || length <= 0) return 1;
  for (int n = 1; n <= kMaxCropFactor; ++n) {
    const int64_t k = int64_t{n} * pixels;
    // The first edge is rounded down and the last one up, so no kept part is lost to rounding.
    const int64_t a = static_cast<int64_t>(static_cast<double>(k) * r0);
    const int64_t b = static_cast<int64_t>(std::ceil(static_cast<double>(k) * r1));
    // Both edges are turned back into twips and compared. With 10 pixels over 1000 twips and
    // shares 0.25 and 1, n = 1 gives pixel 2 at 200 against a target of 250; n = 2 gives pixel 5
    // of 20 at exactly 250, so 2 is returned.
    if (std::llabs(a * length / k - target0) < 10 && std::llabs(b * length / k - target1) < 10) {
      *first = static_cast<int>(a);
      *last = static_cast<int>(b);
      return n;
    }
  }
  // Zero tells the caller that no factor fits; it counts this and then falls back to factor 1.
  return 0;
}

void CountFactors(int n, int m, double keptShare, DocumentContext* context) {
  if (keptShare < 0.5) {
    CountStatistic(context, kStatCropKeptBelowHalf);
  } else if (keptShare < 0.9) {
    CountStatistic(context, kStatCropKeptBelow90);
  }
  if (n > 1 && m > 1) {
    CountStatistic(context, kStatCropFactorBoth);
  } else if (n > 1) {
    CountStatistic(context, kStatCropFactorX);
  } else if (m > 1) {
    CountStatistic(context, kStatCropFactorY);
  }
}

// Whether every pixel has c0's colour, and whether every pixel is grey.
void ScanColours(const RasterImage& picture, RGBQUAD* c0, bool* uniform, bool* grey) {
  *c0 = picture.GetPixelColor(0, 0, false);
  *uniform = true;
  *grey = true;
  const int32_t w = static_cast<int32_t>(picture.GetWidth());
  const int32_t h = static_cast<int32_t>(picture.GetHeight());
  // The scan stops once both answers are false, so an ordinary coloured picture is seldom read to
  // its end.
  for (int32_t y = 0; y < h && (*uniform || *grey); ++y) {
    for (int32_t x = 0; x < w && (*uniform || *grey); ++x) {
      const RGBQUAD p = picture.GetPixelColor(x, y, false);
      if (p.rgbRed != c0->rgbRed || p.rgbGreen != c0->rgbGreen || p.rgbBlue != c0->rgbBlue) *uniform = false;
      if (p.rgbRed != p.rgbGreen || p.rgbGreen != p.rgbBlue) *grey = false;
    }
  }
}

// The image's data replaced by the cropped picture, encoded in the old record's format.
void StoreCroppedPicture(PDFImage* image, RasterImage& picture, PDFImageList* images, DocumentContext* context) {
  PDF_IMAGE_DATA* old = image->GetImageData();
  RGBQUAD c0;
  bool uniform = false;
  bool grey = false;
  ScanColours(picture, &c0, &uniform, &grey);
  std::vector<uint8_t> bytes =
      encode_image_to_memory(picture, old->format, old->format, context != nullptr ? context->Statistics() : nullptr);
  if (bytes.empty()) return;
  // The copy carries the old record's settings over; the bytes, the sizes and the state that no
  // longer hold are set below.
  auto* record = new (std::nothrow) PDF_IMAGE_DATA(*old);
  if (record == nullptr) return;
  record->encoded = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (record->encoded == nullptr) {
    delete record;
    return;
  }
  std::memcpy(record->encoded, bytes.data(), bytes.size());
  record->encodedSize = static_cast<int32_t>(bytes.size());
  record->width = static_cast<int32_t>(picture.GetWidth());
  record->height = static_cast<int32_t>(picture.GetHeight());
  // The holders and the saved mark copied from the old record belong to its bytes, so the new
  // record starts without them.
  record->referenceCount = 0;
  record->saved = false;
  // A crop can leave just the grey part of a coloured picture but cannot add colour, so the flag
  // is set and never cleared.
  if (grey) record->grey = true;
  if (uniform) {
    const int32_t colour = static_cast<int32_t>(RasterImage::RGBQUADtoRGB(c0));
    if (record->singleColor == -1) record->singleColor = colour;
    // In a picture of one colour a different transparent colour no longer occurs, so it is
    // dropped; -1 stands for none.
    if (record->transparentColor != -1 && record->transparentColor != colour) record->transparentColor = -1;
  }
  // The old record is released only now, because its format and fields were needed for the new
  // one.
  imagedatarelease(old);
  image->SetImageData(images->InternImageData(record));
}

}  // namespace

// Fill and stroke are cut separately, each by every clip child in turn, on polygons held here. The
// shape itself changes only after the loop, so an early return leaves it and its clip as they
// were. True means that its path was replaced.
bool ClipShape(PDFShape* shape, PDFClipContainer* clip, PDFObjectDomain* root, DocumentContext* context) {
  const bool filled = shape->IsFilled();
  const bool stroked = shape->IsStroked();
  PolygonGuard fill;
  PolygonGuard stroke;
  if (filled) {
    if (!shape->ToPolygon(&fill.polygon, true, false, context)) {
      CountStatistic(context, kStatClipFillPolygonFailed);
      return false;
    }
    CountPolygonSize(fill.polygon, context);
  }
  if (stroked) {
    if (!shape->ToPolygon(&stroke.polygon, true, true, context)) {
      CountStatistic(context, kStatClipStrokePolygonFailed);
      return false;
    }
    CountPolygonSize(stroke.polygon, context);
  }
  bool fillChanged = false;
  bool strokeChanged = false;
  for (int i = 0; i < clip->GetCount(); ++i) {
    PDFObject* k = clip->GetObject(i);
    if (k == nullptr || k->GetType() != PDFOBJ_SHAPE) return false;
    PolygonGuard q;
    // A child that yields no polygon is passed over and the others still cut.
    if (!static_cast<PDFShape*>(k)->ToPolygon(&q.polygon, true, false, context)) continue;
    CountPolygonSize(q.polygon, context);
    if (filled && IntersectInto(&fill.polygon, &q.polygon, context)) fillChanged = true;
    if (stroked && IntersectInto(&stroke.polygon, &q.polygon, context)) strokeChanged = true;
  }
  shape->SetClip(nullptr);
  // An uncut shape keeps its original path instead of a polygon made from it. A shape neither
  // filled nor stroked ends here too.
  if (!fillChanged && !strokeChanged) return false;
  if (filled && stroked) {
    CountStatistic(context, kStatClipResultFilledStroked);
    // The copy must be made before TakePolygon rewrites the shape. The shape then carries the
    // clipped fill and the copy the clipped stroke, as two filled objects.
    PDFShape* outline = PDFShape::CreateCopy(shape, true);
    TakePolygon(shape, fill.polygon);
    shape->SetPaintOp(PDFPAINT_FILL);
    if (outline != nullptr) {
      TakeStrokeOutline(outline, stroke.polygon);
      if (!outline->IsDeleted()) AppendTo(root, outline);
      else delete outline;
    }
  } else if (filled) {
    CountStatistic(context, kStatClipResultFilled);
    TakePolygon(shape, fill.polygon);
    shape->SetPaintOp(PDFPAINT_FILL);
  } else {
    CountStatistic(context, kStatClipResultStroked);
    TakeStrokeOutline(shape, stroke.polygon);
  }
  return true;
}

void CropImageToRect(PDFImage* image, const PDFRect& box, const PDFRect& keep, PDFImageList* images,
                     DocumentContext* context) {
  PDFPoint* q = image->Quad();
  // Just quads with a level first side and an upright fourth one are handled; others keep both
  // pixels and corners.
  if (q[0].y != q[1].y || q[0].x != q[3].x) return;
  CountStatistic(context, kStatCropAttempts);
  const double boxWidth = std::abs(static_cast<double>(box.left) - box.right);
  const double boxHeight = std::abs(static_cast<double>(box.top) - box.bottom);
  PDF_IMAGE_DATA* data = image->GetImageData();
  if (boxWidth > 0 && boxHeight > 0 && data != nullptr && (data->encoded != nullptr || data->pending != nullptr) &&
      data->width > 0 &&
      data->height > 0 && images != nullptr) {
    // The kept box as shares of the whole one: keep 50 to 150 in a box 0 to 200 gives 0.25 and
    // 0.75.
    const double rx0 = (keep.left - static_cast<double>(box.left)) / boxWidth;
    const double rx1 = (keep.right - static_cast<double>(box.left)) / boxWidth;
    const double ry0 = (keep.top - static_cast<double>(box.top)) / boxHeight;
    const double ry1 = (keep.bottom - static_cast<double>(box.top)) / boxHeight;
    int angle = 0, xScale = 0, yScale = 0, mirrored = 0;
    DecomposeMatrix(&image->GetMatrix(), &angle, &xScale, &yScale, &mirrored, context);
    int w = GetPointDistance(q[2].x, q[2].y, q[3].x, q[3].y);
    int h = GetPointDistance(q[3].x, q[3].y, q[0].x, q[0].y);
    const int degrees = angle / 65536;
    if ((degrees >= 45 && degrees < 135) || (degrees >= 225 && degrees < 315)) std::swap(w, h);
    const int tx0 = static_cast<int>(w * rx0), tx1 = static_cast<int>(w * rx1);
    const int ty0 = static_cast<int>(h * ry0), ty1 = static_cast<int>(h * ry1);
    int left, right, top, bottom;
    int n = CropFactor(data->width, w, rx0, rx1, tx0, tx1, &left, &right);
    int m = CropFactor(data->height, h, ry0, ry1, ty0, ty1, &top, &bottom);
    if (n == 0 || m == 0) CountStatistic(context, kStatCropFactorSearchEnded);
    // A failed search counts as 1 here, or its 0 would hide the size. A picture of 4000 by 3000
    // with factors 3 and 2 would need 72,000,000 pixels, above the limit of 67,108,864, so both
    // factors are given up.
    if (static_cast<int64_t>(std::max(n, 1)) * data->width * std::max(m, 1) * data->height > kMaxCropPixels) {
      n = m = 0;
    }
    if (n == 0) n = CropFactor(data->width, 0, rx0, rx1, tx0, tx1, &left, &right);
    if (m == 0) m = CropFactor(data->height, 0, ry0, ry1, ty0, ty1, &top, &bottom);
    const int workWidth = n * data->width;
    const int workHeight = m * data->height;
    // The encoding is asked for last, so a picture whose edges need no cut is not encoded for
    // nothing.
    if ((left > 0 || top > 0 || right < workWidth || bottom < workHeight) && imagedataencode(data)) {
      CountStatistic(context, kStatCropDone);
      RasterImage picture(data->encoded, static_cast<uint32_t>(data->encodedSize),
                          picture_type_to_raster_format(data->format));
      const double kept = (std::abs(static_cast<double>(right - left)) / workWidth) *
                          (std::abs(static_cast<double>(bottom - top)) / workHeight);
      CountFactors(n, m, kept, context);
      bool ok = picture.IsValid();
      // Enlarging comes before the crop because the edges are counted in enlarged pixels.
      if (ok && (n > 1 || m > 1)) ok = picture.Resample(workWidth, workHeight, 1);
      // A half turn reverses both directions. With a width of 100, the edges 10 and 40 become 60
      // and 90; flipping mirrored makes the next step reverse the rows, or leave them when the
      // image was mirrored already.
      if (degrees == 180 && angle % 65536 == 0) {
        std::tie(left, right) = std::make_pair(workWidth - right, workWidth - left);
        mirrored = !mirrored;
      }
      if (mirrored) std::tie(top, bottom) = std::make_pair(workHeight - bottom, workHeight - top);
      if (ok) ok = picture.Crop(RECT{left, top, right, bottom});
      if (ok) StoreCroppedPicture(image, picture, images, context);
    }
  }
  // The corners move onto keep even when no pixels were cut: x = 0 with keep from 50 to 150
  // becomes 50. ClipImageObject builds its second probe from them.
  for (int i = 0; i < 4; ++i) {
    q[i].x = std::max(std::min(q[i].x, keep.right), keep.left);
    q[i].y = std::max(std::min(q[i].y, keep.bottom), keep.top);
  }
}

void ClipPageObjects(PDFObjectDomain* root, PDFImageList* images, DocumentContext* context) {
  if (root == nullptr || (context != nullptr && !context->Options().clipObjects)) return;
  // The count is taken before the loop, so objects that clipping adds to root do not lengthen the
  // walk.
  const int n = root->GetChildCount();
  for (int i = 0; i < n; ++i) {
    PDFObject* o = root->GetChild(i);
    if (o == nullptr || o->IsDeleted() || o->GetClip() == nullptr) continue;
    if (o->GetClip()->GetType() != PDFOBJ_CLIPCONTAINER) continue;
    auto* c = static_cast<PDFClipContainer*>(o->GetClip());
    if (c->GetCount() == 0) {
      CountStatistic(context, kStatClipEmptyContainer);
      // A container without children may mean an empty region, which hides the object, or no limit
      // at all. It is asked before the object lets go of the clip.
      const bool empty = c->IsEmptyRegion();
      o->SetClip(nullptr);
      if (empty) {
        CountStatistic(context, kStatClipEmptyRegion);
        o->MarkDeleted();
      }
      continue;
    }
    switch (o->GetType()) {
      case PDFOBJ_SHAPE: ClipShapeObject(static_cast<PDFShape*>(o), c, root, context); break;
      case PDFOBJ_IMAGE: ClipImageObject(static_cast<PDFImage*>(o), c, root, images, context); break;
      case PDFOBJ_TEXTRUN: ClipTextRun(static_cast<PDFTextRun*>(o), c, context); break;
      default: break;
    }
  }
  // Removal waits until here: during the loop objects are just marked, so the indexes stay valid.
  root->Compact();
}
