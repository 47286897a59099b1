#include "PDFImageData.h"

#include <cstdlib>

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
  delete record;
}
