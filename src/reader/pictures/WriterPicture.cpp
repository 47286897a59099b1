#include "WriterPicture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "MSWordImage.h"
#include "PDFImageData.h"
#include "PDFPendingPicture.h"
#include "PDFStatistics.h"
#include "PictureEncoding.h"
#include "PictureStatistics.h"
#include "RasterImage.h"

namespace {

constexpr int32_t kDegree = 1 << 16;
constexpr int32_t kGreyPictures = 0x10;
constexpr int32_t kMaxMobiJpegBytes = 127 * 1024;
// Books show at most this many pixels across and down (turned sideways, the other way round).
constexpr int32_t kBookPixelsAcross = 600;
constexpr int32_t kBookPixelsDown = 800;

bool IsBook(PDFDocumentOutputType type) { return type == PDFOUT_EPUB || type == PDFOUT_MOBI; }
bool IsLowResolution(PDFDocumentOutputType type) { return type == PDFOUT_XLS || IsBook(type); }
bool IsSideways(int32_t angle) { return angle == 90 * kDegree || angle == 270 * kDegree; }
bool IsRightAngle(int32_t angle) { return angle == 0 || angle == 180 * kDegree || IsSideways(angle); }

// Books leave out pictures of at most 16 pixels across the line (rules and dots).
bool IsTooSmallForABook(const WriterPictureSource& s, int32_t angle) {
  if (angle == 0 || angle == 180 * kDegree) return s.pixelWidth <= 16;
  if (IsSideways(angle)) return s.pixelHeight <= 16;
  return false;
}

// What is to be done to the pixels.
struct Plan {
  double scale = 1.0;
  bool reduce = false;
  bool makeGrey = false;
  bool reencode = false;
  bool rotated = false;
};

Plan PlanChanges(const WriterPictureSource& s, const WriterPicturePlacement& p, PDFDocumentOutputType type,
                 int32_t flags) {
  Plan plan;
  plan.rotated = p.angle == 90 * kDegree || p.angle == 180 * kDegree || p.angle == 270 * kDegree;
  if (s.transparentColor == -1) {
    const double limit = IsLowResolution(type) ? 200 : 1200;
    // A frame without width or height says nothing of the resolution.
    const bool known = p.frameWidth > 0 && p.frameHeight > 0;
    const double dpiX = known ? double(s.pixelWidth) * 1440 / p.frameWidth : 0;
    const double dpiY = known ? double(s.pixelHeight) * 1440 / p.frameHeight : 0;
    if (dpiX > limit && dpiY > limit) plan.scale = limit / std::min(dpiX, dpiY);
    if (IsBook(type) && s.pixelWidth > 0 && s.pixelHeight > 0) {
      // At most 600 x 800 pixels shown.
      const bool sideways = IsSideways(p.angle);
      const double across = kBookPixelsAcross, down = kBookPixelsDown;
      plan.scale = std::min({plan.scale, (sideways ? down : across) / s.pixelWidth,
                             (sideways ? across : down) / s.pixelHeight});
    }
    plan.reduce = plan.scale < 1.0;
    plan.makeGrey = (flags & kGreyPictures) != 0 && !s.grey;
    plan.reencode = s.format != kPictureJpeg && std::max(dpiX, dpiY) >= 150 && !s.grey && !plan.makeGrey && !s.masked;
  }
  if (type == PDFOUT_MOBI && s.format == kPicturePng) plan.reencode = true;
  // Book readers refuse picture records beyond this: a larger JPEG is encoded again.
  if (type == PDFOUT_MOBI && s.format == kPictureJpeg && s.size > kMaxMobiJpegBytes) plan.reencode = true;
  return plan;
}

// The largest of JPEG's own reductions (a half, a quarter, an eighth) that still leaves at least
// the pixels wanted: decoding a fraction of the pixels is the most of a reduction's cost.
uint8_t JpegReduction(const WriterPictureSource& s, double scale) {
  const double wantedWidth = s.pixelWidth * scale + 0.5, wantedHeight = s.pixelHeight * scale + 0.5;
  for (uint8_t denominator : {8, 4, 2})
    if ((s.pixelWidth + denominator - 1) / denominator >= int32_t(wantedWidth) &&
        (s.pixelHeight + denominator - 1) / denominator >= int32_t(wantedHeight))
      return denominator;
  return 1;
}

// Resampling, unmirroring, turning and greying, each as far as it succeeds; true when any did.
bool ChangePixels(RasterImage& image, const Plan& plan, const WriterPictureSource& s, WriterPicture& out,
                  int32_t* statistics) {
  bool changed = false;
  if (plan.reduce) {
    const int32_t width = int32_t(s.pixelWidth * plan.scale + 0.5);
    const int32_t height = int32_t(s.pixelHeight * plan.scale + 0.5);
    // A JPEG may have been decoded reduced already.
    bool reduced = image.GetWidth() < uint32_t(s.pixelWidth) || image.GetHeight() < uint32_t(s.pixelHeight);
    if (width > 0 && height > 0 && (uint32_t(width) != image.GetWidth() || uint32_t(height) != image.GetHeight()) &&
        image.Resample2(width, height, 6, 5))
      reduced = true;
    if (reduced) {
      CountStatistic(statistics, kStatsPictureResampled);
      changed = true;
    }
  }
  if (out.mirrored && image.Flip()) {
    out.mirrored = false;
    changed = true;
  }
  bool turned = false;
  if (out.angle == 90 * kDegree)
    turned = image.RotateLeft();
  else if (out.angle == 180 * kDegree)
    turned = image.Rotate180();
  else if (out.angle == 270 * kDegree)
    turned = image.RotateRight();
  if (turned) {
    out.angle = 0;
    changed = true;
  }
  if (plan.makeGrey && image.GrayScale()) changed = true;
  return changed;
}

// JPEG for a 24-bit picture worth re-encoding; bitmaps and GIFs, which no writer takes, become
// PNG (JPEG in MOBI books); JPEG and PNG stay as they are.
int32_t TargetFormat(const RasterImage& image, const Plan& plan, int32_t sourceFormat, PDFDocumentOutputType type) {
  if (image.GetBpp() == 24 && plan.reencode) return kPictureJpeg;
  if (sourceFormat == 0) return type == PDFOUT_MOBI ? kPictureJpeg : kPicturePng;
  if (sourceFormat == kPictureJpeg || sourceFormat == kPicturePng) return sourceFormat;
  return kPicturePng;
}

// JPEG holds no palette of colours: such pictures get 24 bits first, and PNG when JPEG fails.
std::vector<uint8_t> EncodeForWriters(RasterImage& image, int32_t* format, int32_t sourceFormat, int32_t* statistics) {
  if (*format == kPictureJpeg) {
    if (image.IsIndexed() && !image.IsGrayScale()) image.IncreaseBpp(24);
    std::vector<uint8_t> bytes = encode_image_to_memory(image, kPictureJpeg, sourceFormat, statistics);
    if (!bytes.empty()) return bytes;
    *format = kPicturePng;
  }
  return encode_image_to_memory(image, *format, sourceFormat, statistics);
}

const PDFPendingPicture* PendingOf(const WriterPictureSource& s) {
  return s.data == nullptr && s.record != nullptr ? s.record->pending : nullptr;
}

uint64_t SerialOf(const WriterPictureSource& s) {
  const PDFPendingPicture* pending = PendingOf(s);
  return pending != nullptr ? pending->serial : 0;
}

// The picture's pixels: those still pending on the record, else its bytes decoded (a JPEG reduced
// as it is decoded when that is planned).
void LoadPixels(const WriterPictureSource& s, const Plan& plan, RasterImage* image) {
  if (const PDFPendingPicture* pending = PendingOf(s)) {
    image->Copy(pending->pixels);
    return;
  }
  const uint32_t rasterType = picture_type_to_raster_format(s.format);
  if (s.format == kPictureJpeg && plan.reduce) image->SetJpegScale(JpegReduction(s, plan.scale));
  image->Decode(s.data, uint32_t(s.size), rasterType);
}

// The record's own bytes as the writer's, once pending pixels are encoded.
void UseRecordBytes(const WriterPictureSource& s, WriterPicture* out) {
  if (out->data != nullptr || s.record == nullptr || !imagedataencode(s.record)) return;
  out->data = s.record->encoded;
  out->size = s.record->encodedSize;
}

bool Prepare(const WriterPictureSource& s, const WriterPicturePlacement& placement, PDFDocumentOutputType type,
             int32_t flags, int32_t* statistics, WriterPicture* out) {
  if (IsBook(type) && IsTooSmallForABook(s, placement.angle)) return false;
  if (!IsRightAngle(placement.angle)) CountStatistic(statistics, kStatsPictureOddAngle);

  *out = WriterPicture{};
  out->data = s.data;
  out->size = s.size;
  out->format = s.format;
  out->pixelWidth = s.pixelWidth;
  out->pixelHeight = s.pixelHeight;
  out->angle = placement.angle;
  out->mirrored = placement.mirrored;

  const Plan plan = PlanChanges(s, placement, type, flags);
  const bool pending = PendingOf(s) != nullptr;
  const bool notForWriters = !pending && !IsWriterPicture(s.format, s.data, s.size);
  if (plan.reduce || placement.mirrored || plan.rotated || plan.makeGrey || plan.reencode || notForWriters) {
    RasterImage image(picture_type_to_raster_format(s.format));
    LoadPixels(s, plan, &image);
    if (image.IsValid()) {
      WriterPicture changed = *out;
      if (ChangePixels(image, plan, s, changed, statistics) || notForWriters || plan.reencode) {
        int32_t format = TargetFormat(image, plan, s.format, type);
        std::vector<uint8_t> bytes = EncodeForWriters(image, &format, s.format, statistics);
        if (!bytes.empty()) {
          *out = changed;
          out->encoded = std::move(bytes);
          out->data = out->encoded.data();
          out->size = int32_t(out->encoded.size());
          out->format = format;
          out->pixelWidth = int32_t(image.GetWidth());
          out->pixelHeight = int32_t(image.GetHeight());
        }
      }
    }
  }
  if (pending) UseRecordBytes(s, out);
  // Whatever failed above leaves the source's bytes, which only a JPEG or PNG may be.
  if (!IsWriterPicture(out->format, out->data, out->size)) {
    CountStatistic(statistics, kStatsPictureNotWritable);
    return false;
  }
  return true;
}

// Pictures drawn many times (one picture placed hundreds of times on a page, a logo on every page)
// are made ready once: what is made depends only on the source's bytes and description, the
// placement, the output and the flags. The last few made are kept on each thread, with their
// source's bytes to compare and the counts they added, which each placement adds again.
constexpr size_t kKeptPictures = 8;
constexpr size_t kKeptBytes = size_t{32} << 20;
constexpr int kPictureCounts = kStatsPicturesEnd - kStatsPicturesBase;

struct PreparedPicture {
  WriterPictureSource source;  // data points at bytes; record is not kept
  uint64_t serial;             // of pending pixels, 0 for bytes
  std::vector<uint8_t> bytes;
  WriterPicturePlacement placement;
  PDFDocumentOutputType type;
  int32_t flags;
  bool ok;
  bool sourceBytes;  // the result is the source's own bytes
  WriterPicture result;
  int32_t counts[kPictureCounts];
  size_t Size() const { return bytes.size() + result.encoded.size(); }
};

thread_local std::vector<PreparedPicture> g_prepared;

bool Same(const PreparedPicture& p, const WriterPictureSource& s, const WriterPicturePlacement& placement,
          PDFDocumentOutputType type, int32_t flags) {
  const WriterPictureSource& k = p.source;
  return k.size == s.size && k.format == s.format && k.pixelWidth == s.pixelWidth &&
         k.pixelHeight == s.pixelHeight && k.transparentColor == s.transparentColor && k.masked == s.masked &&
         k.grey == s.grey && p.placement.angle == placement.angle && p.placement.mirrored == placement.mirrored &&
         p.placement.frameWidth == placement.frameWidth && p.placement.frameHeight == placement.frameHeight &&
         p.type == type && p.flags == flags && p.serial == SerialOf(s) &&
         (p.serial != 0 || std::memcmp(p.bytes.data(), s.data, size_t(s.size)) == 0);
}

bool Replay(const PreparedPicture& p, const WriterPictureSource& s, int32_t* statistics, WriterPicture* out) {
  for (int i = 0; i < kPictureCounts; ++i)
    for (int32_t n = 0; n < p.counts[i]; ++n) CountStatistic(statistics, kStatsPicturesBase + i);
  *out = p.result;
  out->data = p.sourceBytes ? s.data : out->encoded.data();
  return p.ok;
}

}  // namespace

