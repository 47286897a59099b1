#include "WriterScriptStrings.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "WriterScript.h"

namespace writer_script {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    c -= 0x10000;
    out += char16_t(0xD800 + (c >> 10));
    out += char16_t(0xDC00 + (c & 0x3FF));
  }
}

std::string Hex(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

// The escapes both kinds of string share; false when c needs none.
bool AppendCommonEscape(std::string& out, uint32_t c) {
  switch (c) {
    case '"': out += "\\\""; return true;
    case '\\': out += "\\\\"; return true;
    case '\n': out += "\\n"; return true;
    case '\r': out += "\\r"; return true;
    case '\t': out += "\\t"; return true;
    default: return false;
  }
}

// One decoded escape: a character, a UTF-16 unit (\uXXXX, which may be a lone surrogate) or a
// byte (\xHH).
struct Escape {
  enum Kind { Character, Unit, Byte } kind;
  char32_t value;
};

uint32_t ParseHex(std::string_view digits) {
  uint32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
    throw WriterScriptError("bad hexadecimal escape \"" + std::string(digits) + "\"");
  return value;
}

// Reads the escape starting after the backslash at body[i]; i ends on its last character.
Escape ReadEscape(std::string_view body, size_t& i) {
  if (i >= body.size()) throw WriterScriptError("string ends in a backslash");
  char c = body[i];
  switch (c) {
    case '"': case '\\': return {Escape::Character, char32_t(c)};
    case 'n': return {Escape::Character, U'\n'};
    case 'r': return {Escape::Character, U'\r'};
    case 't': return {Escape::Character, U'\t'};
    case 'x':
      if (i + 2 >= body.size()) throw WriterScriptError("short \\x escape");
      i += 2;
      return {Escape::Byte, ParseHex(body.substr(i - 1, 2))};
    case 'u':
      if (i + 1 < body.size() && body[i + 1] == '{') {
        size_t close = body.find('}', i + 2);
        if (close == std::string_view::npos) throw WriterScriptError("unclosed \\u{ escape");
        char32_t value = ParseHex(body.substr(i + 2, close - i - 2));
        if (value > 0x10FFFF) throw WriterScriptError("code point beyond U+10FFFF");
        i = close;
        return {Escape::Character, value};
      }
      if (i + 4 >= body.size()) throw WriterScriptError("short \\u escape");
      i += 4;
      return {Escape::Unit, ParseHex(body.substr(i - 3, 4))};
    default:
      throw WriterScriptError(std::string("unknown escape \\") + c);
  }
}

// Decodes one UTF-8 sequence at body[i]; invalid bytes give U+FFFD and advance by one.
char32_t ReadUtf8(std::string_view body, size_t& i) {
  const auto byte = [&](size_t k) { return k < body.size() ? uint8_t(body[k]) : 0; };
  uint8_t b0 = byte(i);
  int length = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (length == 1) return b0;
  char32_t value = length == 2 ? b0 & 0x1F : length == 3 ? b0 & 0x0F : b0 & 0x07;
  for (int k = 1; k < length; ++k) {
    uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) length = 0;
    value = (value << 6) | (b & 0x3F);
  }
  if (length == 0) return 0xFFFD;
  i += length - 1;
  return value;
}

}  // namespace

std::string QuoteText(std::u16string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (AppendCommonEscape(out, c)) continue;
    bool high = c >= 0xD800 && c <= 0xDBFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
      out += "\\u" + Hex(c, 4);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out + "\"";
}

std::string QuoteBytes(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    uint8_t c = uint8_t(ch);
    if (AppendCommonEscape(out, c)) continue;
    if (c < 0x20 || c == 0x7F)
      out += "\\x" + Hex(c, 2);
    else
      out += ch;
  }
  return out + "\"";
}

std::u16string UnquoteText(std::string_view body) {
  std::u16string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\\') {
      ++i;
      Escape e = ReadEscape(body, i);
      if (e.kind == Escape::Character)
        AppendUtf16(out, e.value);
      else
        out += char16_t(e.value);
    } else {
      AppendUtf16(out, ReadUtf8(body, i));
    }
  }
  return out;
}

std::string UnquoteBytes(std::string_view body) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\') {
      out += body[i];
      continue;
    }
    ++i;
    Escape e = ReadEscape(body, i);
    if (e.kind == Escape::Byte)
      out += char(e.value);
    else
      AppendUtf8(out, e.value);
  }
  return out;
}

}  // namespace writer_script
