#pragma once
// The white-space test the writers and the page model share (inline: the layout asks it of every
// character of a page, several times over).

// True for U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+180E, U+2000..U+200C, U+2028,
// U+2029, U+202F, U+205F and U+3000.
inline bool is_unicode_space(char16_t c) {
  // Printable ASCII after the space and the C1 controls before U+0085 hold none: most text is
  // told apart in one test.
  if (c > 0x0020 && c < 0x0085) return false;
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
