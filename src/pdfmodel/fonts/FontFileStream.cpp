#include "FontFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// FreeType's read call; a count of 0 is a seek, which answers 0 when the offset is inside the file.
unsigned long ReadForFreeType(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  auto* file = static_cast<FontFileStream*>(stream->descriptor.pointer);
  if (count == 0) return offset <= file->Size() ? 0 : 1;
  return file->Read(offset, buffer, count);
}

}  // namespace

FontFileStream::FontFileStream(const char* path) : fd_(path != nullptr ? open(path, O_RDONLY | O_CLOEXEC) : -1) {
  struct stat st {};
  if (fd_ >= 0 && (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)) {
    close(fd_);
    fd_ = -1;
  }
  if (fd_ >= 0) size_ = static_cast<unsigned long>(st.st_size);
}

FontFileStream::~FontFileStream() {
  if (fd_ >= 0) close(fd_);
}

unsigned long FontFileStream::ReadFromFile(unsigned long offset, unsigned char* buffer, unsigned long count) {
  unsigned long done = 0;
  while (done < count) {
    const ssize_t got = pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<unsigned long>(got);
  }
  return done;
}

bool FontFileStream::LoadBlock(size_t slot, unsigned long block) {
  if (blocks_.empty()) {
    try {
      blocks_.resize(kSlots * kBlockSize);
    } catch (const std::exception&) {
      return false;
    }
  }
  slotLength_[slot] = ReadFromFile(block * kBlockSize, blocks_.data() + slot * kBlockSize, kBlockSize);
  blockInSlot_[slot] = block;
  return slotLength_[slot] > 0;
}

unsigned long FontFileStream::Read(unsigned long offset, unsigned char* buffer, unsigned long count) {
  if (fd_ < 0 || offset >= size_) return 0;
  count = std::min(count, size_ - offset);
  // A long read (a whole table) goes straight to the file.
  if (count >= kBlockSize) return ReadFromFile(offset, buffer, count);
  unsigned long done = 0;
  while (done < count) {
    const unsigned long at = offset + done;
    const unsigned long block = at / kBlockSize;
    const size_t slot = block % kSlots;
    if ((slotLength_[slot] == 0 || blockInSlot_[slot] != block) && !LoadBlock(slot, block)) break;
    const unsigned long within = at - block * kBlockSize;
    if (within >= slotLength_[slot]) break;
    const unsigned long n = std::min(count - done, slotLength_[slot] - within);
    std::memcpy(buffer + done, blocks_.data() + slot * kBlockSize + within, n);
    done += n;
  }
  return done;
}

FT_FaceRec_* FontFileStream::OpenFace(FT_LibraryRec_* library, long index) {
  if (fd_ < 0) return nullptr;
  if (stream_ == nullptr) stream_ = std::make_unique<FT_StreamRec>();
  *stream_ = FT_StreamRec{};
  stream_->size = size_;
  stream_->descriptor.pointer = this;
  stream_->read = &ReadForFreeType;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = stream_.get();
  FT_Face face = nullptr;
  return FT_Open_Face(library, &args, index, &face) == 0 ? face : nullptr;
}
