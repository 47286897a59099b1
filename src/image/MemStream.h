#pragma once
// ByteStream over a memory buffer: the caller's bytes read in place, or a buffer of its own
// that grows in 64 KiB steps while an image is encoded into it.
#include "ByteStream.h"

class MemStream : public ByteStream {
 public:
  // A buffer handed in is read in place and not copied; it must come from malloc when it is
  // written past its end.
  explicit MemStream(uint8_t* buffer = nullptr, uint32_t size = 0);
  ~MemStream() override;
  MemStream(const MemStream&) = delete;
  MemStream& operator=(const MemStream&) = delete;

  bool Open();
  // With detach the caller owns the buffer from now on and frees it with free().
  uint8_t* GetBuffer(bool detach = true);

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

 protected:
  bool Alloc(uint32_t needed);

 private:
  // Grows the buffer to hold position + n bytes and zeroes a gap left by a seek past the end.
  bool Reserve(size_t n);

  uint8_t* buffer_;
  uint32_t size_;
  bool freeOnClose_;
  int32_t position_;
  int32_t edge_;
};
