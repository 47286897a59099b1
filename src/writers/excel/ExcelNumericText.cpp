// Numbers in cell text and the formats that show them as written.
#include "ExcelNumericText.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "UnicodeSpace.h"

namespace {

// Reads a cell's text as a number and describes how it was written, then builds an Excel format
// from that description. ParseNumericText peels the text from the outside in: white space, sign,
// exponent, then the separators, whose roles must be settled before the digits can be checked and
// converted. Its findings go into NumericTextInfo, which BuildNumberFormat reads, so the format is
// meaningful only after a successful parse. On failure info->error holds the reason and the value
// is left untouched.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool Fail(NumericTextInfo* info, int error) {
  info->error = error;
  return false;
}

// The one code point of a UTF-8 text, 0 when it holds more or none.
char16_t SingleCharacter(const char* text) {
  // Zero stands for "no usable character". Four-byte sequences give it too, as their code points
  // do not fit one char16_t.
  if (text == nullptr || text[0] == 0) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  uint32_t c = 0;
  size_t n = 0;
  if (s[0] < 0x80) c = s[0], n = 1;
  else if ((s[0] & 0xE0) == 0xC0 && s[1] != 0) c = (s[0] & 0x1Fu) << 6 | (s[1] & 0x3Fu), n = 2;
  else if ((s[0] & 0xF0) == 0xE0 && s[1] != 0 && s[2] != 0)
    c = (s[0] & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu), n = 3;
  else return 0;
  // Bytes left over mean that the text holds more than one character.
  return s[n] == 0 ? char16_t(c) : 0;
}

// Does the integer part match the grouping pattern (positions counted from its end)?
bool MatchesGrouping(std::u16string_view part, char16_t group, int pattern) {
  const size_t n = part.size();
  // Position k counts from the right. In "1,234,567" the separators are at k 3 and 7, which fits
  // pattern 1; in "12,34,567" they are at 3 and 6, which fits pattern 2.
  for (size_t k = 0; k < n; ++k) {
    char16_t c = part[n - 1 - k];
    bool separator = false;
    if (pattern == 1) separator = k >= 3 && (k - 3) % 4 == 0;
    else if (pattern == 2) separator = k >= 3 && k % 3 == 0;
    else if (pattern == 3) separator = k == 3;
    if (separator ? c != group : !IsDigit(c)) return false;
  }
  return true;
}

}  // namespace

NumberSeparators UserNumberSeparators() {
  // Evaluated on the first call only, so later changes to the environment have no effect.
  static const NumberSeparators separators = [] {
    NumberSeparators s;
    // A separate locale object leaves the process's own locale as it is.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
    if (user == locale_t(0)) return s;
    // Both strings belong to the locale object and must be read before it is freed.
    char16_t decimal = SingleCharacter(nl_langinfo_l(RADIXCHAR, user));
    char16_t group = SingleCharacter(nl_langinfo_l(THOUSEP, user));
    freelocale(user);
    // The pair is taken whole or not at all, so a user's decimal comma cannot meet the default
    // group comma.
    if (decimal != 0 && group != 0) {
      s.decimal = decimal;
      // ParseNumericText turns every kind of white space into a plain space, and the group
      // separator has to match that.
      s.group = is_unicode_space(group) ? u' ' : group;
    }
    return s;
  }();
  return separators;
}

bool ParseNumericText(std::u16string_view text, double* value, NumericTextInfo* info) {
  return ParseNumericText(text, value, info, UserNumberSeparators());
}

