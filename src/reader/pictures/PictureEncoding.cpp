/*
 * Turns a RasterImage into the bytes of a picture format, and tests packed 24-bit bitmaps for
 * grey. Format 0 skips the encoder and copies the bitmap held by the image; the other known
 * formats go through Encode, whose buffer is copied and freed here. An empty vector is the sign of
 * failure, for an unknown format as well.
 */
#include "PictureEncoding.h"

#include <cstdlib>
#include <cstring>

#include "PDFStatistics.h"
#include "PictureStatistics.h"
#include "RasterImage.h"

namespace {

constexpr size_t kInfoHeaderSize = 40;

// The top byte is made unsigned before its shift, since a promoted int could be shifted into its
// sign bit.
uint32_t ReadLittle32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadLittle16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The packed bitmap's bytes by its own header: header, palette, pixel rows.
std::vector<uint8_t> CopyPackedBitmap(const RasterImage& image) {
  const uint8_t* dib = image.GetDIB();
  if (dib == nullptr) return {};
  // Header length at offset 0, pixel bytes at 20 and palette entries of four bytes at 32: 40 +
  // 30000 + 256 * 4 gives 31064.
  const uint64_t size = uint64_t(ReadLittle32(dib)) + ReadLittle32(dib + 20) + uint64_t(ReadLittle32(dib + 32)) * 4;
  return std::vector<uint8_t>(dib, dib + size);
}

}  // namespace

uint32_t picture_type_to_raster_format(int32_t pictureFormat) {
  switch (pictureFormat) {
    case 0: return RASTER_FORMAT_BMP;
    case 1: return RASTER_FORMAT_JPG;
    case 2: return RASTER_FORMAT_PNG;
    case 3: return RASTER_FORMAT_GIF;
    default: return RASTER_FORMAT_UNKNOWN;
  }
}

std::vector<uint8_t> encode_image_to_memory(RasterImage& image, int32_t pictureFormat, int32_t sourceFormat,
                                            int32_t* statistics) {
  std::vector<uint8_t> bytes;
  if (pictureFormat == 0) {
    bytes = CopyPackedBitmap(image);
  } else if (uint32_t type = picture_type_to_raster_format(pictureFormat); type != RASTER_FORMAT_UNKNOWN) {
    uint8_t* buffer = nullptr;
    int32_t size = 0;
    if (image.Encode(buffer, size, type) && buffer != nullptr && size > 0) bytes.assign(buffer, buffer + size);
    // Given back after the copy, whether or not Encode succeeded.
    RasterImage::FreeMemory(buffer);
    if (!bytes.empty() && sourceFormat != 0) CountStatistic(statistics, kStatsPictureReencoded);
  }
  if (bytes.empty()) CountStatistic(statistics, kStatsPictureEncodeFailed);
  return bytes;
}

bool dib_is_gray(const uint8_t* dib, size_t size, bool* blackAndWhite) {
  if (blackAndWhite != nullptr) *blackAndWhite = true;
  if (dib == nullptr || size < kInfoHeaderSize) return false;
  const int64_t width = int32_t(ReadLittle32(dib + 4));
  // A negative height marks rows stored top down; their order does not matter here.
  const int64_t height = std::llabs(int32_t(ReadLittle32(dib + 8)));
  const uint16_t bpp = ReadLittle16(dib + 14);
  if (bpp != 24 || width <= 0) return false;
  // Rows are padded to four bytes: 5 pixels take 15 bytes, and (120 + 31) / 32 * 4 gives 16.
  const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
  // Dividing avoids the overflow that height * stride could bring; the checks above keep the
  // subtraction from wrapping and stride above zero.
  if (uint64_t(height) > (size - kInfoHeaderSize) / stride) return false;
  bool black = true;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* p = dib + kInfoHeaderSize + y * stride;
    for (int64_t x = 0; x < width; ++x, p += 3) {
      if (p[0] != p[1] || p[1] != p[2]) return false;
      if (p[0] != 0 && p[0] != 255) black = false;
    }
  }
  if (blackAndWhite != nullptr) *blackAndWhite = black;
  return true;
}
