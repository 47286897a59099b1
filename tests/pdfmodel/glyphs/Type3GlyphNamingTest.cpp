// Type 3 glyph pictures set on the templates' grid and named: pictures of a known font at the
// templates' own size and at other sizes, and pictures that cannot be placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlyphTemplateBuild.h"
#include "GlyphTemplateTestSupport.h"
#include "Type3GlyphNaming.h"

namespace {

const std::vector<std::pair<FT_ULong, std::string>> kLetters = {
    {'A', "A"}, {'I', "I"}, {'O', "O"}, {'a', "a"}, {'e', "e"}, {'l', "l"}, {'o', "o"}, {'.', "period"}};

// The letters of tiny-sans rendered at a pixel size, as Type 3 pictures of a font whose glyph space
// is in thousandths of an em.
std::vector<Type3Picture> Pictures(int pixelsPerEm) {
  glyphtest::Face face(VOZIVO_TEST_DATA "/glyphs/tiny-sans.ttf", pixelsPerEm * 64);
  std::vector<Type3Picture> pictures;
  const double unit = 1000.0 / pixelsPerEm;  // glyph units per pixel
  for (const auto& [character, name] : kLetters) {
    const RenderedGlyph g = face.Render(character);
    Type3Picture p;
    p.bitmap.width = g.width;
    p.bitmap.height = g.height;
    const int32_t from = GlyphBitmapRowBytes(g.width), to = (g.width + 7) / 8;
    for (int32_t r = 0; r < g.height; ++r) p.bitmap.bits.insert(p.bitmap.bits.end(), &g.bits[r * from], &g.bits[r * from + to]);
    p.bitmap.matrix = {FloatToASFixed(g.width * unit), 0, 0, FloatToASFixed(g.height * unit),
                       FloatToASFixed(g.left * unit), FloatToASFixed((g.top - g.height) * unit)};
    p.fontMatrix = {FloatToASFixed(0.001), 0, 0, FloatToASFixed(0.001), 0, 0};
    p.wx = g.advance / 64.0 * unit;
    pictures.push_back(p);
  }
  return pictures;
}

class Type3Naming : public glyphtest::TinyDatabaseTest {};

}  // namespace

TEST_F(Type3Naming, PicturesOfAKnownFontAreNamedAtTheTemplatesSizeAndAtOthers) {
  for (int size : {48, 96, 144, 200}) {
    const std::vector<const char*> names = NameType3Glyphs(Pictures(size));
    ASSERT_EQ(names.size(), kLetters.size());
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_STREQ(names[i], kLetters[i].second.c_str()) << size << " pixels per em";
  }
}

TEST_F(Type3Naming, PlacementOnTheGridKeepsTheGlyphsGeometry) {
  const Type3Picture o = Pictures(48)[6];
  RenderedGlyph placed;
  ASSERT_TRUE(PlaceType3GlyphOnTemplateGrid(o, 0, 0, &placed));
  EXPECT_EQ(placed.width, o.bitmap.width);
  EXPECT_EQ(placed.height, o.bitmap.height);
  // 556 / 1000 em at 48 pixels per em in 26.6, within what a font matrix in 16.16 keeps of 0.001.
  EXPECT_NEAR(placed.advance, 1708, 1708 * 0.01);
}

TEST_F(Type3Naming, TurnedSlantedOrHugePicturesAreNotPlaced) {
  RenderedGlyph placed;
  Type3Picture turned = Pictures(48)[0];
  turned.bitmap.matrix = {0, turned.bitmap.matrix.a, -turned.bitmap.matrix.d, 0, 0, 0};
  EXPECT_FALSE(PlaceType3GlyphOnTemplateGrid(turned, 0, 0, &placed));
  Type3Picture slanted = Pictures(48)[0];
  slanted.bitmap.matrix.c = slanted.bitmap.matrix.d / 4;
  EXPECT_FALSE(PlaceType3GlyphOnTemplateGrid(slanted, 0, 0, &placed));
  Type3Picture huge = Pictures(48)[0];
  huge.fontMatrix.a = huge.fontMatrix.d = Int16ToFixed(1);  // glyph units of an em each
  EXPECT_FALSE(PlaceType3GlyphOnTemplateGrid(huge, 0, 0, &placed));
  Type3Picture shortBits = Pictures(48)[0];
  shortBits.bitmap.bits.resize(3);
  EXPECT_FALSE(PlaceType3GlyphOnTemplateGrid(shortBits, 0, 0, &placed));
  EXPECT_EQ(NameType3Glyphs({turned, slanted, huge, shortBits}), (std::vector<const char*>(4, nullptr)));
}