bool ParseNumericText(std::u16string_view input, double* value, NumericTextInfo* info,
                      const NumberSeparators& ambiguous) {
  *info = NumericTextInfo();
  // An empty text and one of 2047 or more characters are refused before any copying.
  if (input.empty() || input.size() >= 2047) return Fail(info, 1);
  std::u16string s(input);
  for (char16_t& c : s)
    if (is_unicode_space(c)) c = u' ';
  size_t first = s.find_first_not_of(u' ');
  if (first == std::u16string::npos) return Fail(info, 2);
  s = s.substr(first, s.find_last_not_of(u' ') - first + 1);

  // Sign.
  double sign = 1;
  // The forms with a space are tested before those without, which would match them too and leave a
  // stray space. One sign is taken: "(-5)" loses its parentheses, and the minus left inside fails
  // with error 8.
  if (s.size() >= 2 && s.front() == u'(' && s.back() == u')') {
    info->signStyle = 0;
    s = s.substr(1, s.size() - 2);
  } else if (s.size() >= 2 && s[0] == u'-' && s[1] == u' ') {
    info->signStyle = 2;
    s.erase(0, 2);
  } else if (!s.empty() && s[0] == u'-') {
    info->signStyle = 1;
    s.erase(0, 1);
  } else if (s.size() >= 2 && s[s.size() - 2] == u' ' && s.back() == u'-') {
    info->signStyle = 4;
    s.resize(s.size() - 2);
  } else if (!s.empty() && s.back() == u'-') {
    info->signStyle = 3;
    s.pop_back();
  }
  if (info->signStyle >= 0) sign = -1;
  else if (!s.empty() && s[0] == u'+') s.erase(0, 1);

  // Exponent.
  size_t e = s.find_last_of(u"eE");
  if (e != std::u16string::npos) {
    if (e + 1 >= s.size()) return Fail(info, 3);
    char16_t expSign = s[e + 1];
    // The exponent needs an explicit sign, so "1E5" is not a number but "1E+5" is.
    if (expSign != u'+' && expSign != u'-') return Fail(info, 4);
    if (e + 2 >= s.size()) return Fail(info, 5);
    size_t i = e + 2;
    int digits = 0, exponent = 0;
    while (i < s.size() && IsDigit(s[i])) {
      if (++digits > 3) return Fail(info, 6);
      exponent = exponent * 10 + (s[i] - u'0');
      ++i;
    }
    if (exponent > 308) return Fail(info, 6);
    if (i < s.size()) return Fail(info, 7);
    info->hasExponent = true;
    info->exponentDigits = digits;
    info->exponentLeadingZero = digits > 0 && s[e + 2] == u'0';
    info->exponentValue = expSign == u'-' ? -exponent : exponent;
    // The rest of the parse sees the mantissa alone: "2.5E-07" leaves "2.5", with two exponent
    // digits, a leading zero and the value -7.
    s.resize(e);
  }

  // Separators.
  char16_t decimal = 0, group = 0;
  // A separator in front can only be a decimal one, so ".500" is not taken for a thousands group.
  bool leadingSeparator = !s.empty() && (s[0] == u'.' || s[0] == u',');
  if (leadingSeparator) {
    decimal = s[0];
    group = u' ';
  }
  int dots = 0, commas = 0, spaces = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (IsDigit(c)) continue;
    // Each separator must follow a digit, except one at the very start, so "1,,2" fails here.
    if (!(i == 0 && leadingSeparator) && (i == 0 || !IsDigit(s[i - 1]))) return Fail(info, 8);
    if (c == u'.') ++dots;
    else if (c == u',') ++commas;
    else if (c == u' ') ++spaces;
    else return Fail(info, 9);
  }
  // A separator that occurs more than once must be the group separator, which makes the other one
  // the decimal.
  if (dots > 0 && commas > 0) {
    if (spaces > 0) return Fail(info, 10);
    if (commas > 1) group = u',', decimal = u'.';
    else if (dots > 1) group = u'.', decimal = u',';
  } else if (spaces > 0) {
    group = u' ', decimal = u',';
  } else if (commas > 1) {
    group = u',', decimal = u'.';
  } else if (dots > 1) {
    group = u'.', decimal = u',';
  }
  // The last separator is the decimal unless exactly three digits follow it. "12,50" gets a
  // decimal comma, while "12,500" stays open and is read with the ambiguous pair, as 12500 by
  // default.
  if (dots > 0 || (commas > 0 && decimal == 0)) {
    size_t last = s.find_last_of(u".,");
    if (s.size() - last - 1 != 3) decimal = s[last];
  }
  if (decimal == u'.') {
    if (group == 0) group = spaces > 0 ? u' ' : u',';
  } else if (decimal == u',') {
    if (group == 0) group = dots > 0 ? u'.' : u' ';
  } else {
    // Texts without any separator end up here as well.
    decimal = ambiguous.decimal;
    group = ambiguous.group;
  }
  info->decimalSeparator = decimal;
  info->groupSeparator = group;

  // Integer part and fraction.
  size_t point = s.find(decimal);
  std::u16string_view whole(s);
  std::u16string_view integer = whole.substr(0, point);
  std::u16string_view fraction = point == std::u16string::npos ? std::u16string_view() : whole.substr(point + 1);
  for (char16_t c : integer)
    if (!IsDigit(c) && c != group) return Fail(info, 11);
  for (char16_t c : fraction)
    if (!IsDigit(c)) return Fail(info, 12);
  // Up to four characters there is no grouping to tell apart, so the pattern stays -1.
  if (integer.size() > 4)
    for (int pattern = 0; pattern <= 3; ++pattern)
      if (MatchesGrouping(integer, group, pattern)) {
        info->groupingPattern = pattern;
        break;
      }

  // from_chars expects a point and no group separators whatever the locale, so the digits are put
  // together in that form.
  std::string number;
  for (char16_t c : integer)
    if (IsDigit(c)) number += char(c);
  info->integerDigits = int(number.size());
  info->leadingZero = !number.empty() && number[0] == '0';
  info->fractionDigits = int(fraction.size());
  info->trailingZero = !fraction.empty() && fraction.back() == u'0';
  if (number.empty() && fraction.empty()) return Fail(info, 13);
  if (number.empty()) number = "0";
  if (!fraction.empty()) {
    number += '.';
    for (char16_t c : fraction) number += char(c);
  }
  if (info->hasExponent) number += (info->exponentValue < 0 ? "e-" : "e+") + std::to_string(std::abs(info->exponentValue));
  double parsed = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), parsed);
  // A value out of the range of a double also ends here.
  if (ec != std::errc() || end != number.data() + number.size()) return Fail(info, 15);
  *value = parsed * sign;
  return true;
}

