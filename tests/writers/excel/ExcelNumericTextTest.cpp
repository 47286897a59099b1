// Numbers in cell text: which texts read as numbers, their values and the formats that show
// them as written; the C library's locale changes none of it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "../../support/DecimalCommaLocale.h"
#include "../../support/RunFolder.h"
#include "../../support/ShellCommand.h"
#include "ExcelNumericText.h"
#include "ExcelWorksheet.h"

namespace {

// The decimal separator comes first and the grouping one second: with this pair the ambiguous
// "12,500" reads as 12500, with the next one as 12.5.
constexpr NumberSeparators kPointDecimal{u'.', u','};
constexpr NumberSeparators kCommaDecimal{u',', u'.'};

struct NumberCase {
  const char16_t* text;
  double value;
  const char* format;
};

// The point is the preferred decimal separator throughout, so "12,5" and "1.234.567" show where
// the digits outweigh that preference: one digit after a comma is no group of three, and a point
// that occurs twice cannot be decimal. The format keeps what the value loses: 7 is shown as "007"
// through "000", 3.1 as "3.10" through "0.00".
TEST(ExcelNumericText, NumbersAsPeopleWriteThemWithTheirFormats) {
  const NumberCase cases[] = {
      {u"1,234.50", 1234.5, "#,##0.00"},
      {u"(12)", -12, "General"},
      {u"1.234.567", 1234567, "#,##0"},
      {u"007", 7, "000"},
      {u"12,5", 12.5, "General"},
      {u"- 5", -5, "General"},
      {u"5-", -5, "General"},
      {u"5 -", -5, "General"},
      {u"+7", 7, "General"},
      {u"0.5", 0.5, "General"},
      {u" 42\u00a0", 42, "General"},
      {u"1 234 567,89", 1234567.89, "#,##0.##"},
      {u"12,34,567", 1234567, "#,##0"},
      {u"1.234,5", 1234.5, "#,##0.#"},
      {u"3.10", 3.1, "0.00"},
      {u"1.5e+20", 1.5e20, "General"},
      {u"2E-05", 2e-5, "0E+00"},
      {u"2e+0", 2, "0E+0"},
      {u"123456789012", 123456789012.0, "0"},
      {u".5", 0.5, "#.#"},
  };
  for (const NumberCase& c : cases) {
    double value = 0;
    NumericTextInfo info;
    std::u16string text(c.text);
    // A refused text ends the whole test here, since value and format would mean nothing. The
    // narrowed copies of the text serve the messages alone.
    ASSERT_TRUE(ParseNumericText(text, &value, &info, kPointDecimal))
        << std::string(text.begin(), text.end()) << " error " << info.error;
    EXPECT_DOUBLE_EQ(value, c.value) << std::string(text.begin(), text.end());
    EXPECT_EQ(BuildNumberFormat(info), c.format) << std::string(text.begin(), text.end());
  }
}

TEST(ExcelNumericText, TextsThatAreNotNumbersSayWhy) {
  const struct {
    const char16_t* text;
    int error;
  } cases[] = {
      {u"", 1}, {u"   ", 2}, {u"1e", 3}, {u"1e5", 4}, {u"1e+", 5}, {u"1e+400", 6}, {u"1e+1234", 6},
      {u"1e+5x", 7}, {u"1..2", 8}, {u"12a", 9}, {u"1,2.3 4", 10}, {u"abc", 8}, {u"-", 13}, {u"()", 13},
      {u"1 2.345", 11}, {u"1.5 3", 11}, {u"1.5 34", 12}, {u"Total", 8},
  };
  for (const auto& c : cases) {
    double value = 0;
    NumericTextInfo info;
    std::u16string text(c.text);
    EXPECT_FALSE(ParseNumericText(text, &value, &info, kPointDecimal)) << std::string(text.begin(), text.end());
    EXPECT_EQ(info.error, c.error) << std::string(text.begin(), text.end());
  }
  double value = 0;
  NumericTextInfo info;
  // 2047 digits are refused with the same code as an empty text, so code 1 does not by itself mean
  // that there was nothing to read.
  EXPECT_FALSE(ParseNumericText(std::u16string(2047, u'1'), &value, &info, kPointDecimal));
  EXPECT_EQ(info.error, 1);
}

// "12,500": a comma followed by exactly three digits could be either separator; the user's locale
// decides.
TEST(ExcelNumericText, AnAmbiguousSeparatorFollowsTheLocaleSeparators) {
  double value = 0;
  NumericTextInfo info;
  ASSERT_TRUE(ParseNumericText(u"12,500", &value, &info, kPointDecimal));
  EXPECT_DOUBLE_EQ(value, 12500);
  EXPECT_EQ(BuildNumberFormat(info), "#,##0");
  // The same info is used again: "0.000" comes out only if the grouping found by the parse before
  // is forgotten.
  ASSERT_TRUE(ParseNumericText(u"12,500", &value, &info, kCommaDecimal));
  EXPECT_DOUBLE_EQ(value, 12.5);
  EXPECT_EQ(BuildNumberFormat(info), "0.000");
  // Unambiguous texts read the same with either.
  ASSERT_TRUE(ParseNumericText(u"1,234.50", &value, &info, kCommaDecimal));
  EXPECT_DOUBLE_EQ(value, 1234.5);
}

TEST(ExcelNumericText, CellTextsOfMoreThan255UnitsAreNeverTried) {
  ExcelWorksheetRichTextString text;
  // 255 sevens are about 7.8e254 and 256 about 7.8e255, both well inside a double's range, so the
  // refusal below comes from the length and not from an overflow.
  ASSERT_TRUE(text.Append(std::u16string(255, u'7').c_str(), 6));
  uint16_t font = 0;
  std::string format;
  double value = 0;
  ASSERT_TRUE(text.ParseNumber(&font, &format, &value));
  EXPECT_EQ(font, 6);
  ASSERT_TRUE(text.Append(u"7", 6));
  EXPECT_FALSE(text.ParseNumber(&font, &format, &value));
}

TEST(ExcelNumericText, TheProgramsLocaleChangesNoValueAndNoFormat) {
  const testsupport::RunFolder scratch("excel-locale");
  const bool comma = testsupport::UseDecimalCommaLocale(scratch.path());
  double value = 0;
  NumericTextInfo info;
  const bool parsed = ParseNumericText(u"1,234.50", &value, &info, kPointDecimal);
  const std::string format = BuildNumberFormat(info);
  double small = 0;
  const bool parsedSmall = ParseNumericText(u"3.25", &small, &info, kPointDecimal);
  // Back to "C" before the first line that can leave the test early, be it the skip or an
  // assertion; otherwise the comma locale would stay on for later tests of the process. What
  // follows compares stored results.
  std::setlocale(LC_ALL, "C");
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma could be made";
  ASSERT_TRUE(parsed && parsedSmall);
  EXPECT_DOUBLE_EQ(value, 1234.5);
  EXPECT_EQ(format, "#,##0.00");
  EXPECT_DOUBLE_EQ(small, 3.25);
}

}  // namespace
