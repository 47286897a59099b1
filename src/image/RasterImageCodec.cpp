// The encode/decode front end: picks the codec by format type id, runs it on a temporary codec
// object and carries its result and message back.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FileStream.h"
#include "MemStream.h"
#include "RasterCodecs.h"
#include "RasterImage.h"

namespace {

bool KeepsFrameCount(uint32_t type) {
  return type == RASTER_FORMAT_GIF || type == RASTER_FORMAT_ICO || type == RASTER_FORMAT_TIF;
}

}  // namespace

bool RasterImage::EncodeSafeCheck(ByteStream* file) {
  if (!file) {
    SetLastError("null file handler");
    return true;
  }
  if (!dib_) {
    SetLastError("null image!!!");
    return true;
  }
  return false;
}

bool RasterImage::EncodeFinish(ByteStream* file) {
  if (!file->Flush() || file->Error() != 0) {
    SetLastError("Encode: write error");
    return false;
  }
  return true;
}

bool RasterImage::Encode(ByteStream* file, uint32_t type) {
  const RasterCodec* codec = FindRasterCodec(type);
  if (!codec) {
    SetLastError("Encode: Unknown format");
    return false;
  }
  std::unique_ptr<RasterImage> worker(codec->create());
  worker->Ghost(this);
  if (!codec->encode(worker.get(), file)) {
    SetLastError(worker->GetLastError());
    return false;
  }
  return true;
}

bool RasterImage::Encode(FILE* stream, uint32_t type) {
  FileStream file(stream);
  return Encode(stream ? static_cast<ByteStream*>(&file) : nullptr, type);
}

bool RasterImage::Encode(uint8_t*& buffer, int32_t& size, uint32_t type) {
  if (buffer) {
    SetLastError("the buffer must be empty");
    return false;
  }
  MemStream file;
  file.Open();
  if (!Encode(&file, type)) return false;
  size = file.Size();
  buffer = file.GetBuffer(true);
  return true;
}

bool RasterImage::Encode(ByteStream* file, RasterImage** pages, int32_t count, uint32_t type) {
  const RasterCodec* codec = nullptr;
  if (type == RASTER_FORMAT_TIF || type == RASTER_FORMAT_GIF || type == RASTER_FORMAT_ICO)
    codec = FindRasterCodec(type);
  if (!codec || !codec->encodePages) {
    SetLastError("Multipage Encode, Unsupported operation for this format");
    return false;
  }
  std::unique_ptr<RasterImage> worker(codec->create());
  worker->Ghost(this);
  if (!codec->encodePages(worker.get(), file, pages, count)) {
    SetLastError(worker->GetLastError());
    return false;
  }
  return true;
}

bool RasterImage::Encode(FILE* stream, RasterImage** pages, int32_t count, uint32_t type) {
  FileStream file(stream);
  return Encode(stream ? static_cast<ByteStream*>(&file) : nullptr, pages, count, type);
}

bool RasterImage::Save(const char* filename, uint32_t type) {
  if (!filename) return false;
  // Written beside the target under a temporary name and renamed into place, so that a failed
  // encode never leaves a half-written file where a good one was.
  std::string temp = std::string(filename) + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  FILE* stream = fdopen(fd, "wb");
  if (!stream) {
    close(fd);
    std::remove(temp.c_str());
    return false;
  }
  bool ok = Encode(stream, type);
  if (std::fclose(stream) != 0 && ok) {
    SetLastError("Encode: write error");
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), filename) != 0) ok = false;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

bool RasterImage::Encode2RGBA(ByteStream* file, bool flip) {
  if (EncodeSafeCheck(file)) return false;
  for (int32_t y = 0; y < header_.biHeight; ++y) {
    int32_t row = flip ? header_.biHeight - 1 - y : y;
    for (int32_t x = 0; x < header_.biWidth; ++x) {
      RGBQUAD c = BlindGetPixelColor(x, row, true);
      file->PutC(c.rgbRed);
      file->PutC(c.rgbGreen);
      file->PutC(c.rgbBlue);
      file->PutC(c.rgbReserved);
    }
  }
  return EncodeFinish(file);
}

