#pragma once
// Dates: parsed from the PDF date format and given in the machine's local time.
#include <cstdint>

struct ASDateRec;
using ASDate = ASDateRec*;

struct ASTimeRec {
  int16_t year = 0;
  int16_t month = 0;   // 1-12
  int16_t date = 0;    // 1-31
  int16_t hour = 0;
  int16_t minute = 0;
  int16_t second = 0;
  int16_t millisecond = 0;
  int16_t day = 0;     // day of the week, 0 = Sunday
  int16_t gmtOffset = 0;  // local time minus universal time, in minutes
};
using ASTime = ASTimeRec*;

enum : int32_t { kASTimePDF = 1 };

ASDate ASDateNew();
void ASDateDestroy(ASDate date);
// "D:YYYYMMDDHHmmSSOHH'mm'" with every part after the year optional (O is +, - or Z). Raises
// kASErrBadParm for text that is not a date or a format other than kASTimePDF.
void ASDateSetTimeFromString(ASDate date, const char* text, int32_t format);
// The date in local time (daylight saving as the system decides). The record is the date's own.
ASTime ASDateGetLocalTime(ASDate date);
