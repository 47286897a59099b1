/*
 * Checks that picture bytes begin with the signature of their declared format, JPEG or PNG; other
 * formats and null data are refused.
 */
#include "MSWordImage.h"

#include <cstring>

bool IsWriterPicture(int32_t format, const uint8_t* data, int64_t size) {
  static const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
  static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (data == nullptr) return false;
  // The size is tested first so memcmp stays inside the buffer; a bare signature with nothing
  // after it is refused.
  if (format == kPictureJpeg) return size > int64_t(sizeof kJpeg) && std::memcmp(data, kJpeg, sizeof kJpeg) == 0;
  if (format == kPicturePng) return size > int64_t(sizeof kPng) && std::memcmp(data, kPng, sizeof kPng) == 0;
  return false;
}
