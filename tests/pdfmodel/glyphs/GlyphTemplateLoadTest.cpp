// Loading the glyph template database: a file that is missing, short, damaged or from another
// build is refused with a reason in the log, and nothing is found afterwards.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <functional>

#include "GlyphTemplateTestSupport.h"

using glyphtest::CraftedDatabase;
using glyphtest::CraftedTemplate;
using glyphtest::LogCapture;

namespace {

const std::vector<CraftedTemplate> kTwoTemplates = {
    {0, 10, {"##", "##"}, 640, 7, 0, "period"},
    {1, 20, {"#######", "#.....#", "#######"}, 1280, 9, 1, "o"},
};

// Every look-up answers "nothing" while no database is loaded.
void ExpectNothingFound() {
  const std::vector<uint8_t> bits = glyphtest::Bits({"##", "##"});
  GLYPH_FONT_KEY key = -1;
  int32_t code = 0, cursor = 0, difference = 0;
  EXPECT_EQ(glyphmatch(bits.data(), bits.size(), 640, 0, 10, 2, 2, &key, &code, &cursor, &difference, 8), nullptr);
  EXPECT_EQ(cursor, -1);
  EXPECT_EQ(glyphnamebycode(0, 7), nullptr);
  EXPECT_EQ(glyphcodebyname(0, "period"), -1);
  EXPECT_EQ(glyphspacewidth(0), -1);
}

}  // namespace

TEST(GlyphTemplateLoad, AcceptsItsOwnBuildAndIgnoresBytesAfterTheTrailer) {
  CraftedDatabase db(kTwoTemplates);
  std::vector<uint8_t> bytes = db.Bytes();
  bytes.insert(bytes.end(), 100, 0xAB);
  db.Write(bytes);
  db.Use();
  ASSERT_TRUE(glyphdbload());
  EXPECT_STREQ(glyphnamebycode(1, 9), "o");
  glyphdbfree();
}

struct DamageCase {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> damage;
  const char* reason;
};

class GlyphTemplateDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(GlyphTemplateDamage, IsRefusedWithItsReasonLogged) {
  CraftedDatabase db(kTwoTemplates);
  std::vector<uint8_t> bytes = db.Bytes();
  GetParam().damage(bytes);
  db.Write(bytes);
  db.Use();
  LogCapture log;
  EXPECT_FALSE(glyphdbload());
  EXPECT_NE(log.All().find(GetParam().reason), std::string::npos) << log.All();
  EXPECT_NE(log.All().find(db.Path().string()), std::string::npos) << log.All();
  ExpectNothingFound();
}

const size_t kRecordBytes = 2 * sizeof(GLYPH_TEMPLATE);

