#include "GlyphList.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../OracleRun.h"

namespace {

TEST(GlyphList, HasEveryRowSortedByBytes) {
  auto entries = GlyphListEntries();
  ASSERT_EQ(entries.size(), 4281u);
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(std::strcmp(entries[i - 1].name, entries[i].name), 0);
  ASSERT_NE(GlyphListFind("dalethatafpatah"), nullptr);
  EXPECT_EQ(GlyphListFind("dalethatafpatah")->count, 2);
  EXPECT_EQ(GlyphListFind("nosuchglyph"), nullptr);
}

TEST(GlyphList, NamesReadAsFontToolsReadsThem) {
  auto lines = RunOracle("agl_names.py");
  ASSERT_GT(lines.size(), 5000u);
  int differences = 0;
  for (const auto& words : lines) {
    std::string expected;
    for (size_t i = 1; i < words.size(); ++i) expected += (i > 1 ? " " : "") + words[i];
    std::string got = Utf16ToHex(GlyphNameToUnicode(words[0]));
    if (got != expected && ++differences < 10) ADD_FAILURE() << words[0] << ": " << got << " expected " << expected;
  }
  EXPECT_EQ(differences, 0);
}

TEST(GlyphList, ZapfDingbatsNamesOnlyForThatFont) {
  EXPECT_EQ(GlyphNameToUnicode("a1", true), u"\u2701");
  EXPECT_EQ(GlyphNameToUnicode("a1", false), u"");
  EXPECT_EQ(GlyphNameToUnicode("a9999", true), u"");
  EXPECT_EQ(GlyphNameToUnicode("A", true), u"A");
}

}  // namespace
