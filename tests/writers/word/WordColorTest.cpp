#include <gtest/gtest.h>

#include "WordColor.h"

TEST(WordColor, ExactNearAndNoMatch) {
  struct Case {
    int32_t color;  // 0x00BBGGRR
    int index;
    bool exact;
  } cases[] = {
      {0x000000, 1, true},  {0xFF0000, 2, true},  {0x0000FF, 6, true},  {0xFFFFFF, 8, true},
      {0xC0C0C0, 16, true}, {0x808080, 15, true}, {0x101010, 1, false}, {0xFF8080, 0, false},
      {0x0000C0, 6, false}, {0x800000, 9, true},
  };
  for (const Case& c : cases) {
    WordColorIndex ico = ColorToIco(c.color);
    EXPECT_EQ(ico.index, c.index) << std::hex << c.color;
    EXPECT_EQ(ico.exact, c.exact) << std::hex << c.color;
  }
}
