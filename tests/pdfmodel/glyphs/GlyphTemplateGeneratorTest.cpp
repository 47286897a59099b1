// Databases made by the generator: the tiny one built from the fixture fonts, and the program's own
// file beside the executable. Glyphs rendered from a font program find that font's templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GlyphTemplateRender.h"
#include "GlyphTemplateTestSupport.h"

namespace {

const std::string kFixtures = VOZIVO_TEST_DATA "/glyphs/";

struct Candidate {
  std::string name;
  GLYPH_FONT_KEY fontKey;
  int32_t code;
  int32_t difference;
};

std::vector<Candidate> Candidates(const RenderedGlyph& g, GLYPH_FONT_KEY filter = -1) {
  std::vector<Candidate> found;
  int32_t cursor = 0;
  while (true) {
    GLYPH_FONT_KEY key = filter;
    int32_t code = 0, difference = 0;
    const char* name = glyphmatch(g.bits.data(), g.bits.size(), g.advance, g.left, g.top, g.width, g.height, &key, &code,
                                  &cursor, &difference, 8);
    if (name == nullptr) break;
    found.push_back({name, key, code, difference});
  }
  return found;
}

// The candidate with the smallest difference (the first of equals), as identification chooses.
Candidate Closest(const std::vector<Candidate>& found) {
  Candidate best = found.at(0);
  for (const Candidate& c : found)
    if (c.difference < best.difference) best = c;
  return best;
}

bool HasExact(const std::vector<Candidate>& found, const std::string& name, GLYPH_FONT_KEY fontKey) {
  for (const Candidate& c : found)
    if (c.name == name && c.fontKey == fontKey && c.difference == 0) return true;
  return false;
}

class TinyDatabase : public glyphtest::TinyDatabaseTest {};

}  // namespace

TEST_F(TinyDatabase, LoadsWithItsOwnTablesOnly) {
  ASSERT_TRUE(glyphdbload());
  EXPECT_STREQ(glyphfontname(0), "Liberation Sans");
  EXPECT_STREQ(glyphfontname(1), "Liberation Sans Bold");
  EXPECT_STREQ(glyphfontname(2), "Liberation Serif");
  EXPECT_EQ(glyphfontdesc(1)->weight, 700);
  EXPECT_EQ(glyphfontindex("LiberationSerif"), 2);

  glyphdbuse(TINY_GLYPH_DATABASE, &kGlyphTemplateBuild);
  glyphtest::LogCapture log;
  EXPECT_FALSE(glyphdbload());
  EXPECT_NE(log.All().find("another build"), std::string::npos) << log.All();
}

// Each fixture glyph, rendered again from its font program, finds its own template exactly; the
// code is its glyph index in that program.
TEST_F(TinyDatabase, RenderedGlyphsFindTheirOwnTemplates) {
  const struct {
    const char* file;
    GLYPH_FONT_KEY key;
  } fonts[] = {{"tiny-sans.ttf", 0}, {"tiny-sans-bold.ttf", 1}, {"tiny-serif.ttf", 2}};
  const struct {
    FT_ULong character;
    const char* name;
  } glyphs[] = {{'A', "A"}, {'I', "I"}, {'O', "O"}, {'a', "a"}, {'e', "e"}, {'l', "l"}, {'o', "o"}, {'.', "period"}};
  for (const auto& font : fonts) {
    glyphtest::Face face(kFixtures + font.file);
    for (const auto& glyph : glyphs) {
      const RenderedGlyph rendered = face.Render(glyph.character);
      const std::vector<Candidate> found = Candidates(rendered);
      EXPECT_TRUE(HasExact(found, glyph.name, font.key)) << font.file << " " << glyph.name;
      const std::vector<Candidate> own = Candidates(rendered, font.key);
      ASSERT_FALSE(own.empty()) << font.file << " " << glyph.name;
      EXPECT_EQ(own[0].name, glyph.name);
      EXPECT_EQ(static_cast<FT_UInt>(own[0].code), FT_Get_Char_Index(face.get(), glyph.character));
    }
  }
}

TEST_F(TinyDatabase, SerifAndSansShapesAreTold) {
  glyphtest::Face serif(kFixtures + "tiny-serif.ttf");
  for (FT_ULong character : {'A', 'a', 'e', 'l'})
    for (const Candidate& c : Candidates(serif.Render(character))) EXPECT_EQ(c.fontKey, 2) << char(character) << c.name;
}

TEST_F(TinyDatabase, SpaceWidthComesFromTheSpaceTemplate) {
  // Liberation Sans: space 569 of 2048 units = 277.8 thousandths of an em.
  EXPECT_NEAR(glyphspacewidth(0), 278, 1);
  EXPECT_EQ(glyphcodebyname(0, "space"), static_cast<int32_t>(FT_Get_Char_Index(glyphtest::Face(kFixtures + "tiny-sans.ttf").get(), ' ')));
}

// The database the program ships, beside the executable, loads with the tables compiled in and
// knows the glyphs of the free fonts it was made from.
TEST(ProgramGlyphDatabase, LoadsAndNamesGlyphsOfItsFonts) {
  glyphdbuse(std::filesystem::path(VOZIVO_BIN_DIR) / kGlyphTemplateFileName, &kGlyphTemplateBuild);
  glyphtest::LogCapture log;
  ASSERT_TRUE(glyphdbload()) << log.All();
  const struct {
    const char* file;
    const char* fullName;
  } fonts[] = {
      {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", "Liberation Serif"},
      {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf", "Nimbus Sans Bold"},
      {"/usr/share/fonts/truetype/crosextra/Carlito-Italic.ttf", "Carlito Italic"},
  };
  for (const auto& font : fonts) {
    const GLYPH_FONT_KEY key = glyphfontindex(font.fullName);
    ASSERT_GE(key, 0) << font.fullName;
    glyphtest::Face face(font.file);
    for (auto [character, name] : {std::pair<FT_ULong, const char*>{'R', "R"}, {'g', "g"}, {0xE9, "eacute"}, {'7', "seven"}}) {
      const std::vector<Candidate> found = Candidates(face.Render(character), key);
      ASSERT_FALSE(found.empty()) << font.fullName << " " << name;
      EXPECT_EQ(Closest(found).name, name) << font.fullName;
      EXPECT_EQ(Closest(found).difference, 0) << font.fullName << " " << name;
    }
  }
  EXPECT_GT(glyphspacewidth(glyphfontindex("Liberation Sans")), 270);
  glyphdbuse({}, nullptr);
}
