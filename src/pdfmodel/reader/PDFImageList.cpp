#include "PDFImageList.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>


namespace {

bool SamePicture(const PDF_IMAGE_DATA& a, const PDF_IMAGE_DATA& b) {
  return a.width == b.width && a.height == b.height && a.format == b.format &&
         a.transparentColor == b.transparentColor && a.encodedSize == b.encodedSize &&
         (a.encodedSize == 0 || std::memcmp(a.encoded, b.encoded, static_cast<size_t>(a.encodedSize)) == 0);
}

}  // namespace

PDF_IMAGE_DATA* PDFImageList::FindImage(int32_t sourceId) const {
  if (sourceId == -1) return nullptr;
  for (PDF_IMAGE_DATA* record : records_)
    if (record->sourceId == sourceId) return record;
  return nullptr;
}

PDF_IMAGE_DATA* PDFImageList::InternImageData(PDF_IMAGE_DATA* record) {
  if (record == nullptr) return nullptr;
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
  record->imageId = NextImageId();
  return InternImageData(record);
}

void PDFImageList::ClearImageData() {
  for (PDF_IMAGE_DATA* record : records_) freeimagedata(record);
  records_.clear();
  records_.shrink_to_fit();
}
