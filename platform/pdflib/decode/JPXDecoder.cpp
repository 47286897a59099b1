// JPXDecode through openjpeg: JP2 files and bare codestreams, components brought to 8 bits and to
// the image's full size, YCC turned into RGB, an alpha channel set apart.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ASError.h"
#include "ImageFilters.h"

namespace {

struct Source {
  std::string_view bytes;
  size_t pos = 0;
};

OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T size, void* user) {
  auto* s = static_cast<Source*>(user);
  if (s->pos >= s->bytes.size()) return OPJ_SIZE_T(-1);
  size_t n = std::min<size_t>(size, s->bytes.size() - s->pos);
  std::memcpy(buffer, s->bytes.data() + s->pos, n);
  s->pos += n;
  return n;
}
OPJ_OFF_T Skip(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<Source*>(user);
  if (n < 0) return -1;
  size_t step = std::min<size_t>(size_t(n), s->bytes.size() - s->pos);
  s->pos += step;
  return OPJ_OFF_T(step);
}
OPJ_BOOL Seek(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<Source*>(user);
  if (n < 0 || size_t(n) > s->bytes.size()) return OPJ_FALSE;
  s->pos = size_t(n);
  return OPJ_TRUE;
}
void Quiet(const char*, void*) {}
void KeepError(const char* msg, void* user) {
  auto* text = static_cast<std::string*>(user);
  if (text->empty() && msg != nullptr) *text = msg;
}

// Frees what the decoder made, whatever way the decoding ends.
struct Session {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  ~Session() {
    if (image) opj_image_destroy(image);
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
  }
};

bool IsJP2(std::string_view d) { return d.size() >= 12 && std::memcmp(d.data(), "\0\0\0\x0CjP  \r\n\x87\n", 12) == 0; }
bool IsCodestream(std::string_view d) { return d.size() >= 4 && std::memcmp(d.data(), "\xFF\x4F\xFF\x51", 4) == 0; }

// A component's sample at full-image position (x, y), brought to 0..255.
uint8_t Sample8(const opj_image_comp_t& c, uint32_t x, uint32_t y) {
  uint32_t cx = std::min(x / std::max<uint32_t>(c.dx, 1), c.w - 1);
  uint32_t cy = std::min(y / std::max<uint32_t>(c.dy, 1), c.h - 1);
  int64_t v = c.data[size_t(cy) * c.w + cx];
  uint32_t prec = std::clamp<uint32_t>(c.prec, 1, 31);
  if (c.sgnd) v += int64_t(1) << (prec - 1);
  int64_t max = (int64_t(1) << prec) - 1;
  v = std::clamp<int64_t>(v, 0, max);
  return uint8_t(prec == 8 ? v : (v * 255 + max / 2) / max);
}

uint8_t Clamp8(double v) { return uint8_t(std::clamp(v + 0.5, 0.0, 255.0)); }

}  // namespace

DecodedSamples DecodeJPX(std::string_view data, bool smaskInData) {
  Session s;
  if (IsJP2(data))
    s.codec = opj_create_decompress(OPJ_CODEC_JP2);
  else if (IsCodestream(data))
    s.codec = opj_create_decompress(OPJ_CODEC_J2K);
  else
    ASRaise(kPDErrBadFile, "not JPEG 2000 data");
  std::string error;
  opj_set_info_handler(s.codec, Quiet, nullptr);
  opj_set_warning_handler(s.codec, Quiet, nullptr);
  opj_set_error_handler(s.codec, KeepError, &error);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  if (!opj_setup_decoder(s.codec, &params)) ASRaise(kPDErrBadFile, "JPEG 2000 decoder");
  Source source{data};
  s.stream = opj_stream_create(64 * 1024, OPJ_TRUE);
  opj_stream_set_user_data(s.stream, &source, nullptr);
  opj_stream_set_user_data_length(s.stream, data.size());
  opj_stream_set_read_function(s.stream, Read);
  opj_stream_set_skip_function(s.stream, Skip);
  opj_stream_set_seek_function(s.stream, Seek);
  if (!opj_read_header(s.stream, s.codec, &s.image) || s.image == nullptr)
    ASRaise(kPDErrBadFile, "JPEG 2000 header: " + error);
  uint64_t width = s.image->x1 > s.image->x0 ? s.image->x1 - s.image->x0 : 0;
  uint64_t height = s.image->y1 > s.image->y0 ? s.image->y1 - s.image->y0 : 0;
  uint32_t count = s.image->numcomps;
  CheckImageSize(width, height, std::max<uint32_t>(count, 1), 8);
  if (count == 0 || count > 16) ASRaise(kPDErrUnsupported, "JPEG 2000 image with that many components");
  // The decoder holds four bytes a sample while it works.
  if (width * height * count * 4 > kMaxImageBytes) ASRaise(kASErrLimit, "JPEG 2000 image too large");
  if (!opj_decode(s.codec, s.stream, s.image) || !opj_end_decompress(s.codec, s.stream))
    ASRaise(kPDErrBadFile, "JPEG 2000 data: " + error);

  // The alpha channel: the component the file marks as one; without marks, when the PDF says the
  // data carries a soft mask, the last of two (grey) or four (RGB) components.
  const opj_image_comp_t* alpha = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const opj_image_comp_t& c = s.image->comps[i];
    if (c.data == nullptr || c.w == 0 || c.h == 0) ASRaise(kPDErrBadFile, "JPEG 2000 component without data");
    if (c.alpha != 0 && alpha == nullptr) alpha = &c;
  }
  if (alpha == nullptr && smaskInData && (count == 2 || count == 4) && s.image->color_space != OPJ_CLRSPC_CMYK)
    alpha = &s.image->comps[count - 1];
  std::vector<const opj_image_comp_t*> colour;
  for (uint32_t i = 0; i < count; ++i)
    if (&s.image->comps[i] != alpha) colour.push_back(&s.image->comps[i]);
  DecodedSamples out;
  out.width = int(width);
  out.height = int(height);
  out.components = int(colour.size());
  out.bitsPerComponent = 8;
  switch (s.image->color_space) {
    case OPJ_CLRSPC_GRAY: out.declaredComponents = 1; break;
    case OPJ_CLRSPC_SRGB: case OPJ_CLRSPC_SYCC: case OPJ_CLRSPC_EYCC: out.declaredComponents = 3; break;
    case OPJ_CLRSPC_CMYK: out.declaredComponents = 4; break;
    default: break;
  }
  bool ycc = (s.image->color_space == OPJ_CLRSPC_SYCC || s.image->color_space == OPJ_CLRSPC_EYCC) && colour.size() == 3;
  out.data.resize(size_t(width * height) * colour.size());
  char* p = out.data.data();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (ycc) {
        double Y = Sample8(*colour[0], x, y), cb = Sample8(*colour[1], x, y) - 128.0, cr = Sample8(*colour[2], x, y) - 128.0;
        *p++ = char(Clamp8(Y + 1.402 * cr));
        *p++ = char(Clamp8(Y - 0.344136 * cb - 0.714136 * cr));
        *p++ = char(Clamp8(Y + 1.772 * cb));
        continue;
      }
      for (const opj_image_comp_t* c : colour) *p++ = char(Sample8(*c, x, y));
    }
  }
  // Without SMaskInData the alpha channel is not part of the image.
  if (alpha != nullptr && smaskInData) {
    out.alpha.resize(size_t(width * height));
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) out.alpha[size_t(y) * width + x] = char(Sample8(*alpha, x, y));
  }
  return out;
}
