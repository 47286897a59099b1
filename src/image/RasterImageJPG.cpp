#include "RasterImageJPG.h"

#include <csetjmp>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "RasterDataBounds.h"
#include "RasterJpgStream.h"

namespace {

// libjpeg's error manager with the place to return to and the text to fill. Errors leave
// libjpeg by longjmp; nothing with a destructor lives across the jump.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char* message;
  size_t messageSize;
};

void OnJpegError(j_common_ptr cinfo) {
  JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  char buffer[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, buffer);
  std::strncpy(err->message, buffer, err->messageSize - 1);
  err->message[err->messageSize - 1] = 0;
  longjmp(err->jump, 1);
}

// Warnings do not stop decoding and are not printed.
void OnJpegMessage(j_common_ptr) {}

void SetUpErrors(JpegErrorManager* err, char* message, size_t size) {
  jpeg_std_error(&err->pub);
  err->pub.error_exit = &OnJpegError;
  err->pub.output_message = &OnJpegMessage;
  err->message = message;
  err->messageSize = size;
}

// libjpeg scales by 1/1, 1/2, 1/4 and 1/8; 0 means full size.
unsigned int ScaleDenominator(uint8_t scale) {
  if (scale >= 8) return 8;
  if (scale >= 4) return 4;
  if (scale >= 2) return 2;
  return 1;
}

// Every 8 x 8 block of the fullest component takes at least a bit of Huffman-coded data;
// arithmetic coding may take less, so it gets a looser bound.
bool DataCanHoldPicture(uint32_t width, uint32_t height, bool arithmetic, int64_t available) {
  if (available < 0) return true;
  uint64_t pixelsPerByte = 8 * 64 * (arithmetic ? 64 : 1);
  return uint64_t(width) * height <= (uint64_t(available) + 1) * pixelsPerByte;
}

}  // namespace

RasterImageJPG::RasterImageJPG()
    : RasterImage(RASTER_FORMAT_JPG), exif_(nullptr), predictor_(0), pointTransform_(0),
      smoothing_(0), quantize_(0), dither_(0) {
  std::memset(&exifInfo_, 0, sizeof(exifInfo_));
}

RasterImageJPG::~RasterImageJPG() { delete exif_; }

bool RasterImageJPG::DecodeExif(ByteStream* file) {
  delete exif_;
  exif_ = new RasterExif(&exifInfo_);
  int32_t position = file->Tell();
  exif_->DecodeExif(file, RasterExif::kReadExif);
  file->Seek(position, 0);
  return exifInfo_.isExif;
}

bool RasterImageJPG::Decode(ByteStream* file) {
  if (!file) return false;
  bool haveExif = DecodeExif(file);
  return DecodeWithLibjpeg(file, haveExif);
}

void RasterImageJPG::TakeResolution(bool haveExif, int32_t densityUnit, int32_t xDensity,
                                    int32_t yDensity) {
  if (haveExif) {
    if (exifInfo_.xResolution != 0 && exifInfo_.resolutionUnit != 0)
      SetXDPI(int32_t(exifInfo_.xResolution / exifInfo_.resolutionUnit));
    if (exifInfo_.yResolution != 0 && exifInfo_.resolutionUnit != 0)
      SetYDPI(int32_t(exifInfo_.yResolution / exifInfo_.resolutionUnit));
    return;
  }
  switch (densityUnit) {
    case 0:
      if (xDensity != 0 && yDensity != 0)
        SetYDPI(int32_t(GetXDPI() * (double(yDensity) / double(xDensity))));
      break;
    case 2:
      SetXDPI(int32_t(xDensity * 2.54 + 0.5));
      SetYDPI(int32_t(yDensity * 2.54 + 0.5));
      break;
    default:
      SetXDPI(xDensity);
      SetYDPI(yDensity);
      break;
  }
}