INSTANTIATE_TEST_SUITE_P(
    Files, GlyphTemplateDamage,
    testing::Values(
        DamageCase{"empty", [](auto& b) { b.clear(); }, "the file is empty"},
        DamageCase{"truncated in the bitmap area", [](auto& b) { b.resize(kRecordBytes + 3); }, "the file is too short"},
        DamageCase{"trailer cut off", [](auto& b) { b.resize(b.size() - 1); }, "the file is too short"},
        DamageCase{"record byte flipped", [](auto& b) { b[4] ^= 0x01; }, "record area checksum mismatch"},
        DamageCase{"bitmap byte flipped", [](auto& b) { b[kRecordBytes + 1] ^= 0x80; }, "bitmap area checksum mismatch"},
        DamageCase{"no trailer", [](auto& b) { b[b.size() - kGlyphTemplateTrailerSize] = 'X'; },
                   "no trailer after the bitmap area"},
        DamageCase{"future version", [](auto& b) { b[b.size() - kGlyphTemplateTrailerSize + 4] = 9; }, "unknown version"}),
    [](const testing::TestParamInfo<DamageCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(GlyphTemplateLoad, MissingFileIsRefusedAndLogged) {
  CraftedDatabase db(kTwoTemplates);
  std::filesystem::remove(db.Path());
  db.Use();
  LogCapture log;
  EXPECT_FALSE(glyphdbload());
  EXPECT_NE(log.All().find("cannot open the file"), std::string::npos) << log.All();
  ExpectNothingFound();
}

TEST(GlyphTemplateLoad, FileOfAnotherBuildIsRefused) {
  CraftedDatabase mine(kTwoTemplates);
  CraftedDatabase other({{0, 10, {"###", "###"}, 700, 7, 0, "period"}});
  glyphdbuse(other.Path(), &mine.Build());
  LogCapture log;
  EXPECT_FALSE(glyphdbload());
  EXPECT_NE(log.All().find("another build"), std::string::npos) << log.All();
}

TEST(GlyphTemplateLoad, TablesThatDoNotMatchTheirBuildAreRefused) {
  CraftedDatabase db(kTwoTemplates);
  GlyphTemplateBuild edited = db.Build();
  const char* const renamed[] = {"comma", "o"};
  edited.glyphNames = renamed;
  glyphdbuse(db.Path(), &edited);
  LogCapture log;
  EXPECT_FALSE(glyphdbload());
  EXPECT_NE(log.All().find("glyph-name or font table does not match"), std::string::npos) << log.All();
}

TEST(GlyphTemplateLoad, RecordsThatPointOutsideTheirTablesAreRefused) {
  struct Case {
    CraftedTemplate bad;
    const char* reason;
  };
  const Case cases[] = {
      {{0, 0, {"#"}, 2000, 1, 0, "x", 11}, "bitmap lies outside"},
      {{0, 0, {"#"}, 2000, 1, 8, "x"}, "font is unknown"},
      {{0, 0, {"#"}, 10, 1, 0, "x"}, "not sorted by advance"},
  };
  for (const Case& c : cases) {
    std::vector<CraftedTemplate> templates = kTwoTemplates;
    templates.push_back(c.bad);
    CraftedDatabase db(templates);
    db.Use();
    LogCapture log;
    EXPECT_FALSE(glyphdbload()) << c.reason;
    EXPECT_NE(log.All().find(c.reason), std::string::npos) << log.All();
  }
}

TEST(GlyphTemplateLoad, ANameTableThatListsANameTwiceIsRefused) {
  CraftedDatabase db(kTwoTemplates, {"period"});
  db.Use();
  LogCapture log;
  EXPECT_FALSE(glyphdbload());
  EXPECT_NE(log.All().find("a glyph name is listed twice"), std::string::npos) << log.All();
}

// A look-up that found the file unusable does not read it again for every later look-up; an
// explicit load, or a free, starts over.
TEST(GlyphTemplateLoad, RefusedFileIsNotReadAgainByEveryLookUp) {
  CraftedDatabase db(kTwoTemplates);
  std::vector<uint8_t> damaged = db.Bytes();
  damaged[0] ^= 1;
  db.Write(damaged);
  db.Use();
  LogCapture log;
  EXPECT_EQ(glyphnamebycode(1, 9), nullptr);
  db.Write(db.Bytes());
  EXPECT_EQ(glyphnamebycode(1, 9), nullptr);
  EXPECT_EQ(glyphcodebyname(1, "o"), -1);
  EXPECT_EQ(LogCapture::Lines().size(), 1u) << log.All();
  glyphdbfree();
  EXPECT_STREQ(glyphnamebycode(1, 9), "o");
}

TEST(GlyphTemplateLoad, LookUpsLoadOnDemandAndAgainAfterAFree) {
  CraftedDatabase db(kTwoTemplates);
  db.Use();
  EXPECT_EQ(glyphcodebyname(1, "o"), 9);
  glyphdbfree();
  EXPECT_EQ(glyphcodebyname(0, "period"), 7);
}

TEST(GlyphTemplateCrc, IsTheBitwiseNotOfTheUsualCrc32) {
  EXPECT_EQ(crc32raw("abc", 3), 0xCADBBE3Du);
  EXPECT_EQ(crc32raw("", 0), 0xFFFFFFFFu);
  std::vector<uint8_t> data(10007);
  uint32_t x = 12345;
  for (uint8_t& byte : data) byte = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
  EXPECT_EQ(crc32raw(data.data(), data.size()), ~static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
}
