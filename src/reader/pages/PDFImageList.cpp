/*
 * Owns the picture records of a page and carries some of them over to later pages. A record lives
 * in records_ while its page is current; MarkReusable notes it in reusable_, ClearPageImageData
 * moves noted records to kept_, and ReuseImage moves them back. A record is thus owned by records_
 * or kept_, never both, while reusable_ only points into records_. Generated pictures, whose
 * source id is -1, are matched by content instead of by id.
 */
#include "PDFImageList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "DocumentContext.h"

namespace {

// Bounds of what is kept for later pages.
constexpr size_t kMaxKeptRecords = 64;
constexpr int64_t kMaxKeptBytes = 32 << 20;
// Pixels that may wait unencoded on one page (see HoldPending).
constexpr size_t kMaxPendingBytes = size_t{64} << 20;

int32_t OutputTypeOf(const DocumentContext* context) { return context != nullptr ? context->Options().outputType : -1; }

bool SamePicture(const PDF_IMAGE_DATA& a, const PDF_IMAGE_DATA& b) {
  // A pending picture has no final encoded bytes to compare, so it matches nothing.
  if (a.pending != nullptr || b.pending != nullptr) return false;
  return a.width == b.width && a.height == b.height && a.format == b.format &&
         a.transparentColor == b.transparentColor && a.encodedSize == b.encodedSize &&
         (a.encodedSize == 0 || std::memcmp(a.encoded, b.encoded, static_cast<size_t>(a.encodedSize)) == 0);
}

}  // namespace

bool PDFImageList::HoldPending(size_t bytes) {
  // Subtracting from the bound avoids overflow in a sum, and pendingBytes_ never exceeds the
  // bound. With 60 MiB held, 4 MiB more is accepted and 5 MiB refused. The count falls back only
  // when the list is cleared.
  if (bytes > kMaxPendingBytes - pendingBytes_) return false;
  pendingBytes_ += bytes;
  return true;
}

PDF_IMAGE_DATA* PDFImageList::FindImage(int32_t sourceId) const {
  if (sourceId == -1) return nullptr;
  for (PDF_IMAGE_DATA* record : records_)
    if (record->sourceId == sourceId) return record;
  return nullptr;
}

PDF_IMAGE_DATA* PDFImageList::InternImageData(PDF_IMAGE_DATA* record) {
  if (record == nullptr) return nullptr;
  // Callers must go on with the returned pointer, as record may be freed here. Records with a
  // source id are appended without a search.
  if (record->sourceId == -1) {
    for (PDF_IMAGE_DATA* existing : records_) {
      if (existing != record && SamePicture(*existing, *record)) {
        freeimagedata(record);
        return existing;
      }
    }
  }
  try {
    records_.push_back(record);
  } catch (...) {
    freeimagedata(record);
    throw;
  }
  return record;
}

PDF_IMAGE_DATA* PDFImageList::NewImageData(unsigned char* encoded, int32_t size, int32_t width, int32_t height,
                                           int32_t transparentColour, bool grey) {
  auto* record = new (std::nothrow) PDF_IMAGE_DATA;
  if (record == nullptr) {
    std::free(encoded);
    return nullptr;
  }
  record->sourceId = -1;
  record->width = width;
  record->height = height;
  record->transparentColor = transparentColour;
  record->singleColor = -1;
  record->masked = false;
  record->encoded = encoded;
  record->encodedSize = size;
  record->format = PDFPICTURE_PNG;
  record->grey = grey;
  record->referenceCount = 0;
  // The number is used up even if interning then frees this record for an equal one, so picture
  // numbers can have gaps.
  record->imageId = NextImageId();
  return InternImageData(record);
}

void PDFImageList::ClearImageData() {
  for (PDF_IMAGE_DATA* record : records_) freeimagedata(record);
  records_.clear();
  records_.shrink_to_fit();
  reusable_.clear();
  pendingBytes_ = 0;
  FreeKept();
}

void PDFImageList::FreeKept() {
  for (const Reusable& kept : kept_) freeimagedata(kept.record);
  kept_.clear();
}

void PDFImageList::ClearPageImageData() {
  for (PDF_IMAGE_DATA* record : records_) {
    auto reusable = std::find_if(reusable_.begin(), reusable_.end(), [&](const Reusable& r) { return r.record == record; });
    // A record reworked in place (turned, cropped) no longer names its image object.
    if (reusable == reusable_.end() || record->sourceId == -1) {
      freeimagedata(record);
      continue;
    }
    try {
      kept_.push_back(*reusable);
    } catch (...) {
      freeimagedata(record);
    }
  }
  records_.clear();
  reusable_.clear();
  pendingBytes_ = 0;
  int64_t bytes = 0;
  for (const Reusable& kept : kept_) bytes += imagedataheldbytes(*kept.record);
  size_t dropped = 0;
  // Drops from the oldest end until both bounds hold: 70 small records lose 6. A single record
  // above the byte bound is dropped too.
  while (dropped < kept_.size() && (kept_.size() - dropped > kMaxKeptRecords || bytes > kMaxKeptBytes)) {
    bytes -= imagedataheldbytes(*kept_[dropped].record);
    freeimagedata(kept_[dropped++].record);
  }
  kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(dropped));
}

void PDFImageList::MarkReusable(PDF_IMAGE_DATA* record) {
  if (record == nullptr || record->sourceId == -1) return;
  try {
    // The output type is stored now, because the context's option may differ when a later page
    // asks.
    reusable_.push_back({record, OutputTypeOf(context_)});
  } catch (...) {
    // Only not kept for later pages.
  }
}

PDF_IMAGE_DATA* PDFImageList::ReuseImage(int32_t sourceId) {
  if (sourceId == -1) return nullptr;
  const int32_t outputType = OutputTypeOf(context_);
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Reusable& r) {
    return r.record->sourceId == sourceId && r.outputType == outputType;
  });
  if (it == kept_.end()) return nullptr;
  const Reusable kept = *it;
  // Both lists get their room before the record leaves kept_, so a failed allocation throws while
  // kept_ still owns it and the push_backs below cannot fail.
  records_.reserve(records_.size() + 1);
  reusable_.reserve(reusable_.size() + 1);
  kept_.erase(it);
  PDF_IMAGE_DATA* record = kept.record;
  record->referenceCount = 0;
  record->saved = false;
  record->imageId = NextImageId();
  records_.push_back(record);
  // Marked again so that it can outlast this page too. It then rejoins kept_ at the young end,
  // which keeps pictures in steady use from being dropped first.
  reusable_.push_back(kept);
  return record;
}