bool EveryPlacementIsReduced(PDFDocumentOutputType type, int32_t pixelWidth, int32_t pixelHeight) {
  return IsBook(type) && pixelWidth > kBookPixelsDown && pixelHeight > kBookPixelsDown;
}

bool WritersRarelyTakeAsItIs(PDFDocumentOutputType type, bool masked) {
  if (IsLowResolution(type) || type == PDFOUT_TEXT) return true;
  return !masked && (type == PDFOUT_RTF || type == PDFOUT_DOC);
}

WriterPictureSource WriterPictureSourceOf(PDF_IMAGE_DATA* d) {
  WriterPictureSource s;
  if (d == nullptr) return s;
  s.data = d->encoded;
  s.size = d->encodedSize;
  s.record = d;
  s.format = d->format;
  s.pixelWidth = d->width;
  s.pixelHeight = d->height;
  s.transparentColor = d->transparentColor;
  s.masked = d->masked;
  s.grey = d->grey;
  return s;
}

bool PrepareWriterPicture(const WriterPictureSource& s, const WriterPicturePlacement& placement,
                          PDFDocumentOutputType type, int32_t flags, int32_t* statistics, WriterPicture* out) {
  if (out == nullptr) return false;
  const uint64_t serial = SerialOf(s);
  if (serial == 0 && (s.data == nullptr || s.size <= 0)) return false;
  for (size_t i = 0; i < g_prepared.size(); ++i) {
    if (!Same(g_prepared[i], s, placement, type, flags)) continue;
    std::rotate(g_prepared.begin(), g_prepared.begin() + long(i), g_prepared.begin() + long(i) + 1);
    return Replay(g_prepared.front(), s, statistics, out);
  }
  PDFStatisticsBlock counted = {};
  *out = WriterPicture{};
  const bool ok = Prepare(s, placement, type, flags, counted, out);
  for (int i = kStatsPicturesBase; i < kStatsPicturesEnd; ++i)
    for (int32_t n = 0; n < counted[i]; ++n) CountStatistic(statistics, i);
  // Pending pixels wanted as they are are the record's bytes from now on: nothing to keep.
  if (size_t(s.size) > kKeptBytes / 4 || (serial != 0 && out->encoded.empty())) return ok;
  PreparedPicture kept{s, serial, std::vector<uint8_t>(s.data, s.data + s.size), placement, type, flags, ok,
                       serial == 0 && out->data == s.data, *out, {}};
  kept.source.data = nullptr;
  kept.source.record = nullptr;
  kept.result.data = nullptr;  // set again from the kept bytes at each replay
  for (int i = 0; i < kPictureCounts; ++i) kept.counts[i] = counted[kStatsPicturesBase + i];
  size_t held = kept.Size();
  for (const PreparedPicture& p : g_prepared) held += p.Size();
  while (!g_prepared.empty() && (g_prepared.size() >= kKeptPictures || held > kKeptBytes)) {
    held -= g_prepared.back().Size();
    g_prepared.pop_back();
  }
  g_prepared.insert(g_prepared.begin(), std::move(kept));
  return ok;
}
