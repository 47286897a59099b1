// Matching rendered glyphs against templates: the pixel tolerance, the one-pixel shifts, the
// advance window, the font filter and the cursor that walks all candidates.
#include <gtest/gtest.h>

#include "GlyphTemplateTestSupport.h"

using glyphtest::Bits;
using glyphtest::CraftedDatabase;
using glyphtest::CraftedTemplate;

namespace {

// 44 ink pixels: with divisor 8 the tolerance is 5.
const std::vector<std::string> kGlyph = {
    "########", "########", "###..###", "###..###", "########", "########",
};

struct Found {
  std::string name;
  GLYPH_FONT_KEY fontKey;
  int32_t code;
  int32_t difference;
};

// Every template that matches, in the order the cursor gives them.
std::vector<Found> AllMatches(const std::vector<std::string>& rows, int left, int top, int advance,
                              GLYPH_FONT_KEY filter = -1, int divisor = 8) {
  const std::vector<uint8_t> bits = Bits(rows);
  std::vector<Found> found;
  int32_t cursor = 0;
  for (int guard = 0; guard < 100; ++guard) {
    GLYPH_FONT_KEY key = filter;
    int32_t code = -1, difference = -1;
    const char* name = glyphmatch(bits.data(), bits.size(), advance, left, top, static_cast<int32_t>(rows[0].size()),
                                  static_cast<int32_t>(rows.size()), &key, &code, &cursor, &difference, divisor);
    if (name == nullptr) {
      EXPECT_EQ(cursor, -1);
      break;
    }
    found.push_back({name, key, code, difference});
  }
  return found;
}

std::vector<std::string> Names(const std::vector<Found>& found) {
  std::vector<std::string> names;
  for (const Found& f : found) names.push_back(f.name);
  return names;
}

}  // namespace

TEST(GlyphTemplateMatch, DifferenceUpToTheToleranceMatchesAndOneMoreDoesNot) {
  CraftedDatabase db({
      {2, 6, kGlyph, 1000, 1, 0, "same"},
      {2, 6, {"#.######", "##.#####", "###.####", "###.####", "#######.", "########"}, 1000, 2, 0, "five-off"},
      {2, 6, {"#.######", "##.#####", "########", "###.####", "#######.", "########"}, 1000, 3, 0, "six-off"},
  });
  db.Use();
  const std::vector<Found> found = AllMatches(kGlyph, 2, 6, 1000);
  ASSERT_EQ(Names(found), (std::vector<std::string>{"same", "five-off"}));
  EXPECT_EQ(found[0].difference, 0);
  EXPECT_EQ(found[1].difference, 5);
  EXPECT_EQ(found[1].code, 2);
  // A stricter divisor (5 for a known font) widens the tolerance to 8.
  EXPECT_EQ(Names(AllMatches(kGlyph, 2, 6, 1000, -1, 5)), (std::vector<std::string>{"same", "five-off", "six-off"}));
}

TEST(GlyphTemplateMatch, TemplatesWhoseInkCountIsOutOfToleranceAreSkipped) {
  CraftedDatabase db({
      {2, 6, {"########", "########", "########", "########", "########", "########"}, 1000, 1, 0, "four-more"},
      {2, 6, {"########", "########", "########", "###..###", "########", "########"}, 1000, 1, 0, "two-more"},
  });
  db.Use();
  EXPECT_EQ(Names(AllMatches(kGlyph, 2, 6, 1000, -1, 16)), (std::vector<std::string>{"two-more"}));
}

TEST(GlyphTemplateMatch, OnePixelShiftsAreComparedOnACommonGrid) {
  CraftedDatabase db({
      // One pixel wider and one to the left, with a blank first column: the same ink.
      {1, 6, {".########", ".########", ".###..###", ".###..###", ".########", ".########"}, 1000, 1, 0, "wider"},
      // One row higher with a blank top row, and two ink pixels more in that row.
      {2, 7, {"##......", "########", "########", "###..###", "###..###", "########", "########"}, 1000, 2, 0, "taller"},
      // The same ink two pixels to the left: too far to compare.
      {0, 6, kGlyph, 1000, 3, 0, "far"},
  });
  db.Use();
  const std::vector<Found> found = AllMatches(kGlyph, 2, 6, 1000);
  ASSERT_EQ(Names(found), (std::vector<std::string>{"wider", "taller"}));
  EXPECT_EQ(found[0].difference, 0);
  EXPECT_EQ(found[1].difference, 2);
}

