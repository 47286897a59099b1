/*
 * Carries the codecs' byte stream over to stdio calls on one FILE. The stream is either lent by
 * the caller or opened by Open, and closeOnDestruction_ remembers which, so that Close and the
 * destructor release only what was opened here. Each operation checks for a missing stream before
 * calling stdio.
 */
#include "FileStream.h"

#include "TextEncoding.h"

// With a null stream the flag is true but has nothing to act on until Open succeeds.
FileStream::FileStream(FILE* stream) : stream_(stream), closeOnDestruction_(stream == nullptr) {}

FileStream::~FileStream() { Close(); }

bool FileStream::Open(const std::u16string& path, const std::u16string& mode) {
  // An open or lent stream is never replaced. After Close has released an opened one, the object
  // can be opened again.
  if (stream_) return false;
  stream_ = std::fopen(win::Utf16ToUtf8(path).c_str(), win::Utf16ToUtf8(mode).c_str());
  if (!stream_) return false;
  closeOnDestruction_ = true;
  return true;
}

bool FileStream::Close() {
  // A lent stream stays open and usable after this, and the call still counts as a success.
  if (!stream_ || !closeOnDestruction_) return true;
  bool ok = std::fclose(stream_) == 0;
  stream_ = nullptr;
  return ok;
}

size_t FileStream::Read(void* buffer, size_t size, size_t count) {
  if (!stream_ || !buffer || size == 0) return 0;
  return std::fread(buffer, size, count, stream_);
}

size_t FileStream::Write(const void* buffer, size_t size, size_t count) {
  if (!stream_ || !buffer || size == 0) return 0;
  return std::fwrite(buffer, size, count, stream_);
}

bool FileStream::Seek(int32_t offset, int32_t origin) {
  if (!stream_) return false;
  // An origin other than 0, 1 or 2 becomes -1 and is refused before fseek sees it.
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return false;
  return std::fseek(stream_, offset, whence) == 0;
}

int32_t FileStream::Tell() {
  if (!stream_) return 0;
  return int32_t(std::ftell(stream_));
}

int32_t FileStream::Size() {
  if (!stream_) return -1;
  // Measures by seeking to the end, then returns to the old position so that reading can go on. A
  // successful seek also clears the end-of-file flag.
  long position = std::ftell(stream_);
  std::fseek(stream_, 0, SEEK_END);
  long size = std::ftell(stream_);
  std::fseek(stream_, position, SEEK_SET);
  return int32_t(size);
}

bool FileStream::Flush() {
  if (!stream_) return false;
  return std::fflush(stream_) == 0;
}

bool FileStream::Eof() {
  if (!stream_) return true;
  return std::feof(stream_) != 0;
}

int32_t FileStream::Error() {
  if (!stream_) return -1;
  return std::ferror(stream_);
}

bool FileStream::PutC(uint8_t c) {
  if (!stream_) return false;
  // fputc returns the byte written as 0..255, or EOF, which is negative and so cannot equal c.
  return std::fputc(c, stream_) == c;
}

int32_t FileStream::GetC() {
  if (!stream_) return -1;
  return std::fgetc(stream_);
}

char* FileStream::GetS(char* buffer, int32_t n) {
  if (!stream_ || !buffer || n <= 0) return nullptr;
  return std::fgets(buffer, n, stream_);
}

int32_t FileStream::Scanf(const char* format, void* output) {
  if (!stream_ || !format) return -1;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // A single pointer is passed on, so the format may store at most one value.
  return std::fscanf(stream_, format, output);
#pragma GCC diagnostic pop
}
