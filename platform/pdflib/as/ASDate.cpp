#include "ASDate.h"

#include "ASError.h"

#include <cctype>
#include <cstring>
#include <ctime>

struct ASDateRec {
  bool set = false;
  int64_t utcSeconds = 0;
  ASTimeRec local;
};

namespace {

// Reads exactly n digits at *p; false when they are not there.
bool ReadDigits(const char*& p, int n, int* out) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(p[i]))) return false;
    v = v * 10 + (p[i] - '0');
  }
  p += n;
  *out = v;
  return true;
}

// Fields that are absent keep their defaults; a field that starts but is cut short is an error.
bool ReadOptional(const char*& p, int n, int low, int high, int* out) {
  if (!std::isdigit(static_cast<unsigned char>(*p))) return true;
  return ReadDigits(p, n, out) && *out >= low && *out <= high;
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

ASDate ASDateNew() {
  return PDFLGuard([] { return new ASDateRec(); });
}

void ASDateDestroy(ASDate date) { delete date; }

void ASDateSetTimeFromString(ASDate date, const char* text, int32_t format) {
  if (date == nullptr || text == nullptr || format != kASTimePDF) ASRaise(kASErrBadParm, "date");
  const char* p = text;
  while (*p == ' ') ++p;
  if (p[0] == 'D' && p[1] == ':') p += 2;
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, offHour = 0, offMinute = 0;
  if (!ReadDigits(p, 4, &year)) ASRaise(kASErrBadParm, "date without a year");
  bool ok = ReadOptional(p, 2, 1, 12, &month) && ReadOptional(p, 2, 1, 31, &day) &&
            ReadOptional(p, 2, 0, 23, &hour) && ReadOptional(p, 2, 0, 59, &minute) &&
            ReadOptional(p, 2, 0, 59, &second);
  int sign = 0;
  if (ok && (*p == '+' || *p == '-')) {
    sign = *p == '+' ? 1 : -1;
    ++p;
    ok = ReadOptional(p, 2, 0, 23, &offHour);
    if (ok && *p == '\'') ++p;
    ok = ok && ReadOptional(p, 2, 0, 59, &offMinute);
  }
  if (!ok) ASRaise(kASErrBadParm, "malformed date");
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  seconds -= sign * (offHour * 3600 + offMinute * 60);

  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (static_cast<int64_t>(t) != seconds || localtime_r(&t, &local) == nullptr) ASRaise(kASErrBadParm, "date out of range");
  date->set = true;
  date->utcSeconds = seconds;
  date->local.year = static_cast<int16_t>(local.tm_year + 1900);
  date->local.month = static_cast<int16_t>(local.tm_mon + 1);
  date->local.date = static_cast<int16_t>(local.tm_mday);
  date->local.hour = static_cast<int16_t>(local.tm_hour);
  date->local.minute = static_cast<int16_t>(local.tm_min);
  date->local.second = static_cast<int16_t>(local.tm_sec);
  date->local.millisecond = 0;
  date->local.day = static_cast<int16_t>(local.tm_wday);
  date->local.gmtOffset = static_cast<int16_t>(local.tm_gmtoff / 60);
}

ASTime ASDateGetLocalTime(ASDate date) {
  if (date == nullptr || !date->set) ASRaise(kASErrBadParm, "date not set");
  return &date->local;
}
