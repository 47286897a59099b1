#include "RTFEscape.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "TextEncoding.h"

void AppendNumber(std::string& out, int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

int32_t ClampToInt32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

void AppendControl(std::string& out, std::string_view word, int64_t value) {
  out += word;
  AppendNumber(out, value);
}

namespace {

// RTF numbers are signed 16-bit: units above 32767 are written as their value minus 65536.
void AppendUnicodeUnit(std::string& out, char16_t unit) {
  AppendControl(out, "\\u", unit > 32767 ? int32_t(unit) - 65536 : int32_t(unit));
  out += " ?";
}

}  // namespace

void AppendEscapedCharacter(std::string& out, char32_t c) {
  if (c < 32) {
    out += ' ';
  } else if (c < 128) {
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += char(c);
  } else if (c == 0xAD) {
    out += "{\\-}";
  } else if (c < 0x10000) {
    AppendUnicodeUnit(out, char16_t(c));
  } else {
    c -= 0x10000;
    AppendUnicodeUnit(out, char16_t(0xD800 + (c >> 10)));
    AppendUnicodeUnit(out, char16_t(0xDC00 + (c & 0x3FF)));
  }
}

char32_t NextCodePoint(std::u16string_view text, size_t& i) {
  char32_t c = text[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
    return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;
  return c;
}

void AppendEscapedText(std::string& out, std::u16string_view text) {
  for (size_t i = 0; i < text.size();) AppendEscapedCharacter(out, NextCodePoint(text, i));
}

void AppendEscapedUtf8(std::string& out, std::string_view text) {
  AppendEscapedText(out, win::Utf8ToUtf16(text));
}

void AppendHex(std::string& out, const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  size_t start = out.size();
  out.resize(start + 2 * count);
  char* p = out.data() + start;
  for (size_t i = 0; i < count; ++i) {
    *p++ = kDigits[bytes[i] >> 4];
    *p++ = kDigits[bytes[i] & 15];
  }
}