TEST(GlyphTemplateBitsCompare, CommonGridStopsOnceTheToleranceIsPassed) {
  const std::vector<uint8_t> a = Bits({"####", "####"});
  const std::vector<uint8_t> b = Bits({".....", "....."});
  int32_t difference = -1;
  EXPECT_TRUE(glyphbitscompare(a.data(), 0, 2, 4, 2, b.data(), -1, 2, 5, 2, 8, &difference));
  EXPECT_EQ(difference, 8);
  EXPECT_FALSE(glyphbitscompare(a.data(), 0, 2, 4, 2, b.data(), -1, 2, 5, 2, 3, &difference));
  EXPECT_EQ(difference, 4);
  // Bitmaps whose geometry differs by more than a pixel are never compared.
  EXPECT_FALSE(glyphbitscompare(a.data(), 0, 2, 4, 2, a.data(), 2, 2, 4, 2, 100, &difference));
  EXPECT_EQ(difference, 0);
}

TEST(GlyphTemplateMatch, AdvanceWindowIsFivePercentEachWay) {
  CraftedDatabase db({
      {2, 6, kGlyph, 0, 1, 0, "zero"},
      {2, 6, kGlyph, 949, 2, 0, "below"},
      {2, 6, kGlyph, 950, 3, 0, "low"},
      {2, 6, kGlyph, 1050, 4, 0, "high"},
      {2, 6, kGlyph, 1051, 5, 0, "above"},
  });
  db.Use();
  EXPECT_EQ(Names(AllMatches(kGlyph, 2, 6, 1000)), (std::vector<std::string>{"low", "high"}));
  EXPECT_EQ(Names(AllMatches(kGlyph, 2, 6, 0)), (std::vector<std::string>{"zero"}));
}

TEST(GlyphTemplateMatch, FontFilterSkipsOtherFontsAndTheScanGoesOn) {
  CraftedDatabase db({
      {2, 6, kGlyph, 1000, 11, 3, "a"},
      {2, 6, kGlyph, 1000, 12, 5, "b"},
      {2, 6, kGlyph, 1000, 13, 3, "c"},
      {2, 6, kGlyph, 1000, 14, 5, "d"},
  });
  db.Use();
  const std::vector<Found> fifth = AllMatches(kGlyph, 2, 6, 1000, 5);
  ASSERT_EQ(Names(fifth), (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(fifth[1].fontKey, 5);
  EXPECT_EQ(fifth[1].code, 14);
  const std::vector<Found> any = AllMatches(kGlyph, 2, 6, 1000);
  ASSERT_EQ(Names(any), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(any[2].fontKey, 3);
}

TEST(GlyphTemplateMatch, GlyphsOutsideTheTemplateRangesOrWithoutInkNeverMatch) {
  CraftedDatabase db({{2, 6, kGlyph, 1000, 1, 0, "a"}});
  db.Use();
  const std::vector<uint8_t> bits = Bits(kGlyph);
  struct Case {
    const char* what;
    const uint8_t* bits;
    size_t size;
    int left, top, width, height, cursor, divisor;
  };
  const std::vector<uint8_t> blank(bits.size(), 0);
  const std::vector<uint8_t> wide(GlyphBitmapRowBytes(256) * 6, 0xFF);
  const Case cases[] = {
      {"accepted", bits.data(), bits.size(), 2, 6, 8, 6, 0, 8},
      {"left below -128", bits.data(), bits.size(), -129, 6, 8, 6, 0, 8},
      {"top above 127", bits.data(), bits.size(), 2, 128, 8, 6, 0, 8},
      {"width above 255", wide.data(), wide.size(), 2, 6, 256, 6, 0, 8},
      {"no bitmap", nullptr, bits.size(), 2, 6, 8, 6, 0, 8},
      {"bitmap shorter than its rows", bits.data(), bits.size() - 1, 2, 6, 8, 6, 0, 8},
      {"no ink", blank.data(), blank.size(), 2, 6, 8, 6, 0, 8},
      {"cursor past the end", bits.data(), bits.size(), 2, 6, 8, 6, 1, 8},
      {"negative cursor", bits.data(), bits.size(), 2, 6, 8, 6, -1, 8},
      {"divisor zero", bits.data(), bits.size(), 2, 6, 8, 6, 0, 0},
  };
  for (const Case& c : cases) {
    GLYPH_FONT_KEY key = -1;
    int32_t code = 0, cursor = c.cursor, difference = 0;
    const char* name =
        glyphmatch(c.bits, c.size, 1000, c.left, c.top, c.width, c.height, &key, &code, &cursor, &difference, c.divisor);
    if (std::string(c.what) == "accepted") {
      EXPECT_STREQ(name, "a");
    } else {
      EXPECT_EQ(name, nullptr) << c.what;
      EXPECT_EQ(cursor, -1) << c.what;
    }
  }
}
