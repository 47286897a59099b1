/*
 * Reworks the images among a page's objects in two passes. NormalizePageImages bakes mirroring,
 * quarter turns and whole-number enlargement into the pixels, leaving an upright image with the
 * same bounding box. MergeImageStrips joins upright neighbours into one picture, first along rows
 * and then along columns. Both decode a record, build new pixels, encode them and only then change
 * the page object. Joining takes upright images only, so mirrored or turned pieces can take part
 * only once they have been normalised. Records may be shared between objects, which is why
 * StorePicture checks the reference count before overwriting one.
 */
#include "PageImages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "DocumentContext.h"
#include "MatrixDecompose.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "PDFObjectDomain.h"
#include "PictureEncoding.h"
#include "RasterImage.h"
#include "ReaderClipStatistics.h"

namespace {

constexpr int kMaxEnlargement = 16;
// In pixels, for either side of an enlarged picture.
constexpr int kMaxEnlargedSide = 2048;
// Merged pictures stop growing at this size.
constexpr int64_t kMaxMergedPixels = int64_t{1} << 26;
// Applies to the side that grows; the pixel count above bounds the area as well.
constexpr int64_t kMaxMergedSide = 65535;

int32_t* StatisticsOf(DocumentContext* context) { return context != nullptr ? context->Statistics() : nullptr; }

// Accepts a picture still waiting to be encoded, since Decode encodes it on demand. The positive
// sizes matter later: ScalesAgree divides by them.
bool HasData(PDFImage* image) {
  PDF_IMAGE_DATA* d = image->GetImageData();
  return d != nullptr && (d->pending != nullptr || (d->encoded != nullptr && d->encodedSize > 0)) && d->width > 0 &&
         d->height > 0;
}

RasterImage Decode(PDF_IMAGE_DATA* d) {
  // The raster is built from encoded bytes, so a pending picture has to be encoded first. Failure
  // gives an invalid raster, which callers test with IsValid.
  if (!imagedataencode(d)) return RasterImage();
  return RasterImage(d->encoded, static_cast<uint32_t>(d->encodedSize), picture_type_to_raster_format(d->format));
}

// Points per pixel raised to a whole factor, at most kMaxEnlargement; 1 for one-pixel sides.
int EnlargementFactor(int scale, double pageZoom, int pixels, DocumentContext* context) {
  if (pixels <= 1) return 1;
  // scale is 16.16 fixed point. A width of 100 units at zoom 1 over 30 pixels gives 3.33, rounded
  // up to 4.
  const double factor = std::ceil(scale / 65536.0 * pageZoom / pixels);
  // Written as a negation so that a NaN also ends up as 1.
  if (!(factor >= 1)) return 1;
  if (factor > kMaxEnlargement) {
    CountStatistic(context, kStatEnlargeLimited);
    return kMaxEnlargement;
  }
  return static_cast<int>(factor);
}

// The record of image replaced by bytes of the reworked picture (in place when image alone uses it).
void StorePicture(PDFImage* image, const std::vector<uint8_t>& bytes, int width, int height, PDFImageList* images) {
  PDF_IMAGE_DATA* old = image->GetImageData();
  auto* encoded = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (encoded == nullptr) return;
  std::memcpy(encoded, bytes.data(), bytes.size());
  // With a single user the record can change in place. Its source id is cleared because the pixels
  // no longer match the image object, so FindImage and later pages must not pick it up.
  if (old->referenceCount == 1) {
    std::free(old->encoded);
    old->encoded = encoded;
    old->encodedSize = static_cast<int32_t>(bytes.size());
    old->width = width;
    old->height = height;
    old->sourceId = -1;
    return;
  }
  // Other images still show the old record, so this one gets a copy with fresh bytes. The copied
  // encoded pointer is replaced below before anything could free it through the copy.
  auto* record = new (std::nothrow) PDF_IMAGE_DATA(*old);
  if (record == nullptr) {
    std::free(encoded);
    return;
  }
  record->encoded = encoded;
  record->encodedSize = static_cast<int32_t>(bytes.size());
  record->width = width;
  record->height = height;
  record->sourceId = -1;
  // The copy starts without users, whatever count the shared record had.
  record->referenceCount = 0;
  record->saved = false;
  imagedatarelease(old);
  // Interning may return an equal generated picture and free this record, so only the returned
  // pointer is stored.
  image->SetImageData(images->InternImageData(record));
}

void NormalizeImage(PDFImage* image, PDFImageList* images, double pageZoom, DocumentContext* context) {
  int angle = 0, xScale = 0, yScale = 0, mirrored = 0;
  if (!DecomposeMatrix(&image->GetMatrix(), &angle, &xScale, &yScale, &mirrored, context)) return;
  const bool turn = angle == (90 << 16) || angle == (180 << 16) || angle == (270 << 16);
  // Angles are degrees in 16.16 fixed point. A picture at any other angle is left as it is,
  // because it would not fill an upright box.
  if (angle != 0 && !turn) return;
  PDF_IMAGE_DATA* data = image->GetImageData();
  int fx = 1;
  int fy = 1;
  // Interpolated images keep factors of 1; they can still be flipped or turned.
  if (!image->GetInterpolate()) {
    fx = EnlargementFactor(xScale, pageZoom, data->width, context);
    fy = EnlargementFactor(yScale, pageZoom, data->height, context);
  }
  bool enlargeWithin = false;
  for (auto [factor, pixels] : {std::pair{&fx, data->width}, std::pair{&fy, data->height}}) {
    if (*factor <= 1) continue;
    const bool within = int64_t{pixels} * *factor <= kMaxEnlargedSide;
    CountStatistic(context, within ? kStatEnlargeWithin : kStatEnlargeBeyond);
    enlargeWithin |= within;
    // Beyond the limit a picture is only enlarged along with a turn, and never past the limit.
    if (!within) *factor = std::max(1, kMaxEnlargedSide / pixels);
  }
  // An enlargement that is beyond the limit on both axes is no reason by itself to re-encode the
  // picture.
  if (!mirrored && !turn && !enlargeWithin) return;

  RasterImage picture = Decode(data);
  if (!picture.IsValid()) return;
  bool ok = true;
  // Resampling comes before the turn because fx and fy belong to the picture's own width and
  // height, which a quarter turn swaps.
  if (fx > 1 || fy > 1) ok = picture.Resample(data->width * fx, data->height * fy, 1);
  if (ok && mirrored) {
    ok = picture.Flip();
    CountStatistic(context, kStatImageFlips);
  }
  if (ok && turn) {
    CountStatistic(context, kStatImageTurns);
    ok = angle == (90 << 16) ? picture.RotateLeft() : angle == (180 << 16) ? picture.Rotate180() : picture.RotateRight();
  }
  if (!ok) return;
  const std::vector<uint8_t> bytes = encode_image_to_memory(picture, data->format, data->format, StatisticsOf(context));
  // Each failure up to this point returns with the image's matrix and corners untouched.
  if (bytes.empty()) return;
  PDFRect box;
  // The box has to be read before the corners are overwritten. They are then stored as bottom
  // left, bottom right, top right, top left, the order that the strip code below indexes.
  GetQuadRect(image->Quad(), &box);
  image->SetMatrix(ASFixedMatrix{xScale, 0, 0, yScale, 0, 0});
  PDFPoint* q = image->Quad();
  q[0] = {box.left, box.bottom};
  q[1] = {box.right, box.bottom};
  q[2] = {box.right, box.top};
  q[3] = {box.left, box.top};
  StorePicture(image, bytes, static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()), images);
}

