/*
 * Tests one UTF-16 unit for white space, by two ranges and then a list of single values.
 */
#include "UnicodeSpace.h"

bool is_unicode_space(char16_t c) {
  if (c >= 0x0009 && c <= 0x000D) return true;
  if (c >= 0x2000 && c <= 0x200C) return true;
  switch (c) {
    case 0x0020: case 0x0085: case 0x00A0: case 0x1680: case 0x180E:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return false;
  }
}
