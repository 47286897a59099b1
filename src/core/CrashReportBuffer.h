#pragma once
// UTF-16LE text built with async-signal-safe code only (no allocation, no locale, no stdio):
// the crash report is written from a signal handler.
#include <cstddef>
#include <cstdint>

class CrashReportBuffer {
 public:
  // Text goes to the file descriptor fd; the buffer is written out when it holds more than
  // kFlushAt characters and by Flush.
  void Start(int fd) { fd_ = fd; used_ = 0; failed_ = false; }

  CrashReportBuffer& Text(const char* utf8);
  CrashReportBuffer& Char(char16_t c);
  // Decimal, padded with blanks to width (left-aligned with leftAlign).
  CrashReportBuffer& Dec(int64_t value, int width = 0, bool leftAlign = false);
  // Lower-case hexadecimal, padded with zeros to width.
  CrashReportBuffer& Hex(uint64_t value, int width = 0);
  // Local time as "%d/%d/%d %02d:%02d:%02d" (month/day/year).
  CrashReportBuffer& Time(int64_t secondsSinceEpoch, int64_t utcOffsetSeconds);
  bool Flush();
  bool Failed() const { return failed_; }

  static constexpr size_t kFlushAt = 80896;

 private:
  void Put(char16_t c);

  int fd_ = -1;
  bool failed_ = false;
  size_t used_ = 0;
  char16_t text_[kFlushAt + 64];
};

// Small async-signal-safe helpers shared by the crash reporter.
namespace crash_text {
size_t Length(const char* s);
// Copies src into dst (capacity size, always terminated); returns false when it was cut.
bool Copy(char* dst, size_t size, const char* src);
bool Append(char* dst, size_t size, const char* src);
bool StartsWith(const char* s, const char* prefix);
// Parses an unsigned number (base 10 or 16) at s; *end is set past it.
uint64_t ParseUnsigned(const char* s, int base, const char** end);
// Civil date of a day count since 1970-01-01.
void CivilFromDays(int64_t days, int* year, int* month, int* day);
}  // namespace crash_text
