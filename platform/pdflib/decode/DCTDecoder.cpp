// DCTDecode through libjpeg. libjpeg reports fatal errors by calling a procedure that must not
// return; it jumps back into this file, past no C++ object that needs destroying.
#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "ASError.h"
#include "ImageFilters.h"

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

void Silent(j_common_ptr, int) {}

// Adobe's APP14 segment says whether the data is YCC (transform 1 or 2) and marks inverted CMYK.
bool HasAdobeMarker(const jpeg_decompress_struct& cinfo) { return cinfo.saw_Adobe_marker; }

// Decodes into out; returns false with err->message set when libjpeg failed.
bool Run(jpeg_decompress_struct& cinfo, ErrorManager& err, std::string_view data, int colorTransform,
         DecodedSamples& out, ASErrorCode& refusal) {
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  // Progressive images keep every coefficient while they decode: beyond this libjpeg reports an
  // error instead of taking more.
  cinfo.mem->max_memory_to_use = long(kMaxImageBytes);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_save_markers(&cinfo, JPEG_APP0 + 14, 0);
  jpeg_read_header(&cinfo, TRUE);
  int n = cinfo.num_components;
  if (n != 1 && n != 3 && n != 4) {
    refusal = kPDErrUnsupported;
    return false;
  }
  // The PDF entry overrides what libjpeg guesses when the data carries no Adobe marker.
  if (colorTransform >= 0 && !HasAdobeMarker(cinfo)) {
    if (n == 3) cinfo.jpeg_color_space = colorTransform ? JCS_YCbCr : JCS_RGB;
    if (n == 4) cinfo.jpeg_color_space = colorTransform ? JCS_YCCK : JCS_CMYK;
  }
  cinfo.out_color_space = n == 1 ? JCS_GRAYSCALE : n == 3 ? JCS_RGB : JCS_CMYK;
  uint64_t width = cinfo.image_width, height = cinfo.image_height;
  if (width == 0 || height == 0 || width * height > kMaxImagePixels || width * height * uint64_t(n) > kMaxImageBytes) {
    refusal = kASErrLimit;
    return false;
  }
  jpeg_start_decompress(&cinfo);
  out.width = int(width);
  out.height = int(height);
  out.components = n;
  out.bitsPerComponent = 8;
  size_t rowBytes = size_t(width) * size_t(n);
  out.data.resize(rowBytes * size_t(height));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(&out.data[size_t(cinfo.output_scanline) * rowBytes]);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(&cinfo);
  // Adobe's encoders write CMYK (and YCCK) inverted.
  if (n == 4 && HasAdobeMarker(cinfo))
    for (char& c : out.data) c = char(255 - uint8_t(c));
  return true;
}

}  // namespace

DecodedSamples DecodeDCT(std::string_view data, int colorTransform) {
  DecodedSamples out;
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = ErrorExit;
  err.base.emit_message = Silent;
  err.message[0] = '\0';
  ASErrorCode refusal = kASErrNone;
  bool ok = Run(cinfo, err, data, colorTransform, out, refusal);
  jpeg_destroy_decompress(&cinfo);
  if (refusal != kASErrNone) ASRaise(refusal, "JPEG image too large or of an unknown layout");
  if (!ok) ASRaise(kPDErrBadFile, std::string("JPEG data: ") + err.message);
  return out;
}
