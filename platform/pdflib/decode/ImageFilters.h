#pragma once
// Decoders of the image filters of PDF (DCT, CCITT fax, JBIG2, JPEG 2000) over bytes: each turns a
// filter's encoded data into samples, rows byte-aligned, top row first. Sizes come from the data or
// the caller and are checked against the limits below before anything of that size is allocated.
// Damaged data raises PDFLException (kPDErrBadFile); data over the limits raises kASErrLimit.
#include <cstdint>
#include <string>
#include <string_view>

// An image of more pixels or bytes than this is refused.
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 27;
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 29;

// Raises when width x height x components at bitsPerComponent is empty or over the limits.
void CheckImageSize(uint64_t width, uint64_t height, uint64_t components, uint64_t bitsPerComponent);
// Bytes of one row, and of the whole image, rows byte-aligned.
uint64_t ImageRowBytes(uint64_t width, uint64_t components, uint64_t bitsPerComponent);

struct DecodedSamples {
  int width = 0;
  int height = 0;
  int components = 0;
  int bitsPerComponent = 8;
  std::string data;
  // JPEG 2000 only: the colour space the data declares (0 none, 1 grey, 3 RGB, 4 CMYK) and the
  // alpha channel it carries (8 bits per pixel, width x height), if any.
  int declaredComponents = 0;
  std::string alpha;
};

// DCTDecode. colorTransform: the /ColorTransform entry, or -1 when absent. CMYK data written by
// Adobe's encoders (inverted, marked by the APP14 segment) comes out with 0 as no ink.
DecodedSamples DecodeDCT(std::string_view data, int colorTransform);

struct CCITTParams {
  int k = 0;                  // < 0 two-dimensional (G4), 0 one-dimensional, > 0 mixed (G3 2-D)
  bool encodedByteAlign = false;
  int columns = 1728;
  int rows = 0;               // 0: as many as the data holds, at most `height` of the image
  bool endOfBlock = true;
  bool blackIs1 = false;
};
// CCITTFaxDecode into 1-bit rows (0 black unless blackIs1). height: the image's height; rows that
// the data does not reach come out white.
DecodedSamples DecodeCCITT(std::string_view data, const CCITTParams& params, int height);

// JBIG2Decode of an embedded page, with the /JBIG2Globals stream's data (may be empty). 1-bit rows,
// 0 black, as PDF reads them through DeviceGray.
DecodedSamples DecodeJBIG2(std::string_view data, std::string_view globals);

// JPXDecode (JPEG 2000 codestream or JP2 file) into 8-bit components. With smaskInData an alpha
// channel goes to `alpha` instead of the samples.
DecodedSamples DecodeJPX(std::string_view data, bool smaskInData);
