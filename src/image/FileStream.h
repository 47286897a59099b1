/*
 * Declares the stdio-backed stream, in which one flag settles who closes the FILE.
 */
#pragma once
// ByteStream over a stdio stream: one opened here (and closed here) or one the caller owns.
#include <cstdio>
#include <string>

#include "ByteStream.h"

class FileStream : public ByteStream {
 public:
  explicit FileStream(FILE* stream = nullptr);
  ~FileStream() override;
  // Two copies would share one FILE and could both close it.
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  bool Open(const std::u16string& path, const std::u16string& mode);

  bool Close() override;
  size_t Read(void* buffer, size_t size, size_t count) override;
  size_t Write(const void* buffer, size_t size, size_t count) override;
  bool Seek(int32_t offset, int32_t origin) override;
  int32_t Tell() override;
  int32_t Size() override;
  bool Flush() override;
  bool Eof() override;
  int32_t Error() override;
  bool PutC(uint8_t c) override;
  int32_t GetC() override;
  char* GetS(char* buffer, int32_t n) override;
  int32_t Scanf(const char* format, void* output) override;

 private:
  // Null before a successful Open and again after Close has released an opened stream.
  FILE* stream_;
  // False only for a stream the caller passed in, which Close then leaves alone.
  bool closeOnDestruction_;
};
