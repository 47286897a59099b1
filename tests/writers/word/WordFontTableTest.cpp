// The font table hands out one index per face name, whatever order the runs ask in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "WordFontTable.h"

namespace {

MSWordCharFormat FormatWithFace(const char* face) {
  MSWordCharFormat f;
  std::strncpy(f.faceName, face, sizeof f.faceName - 1);
  return f;
}

TEST(WordFontTable, RepeatedFacesKeepTheirIndexAndSymbolFontsTheirMark) {
  struct Ask {
    const char* face;
    int index;
    const char* faceAfter;  // the format's name once looked up
  };
  const Ask asks[] = {
      {"Arial", 2, "Arial"},         {"Courier", 3, "Courier"},         {"Courier", 3, "Courier"},
      {"Wingdings", 4, " Wingdings"}, {"Wingdings", 4, " Wingdings"},   {"Courier", 3, "Courier"},
      {"Times New Roman", 0, "Times New Roman"}, {"Webdings", 5, " Webdings"}, {"Courier", 3, "Courier"},
      {"", 6, ""},                    {"", 6, ""},                        {"Arial", 2, "Arial"},
  };
  WordFontTable table;
  for (int round = 0; round < 2; ++round) {
    for (const Ask& a : asks) {
      MSWordCharFormat f = FormatWithFace(a.face);
      EXPECT_EQ(table.FontIndexFor(f), a.index) << a.face << " round " << round;
      EXPECT_STREQ(f.faceName, a.faceAfter);
    }
    EXPECT_EQ(table.Entries().size(), 7u);
    table.Reset();
  }
  // After a reset the last face asked before it is new again.
  MSWordCharFormat f = FormatWithFace("Courier");
  EXPECT_EQ(table.FontIndexFor(f), 3);
  table.Reset();
  EXPECT_EQ(table.FontIndexFor(f), 3);
  EXPECT_EQ(table.Entries().size(), 4u);
}

}  // namespace
