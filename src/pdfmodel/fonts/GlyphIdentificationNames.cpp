// G-number glyph names: subset programs often call their glyphs G3, G4 ... after some code.
#include <string>

#include "GlyphIdentification.h"

namespace {

int32_t DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Value of the digits in a base; -1 when it passes what an int32 holds.
int32_t DigitsValue(const std::string& digits, int32_t base) {
  int64_t value = 0;
  for (char c : digits) {
    value = value * base + DigitValue(c);
    if (value > INT32_MAX) return -1;
  }
  return static_cast<int32_t>(value);
}

}  // namespace

bool parsegname(const char* name, int32_t* hexadecimal, int32_t* decimal) {
  *hexadecimal = *decimal = -1;
  if (name == nullptr || name[0] != 'G' || name[1] == '\0') return false;
  std::string digits(name + 1);
  digits = digits.substr(0, digits.find('.'));
  bool allDecimal = true;
  for (char c : digits) {
    if (DigitValue(c) < 0) return false;
    allDecimal &= c >= '0' && c <= '9';
  }
  *hexadecimal = digits.empty() ? -1 : DigitsValue(digits, 16);
  if (allDecimal && !digits.empty()) *decimal = DigitsValue(digits, 10);
  return true;
}

