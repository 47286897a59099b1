// Font programs read through FreeType: metrics, names, maps, and damaged programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "FontTestSupport.h"
#include "PDFFontFile.h"

namespace {

// Expected values read from the fixtures with fontTools.
struct ProgramCase {
  const char* file;
  int32_t glyphCount;
  int32_t advanceA;
  int32_t spaceWidth;
  int32_t weight;
  int32_t italicAngle;
  bool fixedPitch;
  int32_t winAscent;
  int32_t xHeight;
};

TEST(PDFFontFile, InstalledTrueTypeMetricsMatchTheFile) {
  const ProgramCase cases[] = {
      {"installed/sans.ttf", 65, 666, 277, 400, 0, false, 1854, 528},
      {"installed/sans-bold.ttf", 65, 722, 277, 700, 0, false, 1854, 528},
      {"installed/serif-italic.ttf", 65, 610, 250, 400, -16, false, 1825, 458},
      {"installed/mono.ttf", 65, 600, 600, 400, 0, true, 1705, 528},
  };
  for (const ProgramCase& c : cases) {
    PDFFontFile f;
    ASSERT_TRUE(f.LoadFromFile(FontFixturePath(c.file), 0)) << c.file;
    EXPECT_EQ(f.GetFormatName(), "TrueType") << c.file;
    EXPECT_EQ(f.GetGlyphCount(), c.glyphCount) << c.file;
    EXPECT_EQ(f.GetUnitsPerEm(), 2048) << c.file;
    const int32_t gidA = f.FindGlyphByName("A");
    ASSERT_GE(gidA, 0) << c.file;
    EXPECT_EQ(f.GetAdvanceByGid(gidA), c.advanceA) << c.file;
    EXPECT_EQ(f.GetUnicodeGid('A'), gidA) << c.file;
    EXPECT_NEAR(f.GetAdvanceByUnicode('A', true), c.advanceA / 1000.0, 0.001) << c.file;
    EXPECT_EQ(f.GetSpaceWidth(), c.spaceWidth) << c.file;
    EXPECT_EQ(f.GetWeight(), c.weight) << c.file;
    EXPECT_EQ(f.GetItalicAngle(), c.italicAngle) << c.file;
    EXPECT_EQ(f.IsFixedPitch(), c.fixedPitch) << c.file;
    EXPECT_EQ(f.GetAscender(), c.winAscent) << c.file;
    EXPECT_EQ(f.GetXHeight(), c.xHeight) << c.file;
    EXPECT_FALSE(f.IsStraightEdged()) << c.file;  // round letters
  }
}

// DejaVu Sans lists its emoji only in its 32-bit maps (platform 3 encoding 10, platform 0
// encoding 4); its first Unicode map is the 16-bit one.
TEST(PDFFontFile, CharactersBeyondTheFirstPlaneAreFoundInThe32BitMap) {
  PDFFontFile f;
  ASSERT_TRUE(f.LoadFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0));
  const int32_t gid = f.GetUnicodeGid(0x1F600);
  ASSERT_GT(gid, 0);
  EXPECT_EQ(f.FindGlyphByName("u1F600"), gid);
  EXPECT_EQ(f.GetCodeOfGlyphName("u1F600"), 0x1F600) << "a substitute's glyph name gives the character";
  EXPECT_GT(f.GetAdvanceByUnicode(0x1F600, true), 0.0);
  EXPECT_EQ(f.GetUnicodeGid(0x1F680), -1) << "a character no map lists";
  EXPECT_EQ(f.GetCodeOfGlyphName("A"), 'A');
}

TEST(PDFFontFile, GlyphBoxesAndMissingCharacters) {
  PDFFontFile f;
  ASSERT_TRUE(f.LoadFromFile(FontFixturePath("installed/sans.ttf"), 0));
  FontGlyphBox box;
  const int32_t gidA = f.FindGlyphByName("A");
  f.GetAdvanceByGid(gidA, &box);
  EXPECT_EQ(box.left, 1);  // 3 units of 2048
  EXPECT_GT(box.top, 600);
  EXPECT_GT(box.right, box.left);
  EXPECT_EQ(box.bottom, 0);
  // The fixture has no 'x'-with-accent: strict look-ups fail, loose ones measure the missing glyph.
  EXPECT_EQ(f.GetAdvanceByUnicode(0xE9, true), -1.0);
  EXPECT_NEAR(f.GetAdvanceByUnicode(0xE9, false), f.GetAdvanceByGid(0) / 1000.0, 0.001);
  EXPECT_EQ(f.GetAdvanceByGid(100000), 0);
  EXPECT_EQ(f.GetAdvanceByGid(-5), 0);
  EXPECT_EQ(f.GetGlyphName(-1), nullptr);
  EXPECT_EQ(f.GetGlyphName(5000), nullptr);
  EXPECT_EQ(f.FindGlyphByName("nosuchglyph"), -1);
  EXPECT_EQ(f.GetSymbolGid(0x41), -3);  // no symbol map
}

