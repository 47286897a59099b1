// G-number glyph names: their hexadecimal and decimal readings, with long digit strings bounded.
#include <gtest/gtest.h>

#include "GlyphIdentification.h"

TEST(ParseGName, ReadsHexadecimalAndDecimalValues) {
  const struct {
    const char* name;
    bool parsed;
    int32_t hexadecimal, decimal;
  } cases[] = {
      {"G12", true, 0x12, 12},
      {"G1F", true, 0x1F, -1},
      {"G1f", true, 0x1F, -1},
      {"G0041.sc", true, 0x41, 41},       // cut at the first '.'
      {"G7FFFFFFF", true, INT32_MAX, -1},
      {"G80000000", true, -1, 80000000},  // too large in hexadecimal, fine in decimal
      {"G2147483648", true, -1, -1},      // too large both ways
      {"G99999999999999999999999", true, -1, -1},
      {"G", false, -1, -1},
      {"g12", false, -1, -1},
      {"G12x", false, -1, -1},
      {"A12", false, -1, -1},
      {nullptr, false, -1, -1},
  };
  for (const auto& c : cases) {
    int32_t h = 5, d = 5;
    EXPECT_EQ(parsegname(c.name, &h, &d), c.parsed) << (c.name ? c.name : "null");
    EXPECT_EQ(h, c.hexadecimal) << (c.name ? c.name : "null");
    EXPECT_EQ(d, c.decimal) << (c.name ? c.name : "null");
  }
}