// ----- Strips -----

int Compare(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

bool IsUpright(PDFImage* image, DocumentContext* context) {
  int angle = 0, xScale = 0, yScale = 0, mirrored = 0;
  return DecomposeMatrix(&image->GetMatrix(), &angle, &xScale, &yScale, &mirrored, context) && angle == 0 &&
         !mirrored;
}

// Lets the same merging code work in both directions. It relies on the corner order 0 bottom left,
// 1 bottom right, 2 top right, 3 top left, with y growing downwards. With rows set, pictures are
// joined from left to right, otherwise from top to bottom.
struct StripAxis {
  bool rows;
  // Along the strip: the picture's extent in twips and in pixels; across: its pixels.
  int Length(PDFImage* i) const { return rows ? i->Quad()[1].x - i->Quad()[0].x : i->Quad()[0].y - i->Quad()[3].y; }
  int Pixels(PDFImage* i) const { return rows ? i->GetImageData()->width : i->GetImageData()->height; }
  int Across(PDFImage* i) const { return rows ? i->GetImageData()->height : i->GetImageData()->width; }
  bool SameExtent(PDFImage* a, PDFImage* b) const {
    return rows ? a->Quad()[0].y == b->Quad()[0].y && a->Quad()[3].y == b->Quad()[3].y
                : a->Quad()[0].x == b->Quad()[0].x && a->Quad()[1].x == b->Quad()[1].x;
  }
  // The candidate starts where the last picture ends.
  bool Abuts(PDFImage* last, PDFImage* next) const {
    // Allows a gap or an overlap of up to 2 twips, so that rounded coordinates still meet.
    return rows ? std::abs(last->Quad()[1].x - next->Quad()[0].x) <= 2
                : std::abs(last->Quad()[0].y - next->Quad()[3].y) <= 2;
  }
  // From the start of last to the end of next, so it includes any gap or overlap between them.
  int Span(PDFImage* last, PDFImage* next) const {
    return rows ? next->Quad()[1].x - last->Quad()[0].x : next->Quad()[0].y - last->Quad()[3].y;
  }
};

// Compares twips per pixel of each picture with that of the joined pair. Two 100-pixel pictures of
// 1000 and 1100 twips give 10 and 11 against 10.5, a deviation of 4.8 percent, and pass; 1000 and
// 1200 give 10 and 12 against 11, or 9 percent, and do not. Without this test the merged picture
// would visibly stretch one part.
bool ScalesAgree(const StripAxis& axis, PDFImage* last, PDFImage* next) {
  const double r1 = double(axis.Length(last)) / axis.Pixels(last);
  const double r2 = double(axis.Length(next)) / axis.Pixels(next);
  const double r3 = double(axis.Span(last, next)) / (axis.Pixels(last) + axis.Pixels(next));
  return r3 != 0 && std::abs(r1 - r3) / std::abs(r3) < 0.05 && std::abs(r2 - r3) / std::abs(r3) < 0.05;
}

// The pictures that join candidates[first] along the axis, in order.
std::vector<PDFImage*> CollectGroup(const StripAxis& axis, const std::vector<PDFImage*>& candidates, size_t first,
                                    DocumentContext* context) {
  std::vector<PDFImage*> group{candidates[first]};
  int64_t length = axis.Pixels(candidates[first]);
  const int64_t across = axis.Across(candidates[first]);
  for (size_t j = first + 1; j < candidates.size(); ++j) {
    PDFImage* next = candidates[j];
    if (next->IsDeleted() || !HasData(next)) continue;
    PDFImage* last = group.back();
    // The sort puts equal leading edges together, so a different extent ends the search.
    if (!axis.SameExtent(last, next) ||
        last->GetImageData()->transparentColor != next->GetImageData()->transparentColor)
      break;
    const bool sameAcross = axis.Across(last) == axis.Across(next);
    if (!axis.Abuts(last, next) || !sameAcross) {
      // A picture with the same pixel count across but a gap before it ends the strip. One with
      // another count across is passed over, and the search goes on behind it.
      if (sameAcross) break;
      continue;
    }
    if (!ScalesAgree(axis, last, next)) {
      CountStatistic(context, kStatStripScaleRefused);
      continue;
    }
    length += axis.Pixels(next);
    // Checked before the picture is added, so a group stays within both limits. length is 64 bits
    // wide, so the product cannot overflow.
    if (length > kMaxMergedSide || length * across > kMaxMergedPixels) {
      CountStatistic(context, kStatStripTooLarge);
      break;
    }
    group.push_back(next);
  }
  return group;
}

// Stops at the first coloured pixel, so only a wholly grey picture is scanned to the end.
bool AllGrey(const RasterImage& picture) {
  for (int32_t y = 0; y < static_cast<int32_t>(picture.GetHeight()); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(picture.GetWidth()); ++x) {
      const RGBQUAD p = picture.GetPixelColor(x, y, false);
      if (p.rgbRed != p.rgbGreen || p.rgbGreen != p.rgbBlue) return false;
    }
  }
  return true;
}