bool RasterImageJPG::PrepareRun(RasterJpgStream* stream, void* errorManager, ByteStream* file) {
  if (!stream->Open(file)) {
    SetLastError("JPEG: can't allocate memory");
    return false;
  }
  SetUpErrors(static_cast<JpegErrorManager*>(errorManager), info_.lastError, sizeof(info_.lastError));
  return true;
}

bool RasterImageJPG::DecodeWithLibjpeg(ByteStream* file, bool haveExif) {
  int64_t available = RasterBytesLeft(file);
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  RasterJpgStream stream;
  std::memset(&cinfo, 0, sizeof(cinfo));
  if (!PrepareRun(&stream, &err, file)) return false;
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    stream.Close();
    return false;
  }
  jpeg_create_decompress(&cinfo);
  stream.AttachSource(&cinfo);
  jpeg_read_header(&cinfo, TRUE);

  uint32_t options = GetCodecOption(RASTER_FORMAT_JPG);
  if (options & kDecGray) cinfo.out_color_space = JCS_GRAYSCALE;
  if (options & kDecQuantize) {
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = GetJpegQuality();
  }
  if (options & kDecDither) cinfo.dither_mode = J_DITHER_MODE(dither_);
  if (options & kDecOnePass) cinfo.two_pass_quantize = FALSE;
  if (options & kDecNoSmooth) cinfo.do_fancy_upsampling = FALSE;
  cinfo.scale_num = 1;
  cinfo.scale_denom = ScaleDenominator(GetJpegScale());
  // Colour pixels come in the image's blue, green, red order.
  bool colour = cinfo.out_color_space == JCS_RGB && !cinfo.quantize_colors;
  if (colour) cinfo.out_color_space = JCS_EXT_BGR;

  if (info_.escape == -1) {
    jpeg_calc_output_dimensions(&cinfo);
    header_.biWidth = int32_t(cinfo.output_width);
    header_.biHeight = int32_t(cinfo.output_height);
    info_.type = RASTER_FORMAT_JPG;
    jpeg_destroy_decompress(&cinfo);
    stream.Close();
    return true;
  }

  if (!DataCanHoldPicture(cinfo.image_width, cinfo.image_height, cinfo.arith_code, available)) {
    jpeg_destroy_decompress(&cinfo);
    stream.Close();
    SetLastError("JPEG: image data too short for the picture's size");
    return false;
  }
  jpeg_start_decompress(&cinfo);
  bool cmyk = cinfo.output_components == 4 && !cinfo.quantize_colors;
  if (cinfo.output_components != 1 && cinfo.output_components != 3 && !cmyk)
    ERREXIT1(&cinfo, JERR_BAD_IN_COLORSPACE, cinfo.out_color_space);
  if (!Create(cinfo.output_width, cinfo.output_height, 8 * uint32_t(cinfo.output_components),
              RASTER_FORMAT_JPG))
    ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);

  TakeResolution(haveExif, cinfo.density_unit, cinfo.X_density, cinfo.Y_density);

  if (cinfo.out_color_space == JCS_GRAYSCALE && !cinfo.quantize_colors) {
    SetGrayPalette();
  } else if (cinfo.quantize_colors) {
    // The pixel rows keep room for 256 entries; the entries past the quantizer's are black.
    int n = cinfo.actual_number_of_colors;
    JSAMPROW r = cinfo.colormap[0];
    JSAMPROW g = cinfo.out_color_components >= 3 ? cinfo.colormap[1] : r;
    JSAMPROW b = cinfo.out_color_components >= 3 ? cinfo.colormap[2] : r;
    SetPalette(uint32_t(n), r, g, b);
  }

  JSAMPARRAY cmykRow = nullptr;
  if (cmyk)
    cmykRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                          cinfo.output_width * 4, 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    if (info_.escape) longjmp(err.jump, 1);
    uint8_t* target = RowPointer(int32_t(cinfo.output_height - 1 - cinfo.output_scanline));
    if (cmyk) {
      jpeg_read_scanlines(&cinfo, cmykRow, 1);
      // Adobe writes inverted CMYK: the bytes are 255 - ink.
      const uint8_t* src = cmykRow[0];
      for (uint32_t x = 0; x < cinfo.output_width; ++x, src += 4) {
        uint32_t k = src[3];
        target[3 * x] = uint8_t(k * src[2] / 255);
        target[3 * x + 1] = uint8_t(k * src[1] / 255);
        target[3 * x + 2] = uint8_t(k * src[0] / 255);
      }
    } else {
      JSAMPROW rows[1] = {target};
      jpeg_read_scanlines(&cinfo, rows, 1);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  stream.Close();
  return true;
}

