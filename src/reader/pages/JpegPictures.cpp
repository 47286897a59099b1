/*
 * Decides whether a JPEG stream can be shown without decoding, and recognises four-component Adobe
 * JPEGs. Both answers come from the frame data that ReadJpegStream obtains. KeepJpegAsItIs puts
 * the cheap tests on flags, family and size before fetching the stream, then copies the bytes into
 * a record; null sends the caller to the decoding paths.
 */
#include "JpegPictures.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "JpegFrame.h"
#include "PDFColorFamily.h"
#include "PDFImageList.h"

namespace {

// Larger pictures are left to the decoder, which refuses them.
constexpr int64_t kMaxKeptPixels = int64_t{1} << 27;

// Just the pairs of the components in use are compared, and a missing Decode counts as the default
// [0 1].
bool DefaultDecode(const PDEImageAttrs& attrs, int components) {
  if ((attrs.flags & kPDEImageHaveDecode) == 0) return true;
  for (int k = 0; k < components; ++k)
    if (attrs.decode[2 * k] != 0 || attrs.decode[2 * k + 1] != fixedOne) return false;
  return true;
}

// Whether other readers take the three components as we do: our decoder lets an Adobe segment
// decide, else the filter's ColorTransform, else the data's own look (as other readers do).
bool SameColourTransform(const JpegFrame& frame, int32_t colorTransform) {
  if (frame.components != 3 || colorTransform < 0 || frame.adobeTransform >= 0) return true;
  // Without an Adobe segment the component ids decide: RGB ids agree with 0, others with 1. A
  // stream with other ids and a ColorTransform of 0 is therefore decoded.
  return colorTransform == (frame.rgbIds ? 0 : 1);
}

bool ShownAsItIs(const JpegFrame& frame, const PDEImageAttrs& attrs, int components, int32_t colorTransform) {
  // These markers are the baseline, extended sequential and progressive Huffman frames of the JPEG
  // standard.
  const bool process = frame.marker == 0xC0 || frame.marker == 0xC1 || frame.marker == 0xC2;
  return process && frame.precision == 8 && frame.components == components && frame.width == attrs.width &&
         frame.height == attrs.height && frame.orientation == 1 && SameColourTransform(frame, colorTransform);
}

bool ReadJpegStream(PDEImage image, std::string* bytes, int32_t* colorTransform, JpegFrame* frame) {
  // The upper bound keeps the size within the int32_t encodedSize of the record.
  if (PDFLTry([&] { PDEImageGetJPEGStream(image, bytes, colorTransform); }) != kASErrNone || bytes->empty() ||
      bytes->size() > INT32_MAX)
    return false;
  return ReadJpegFrame(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), frame);
}

}  // namespace

bool IsAdobeInvertedJpeg(PDEImage image) {
  std::string bytes;
  int32_t colorTransform = -1;
  JpegFrame frame;
  return ReadJpegStream(image, &bytes, &colorTransform, &frame) && frame.components == 4 && frame.adobeTransform >= 0;
}

PDF_IMAGE_DATA* KeepJpegAsItIs(PDEImage image, const PDEImageAttrs& attrs, int family, ASFixed fillAlpha,
                               bool hasSoftMask, int32_t sourceId, PDFImageList* list) {
  const uint32_t altered = kPDEImageIsMask | kPDEImageEncodedMask | kPDEImageColorKeyMask | kPDEImageIsIndexed;
  if ((attrs.flags & altered) != 0 || hasSoftMask || fillAlpha != fixedOne) return nullptr;
  // Other families give 0 and are refused, since their colours need converting first.
  const int components = family == PDFCOLOR_DEVICEGRAY ? 1 : family == PDFCOLOR_DEVICERGB ? 3 : 0;
  if (components == 0 || !DefaultDecode(attrs, components)) return nullptr;
  if (attrs.width <= 0 || attrs.height <= 0 || int64_t{attrs.width} * attrs.height > kMaxKeptPixels) return nullptr;
  std::string bytes;
  int32_t colorTransform = -1;
  JpegFrame frame;
  if (!ReadJpegStream(image, &bytes, &colorTransform, &frame) || !ShownAsItIs(frame, attrs, components, colorTransform))
    return nullptr;

  auto record = std::make_unique<PDF_IMAGE_DATA>();
  record->sourceId = sourceId;
  record->width = attrs.width;
  record->height = attrs.height;
  record->grey = components == 1;
  record->format = PDFPICTURE_JPEG;
  record->encoded = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (record->encoded == nullptr) throw std::bad_alloc();
  std::memcpy(record->encoded, bytes.data(), bytes.size());
  record->encodedSize = static_cast<int32_t>(bytes.size());
  // Without a list the caller owns the record. With one, the caller must go on with the pointer
  // InternImageData returns.
  if (list == nullptr) return record.release();
  record->imageId = list->NextImageId();
  return list->InternImageData(record.release());
}
