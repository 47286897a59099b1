/*
 * Copies the text and, for all capitals, raises only a to z; accented letters stay.
 */
#include "ShownLetters.h"

std::u16string ShownLetters(const MSWordCharFormat& format, std::u16string_view text) {
  std::u16string shown(text);
  if (format.allCaps != 0)
    for (char16_t& c : shown)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return shown;
}
