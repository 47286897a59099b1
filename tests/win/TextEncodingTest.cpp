/*
 * Converts characters of one to four UTF-8 bytes to UTF-16 and back; only the last needs a
 * surrogate pair.
 */
#include "TextEncoding.h"

#include <gtest/gtest.h>

TEST(TextEncoding, Utf8RoundTripsSurrogatePairs) {
  const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A é € 😀
  const std::u16string wide = win::Utf8ToUtf16(text);
  EXPECT_EQ(wide, (std::u16string{u'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(win::Utf16ToUtf8(wide), text);
}
