#pragma once
// UTF-16 surrogate pairs, which the writers and the page model share: a character beyond U+FFFF is
// two units, a high surrogate and then a low one.
#include <cstddef>
#include <string_view>

inline bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The character at text[i], with i moved past it: a valid pair is one character; every other unit
// (a lone surrogate too) is itself.
inline char32_t NextCharacter(std::u16string_view text, size_t& i) {
  const char16_t u = text[i++];
  if (IsHighSurrogate(u) && i < text.size() && IsLowSurrogate(text[i]))
    return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i++]) - 0xDC00);
  return u;
}
