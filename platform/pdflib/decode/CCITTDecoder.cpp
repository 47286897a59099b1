// CCITTFaxDecode through libtiff's fax codec: the encoded data becomes the one strip of a TIFF
// file built in memory, whose tags carry the filter's parameters.
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "ASError.h"
#include "ImageFilters.h"

namespace {

// A read-only file over bytes for TIFFClientOpen.
struct MemoryFile {
  std::string bytes;
  toff_t pos = 0;
};

tsize_t ReadProc(thandle_t h, tdata_t buf, tsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  if (f->pos >= f->bytes.size()) return 0;
  size_t n = std::min<size_t>(size_t(size), f->bytes.size() - size_t(f->pos));
  std::memcpy(buf, f->bytes.data() + f->pos, n);
  f->pos += n;
  return tsize_t(n);
}
tsize_t WriteProc(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : toff_t(f->bytes.size());
  f->pos = base + offset;
  return f->pos;
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
int MapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void UnmapProc(thandle_t, tdata_t, toff_t) {}
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void Put16(std::string& s, uint16_t v) { s.append({char(v & 0xFF), char(v >> 8)}); }
void Put32(std::string& s, uint32_t v) { Put16(s, uint16_t(v & 0xFFFF)); Put16(s, uint16_t(v >> 16)); }

// A little-endian TIFF: header, one IFD, then the strip.
std::string BuildTiff(std::string_view data, uint32_t width, uint32_t height, uint16_t compression, uint32_t group3Options) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  std::vector<Entry> entries = {
      {256, 4, width},  {257, 4, height}, {258, 3, 1}, {259, 3, compression},
      {262, 3, 0},      // white is zero: the codec's ones are black
      {273, 4, 0},      // strip offset, filled in below
      {277, 3, 1},      {278, 4, height}, {279, 4, uint32_t(data.size())},
  };
  if (compression == COMPRESSION_CCITTFAX3) entries.push_back({292, 4, group3Options});
  std::string tiff = "II";
  Put16(tiff, 42);
  Put32(tiff, 8);
  uint32_t stripOffset = uint32_t(8 + 2 + entries.size() * 12 + 4);
  Put16(tiff, uint16_t(entries.size()));
  for (Entry e : entries) {
    if (e.tag == 273) e.value = stripOffset;
    Put16(tiff, e.tag);
    Put16(tiff, e.type);
    Put32(tiff, 1);
    if (e.type == 3) {
      Put16(tiff, uint16_t(e.value));
      Put16(tiff, 0);
    } else {
      Put32(tiff, e.value);
    }
  }
  Put32(tiff, 0);
  tiff.append(data);
  return tiff;
}

// Decodes rows into out (all white to begin with); returns the number of rows decoded.
int DecodeRows(std::string_view data, const CCITTParams& p, uint32_t width, uint32_t height, int faxMode,
               std::string& out) {
  uint16_t compression = p.k < 0 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3;
  uint32_t options = p.k > 0 ? GROUP3OPT_2DENCODING : 0;
  MemoryFile file{BuildTiff(data, width, height, compression, options)};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, QuietHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, QuietHandler, nullptr);
  TIFF* tif = TIFFClientOpenExt("ccitt", "rm", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, opts);
  TIFFOpenOptionsFree(opts);
  if (tif == nullptr) return 0;
  TIFFSetField(tif, TIFFTAG_FAXMODE, faxMode);
  size_t rowBytes = ImageRowBytes(width, 1, 1);
  std::vector<uint8_t> row(std::max<size_t>(size_t(TIFFScanlineSize(tif)), rowBytes));
  uint32_t rows = 0;
  for (; rows < height; ++rows) {
    if (TIFFReadScanline(tif, row.data(), rows, 0) < 0) break;
    std::memcpy(&out[size_t(rows) * rowBytes], row.data(), rowBytes);
  }
  TIFFClose(tif);
  return int(rows);
}

}  // namespace

DecodedSamples DecodeCCITT(std::string_view data, const CCITTParams& p, int height) {
  if (p.columns < 1) ASRaise(kPDErrBadFile, "CCITT data: bad Columns");
  uint32_t rows = uint32_t(p.rows > 0 ? p.rows : height);
  if (height > 0 && int(rows) > height) rows = uint32_t(height);
  CheckImageSize(uint64_t(p.columns), rows, 1, 1);
  uint32_t width = uint32_t(p.columns);
  DecodedSamples out;
  out.width = int(width);
  out.height = int(rows);
  out.components = 1;
  out.bitsPerComponent = 1;
  size_t size = size_t(ImageRowBytes(width, 1, 1)) * rows;
  // Writers disagree on end-of-line codes whatever the parameters say: the data is read with and
  // without them, and the reading that gets further is kept.
  int align = p.encodedByteAlign ? FAXMODE_BYTEALIGN : 0;
  std::string best(size, '\0');
  int bestRows = -1;
  for (int mode : {FAXMODE_NORTC | align, FAXMODE_NORTC | FAXMODE_NOEOL | align}) {
    std::string attempt(size, '\0');
    int decoded = DecodeRows(data, p, width, rows, mode, attempt);
    if (decoded > bestRows) {
      bestRows = decoded;
      best.swap(attempt);
    }
    if (decoded == int(rows)) break;
  }
  if (bestRows <= 0) ASRaise(kPDErrBadFile, "CCITT data cannot be read");
  // The codec writes black as one; PDF's default (BlackIs1 false) has black as zero.
  if (!p.blackIs1)
    for (size_t i = 0; i < size_t(bestRows) * ImageRowBytes(width, 1, 1); ++i) best[i] = char(~uint8_t(best[i]));
  // Rows the data does not reach stay white.
  size_t decodedBytes = size_t(bestRows) * ImageRowBytes(width, 1, 1);
  std::fill(best.begin() + long(decodedBytes), best.end(), p.blackIs1 ? '\0' : '\xFF');
  // Padding bits at the end of each row follow the image's last pixel's convention: leave them.
  out.data = std::move(best);
  return out;
}