bool RasterImage::Encode2RGBA(uint8_t*& buffer, int32_t& size, bool flip) {
  if (buffer) {
    SetLastError("the buffer must be empty");
    return false;
  }
  MemStream file;
  file.Open();
  if (!Encode2RGBA(&file, flip)) return false;
  size = file.Size();
  buffer = file.GetBuffer(true);
  return true;
}

bool RasterImage::Decode(ByteStream* file, uint32_t type) {
  if (!file) {
    SetLastError("null file handler");
    return false;
  }
  if (type == RASTER_FORMAT_UNKNOWN) {
    int32_t start = file->Tell();
    for (uint32_t candidate : kRasterDetectionOrder) {
      const RasterCodec* codec = FindRasterCodec(candidate);
      if (!codec) continue;
      std::unique_ptr<RasterImage> worker(codec->create());
      worker->CopyInfo(*this);
      if (codec->decode(worker.get(), file)) {
        Transfer(*worker, true);
        return true;
      }
      file->Seek(start, 0);
    }
    SetLastError("Decode: Unknown or wrong format");
    return false;
  }
  const RasterCodec* codec = type <= RASTER_SUPPORTED_FORMATS ? FindRasterCodec(type) : nullptr;
  if (!codec) {
    SetLastError("Decode: Unknown or wrong format");
    return false;
  }
  std::unique_ptr<RasterImage> worker(codec->create());
  worker->CopyInfo(*this);
  if (codec->decode(worker.get(), file)) {
    Transfer(*worker, true);
    return true;
  }
  SetLastError(worker->GetLastError());
  // A caller that asked for a frame beyond the last learns how many there are.
  if (KeepsFrameCount(type)) info_.frameCount = worker->GetNumFrames();
  return false;
}

bool RasterImage::Decode(FILE* stream, uint32_t type) {
  FileStream file(stream);
  return Decode(stream ? static_cast<ByteStream*>(&file) : nullptr, type);
}

bool RasterImage::Decode(const uint8_t* buffer, uint32_t size, uint32_t type) {
  MemStream file(const_cast<uint8_t*>(buffer), size);
  return Decode(&file, type);
}

bool RasterImage::Load(const char* filename, uint32_t type) {
  if (!filename) return false;
  if (type >= 1 && type <= RASTER_SUPPORTED_FORMATS) {
    FILE* stream = std::fopen(filename, "rb");
    if (!stream) return false;
    bool ok = Decode(stream, type);
    std::fclose(stream);
    if (ok) return true;
  }
  std::string saved = info_.lastError;
  FILE* stream = std::fopen(filename, "rb");
  if (!stream) return false;
  bool ok = Decode(stream, RASTER_FORMAT_UNKNOWN);
  std::fclose(stream);
  if (!ok && type > 0) SetLastError(saved.c_str());
  return ok;
}

bool RasterImage::LoadResource(const uint8_t* resource, uint32_t size, uint32_t type) {
  if (!resource || size == 0) {
    SetLastError("Unable to load resource!");
    return false;
  }
  return Decode(resource, size, type);
}

bool RasterImage::CheckFormat(ByteStream* file, uint32_t type) {
  SetType(0);
  SetEscape(-1);
  bool ok = Decode(file, type);
  return ok && GetType() != 0 && GetType() == type;
}

bool RasterImage::CheckFormat(const uint8_t* buffer, uint32_t size, uint32_t type) {
  if (!buffer || size == 0) {
    SetLastError("invalid or empty buffer");
    return false;
  }
  MemStream file(const_cast<uint8_t*>(buffer), size);
  return CheckFormat(&file, type);
}

bool RasterImage::CheckEncodePages(ByteStream* file, RasterImage** pages, int32_t count, const char* noPages) {
  if (!file) {
    SetLastError("invalid file pointer");
    return false;
  }
  if (!pages || count <= 0) {
    SetLastError(noPages);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (!pages[i]) {
      SetLastError("Bad image pointer");
      return false;
    }
    if (!pages[i]->IsValid()) {
      SetLastError("Empty image");
      return false;
    }
  }
  return true;
}
