/*
 * Walks a JPEG's marker segments up to the first scan and collects the frame header, Adobe
 * transform and EXIF presence. The EXIF reader runs only afterwards, and only if such a segment
 * was seen.
 */
#include "JpegFrame.h"

#include <cstring>

#include "MemStream.h"
#include "RasterExif.h"

namespace {

constexpr int kSOI = 0xD8, kSOS = 0xDA, kEOI = 0xD9, kAPP1 = 0xE1, kAPP14 = 0xEE;

// Only pictures that say they are turned need the EXIF reader.
int32_t ExifOrientation(const uint8_t* data, size_t size) {
  EXIF_DATA info;
  std::memset(&info, 0, sizeof info);
  RasterExif exif(&info);
  MemStream stream(const_cast<uint8_t*>(data), static_cast<uint32_t>(size));
  if (!exif.DecodeExif(&stream, RasterExif::kReadExif)) return 0;
  // No orientation entry leaves the zeroed field at 0, reported as upright, because 0 is kept for
  // a failed read.
  return info.orientation == 0 ? 1 : info.orientation;
}

}  // namespace

bool IsJpegStartOfFrame(int32_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// After a false result the frame may be partly filled.
bool ReadJpegFrame(const uint8_t* data, size_t size, JpegFrame* frame) {
  *frame = JpegFrame{};
  if (data == nullptr || size < 4 || size > UINT32_MAX || data[0] != 0xFF || data[1] != kSOI) return false;
  bool exif = false;
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return false;
    const int marker = data[at + 1];
    // Moving one byte makes the second 0xFF the new prefix, so FF FF C0 reads as marker C0.
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == kSOS || marker == kEOI) break;
    // The big-endian length counts its own two bytes: 00 11 is 17, leaving a 15-byte body.
    const size_t length = size_t{data[at + 2]} << 8 | data[at + 3];
    if (length < 2 || at + 2 + length > size) return false;
    const uint8_t* body = data + at + 4;
    const size_t bodySize = length - 2;
    if (IsJpegStartOfFrame(marker) && frame->marker == 0 && bodySize >= 6) {
      frame->marker = marker;
      frame->precision = body[0];
      frame->height = body[1] << 8 | body[2];
      frame->width = body[3] << 8 | body[4];
      frame->components = body[5];
      // Each component takes three bytes from offset 6, so the ids sit at 6, 9 and 12.
      if (frame->components == 3 && bodySize >= 6 + 9)
        frame->rgbIds = body[6] == 'R' && body[9] == 'G' && body[12] == 'B';
    } else if (marker == kAPP14 && bodySize >= 12 && std::memcmp(body, "Adobe", 5) == 0) {
      frame->adobeTransform = body[11];
    } else if (marker == kAPP1 && bodySize >= 6 && std::memcmp(body, "Exif\0", 6) == 0) {
      exif = true;
    }
    at += 2 + length;
  }
  if (frame->marker == 0) return false;
  if (exif) frame->orientation = ExifOrientation(data, size);
  return true;
}
