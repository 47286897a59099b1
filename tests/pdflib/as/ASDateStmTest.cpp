#include "ASDate.h"
#include "ASError.h"
#include "ASFixed.h"
#include "ASStm.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace {

// Runs the test body with the machine in a known time zone.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZone() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace

TEST(ASDate, PdfDatesInLocalTime) {
  TimeZone tz("UTC");
  struct Case {
    const char* text;
    int year, month, day, hour, minute, second;
  } cases[] = {{"D:20230415103000Z", 2023, 4, 15, 10, 30, 0},
               {"D:20230415103000+02'00'", 2023, 4, 15, 8, 30, 0},
               {"D:20230415003000-01'30", 2023, 4, 15, 2, 0, 0},
               {"D:1999", 1999, 1, 1, 0, 0, 0},
               {"20001231235959", 2000, 12, 31, 23, 59, 59}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASDate date = ASDateNew();
    ASDateSetTimeFromString(date, c.text, kASTimePDF);
    const ASTime t = ASDateGetLocalTime(date);
    EXPECT_EQ(t->year, c.year);
    EXPECT_EQ(t->month, c.month);
    EXPECT_EQ(t->date, c.day);
    EXPECT_EQ(t->hour, c.hour);
    EXPECT_EQ(t->minute, c.minute);
    EXPECT_EQ(t->second, c.second);
    ASDateDestroy(date);
  }
  for (const char* bad : {"", "D:", "D:20", "D:2023133", "D:2023011", "D:20230101+5", "hello"}) {
    ASDate date = ASDateNew();
    EXPECT_EQ(PDFLTry([&] { ASDateSetTimeFromString(date, bad, kASTimePDF); }), kASErrBadParm) << bad;
    EXPECT_EQ(PDFLTry([&] { ASDateGetLocalTime(date); }), kASErrBadParm);
    ASDateDestroy(date);
  }
}

TEST(ASStm, ReadsWholeItemsUntilTheEnd) {
  ASStm stm = ASMemStmOpen("abcdefghij");
  char buffer[8];
  EXPECT_EQ(ASStmRead(buffer, 4, 2, stm), 2u);
  EXPECT_EQ(std::string(buffer, 8), "abcdefgh");
  EXPECT_EQ(ASStmRead(buffer, 4, 2, stm), 0u);  // 2 bytes left: no whole item
  EXPECT_EQ(ASStmRead(buffer, 1, 8, stm), 2u);
  EXPECT_EQ(ASStmRead(buffer, 1, 8, stm), 0u);
  ASStmClose(stm);
}

TEST(FixedPoint, DecimalTextIsReadWithoutTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct Case {
    const char* text;
    ASFixed value;
  } cases[] = {{"12", Int16ToFixed(12)}, {"-0.5", -fixedHalf}, {".25", 0x4000}, {"+3.", Int16ToFixed(3)},
               {"1,5", fixedOne},        {"abc", 0},           {"", 0},         {"99999", fixedPositiveInfinity}};
  for (const Case& c : cases) EXPECT_EQ(ASCStringToFixed(c.text), c.value) << c.text;
  if (previous) std::setlocale(LC_NUMERIC, "C");
}
