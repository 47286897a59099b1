// Look-ups of templates by code and name, the space width, and the built-in font table.
#include <gtest/gtest.h>

#include "GlyphTemplateTestSupport.h"

using glyphtest::CraftedDatabase;

namespace {

const std::vector<glyphtest::CraftedTemplate> kTemplates = {
      {0, 0, {}, 1000, 3, 1, "space"},
      {0, 5, {"#"}, 1100, -1, 1, "last-code"},  // code 0xFFFF stored as a signed 16-bit value
      {0, 5, {"#"}, 1200, 7, 1, "seven"},
      {0, 5, {"##"}, 1300, 7, 1, "seven-again"},
      {0, 5, {"#"}, 1400, 7, 2, "seven-of-font-2"},
      {0, 0, {}, 1536, 3, 2, "space"},
};

class GlyphTemplateLookup : public testing::Test {
 protected:
  void SetUp() override { db_.Use(); }
  CraftedDatabase db_{kTemplates};
};

}  // namespace

TEST_F(GlyphTemplateLookup, NameByCodeComparesCodesAsUnsignedAndTakesTheFirstInRecordOrder) {
  EXPECT_STREQ(glyphnamebycode(1, 7), "seven");
  EXPECT_STREQ(glyphnamebycode(2, 7), "seven-of-font-2");
  EXPECT_STREQ(glyphnamebycode(1, 0xFFFF), "last-code");
  EXPECT_STREQ(glyphnamebycode(1, -1), "last-code");
  EXPECT_EQ(glyphnamebycode(1, 8), nullptr);
  EXPECT_EQ(glyphnamebycode(-1, 7), nullptr);
}

TEST_F(GlyphTemplateLookup, CodeByName) {
  EXPECT_EQ(glyphcodebyname(1, "seven-again"), 7);
  EXPECT_EQ(glyphcodebyname(1, "last-code"), 0xFFFF);
  EXPECT_EQ(glyphcodebyname(2, "seven"), -1);
  EXPECT_EQ(glyphcodebyname(-1, "seven"), -1);
  EXPECT_EQ(glyphcodebyname(1, nullptr), -1);
}

TEST_F(GlyphTemplateLookup, SpaceWidthIsTheSpaceAdvanceInThousandthsOfAnEm) {
  EXPECT_EQ(glyphspacewidth(1), 325);  // 1000 / 3072 em, truncated
  EXPECT_EQ(glyphspacewidth(2), 500);
  EXPECT_EQ(glyphspacewidth(0), -1);
  EXPECT_EQ(glyphspacewidth(-1), -1);
}

TEST_F(GlyphTemplateLookup, FontTable) {
  ASSERT_NE(glyphfontdesc(0), nullptr);
  EXPECT_STREQ(glyphfontdesc(0)->postScriptName, "CraftedSans");
  EXPECT_EQ(glyphfontdesc(2)->italicAngle, -12);
  EXPECT_EQ(glyphfontdesc(8), nullptr);
  EXPECT_EQ(glyphfontdesc(-1), nullptr);

  EXPECT_EQ(glyphfontindex("crafted SANS"), 0);       // full name, any case
  EXPECT_EQ(glyphfontindex("CRAFTEDSANS-BOLD"), 1);   // PostScript name
  EXPECT_EQ(glyphfontindex("Crafted Bold Family"), -1);
  EXPECT_EQ(glyphfontindex(nullptr), -1);

  EXPECT_STREQ(glyphfontname(0), "Crafted Sans");
  EXPECT_STREQ(glyphfontname(1), "CraftedSans-Bold");       // no full name
  EXPECT_STREQ(glyphfontname(2), "Crafted Italic Family");  // neither full nor PostScript name
  EXPECT_STREQ(glyphfontname(3), "");
  EXPECT_STREQ(glyphfontname(8), "");
  EXPECT_STREQ(glyphfontname(-1), "");
}
