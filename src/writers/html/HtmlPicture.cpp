/*
 * Prepares a picture's encoded bytes for an IMG element, which can only place an upright
 * rectangle. Mirroring and quarter turns are worked into the pixels, then what reaches past the
 * page is cut off, and a DIB is finally encoded as PNG. Each step starts from the bytes the step
 * before left in HtmlPicture, and a step that fails to decode or encode leaves them as they were.
 * The remaining functions build the picture's file name and its URL form.
 */
#include "HtmlPicture.h"

#include <cmath>

#include "PDFImageData.h"
#include "PictureEncoding.h"
#include "RasterImage.h"

namespace {

// Angles are degrees in 16.16 fixed point, so a quarter turn is 90 * 65536 = 5898240.
constexpr int32_t kDegree = 1 << 16;

// The quarter turn an angle is (0 to 3), or -1 for any other angle.
int QuarterTurns(int32_t angle) {
  // The match is exact and the angle is not reduced first: a negative angle or a full turn gives
  // -1.
  for (int q = 0; q < 4; ++q)
    if (angle == q * 90 * kDegree) return q;
  return -1;
}

void UseBytes(std::vector<uint8_t>&& bytes, int32_t format, const RasterImage& image, HtmlPicture* p) {
  // data points into encoded, so it is taken after the move, and encoded must not change while
  // data is in use.
  p->encoded = std::move(bytes);
  p->data = p->encoded.data();
  p->size = static_cast<int32_t>(p->encoded.size());
  p->format = format;
  p->pixelWidth = static_cast<int32_t>(image.GetWidth());
  p->pixelHeight = static_cast<int32_t>(image.GetHeight());
}

// Pixels to cut from one side when the frame reaches past the page by over twips.
int64_t Cut(int64_t over, int32_t pixels, int32_t frame) {
  if (over <= 0 || frame <= 0) return 0;
  // A frame of 2000 twips showing 500 pixels and reaching 100 twips past the page loses 25 pixels.
  // The result is truncated, so an overhang of less than one pixel cuts nothing.
  return static_cast<int64_t>(double(pixels) / frame * double(over));
}

}  // namespace

bool PrepareHtmlPicture(const PDF_IMAGE_DATA& d, int32_t angle, bool mirrored, const PDFRect& frame,
                        int32_t pageWidth, int32_t pageHeight, int32_t* statistics, HtmlPicture* p) {
  if (d.encoded == nullptr || d.encodedSize <= 0 || p == nullptr) return false;
  *p = HtmlPicture{};
  // Until a step encodes the picture anew, data is borrowed from d, whose bytes must then outlive
  // p's use.
  p->data = d.encoded;
  p->size = d.encodedSize;
  p->format = d.format;
  p->pixelWidth = d.width;
  p->pixelHeight = d.height;
  p->frame = frame;
  const uint32_t type = picture_type_to_raster_format(d.format);

  int turns = QuarterTurns(angle);
  if (mirrored || turns > 0) {
    RasterImage image(p->data, uint32_t(p->size), type);
    if (image.IsValid()) {
      // The flip comes before the turn; for an angle that is no quarter turn, only the flip is
      // done.
      const bool flipped = mirrored && image.Flip();
      bool turned = false;
      if (turns == 1) turned = image.RotateLeft();
      if (turns == 2) turned = image.Rotate180();
      if (turns == 3) turned = image.RotateRight();
      if (flipped || turned) {
        std::vector<uint8_t> bytes = encode_image_to_memory(image, d.format, d.format, statistics);
        if (!bytes.empty()) {
          UseBytes(std::move(bytes), d.format, image, p);
          if (turned) turns = 0;
        }
      }
    }
  }

  // At other angles the pixel rows do not run along the page's edges, so such a picture is not
  // cut.
  if (turns >= 0) {
    const PDFRect f = p->frame;
    const int32_t fw = f.right - f.left, fh = f.bottom - f.top;
    const int64_t cutLeft = Cut(-int64_t{f.left}, p->pixelWidth, fw);
    const int64_t cutRight = Cut(int64_t{f.right} - pageWidth, p->pixelWidth, fw);
    const int64_t cutTop = Cut(-int64_t{f.top}, p->pixelHeight, fh);
    const int64_t cutBottom = Cut(int64_t{f.bottom} - pageHeight, p->pixelHeight, fh);
    if (cutLeft != 0 || cutRight != 0 || cutTop != 0 || cutBottom != 0) {
      // A picture wholly beyond the page leaves nothing to show.
      if (cutLeft + cutRight >= p->pixelWidth || cutTop + cutBottom >= p->pixelHeight) return false;
      PDFRect cut = f;
      // The frame moves by the whole pixels cut, not to the page's edge, which keeps the scale:
      // with left -101, width 2000 and 500 pixels, 25 pixels are cut and left becomes -1.
      if (cutLeft != 0) cut.left = int32_t(f.left + int64_t{fw} * cutLeft / p->pixelWidth);
      if (cutRight != 0) cut.right = int32_t(f.left + int64_t{fw} * (p->pixelWidth - cutRight) / p->pixelWidth);
      if (cutTop != 0) cut.top = int32_t(f.top + int64_t{fh} * cutTop / p->pixelHeight);
      if (cutBottom != 0) cut.bottom = int32_t(f.top + int64_t{fh} * (p->pixelHeight - cutBottom) / p->pixelHeight);
      RasterImage image(p->data, uint32_t(p->size), picture_type_to_raster_format(p->format));
      if (image.IsValid() && image.Crop(int32_t(cutLeft), int32_t(cutTop), int32_t(p->pixelWidth - cutRight),
                                        int32_t(p->pixelHeight - cutBottom))) {
        std::vector<uint8_t> bytes = encode_image_to_memory(image, p->format, p->format, statistics);
        if (!bytes.empty()) {
          UseBytes(std::move(bytes), p->format, image, p);
          // The smaller frame is taken only together with the cut bytes; otherwise the whole
          // picture would be squeezed into it.
          p->frame = cut;
        }
      }
    }
  }

  // This comes last so that turning and cutting still work on the DIB. The new format also decides
  // the file's extension.
  if (p->format == PDFPICTURE_DIB) {
    RasterImage image(p->data, uint32_t(p->size), picture_type_to_raster_format(p->format));
    if (image.IsValid()) {
      std::vector<uint8_t> bytes = encode_image_to_memory(image, PDFPICTURE_PNG, p->format, statistics);
      if (!bytes.empty()) UseBytes(std::move(bytes), PDFPICTURE_PNG, image, p);
    }
  }
  return true;
}

std::string HtmlPictureFileName(const std::string& folder, const std::string& fileTitle, int32_t imageId,
                                int32_t format) {
  static const char* const kExtensions[] = {"dib", "jpg", "png", "gif"};
  // An unknown format gives an empty name, which WriteImage takes as a picture to leave out.
  // Format 1 with folder "out/", title "book" and id 7 gives "out/book7.jpg".
  if (format < 0 || format > 3) return {};
  return folder + fileTitle + std::to_string(imageId) + "." + kExtensions[format];
}

std::string HtmlUrlPath(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Works byte by byte, so a UTF-8 letter becomes several escapes: "é" gives "%C3%A9". A slash is
  // escaped too, so name must be a bare file name without its folder. The unsigned type keeps c >>
  // 4 within the 16 digits.
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}
