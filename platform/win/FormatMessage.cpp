/*
 * Expands a message text in one left-to-right pass, copying plain characters and replacing each %
 * sequence. A numbered insert may carry a printf-style specification between exclamation marks; it
 * is parsed into its parts, and the insert is then formatted according to the type it holds,
 * number or text. Inserted text goes straight to the output and is not scanned again, so a %
 * inside it has no effect.
 */
#include "FormatMessage.h"

#include <cstdio>

#include "TextEncoding.h"

namespace win {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The printf conversion inside !...!, split into what we keep and what we drop.
struct InsertFormat {
  std::string flags;      // "-+ #0"
  std::string width;      // digits
  std::string precision;  // digits after '.', with the dot
  char conversion = 's';
};

// Reads the parts in printf order, each optional; an empty spec leaves the default 's'. For
// example "-8.3s" gives flags "-", width "8", precision ".3" and conversion 's'.
InsertFormat ParseInsertFormat(std::u16string_view spec) {
  InsertFormat f;
  size_t i = 0;
  while (i < spec.size() && std::u16string_view(u"-+ #0").find(spec[i]) != std::u16string_view::npos)
    f.flags.push_back(static_cast<char>(spec[i++]));
  while (i < spec.size() && IsDigit(spec[i])) f.width.push_back(static_cast<char>(spec[i++]));
  if (i < spec.size() && spec[i] == u'.') {
    f.precision.push_back('.');
    ++i;
    while (i < spec.size() && IsDigit(spec[i])) f.precision.push_back(static_cast<char>(spec[i++]));
  }
  // Size prefixes (h, l, ll, w, I64, I32) change nothing here: numbers are 64-bit already.
  while (i < spec.size()) {
    const char16_t c = spec[i];
    if (c == u'h' || c == u'l' || c == u'w' || c == u'L') { ++i; continue; }
    if (c == u'I') {
      ++i;
      if (spec.substr(i, 2) == u"64" || spec.substr(i, 2) == u"32") i += 2;
      continue;
    }
    break;
  }
  if (i < spec.size() && spec[i] < 0x80) f.conversion = static_cast<char>(spec[i]);
  return f;
}

// Rebuilds a printf specification with the ll size, as the value is 64-bit: flags "0", width "8"
// and conversion 'x' give "%08llx", which writes 255 as 000000ff. A conversion that is not for
// numbers falls back to 'd'.
std::u16string FormatNumber(const InsertFormat& f, int64_t value) {
  char conversion = f.conversion;
  if (std::string_view("diuxXoc").find(conversion) == std::string_view::npos) conversion = 'd';
  if (conversion == 'c') {
    std::u16string out(1, static_cast<char16_t>(value));
    return out;
  }
  const std::string spec = "%" + f.flags + f.width + f.precision + "ll" + conversion;
  char buffer[128];
  if (conversion == 'd' || conversion == 'i')
    std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<long long>(value));
  else
    std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<unsigned long long>(value));
  return Utf8ToUtf16(buffer);
}

// Precision cuts the text first and width then pads it, both counted in UTF-16 units. With
// "-8.3s", "abcdef" becomes "abc" followed by five spaces; without the minus the spaces come
// first.
std::u16string FormatText(const InsertFormat& f, const std::u16string& text) {
  std::u16string out = text;
  if (f.precision.size() > 1) {
    const size_t limit = std::stoul(f.precision.substr(1));
    if (out.size() > limit) out.resize(limit);
  }
  if (!f.width.empty()) {
    const size_t width = std::stoul(f.width);
    if (out.size() < width) {
      const std::u16string pad(width - out.size(), u' ');
      out = f.flags.find('-') != std::string::npos ? out + pad : pad + out;
    }
  }
  return out;
}

std::u16string FormatInsertValue(const InsertFormat& f, const FormatInsert& insert) {
  if (const auto* number = std::get_if<int64_t>(&insert)) {
    // The default format's 's' turns into 'd' in FormatNumber, so the number is plain decimal text
    // before width and precision apply to it.
    if (f.conversion == 's' || f.conversion == 'S') return FormatText(f, FormatNumber(InsertFormat{}, *number));
    return FormatNumber(f, *number);
  }
  return FormatText(f, std::get<std::u16string>(insert));
}

}  // namespace

std::u16string FormatMessageFromString(std::u16string_view format, const std::vector<FormatInsert>& inserts) {
  std::u16string out;
  out.reserve(format.size() + 32);
  size_t i = 0;
  while (i < format.size()) {
    const char16_t c = format[i];
    if (c != u'%' || i + 1 == format.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    const char16_t next = format[i + 1];
    if (next == u'0') break;  // %0 ends the message
    if (!IsDigit(next)) {
      if (next == u'n') out.push_back(u'\n');
      else if (next == u'r') out.push_back(u'\r');
      else if (next == u't') out.push_back(u'\t');
      else out.push_back(next);  // %%, %., %!, %space and any other character stand for themselves
      i += 2;
      continue;
    }
    // %1 to %99, optionally followed by !printf-format!
    size_t j = i + 1;
    int index = format[j++] - u'0';
    // At most two digits are taken: %12 is insert 12, while %123 is insert 12 followed by the
    // character 3.
    if (j < format.size() && IsDigit(format[j])) index = index * 10 + (format[j++] - u'0');
    InsertFormat spec;
    size_t end = j;
    if (j < format.size() && format[j] == u'!') {
      const size_t close = format.find(u'!', j + 1);
      // Without a closing mark the exclamation mark is left for the next pass as plain text.
      if (close != std::u16string_view::npos) {
        spec = ParseInsertFormat(format.substr(j + 1, close - j - 1));
        end = close + 1;
      }
    }
    if (index >= 1 && static_cast<size_t>(index) <= inserts.size()) {
      out += FormatInsertValue(spec, inserts[index - 1]);
    } else {
      out.append(format.substr(i, end - i));
    }
    i = end;
  }
  return out;
}

}  // namespace win