// An installed file's glyph metrics are read at each glyph's first question, from the file: they
// equal those read whole at the load of the same bytes handed over (wiped afterwards), and another
// file loaded before into the same object changes no answer.
TEST(PDFFontFile, GlyphMetricsComeFromTheProgramLoaded) {
  PDFFontFile fromFile;
  ASSERT_TRUE(fromFile.LoadFromFile(FontFixturePath("installed/sans.ttf"), 0));
  PDFFontFile fromMemory;
  {
    std::vector<uint8_t> bytes = ReadFontFixture("installed/sans.ttf");
    ASSERT_TRUE(fromMemory.LoadFromMemory(bytes.data(), bytes.size(), ""));
    std::fill(bytes.begin(), bytes.end(), uint8_t{0});
  }
  PDFFontFile reloaded;
  ASSERT_TRUE(reloaded.LoadFromFile(FontFixturePath("installed/mono.ttf"), 0));
  EXPECT_EQ(reloaded.GetAdvanceByGid(reloaded.FindGlyphByName("A")), 600);
  ASSERT_TRUE(reloaded.LoadFromFile(FontFixturePath("installed/sans.ttf"), 0));
  for (int32_t gid = fromFile.GetGlyphCount(); gid-- > 0;) {
    FontGlyphBox expected, box, again;
    const int32_t advance = fromFile.GetAdvanceByGid(gid, &expected);
    EXPECT_EQ(fromMemory.GetAdvanceByGid(gid, &box), advance) << gid;
    EXPECT_EQ(reloaded.GetAdvanceByGid(gid, &again), advance) << gid;
    for (const FontGlyphBox* b : {&box, &again})
      EXPECT_TRUE(b->left == expected.left && b->top == expected.top && b->right == expected.right &&
                  b->bottom == expected.bottom)
          << gid;
  }
  EXPECT_EQ(fromMemory.GetAdvanceByGid(fromMemory.FindGlyphByName("A")), 666);
}

TEST(PDFFontFile, BareCffProgram) {
  const std::vector<uint8_t> bytes = ReadFontFixture("serif.cff");
  PDFFontFile f;
  ASSERT_TRUE(f.LoadEmbedded(bytes, 1234, 17, -1, false, 7, "key"));
  EXPECT_EQ(f.GetFormatName(), "CFF");
  EXPECT_EQ(f.GetGlyphCount(), 65);
  EXPECT_EQ(f.GetAdvanceByGid(f.FindGlyphByName("A")), 722);
  EXPECT_EQ(f.GetSpaceWidth(), 250);
  EXPECT_EQ(f.GetWeight(), 400);  // "Regular" in the font information
  EXPECT_FALSE(f.IsItalic());
  char full[128];
  EXPECT_TRUE(f.GetFullName(full, sizeof full));
  EXPECT_STREQ(full, "Nimbus Roman Regular");
  EXPECT_TRUE(f.HasStreamId(17));
  EXPECT_TRUE(f.HasSameContent(1234, bytes));
  EXPECT_FALSE(f.HasSameContent(1235, bytes));
  std::vector<uint8_t> other = bytes;
  other.back() ^= 1;
  EXPECT_FALSE(f.HasSameContent(1234, other));
}

TEST(PDFFontFile, FacesOfACollection) {
  PDFFontFile first, second;
  ASSERT_TRUE(first.LoadFromFile(FontFixturePath("installed/pair.ttc"), 0));
  ASSERT_TRUE(second.LoadFromFile(FontFixturePath("installed/pair.ttc"), 1));
  EXPECT_FALSE(first.IsFixedPitch());
  EXPECT_TRUE(second.IsFixedPitch());
  EXPECT_TRUE(second.IsSameFile(FontFixturePath("installed/pair.ttc"), 1));
  EXPECT_FALSE(second.IsSameFile(FontFixturePath("installed/pair.ttc"), 0));
}

// G<code> names of subset programs become WinAnsiEncoding names; a symbol map in the Macintosh
// glyph order names unnamed glyphs the same way.
TEST(PDFFontFile, CodeNamedAndMacOrderSymbolPrograms) {
  for (const char* file : {"gnames.ttf", "macsymbol.ttf"}) {
    PDFFontFile f;
    ASSERT_TRUE(f.LoadEmbedded(ReadFontFixture(file), 1, 3, -1, true, 7, "")) << file;
    EXPECT_TRUE(f.IsMacOrderSymbol()) << file;
    EXPECT_EQ(f.GetNameSource(), 2) << file;
    ASSERT_NE(f.GetGlyphName(36), nullptr) << file;
    EXPECT_STREQ(f.GetGlyphName(36), "A") << file;
    EXPECT_STREQ(f.GetGlyphName(68), "a") << file;
    EXPECT_STREQ(f.GetGlyphName(19), "zero") << file;
    EXPECT_STREQ(f.GetGlyphNameForCode('b'), "b") << file;  // symbol map, low byte of 0xF062
    EXPECT_EQ(f.GetSymbolGid('A'), 36) << file;
    EXPECT_GT(f.GetAdvanceByCode('A'), 600) << file;
  }
}

TEST(PDFFontFile, DamagedProgramsFailCleanly) {
  const std::vector<uint8_t> sans = ReadFontFixture("installed/sans.ttf");
  const std::vector<uint8_t> cff = ReadFontFixture("serif.cff");
  for (const std::vector<uint8_t>* program : {&sans, &cff}) {
    for (size_t keep : {size_t(0), size_t(1), size_t(12), size_t(100), program->size() / 3, program->size() / 2,
                        program->size() - 1}) {
      std::vector<uint8_t> cut(program->begin(), program->begin() + static_cast<long>(keep));
      PDFFontFile f;
      const bool loaded = f.LoadEmbedded(cut, static_cast<int32_t>(keep), 9, -1, false, 7, "");
      if (!loaded) {
        EXPECT_FALSE(f.HasProgramBytes());
        continue;
      }
      // What loads must answer within its tables.
      for (int32_t gid = -1; gid <= f.GetGlyphCount(); ++gid) f.GetAdvanceByGid(gid);
      for (int32_t code = -1; code < 300; ++code) f.GetGlyphNameForCode(code);
    }
  }
  PDFFontFile garbage;
  std::vector<uint8_t> noise(4096);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
  EXPECT_FALSE(garbage.LoadEmbedded(noise, 4096, 1, -1, false, 7, ""));
  PDFFontFile missing;
  EXPECT_FALSE(missing.LoadFromFile("/nonexistent/font.ttf", 0));
}

}  // namespace
