/*
 * Formats report text into a fixed UTF-16 buffer and writes it to a file descriptor. The
 * formatting methods pass each unit through Put, which calls Flush when the buffer fills; after a
 * failed write, further text is dropped. The crash_text helpers do the string, number and date
 * work without allocating.
 */
#include "CrashReportBuffer.h"

#include <cerrno>
#include <unistd.h>

void CrashReportBuffer::Put(char16_t c) {
  // The unit is stored before the test, so text_ needs room for at least kFlushAt + 1 units.
  text_[used_++] = c;
  if (used_ > kFlushAt) Flush();
}

CrashReportBuffer& CrashReportBuffer::Char(char16_t c) {
  Put(c);
  return *this;
}

CrashReportBuffer& CrashReportBuffer::Text(const char* utf8) {
  if (!utf8) return *this;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t cp = *p;
    int extra = 0;
    // The lead byte gives the first bits and the number of bytes to follow: E2 82 AC starts as 2,
    // becomes 0x82, then 0x20AC.
    if (cp >= 0xF0) { cp &= 0x07; extra = 3; }
    else if (cp >= 0xE0) { cp &= 0x0F; extra = 2; }
    else if (cp >= 0xC0) { cp &= 0x1F; extra = 1; }
    else if (cp >= 0x80) { cp = 0xFFFD; }
    ++p;
    for (; extra > 0; --extra) {
      // The byte that breaks a sequence is not consumed and starts the next character. The closing
      // zero breaks it too, so a cut-off sequence is not read past its end.
      if ((*p & 0xC0) != 0x80) { cp = 0xFFFD; break; }
      cp = (cp << 6) | (*p++ & 0x3F);
    }
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // U+1F600 leaves 0xF600, which gives the pair D83D DE00.
      cp -= 0x10000;
      Put(static_cast<char16_t>(0xD800 + (cp >> 10)));
      Put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      Put(cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? u'\xFFFD' : static_cast<char16_t>(cp));
    }
  }
  return *this;
}

CrashReportBuffer& CrashReportBuffer::Dec(int64_t value, int width, bool leftAlign) {
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  // Negated as unsigned, so the lowest int64_t does not overflow.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  // The sign counts towards the width: -42 in width 6 gets three spaces.
  const int length = n + (negative ? 1 : 0);
  if (!leftAlign)
    for (int i = length; i < width; ++i) Put(u' ');
  if (negative) Put(u'-');
  while (n) Put(static_cast<char16_t>(digits[--n]));
  if (leftAlign)
    for (int i = length; i < width; ++i) Put(u' ');
  return *this;
}

CrashReportBuffer& CrashReportBuffer::Hex(uint64_t value, int width) {
  char digits[17];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value & 15];
    value >>= 4;
  } while (value);
  for (int i = n; i < width; ++i) Put(u'0');
  while (n) Put(static_cast<char16_t>(digits[--n]));
  return *this;
}

CrashReportBuffer& CrashReportBuffer::Time(int64_t seconds, int64_t utcOffset) {
  const int64_t local = seconds + utcOffset;
  int64_t days = local / 86400;
  int64_t rest = local % 86400;
  // Division truncates towards zero, so times before 1970 are moved back a day: -1 becomes day -1,
  // 23:59:59.
  if (rest < 0) { rest += 86400; --days; }
  int year, month, day;
  crash_text::CivilFromDays(days, &year, &month, &day);
  Dec(month).Char(u'/').Dec(day).Char(u'/').Dec(year).Char(u' ');
  const int64_t parts[3] = {rest / 3600, rest / 60 % 60, rest % 60};
  for (int i = 0; i < 3; ++i) {
    if (i) Put(u':');
    Put(static_cast<char16_t>(u'0' + parts[i] / 10));
    Put(static_cast<char16_t>(u'0' + parts[i] % 10));
  }
  return *this;
}

bool CrashReportBuffer::Flush() {
  // The file is UTF-16LE whatever the machine's byte order.
  unsigned char out[512];
  size_t done = 0;
  while (done < used_ && !failed_) {
    size_t n = 0;
    for (; n < sizeof(out) / 2 && done + n < used_; ++n) {
      const char16_t c = text_[done + n];
      out[2 * n] = static_cast<unsigned char>(c & 0xFF);
      out[2 * n + 1] = static_cast<unsigned char>(c >> 8);
    }
    size_t written = 0;
    while (written < 2 * n) {
      // A write may take only part of the bytes, so the loop goes on from where it stopped.
      const ssize_t r = write(fd_, out + written, 2 * n - written);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) { failed_ = true; break; }
      written += static_cast<size_t>(r);
    }
    done += n;
  }
  // Emptied even after a failure, so that Put cannot run past the buffer.
  used_ = 0;
  return !failed_;
}

namespace crash_text {

size_t Length(const char* s) {
  size_t n = 0;
  while (s && s[n]) ++n;
  return n;
}

bool Copy(char* dst, size_t size, const char* src) {
  if (size == 0) return false;
  dst[0] = 0;
  return Append(dst, size, src);
}

bool Append(char* dst, size_t size, const char* src) {
  size_t n = Length(dst);
  for (; src && *src; ++src) {
    // One place is kept for the closing zero: "cd" appended to "ab" in size 4 leaves "abc" and
    // returns false.
    if (n + 1 >= size) { dst[n] = 0; return false; }
    dst[n++] = *src;
  }
  dst[n] = 0;
  return true;
}

bool StartsWith(const char* s, const char* prefix) {
  while (*prefix)
    if (*s++ != *prefix++) return false;
  return true;
}

// Stops at the first character that is no digit; with no digits the result is 0 and end equals s.
uint64_t ParseUnsigned(const char* s, int base, const char** end) {
  uint64_t v = 0;
  for (;; ++s) {
    int d;
    if (*s >= '0' && *s <= '9') d = *s - '0';
    else if (base == 16 && *s >= 'a' && *s <= 'f') d = *s - 'a' + 10;
    else if (base == 16 && *s >= 'A' && *s <= 'F') d = *s - 'A' + 10;
    else break;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  if (end) *end = s;
  return v;
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
  // Counts days from 1 March of year 0, so that a leap day ends its year. Day 0 becomes 719468:
  // era 4, year 369 of it, day 306, which is 1 January 1970.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  *month = static_cast<int>(m);
  *day = static_cast<int>(d);
}

}  // namespace crash_text
