#include "PDFImageData.h"

#include <cstdlib>
#include <cstring>

#include "PDFPendingPicture.h"

size_t PendingPixelBytes(const RasterImage& pixels) {
  return size_t{pixels.GetSize()} + (pixels.AlphaIsValid() ? size_t{pixels.GetWidth()} * pixels.GetHeight() : 0);
}

bool imagedataaddref(PDF_IMAGE_DATA* record) {
  if (record == nullptr) return false;
  ++record->referenceCount;
  return true;
}

void imagedatarelease(PDF_IMAGE_DATA* record) {
  if (record != nullptr) --record->referenceCount;
}

void freeimagedata(PDF_IMAGE_DATA* record) {
  if (record == nullptr) return;
  std::free(record->encoded);
  delete record->pending;
  delete record;
}

bool imagedataencode(PDF_IMAGE_DATA* record) {
  if (record == nullptr) return false;
  if (record->pending != nullptr) {
    const std::vector<uint8_t> bytes = record->pending->encode(record->pending->pixels);
    delete record->pending;
    record->pending = nullptr;
    auto* encoded = bytes.empty() ? nullptr : static_cast<unsigned char*>(std::malloc(bytes.size()));
    if (encoded != nullptr) {
      std::memcpy(encoded, bytes.data(), bytes.size());
      std::free(record->encoded);
      record->encoded = encoded;
      record->encodedSize = static_cast<int32_t>(bytes.size());
    }
  }
  return record->encoded != nullptr && record->encodedSize > 0;
}

int64_t imagedataheldbytes(const PDF_IMAGE_DATA& record) {
  return int64_t{record.encodedSize} + (record.pending != nullptr ? int64_t(record.pending->HeldBytes()) : 0);
}
