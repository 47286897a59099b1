#pragma once
// The abstract file every codec reads and writes through.
#include <cstddef>
#include <cstdint>

class ByteStream {
 public:
  virtual ~ByteStream() {}
  virtual bool Close() = 0;
  // Returns the number of whole items read or written.
  virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
  // origin: 0 from the start, 1 from the position, 2 from the end.
  virtual bool Seek(int32_t offset, int32_t origin) = 0;
  virtual int32_t Tell() = 0;
  virtual int32_t Size() = 0;
  virtual bool Flush() = 0;
  virtual bool Eof() = 0;
  virtual int32_t Error() = 0;
  virtual bool PutC(uint8_t c) { return Write(&c, 1, 1) == 1; }
  // The byte 0..255, or -1 at the end.
  virtual int32_t GetC() = 0;
  virtual char* GetS(char* buffer, int32_t n) = 0;
  virtual int32_t Scanf(const char* format, void* output) = 0;
};
