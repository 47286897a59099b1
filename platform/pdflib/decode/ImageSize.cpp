#include "ASError.h"
#include "ImageFilters.h"

uint64_t ImageRowBytes(uint64_t width, uint64_t components, uint64_t bitsPerComponent) {
  return (width * components * bitsPerComponent + 7) / 8;
}

void CheckImageSize(uint64_t width, uint64_t height, uint64_t components, uint64_t bitsPerComponent) {
  if (width == 0 || height == 0 || components == 0 || bitsPerComponent == 0)
    ASRaise(kPDErrBadFile, "image of no size");
  if (width > kMaxImagePixels || height > kMaxImagePixels || components > 64 || bitsPerComponent > 16 ||
      width * height > kMaxImagePixels || ImageRowBytes(width, components, bitsPerComponent) * height > kMaxImageBytes)
    ASRaise(kASErrLimit, "image too large");
}
