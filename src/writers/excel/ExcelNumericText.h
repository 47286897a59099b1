#pragma once
// Cell text that reads as a number the way people write numbers (signs, parentheses, thousands
// separators, a decimal comma or point, an exponent), and the Excel number format that shows it
// the same way. Conversion never depends on the C library's locale.
#include <string>
#include <string_view>

struct NumericTextInfo {
  int signStyle = -1;        // -1 none, 0 (parentheses), 1 "-x", 2 "- x", 3 "x-", 4 "x -"
  int groupingPattern = -1;  // -1 none, 0 no separators, 1 groups of 3, 2 3 then 2s, 3 one separator
  int integerDigits = 0;
  int fractionDigits = 0;
  bool leadingZero = false;
  bool trailingZero = false;
  bool hasExponent = false;
  int exponentDigits = 0;
  bool exponentLeadingZero = false;
  int exponentValue = 0;
  char16_t decimalSeparator = 0;
  char16_t groupSeparator = 0;
  int error = 0;  // 0 none; 1..15 why the text is not a number
};

// The separators a text with an ambiguous separator ("12,500") is read with.
struct NumberSeparators {
  char16_t decimal = u'.';
  char16_t group = u',';
};

// The user's locale's separators (LC_NUMERIC from the environment), read once; "." and ","
// when the locale has no single-character pair.
NumberSeparators UserNumberSeparators();

bool ParseNumericText(std::u16string_view text, double* value, NumericTextInfo* info,
                      const NumberSeparators& ambiguous);
bool ParseNumericText(std::u16string_view text, double* value, NumericTextInfo* info);
// The format text ("#,##0.00", "000", "General", ...); always succeeds.
std::string BuildNumberFormat(const NumericTextInfo& info);
