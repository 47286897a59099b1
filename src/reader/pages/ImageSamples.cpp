/*
 * Fetches an image element's data and lays its samples out bottom-up. getimagesamples checks the
 * size against the limits before it asks for the data, then unpacks depths below 8 bits into a new
 * buffer and flips whole-byte samples inside the fetched one. Decode is settled here for stencils
 * alone; for other pictures it is left to the caller. The out fields are filled before unpacking
 * is known to have worked, so they count only after a true result. The unpack functions offer the
 * same row order for a buffer the caller supplies.
 */
#include "ImageSamples.h"

#include <cstring>
#include <utility>
#include <vector>

#include "DocumentContext.h"
#include "ReaderStatistics.h"

namespace {

// Samples of `bits` bits, first sample in the highest bits of a byte.
bool UnpackSubByte(int bits, const uint8_t* packed, size_t packedSize, int32_t width, int32_t height,
                   int32_t components, uint8_t* out) {
  const size_t samplesPerRow = static_cast<size_t>(width) * static_cast<size_t>(components);
  // Rows end at a byte boundary: 3 pixels of 3 components at 2 bits are 18 bits, so 3 bytes.
  const size_t rowBytes = (samplesPerRow * bits + 7) / 8;
  // Division avoids an overflowing product, but it needs a row size above zero, so width and
  // components must be positive; getimagesamples checks that before it comes here.
  if (packedSize / rowBytes < static_cast<size_t>(height)) return false;
  const int perByte = 8 / bits;
  const uint8_t mask = static_cast<uint8_t>((1 << bits) - 1);
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* source = packed + static_cast<size_t>(r) * rowBytes;
    uint8_t* target = out + static_cast<size_t>(height - 1 - r) * samplesPerRow;
    for (size_t i = 0; i < samplesPerRow; ++i) {
      // Counts down from the high end of the byte. At 2 bits, sample 5 is the second in byte 1:
      // the shift is 8 - 2 * 2 = 4.
      const int shift = 8 - bits * static_cast<int>(i % perByte + 1);
      // Values are not stretched to 0..255: a 4-bit sample stays within 0..15, and users scale by
      // the depth.
      target[i] = static_cast<uint8_t>((source[i / perByte] >> shift) & mask);
    }
  }
  return true;
}

// Whole bytes per sample (1 or 2), copied in their order.
bool UnpackBytes(int bytesPerSample, const uint8_t* packed, size_t packedSize, int32_t width, int32_t height,
                 int32_t components, uint8_t* out) {
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(components) * bytesPerSample;
  if (packedSize / rowBytes < static_cast<size_t>(height)) return false;
  // memcpy requires that out and packed do not overlap; flipping within one buffer is the task of
  // FlipRowsInPlace.
  for (int32_t r = 0; r < height; ++r)
    std::memcpy(out + static_cast<size_t>(height - 1 - r) * rowBytes, packed + static_cast<size_t>(r) * rowBytes,
                rowBytes);
  return true;
}

// Whole-byte samples turned bottom-up in the decoded buffer itself, cut to the picture's rows, so
// that a large picture is not copied a second time; false when the rows are short.
bool FlipRowsInPlace(std::vector<uint8_t>* bytes, size_t rowBytes, int32_t height) {
  if (bytes->size() / rowBytes < static_cast<size_t>(height)) return false;
  // The check above guarantees that this can only shorten the buffer. Surplus bytes must go first,
  // so that the last row ends exactly at the end.
  bytes->resize(rowBytes * static_cast<size_t>(height));
  std::vector<uint8_t> spare(rowBytes);
  // The two ends move towards each other and the middle row of an odd height stays: with 5 rows, 0
  // and 4 change places, then 1 and 3.
  for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = bytes->data() + static_cast<size_t>(top) * rowBytes;
    uint8_t* b = bytes->data() + static_cast<size_t>(bottom) * rowBytes;
    std::memcpy(spare.data(), a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, spare.data(), rowBytes);
  }
  return true;
}

int UnpackStatistic(int bits, int32_t components) {
  int base = 0;
  switch (bits) {
    case 1: base = kStatUnpack1One; break;
    case 2: base = kStatUnpack2One; break;
    case 4: base = kStatUnpack4One; break;
    case 8: base = kStatUnpack8One; break;
    default: return -1;
  }
  // The counter for several components directly follows the one for a single component at the same
  // depth.
  return components > 1 ? base + 1 : base;
}

}  // namespace

bool unpack1bit(const uint8_t* packed, size_t packedSize, int32_t width, int32_t height, int32_t components,
                uint8_t* out) {
  return UnpackSubByte(1, packed, packedSize, width, height, components, out);
}