bool RasterImageJPG::Encode(ByteStream* file) {
  if (EncodeSafeCheck(file)) return false;
  if (IsIndexed() && !IsGrayScale()) {
    SetLastError("JPEG can save only RGB or GreyScale images");
    return false;
  }
  int32_t start = file->Tell();
  if (!EncodeWithLibjpeg(file)) return false;
  if (exif_ && exifInfo_.isExif && !CarryExif(file, start)) return false;
  return true;
}

bool RasterImageJPG::EncodeWithLibjpeg(ByteStream* file) {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  RasterJpgStream stream;
  std::memset(&cinfo, 0, sizeof(cinfo));
  if (!PrepareRun(&stream, &err, file)) return false;
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    stream.Close();
    return false;
  }
  jpeg_create_compress(&cinfo);
  stream.AttachDestination(&cinfo);
  cinfo.image_width = GetWidth();
  cinfo.image_height = GetHeight();
  bool gray = IsIndexed();
  cinfo.input_components = gray ? 1 : 3;
  cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);

  uint32_t options = GetCodecOption(RASTER_FORMAT_JPG);
  if (options & kEncArithmetic) cinfo.arith_code = TRUE;
  if (options & kEncOptimize) cinfo.optimize_coding = TRUE;
  if (options & kEncGray) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  if (options & kEncSmoothing) cinfo.smoothing_factor = smoothing_;
  jpeg_set_quality(&cinfo, GetJpegQuality(), (options & kEncForceBaseline) ? TRUE : FALSE);
  if (options & kEncProgressive) jpeg_simple_progression(&cinfo);

  if (cinfo.num_components >= 3) {
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (options & kEncSubsampling211) cinfo.comp_info[0].v_samp_factor = 1;
    if (options & kEncSubsampling111) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
  }
  cinfo.density_unit = 1;
  cinfo.X_density = UINT16(GetXDPI());
  cinfo.Y_density = UINT16(GetYDPI());

  jpeg_start_compress(&cinfo, TRUE);
  JSAMPARRAY expanded = nullptr;
  if (gray && GetBpp() < 8)
    expanded = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                           GetWidth(), 1);
  while (cinfo.next_scanline < cinfo.image_height) {
    int32_t y = int32_t(cinfo.image_height - 1 - cinfo.next_scanline);
    JSAMPROW rows[1] = {RowPointer(y)};
    if (expanded) {
      // A gray ramp below 8 bits: the index is the gray value.
      for (uint32_t x = 0; x < GetWidth(); ++x) expanded[0][x] = BlindGetPixelIndex(int32_t(x), y);
      rows[0] = expanded[0];
    }
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  stream.Close();
  return true;
}

bool RasterImageJPG::CarryExif(ByteStream* file, int32_t start) {
  exif_->DiscardAllButExif();
  file->Seek(start, 0);
  // A stream that cannot be read back (a file opened for writing only) keeps the plain JPEG.
  if (!exif_->DecodeExif(file, RasterExif::kReadImage)) {
    file->Seek(0, 2);
    return true;
  }
  file->Seek(start, 0);
  if (!exif_->EncodeExif(file) || !EncodeFinish(file)) {
    SetLastError("JPEG: can't write the EXIF data");
    return false;
  }
  return true;
}