// The format starts with one required digit, or as many as a number with a leading zero has. "007"
// gives "000"; "1,234.50" gives "#,##0.00", as grouping widens the pattern to four places; ".5"
// gives "#.#". The sign style plays no part.
std::string BuildNumberFormat(const NumericTextInfo& info) {
  const bool grouped = info.groupingPattern != -1 && info.groupingPattern != 0;
  int n = info.leadingZero ? info.integerDigits : (info.integerDigits > 0 ? 1 : 0);
  if (grouped && n < 4) n = 4;
  std::string format;
  if (n == 0) {
    format = "#";
  } else {
    int zeros = info.leadingZero ? info.integerDigits : 1;
    if (zeros > n) zeros = n;
    format.assign(size_t(n - zeros), '#');
    format.append(size_t(zeros), '0');
    if (grouped) format.insert(format.size() - 3, 1, ',');
  }
  if (info.fractionDigits > 0) format += '.' + std::string(size_t(info.fractionDigits), info.trailingZero ? '0' : '#');
  if (info.hasExponent) format += (info.exponentLeadingZero && info.exponentDigits <= 1) ? "E+0" : "E+00";

  // General would drop leading zeros, trailing zeros and group separators, so these numbers keep
  // their explicit format.
  if ((info.leadingZero && info.integerDigits != 1) || info.trailingZero || grouped) return format;
  const int f = info.integerDigits, g = info.fractionDigits;
  bool general;
  // The point counts as a character, so f + 1 + g has to stay within 11.
  if (g > 0 && !info.hasExponent) general = f >= 1 && f + 1 + g <= 11;
  else if (g > 0) general = info.exponentValue >= 11 && f == 1 && f + 1 + g + info.exponentDigits + 2 <= 11;
  else if (!info.hasExponent) general = f <= 11;
  else general = f == 1 && info.exponentValue >= 11;
  return general ? "General" : format;
}
