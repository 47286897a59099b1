#include "RasterExif.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "JpegFrame.h"

namespace {

constexpr int32_t kSOI = 0xD8;
constexpr int32_t kEOI = 0xD9;
constexpr int32_t kSOS = 0xDA;
constexpr int32_t kJFIF = 0xE0;
constexpr int32_t kEXIF = 0xE1;
constexpr int32_t kCOM = 0xFE;

constexpr uint32_t kFormatSize[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// Units per inch of the EXIF unit codes; false leaves the field as it was.
bool UnitsPerInch(int32_t code, float* out) {
  switch (code) {
    case 1:
    case 2: *out = 1.0f; return true;
    case 3: *out = 0.3937007874f; return true;
    case 4: *out = 0.03937007874f; return true;
    case 5: *out = 0.00003937007874f; return true;
    default: return false;
  }
}

// Copies at most max characters of a value that need not be NUL-terminated.
void CopyText(char* target, size_t targetSize, const uint8_t* value, uint32_t byteCount,
              size_t max) {
  size_t n = std::min<size_t>({byteCount, max, targetSize - 1});
  size_t i = 0;
  for (; i < n && value[i]; ++i) target[i] = char(value[i]);
  target[i] = 0;
}

// A thumbnail offset or size as a byte count; numbers no 32-bit count can hold (a rational or
// double of any size) give 0, which means no thumbnail.
uint32_t ThumbnailNumber(double v) {
  return v >= 0 && v <= 4294967295.0 ? uint32_t(v) : 0;
}

}  // namespace

RasterExif::RasterExif(EXIF_DATA* info)
    : info_(info), exifImageWidth_(0), motorolaOrder_(false), sectionCount_(0),
      ownsInfo_(info == nullptr), visitedCount_(0) {
  if (!info_) {
    info_ = new EXIF_DATA;
    std::memset(info_, 0, sizeof(EXIF_DATA));
  }
  lastError_[0] = 0;
  std::memset(sections_, 0, sizeof(sections_));
}

RasterExif::~RasterExif() {
  for (int32_t i = 0; i < sectionCount_; ++i) std::free(sections_[i].data);
  if (ownsInfo_) delete info_;
}

bool RasterExif::Fail(const char* message) {
  std::snprintf(lastError_, sizeof(lastError_), "%s", message);
  return false;
}

void RasterExif::DropLastSection() {
  --sectionCount_;
  std::free(sections_[sectionCount_].data);
  sections_[sectionCount_].data = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sections

bool RasterExif::DecodeExif(ByteStream* file, int32_t readMode) {
  if (!file) return false;
  if (file->GetC() != 0xFF || file->GetC() != kSOI) return false;
  for (;;) {
    if (sectionCount_ >= kMaxSections) return Fail("Too many sections in jpg file");
    int32_t marker = 0;
    int32_t fill = 0;
    for (;;) {
      marker = file->GetC();
      if (marker != 0xFF) break;
      if (++fill > 6) {
        std::printf("too many padding bytes\n");
        return false;
      }
    }
    if (marker < 0) return Fail("Premature end of file?");
    int32_t lh = file->GetC(), ll = file->GetC();
    if (lh < 0 || ll < 0) return Fail("Premature end of file?");
    uint32_t itemlen = uint32_t((lh << 8) | ll);
    if (itemlen < 2) return Fail("invalid marker");
    uint8_t* data = static_cast<uint8_t*>(std::malloc(itemlen));
    if (!data) return Fail("Could not allocate memory");
    data[0] = uint8_t(lh);
    data[1] = uint8_t(ll);
    Section& s = sections_[sectionCount_];
    s.data = data;
    s.type = marker;
    s.size = itemlen;
    ++sectionCount_;
    if (itemlen > 2 && file->Read(data + 2, 1, itemlen - 2) != itemlen - 2)
      return Fail("Premature end of file?");

    switch (marker) {
      case kSOS:
        if (readMode & kReadImage) return ReadImageData(file);
        return true;
      case kEOI:
        std::printf("No image in jpeg!\n");
        return false;
      case kCOM:
        if ((readMode & kReadExif) && !FindSection(kCOM))
          ProcessCOM(data, itemlen);
        else
          DropLastSection();
        break;
      case kJFIF:
        DropLastSection();
        break;
      case kEXIF:
        if ((readMode & kReadExif) && itemlen >= 6 && std::memcmp(data + 2, "Exif", 4) == 0)
          info_->isExif = ProcessExif(data + 2, itemlen - 2);
        else
          DropLastSection();
        break;
      default:
        if (IsJpegStartOfFrame(marker)) ProcessSOFn(data, itemlen, marker);
        break;
    }
  }
}

bool RasterExif::ReadImageData(ByteStream* file) {
  int32_t here = file->Tell();
  if (here < 0 || !file->Seek(0, 2)) return Fail("could not read the rest of the image");
  int32_t end = file->Tell();
  file->Seek(here, 0);
  if (end < here) return Fail("could not read the rest of the image");
  uint32_t size = uint32_t(end - here);
  uint8_t* data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (!data) return Fail("could not allocate data for entire image");
  Section& s = sections_[sectionCount_];
  s.data = data;
  s.type = kImageDataMarker;
  s.size = size;
  ++sectionCount_;
  if (size && file->Read(data, 1, size) != size) return Fail("could not read the rest of the image");
  return true;
}

const uint8_t* RasterExif::FindSection(int32_t marker) const {
  for (int32_t i = 0; i + 1 < sectionCount_; ++i)
    if (sections_[i].type == marker) return sections_[i].data;
  return nullptr;
}

void RasterExif::DiscardAllButExif() {
  Section exif{nullptr, 0, 0}, com{nullptr, 0, 0};
  for (int32_t i = 0; i < sectionCount_; ++i) {
    Section& s = sections_[i];
    if (s.type == kEXIF && !exif.data)
      exif = s;
    else if (s.type == kCOM && !com.data)
      com = s;
    else
      std::free(s.data);
    s.data = nullptr;
  }
  sectionCount_ = 0;
  if (exif.data) sections_[sectionCount_++] = exif;
  if (com.data) sections_[sectionCount_++] = com;
}

bool RasterExif::EncodeExif(ByteStream* file) {
  bool hasScan = false;
  for (int32_t i = 0; i + 1 < sectionCount_; ++i) hasScan = hasScan || sections_[i].type == kSOS;
  if (!hasScan) return Fail("Can't write exif : didn't read all");
  static const uint8_t kSoi[2] = {0xFF, kSOI};
  static const uint8_t kJfifHeader[18] = {0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00,
                                          0x01, 0x01, 0x01, 0x01, 0x2C, 0x01, 0x2C, 0x00, 0x00};
  bool ok = file->Write(kSoi, 2, 1) == 1;
  if (ok && sections_[0].type != kEXIF && sections_[0].type != kJFIF)
    ok = file->Write(kJfifHeader, sizeof(kJfifHeader), 1) == 1;
  for (int32_t i = 0; ok && i + 1 < sectionCount_; ++i) {
    uint8_t marker[2] = {0xFF, uint8_t(sections_[i].type)};
    ok = file->Write(marker, 2, 1) == 1 && file->Write(sections_[i].data, sections_[i].size, 1) == 1;
  }
  const Section& last = sections_[sectionCount_ - 1];
  if (ok && last.size) ok = file->Write(last.data, last.size, 1) == 1;
  if (!ok) return Fail("Can't write exif : write error");
  return true;
}

// ---------------------------------------------------------------------------------------------
// Values

uint16_t RasterExif::Get16m(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

uint16_t RasterExif::Get16u(const uint8_t* p) const {
  return motorolaOrder_ ? uint16_t((p[0] << 8) | p[1]) : uint16_t((p[1] << 8) | p[0]);
}

uint32_t RasterExif::Get32u(const uint8_t* p) const {
  if (motorolaOrder_)
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

int32_t RasterExif::Get32s(const uint8_t* p) const { return int32_t(Get32u(p)); }

double RasterExif::ConvertAnyFormat(const uint8_t* value, uint32_t format) const {
  switch (format) {
    case 1: return value[0];
    case 6: return int8_t(value[0]);
    case 3: return Get16u(value);
    case 8: return int16_t(Get16u(value));
    case 4: return Get32u(value);
    case 9: return Get32s(value);
    case 5:
    case 10: {
      int32_t num = Get32s(value), den = Get32s(value + 4);
      return den == 0 ? 0.0 : double(num) / double(den);
    }
    case 11: {
      uint32_t bits = Get32u(value);
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    case 12: {
      uint64_t bits = motorolaOrder_ ? (uint64_t(Get32u(value)) << 32) | Get32u(value + 4)
                                     : (uint64_t(Get32u(value + 4)) << 32) | Get32u(value);
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    default: return 0.0;
  }
}

// ---------------------------------------------------------------------------------------------
// EXIF section

bool RasterExif::ProcessExif(const uint8_t* block, uint32_t length) {
  info_->flashUsed = 0;
  info_->comments[0] = 0;
  exifImageWidth_ = 0;
  visitedCount_ = 0;
  if (length < 6 || std::memcmp(block, "Exif\0\0", 6) != 0) return Fail("Incorrect Exif header");
  if (length < 14) return Fail("Invalid Exif alignment marker.");
  if (std::memcmp(block + 6, "II", 2) == 0)
    motorolaOrder_ = false;
  else if (std::memcmp(block + 6, "MM", 2) == 0)
    motorolaOrder_ = true;
  else
    return Fail("Invalid Exif alignment marker.");
  if (Get16u(block + 8) != 0x2A) return Fail("Invalid Exif start (1)");
  const uint8_t* base = block + 6;
  uint32_t dataLength = length - 6;
  if (!ProcessExifDir(8, base, dataLength, 0)) return false;
  uint32_t first = Get32u(base + 4);
  if (first > 8 && first < dataLength && !ProcessExifDir(first, base, dataLength, 0)) return false;
  if (info_->focalPlaneXRes != 0)
    info_->ccdWidth = float(exifImageWidth_ * info_->focalPlaneUnits / info_->focalPlaneXRes);
  return true;
}

bool RasterExif::ProcessExifDir(uint32_t dirOffset, const uint8_t* base, uint32_t length,
                                int32_t nesting) {
  if (nesting > 4) return Fail("Maximum directory nesting exceeded (corrupt exif header)");
  // Each directory is walked once, so that links between directories cannot multiply the work.
  for (int32_t i = 0; i < visitedCount_; ++i)
    if (visited_[i] == dirOffset) return true;
  if (visitedCount_ >= int32_t(sizeof(visited_) / sizeof(visited_[0])))
    return Fail("Illegally sized directory");
  visited_[visitedCount_++] = dirOffset;

  if (uint64_t(dirOffset) + 2 > length) return Fail("Illegally sized directory");
  const uint8_t* dir = base + dirOffset;
  uint32_t entries = Get16u(dir);
  if (uint64_t(dirOffset) + 2 + 12ull * entries > length) return Fail("Illegally sized directory");

  uint32_t thumbOffset = 0, thumbSize = 0;
  for (uint32_t de = 0; de < entries; ++de) {
    const uint8_t* entry = dir + 2 + 12 * de;
    uint32_t tag = Get16u(entry);
    uint32_t format = Get16u(entry + 2);
    uint32_t components = Get32u(entry + 4);
    if (format > 12) return Fail("Illegal format code in EXIF dir");
    uint64_t byteCount = uint64_t(components) * kFormatSize[format];
    const uint8_t* value;
    if (byteCount > 4) {
      uint32_t offset = Get32u(entry + 8);
      if (uint64_t(offset) + byteCount > length) return Fail("Illegal pointer offset value in EXIF.");
      value = base + offset;
    } else {
      value = entry + 8;
    }
    if (tag == 0x8769 || tag == 0xA005) {
      uint32_t sub = Get32u(value);
      if (sub >= length) return Fail("Illegal subdirectory link");
      if (sub > 8) ProcessExifDir(sub, base, length, nesting + 1);
      continue;
    }
    // Numbers need one whole value of their format.
    if (byteCount < kFormatSize[format] || format == 0) {
      if (format != 2 && format != 7) continue;
    }
    bool number = byteCount >= kFormatSize[format] && format != 0;
    if (number && tag == 0x0201) thumbOffset = ThumbnailNumber(ConvertAnyFormat(value, format));
    if (number && tag == 0x0202) thumbSize = ThumbnailNumber(ConvertAnyFormat(value, format));
    ProcessEntry(tag, format, components, value, uint32_t(byteCount), base, length);
  }

  if (uint64_t(dirOffset) + 2 + 12ull * entries + 4 <= length) {
    uint32_t next = Get32u(dir + 2 + 12 * entries);
    if (next) {
      if (next >= length) return Fail("Illegal subdirectory link");
      if (next > 8) ProcessExifDir(next, base, length, nesting + 1);
    }
  }
  if (thumbOffset && thumbSize && uint64_t(thumbOffset) + thumbSize <= length) {
    info_->thumbnailPointer = base + thumbOffset;
    info_->thumbnailSize = thumbSize;
  }
  return true;
}

void RasterExif::ProcessEntry(uint32_t tag, uint32_t format, uint32_t components,
                              const uint8_t* value, uint32_t byteCount, const uint8_t*, uint32_t) {
  auto number = [&]() { return ConvertAnyFormat(value, format); };
  switch (tag) {
    case 0x010F: CopyText(info_->cameraMake, sizeof(info_->cameraMake), value, byteCount, 31); break;
    case 0x0110: CopyText(info_->cameraModel, sizeof(info_->cameraModel), value, byteCount, 39); break;
    case 0x9003: CopyText(info_->dateTime, sizeof(info_->dateTime), value, byteCount, 19); break;
    case 0x9000: CopyText(info_->version, sizeof(info_->version), value, byteCount, 4); break;
    case 0x0112: {
      double v = number();
      if (v >= 1 && v <= 8) {
        info_->orientation = int32_t(v);
      } else {
        info_->orientation = 0;
        Fail("Undefined rotation value");
      }
      break;
    }
    case 0x9286: {
      // Trailing spaces end the text; an "ASCII" prefix and its padding are not part of it.
      uint32_t n = byteCount;
      while (n > 0 && (value[n - 1] == ' ' || value[n - 1] == 0)) --n;
      uint32_t start = 0;
      if (n >= 5 && std::memcmp(value, "ASCII", 5) == 0) {
        start = n;
        for (uint32_t a = 5; a < 10 && a < n; ++a)
          if (value[a] != 0 && value[a] != ' ') {
            start = a;
            break;
          }
      }
      CopyText(info_->comments, sizeof(info_->comments), value + start, n - start, 199);
      break;
    }
    case 0x829D: info_->apertureFNumber = float(number()); break;
    case 0x9202:
    case 0x9205:
      if (info_->apertureFNumber == 0) info_->apertureFNumber = float(std::exp(number() * std::log(2.0) * 0.5));
      break;
    case 0x920A: info_->focalLength = float(number()); break;
    case 0x9206: info_->distance = float(number()); break;
    case 0x829A: info_->exposureTime = float(number()); break;
    case 0x9201:
      if (info_->exposureTime == 0) info_->exposureTime = float(1.0 / std::exp(number() * std::log(2.0)));
      break;
    case 0x9209: info_->flashUsed = (int32_t(number()) & 7) ? 1 : 0; break;
    case 0xA002:
    case 0xA003: exifImageWidth_ = std::max(exifImageWidth_, int32_t(number())); break;
    case 0xA20E: info_->focalPlaneXRes = float(number()); break;
    case 0xA20F: info_->focalPlaneYRes = float(number()); break;
    case 0xA210: UnitsPerInch(int32_t(number()), &info_->focalPlaneUnits); break;
    case 0x011A: info_->xResolution = float(number()); break;
    case 0x011B: info_->yResolution = float(number()); break;
    case 0x0128: UnitsPerInch(int32_t(number()), &info_->resolutionUnit); break;
    case 0x9204: info_->exposureBias = float(number()); break;
    case 0x9208: info_->whiteBalance = int32_t(number()); break;
    case 0x9207: info_->meteringMode = int32_t(number()); break;
    case 0x8822: info_->exposureProgram = int32_t(number()); break;
    case 0x8827: {
      int32_t iso = int32_t(number());
      info_->isoEquivalent = iso < 50 ? iso * 200 : iso;
      break;
    }
    case 0x9102: info_->compressionLevel = int32_t(number()); break;
    case 0x9203: info_->brightness = float(number()); break;
    default: break;
  }
  (void)components;
}

void RasterExif::ProcessCOM(const uint8_t* section, uint32_t length) {
  uint32_t end = std::min<uint32_t>(length, 1000);
  uint32_t n = 0;
  for (uint32_t a = 2; a < end && n < sizeof(info_->comments) - 1; ++a) {
    uint8_t ch = section[a];
    if (ch == '\r' && a + 1 < end && section[a + 1] == '\n') continue;
    info_->comments[n++] = (ch >= 32 && ch < 127) || ch == '\n' || ch == '\t' ? char(ch) : '?';
  }
  info_->comments[n] = 0;
}

void RasterExif::ProcessSOFn(const uint8_t* section, uint32_t length, int32_t marker) {
  if (length < 8) return;
  info_->height = Get16m(section + 3);
  info_->width = Get16m(section + 5);
  info_->isColor = section[7] == 3 ? 1 : 0;
  info_->process = marker;
}