// The group's pictures side by side (rows) or stacked (columns) as one PNG record; null on failure.
PDF_IMAGE_DATA* MergePictures(const StripAxis& axis, const std::vector<PDFImage*>& group, PDFImageList* images,
                              DocumentContext* context) {
  int width = group[0]->GetImageData()->width;
  int height = group[0]->GetImageData()->height;
  // Only the side along the strip grows; CollectGroup has made sure that the other side is equal
  // in pixels.
  for (size_t i = 1; i < group.size(); ++i) (axis.rows ? width : height) += axis.Pixels(group[i]);
  RasterImage merged(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 24, RASTER_FORMAT_PNG);
  if (!merged.IsValid()) return nullptr;
  merged.Clear(0);
  int offset = 0;  // pixels along the strip from its start (the left, or the top)
  for (PDFImage* member : group) {
    RasterImage picture = Decode(member->GetImageData());
    // The target has 24 bits per pixel, so pictures of lower depth are raised to match before they
    // are mixed in.
    if (!picture.IsValid() || (picture.GetBpp() < 24 && !picture.IncreaseBpp(24))) return nullptr;
    if (axis.rows) {
      merged.MixFrom(picture, offset, 0);
    } else {
      // Stored rows count from the bottom.
      merged.MixFrom(picture, 0, height - offset - static_cast<int>(picture.GetHeight()));
    }
    offset += axis.Pixels(member);
  }
  // CollectGroup admits equal transparent colours only, so the first picture's value holds for the
  // whole group; -1 means none.
  const int32_t transparent = group[0]->GetImageData()->transparentColor;
  if (transparent != -1) merged.SetTransColor(RasterImage::RGBtoRGBQUAD(static_cast<COLORREF>(transparent)));
  const bool grey = AllGrey(merged);
  const std::vector<uint8_t> bytes = encode_image_to_memory(merged, PDFPICTURE_PNG, PDFPICTURE_DIB, StatisticsOf(context));
  if (bytes.empty()) return nullptr;
  CountStatistic(context, kStatStripMergedEncoded);
  // NewImageData takes over a malloc'ed buffer, so the bytes are copied out of the vector.
  auto* encoded = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (encoded == nullptr) return nullptr;
  std::memcpy(encoded, bytes.data(), bytes.size());
  return images->NewImageData(encoded, static_cast<int32_t>(bytes.size()), width, height, transparent, grey);
}