bool unpack2bit(const uint8_t* packed, size_t packedSize, int32_t width, int32_t height, int32_t components,
                uint8_t* out) {
  return UnpackSubByte(2, packed, packedSize, width, height, components, out);
}

bool unpack4bit(const uint8_t* packed, size_t packedSize, int32_t width, int32_t height, int32_t components,
                uint8_t* out) {
  return UnpackSubByte(4, packed, packedSize, width, height, components, out);
}

bool unpack8bit(const uint8_t* packed, size_t packedSize, int32_t width, int32_t height, int32_t components,
                uint8_t* out) {
  return UnpackBytes(1, packed, packedSize, width, height, components, out);
}

bool unpack16bit(const uint8_t* packed, size_t packedSize, int32_t width, int32_t height, int32_t components,
                 uint8_t* out) {
  return UnpackBytes(2, packed, packedSize, width, height, components, out);
}

bool getimagesamples(PDEImage image, ImageSamples* out, DocumentContext* context) {
  PDEImageAttrs attrs;
  int32_t components = 1;
  std::vector<uint8_t> packed;
  const ASErrorCode error = PDFLTry([&] {
    PDEImageGetAttrs(image, &attrs, sizeof attrs);
    const bool stencil = (attrs.flags & kPDEImageIsMask) != 0;
    PDEColorSpace space = stencil ? nullptr : PDEImageGetColorSpace(image);
    components = space != nullptr ? PDEColorSpaceGetNumComps(space) : 1;
    // Raised inside PDFLTry, so it arrives below as an ordinary error code, and the divisions by
    // row size and height stay clear of zero.
    if (attrs.width <= 0 || attrs.height <= 0 || components <= 0) ASRaise(kPDErrBadFile, "image without a size");
    const int64_t pixels = int64_t{attrs.width} * attrs.height;
    const int64_t unpacked = pixels * components * (attrs.bitsPerComponent == 16 ? 2 : 1);
    // Both limits are needed: 8000 x 5000 pixels pass the first, yet four components at 16 bits
    // make 320,000,000 bytes and fail the second. The test precedes the resize so that no memory
    // is taken for refused pictures.
    if (pixels > kMaxImagePixels || unpacked > kMaxImageSampleBytes) ASRaise(kASErrLimit, "image too large");
    packed.resize(PDEImageGetDataLen(image));
    PDEImageGetData(image, 0, packed.data());
  });
  if (error == kASErrLimit) {
    CountStatistic(context, kStatImageTooLarge);
    return false;
  }
  if (error != kASErrNone) {
    CountStatistic(context, kStatImageDataError);
    return false;
  }
  const bool stencil = (attrs.flags & kPDEImageIsMask) != 0;
  const int bits = stencil ? 1 : attrs.bitsPerComponent;
  out->components = stencil ? 1 : components;
  out->width = attrs.width;
  out->height = attrs.height;
  out->bitsPerComponent = bits;
  const size_t samples = static_cast<size_t>(attrs.width) * attrs.height * out->components;
  bool unpacked = false;
  switch (bits) {
    case 1:
    case 2:
    case 4:
      out->bytes.resize(samples);
      unpacked = UnpackSubByte(bits, packed.data(), packed.size(), attrs.width, attrs.height, out->components,
                               out->bytes.data());
      CountStatistic(context, UnpackStatistic(bits, out->components));
      break;
    case 8:
    case 16:
      // Samples divided by height give the samples of one row, times 1 or 2 bytes.
      unpacked = FlipRowsInPlace(&packed, samples / static_cast<size_t>(attrs.height) * (bits / 8), attrs.height);
      // Moving hands over the fetched buffer itself; after a failed flip out->bytes is not set.
      if (unpacked) out->bytes = std::move(packed);
      if (bits == 8) CountStatistic(context, UnpackStatistic(bits, out->components));
      break;
    default:
      CountStatistic(context, kStatUnpackUnsupportedDepth);
      return false;
  }
  if (!unpacked) {
    CountStatistic(context, kStatImageDataError);
    return false;
  }
  const bool inverted = (attrs.flags & kPDEImageHaveDecode) != 0 && attrs.decode[0] == fixedOne && attrs.decode[1] == 0;
  // Stencil samples are 0 or 1, so exchanging them applies a [1 0] Decode. Callers can then take 0
  // as the painted value.
  if (stencil && inverted)
    for (uint8_t& s : out->bytes) s = s == 0 ? 1 : 0;
  return true;
}