void TakeMergedPicture(std::vector<PDFImage*>& group, PDF_IMAGE_DATA* merged) {
  PDFImage* first = group.front();
  PDFImage* last = group.back();
  int32_t order = first->GetOrderNumber();
  for (size_t i = 1; i < group.size(); ++i) {
    // The merged image takes the highest order number of the group, so it stands where the last of
    // its parts stood. The other members are only marked deleted: they stay in the candidate list,
    // and later loops skip them.
    order = std::max(order, group[i]->GetOrderNumber());
    group[i]->MarkDeleted();
  }
  // Runs from the top left corner of the first picture to the bottom right corner of the last. It
  // is taken before the first picture's corners are replaced.
  const PDFRect r{first->Quad()[3].x, first->Quad()[3].y, last->Quad()[1].x, last->Quad()[1].y};
  imagedatarelease(first->GetImageData());
  first->SetImageData(merged);
  first->SetMatrix(ASFixedMatrix{r.right - r.left, 0, 0, r.bottom - r.top, 0, 0});
  PDFPoint* q = first->Quad();
  q[0] = {r.left, r.bottom};
  q[1] = {r.right, r.bottom};
  q[2] = {r.right, r.top};
  q[3] = {r.left, r.top};
  first->SetGenerated(true);
  first->SetOrderNumber(order);
}

int MergePass(const StripAxis& axis, std::vector<PDFImage*>& candidates, PDFImageList* images,
              DocumentContext* context) {
  // CollectGroup depends on this order, and the list has to be sorted anew for each axis.
  std::stable_sort(candidates.begin(), candidates.end(), [&](PDFImage* a, PDFImage* b) {
    return (axis.rows ? compareobjectsbyrow(a, b) : compareobjectsbycolumn(a, b)) < 0;
  });
  int joins = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    PDFImage* start = candidates[i];
    if (start->IsDeleted() || !HasData(start) || !start->IsOpaque()) continue;
    std::vector<PDFImage*> group = CollectGroup(axis, candidates, i, context);
    if (group.size() < 2) continue;
    PDF_IMAGE_DATA* merged = MergePictures(axis, group, images, context);
    // A failed merge leaves the group's images as they were, and the pass goes on with the next
    // candidate.
    if (merged == nullptr) continue;
    // A group of n pictures counts as n - 1 joins.
    joins += static_cast<int>(group.size()) - 1;
    TakeMergedPicture(group, merged);
  }
  return joins;
}

}  // namespace

// Orders by the y of corner 0, then by its x. On a tie the higher order number comes first, as the
// arguments of the last comparison are swapped.
int compareobjectsbyrow(PDFObject* a, PDFObject* b) {
  if (int c = Compare(a->Quad()[0].y, b->Quad()[0].y)) return c;
  if (int c = Compare(a->Quad()[0].x, b->Quad()[0].x)) return c;
  return Compare(b->GetOrderNumber(), a->GetOrderNumber());
}

// The same with x before y, so that pictures of one column become neighbours in the list.
int compareobjectsbycolumn(PDFObject* a, PDFObject* b) {
  if (int c = Compare(a->Quad()[0].x, b->Quad()[0].x)) return c;
  if (int c = Compare(a->Quad()[0].y, b->Quad()[0].y)) return c;
  return Compare(b->GetOrderNumber(), a->GetOrderNumber());
}

void NormalizePageImages(PDFObjectDomain* root, PDFImageList* images, double pageZoom, DocumentContext* context) {
  if (root == nullptr || images == nullptr) return;
  for (int i = 0; i < root->GetChildCount(); ++i) {
    PDFObject* o = root->GetChild(i);
    if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_IMAGE) continue;
    auto* image = static_cast<PDFImage*>(o);
    // Images without usable data are skipped here, which lets NormalizeImage read the record
    // without a null check.
    if (HasData(image)) NormalizeImage(image, images, pageZoom, context);
  }
}

bool MergeImageStrips(PDFObjectDomain* root, PDFImageList* images, DocumentContext* context) {
  if (root == nullptr || images == nullptr || root->GetChildCount() == 0) return false;
  std::vector<PDFImage*> candidates;
  try {
    for (int i = 0; i < root->GetChildCount(); ++i) {
      PDFObject* o = root->GetChild(i);
      if (o == nullptr || o->IsDeleted() || o->GetType() != PDFOBJ_IMAGE) continue;
      if (IsUpright(static_cast<PDFImage*>(o), context)) candidates.push_back(static_cast<PDFImage*>(o));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int rowJoins = MergePass(StripAxis{true}, candidates, images, context);
  // Runs on the same list, where joined rows now appear as single images. A grid of 3 rows by 2
  // columns can thus become 3 strips with 3 row joins, then one picture with 2 column joins.
  const int columnJoins = MergePass(StripAxis{false}, candidates, images, context);
  if (int32_t* stats = StatisticsOf(context)) {
    stats[kStatStripRowJoins] += rowJoins;
    stats[kStatStripColumnJoins] += columnJoins;
  }
  // True means that the passes ran, even if nothing was joined.
  return true;
}
