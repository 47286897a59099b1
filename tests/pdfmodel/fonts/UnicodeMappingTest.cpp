// Codes to Unicode: glyph names, the ToUnicode map with its rejections and repairs, text
// normalisation and recognition votes.
#include <gtest/gtest.h>

#include "FakeFontSource.h"
#include "GlyphNames.h"
#include "PDFFont.h"

namespace {

TEST(UnicodeMapping, GlyphNamesByListExtrasAndForm) {
  PDFFont font(nullptr);
  const struct {
    const char* name;
    int32_t value;
  } cases[] = {
      {"A", 0x41},         {"Euro", 0x20AC},     {"uni0041", 0x41},  {"u0041", 0x41},
      {"uni004a", CODE_UNMAPPED},                {"C65", 65},        {"L9", 9},
      {"MT300", CODE_UNMAPPED},                  {"MT65", 65},       {"7", 0x37},
      {"123", 123},        {"f_i", 0xFB01},      {"T_h", CODE_LIGATURE_TH},
      {".notdef", CODE_SPACE},                   {"Acyr", 0x410},    {"equal1", 0x3D},
      {"99999999999999999999", CODE_UNMAPPED},   {"zzunknown", CODE_UNMAPPED},
      {"", CODE_UNMAPPED},
      // u and five or six digits: a character beyond U+FFFF, never a surrogate or past U+10FFFF.
      {"u1D45D", 0x1D45D}, {"u1F600", 0x1F600}, {"u10FFFF", 0x10FFFF}, {"u110000", CODE_UNMAPPED},
      {"u1d45d", CODE_UNMAPPED},                 {"u0D835", CODE_UNMAPPED}, {"u1D45D5A", CODE_UNMAPPED},
  };
  for (const auto& c : cases) EXPECT_EQ(font.GlyphNameToUnicode(c.name), c.value) << c.name;
  const std::string longName(5000, 'x');
  EXPECT_EQ(font.GlyphNameToUnicode(longName.c_str()), CODE_UNMAPPED);
}

TEST(UnicodeMapping, LatinAndGlyphListLookups) {
  EXPECT_STREQ(winansiglyphname(0x80), "Euro");
  EXPECT_STREQ(winansiglyphname(0x41), "A");
  EXPECT_EQ(winansiglyphname(0x81), nullptr);
  EXPECT_TRUE(islatinglyphname("Aacute"));
  EXPECT_FALSE(islatinglyphname("Alpha"));
  EXPECT_EQ(unicodetowinansi(0x20AC), 0x80);
  EXPECT_EQ(unicodetowinansi(0x41), 0x41);
  EXPECT_EQ(unicodetowinansi(-1), -1);
  EXPECT_EQ(unicodetowinansi(0x3B1), -1);
  EXPECT_STREQ(unicodetoglyphname(0x41), "A");
  EXPECT_STREQ(afiitoglyphname("afii10017"), "Acyrillic");
  EXPECT_STREQ(afiitoglyphname("A"), "A");
}

// A simple font whose ToUnicode map is given; loaded without encoding so the map decides.
std::unique_ptr<PDFFont> LoadWithToUnicode(std::map<uint32_t, std::u16string> map, const char* base = "Foo") {
  FakeFontSource source;
  source.baseName = base;
  source.encodingName = "WinAnsiEncoding";
  source.hasToUnicode = true;
  source.toUnicode = std::move(map);
  auto font = std::make_unique<PDFFont>(nullptr);
  EXPECT_TRUE(font->Load(source));
  return font;
}

std::u16string TextOf(const PDFFont& font, int32_t code, bool* unreliable = nullptr) {
  bool u = false;
  std::u16string text = font.GetUnicode(code, &u);
  if (unreliable) *unreliable = u;
  return text;
}

TEST(UnicodeMapping, ToUnicodeMapWinsOverTheEncoding) {
  auto font = LoadWithToUnicode({{'A', u"B"}, {'B', u"fi"}, {'C', u"Th"}, {'D', u"\xD835\xDC00"}, {'E', u"x"}});
  EXPECT_FALSE(font->IsUnicodeUnreliable());
  EXPECT_EQ(TextOf(*font, 'A'), u"B");
  EXPECT_EQ(TextOf(*font, 'B'), u"\xFB01");
  EXPECT_EQ(TextOf(*font, 'C'), u"C") << "ligature values never replace an entry";
  EXPECT_EQ(TextOf(*font, 'D'), std::u16string(u"\xD835\xDC00")) << "a surrogate pair is one character, kept whole";
  EXPECT_EQ(TextOf(*font, 'F'), u"F") << "codes the map leaves out keep the encoding's value";
}

TEST(UnicodeMapping, ToUnicodeMapShapes) {
  // Zero in front of the code itself: the identity.
  std::map<uint32_t, std::u16string> zeroPrefixed;
  for (uint32_t c = 0; c < 256; ++c) zeroPrefixed[c] = std::u16string{u'\0', static_cast<char16_t>(c)};
  auto identity = LoadWithToUnicode(zeroPrefixed);
  EXPECT_EQ(TextOf(*identity, 0xE9), u"\xE9");

  // Every value written twice: one unit per code.
  std::map<uint32_t, std::u16string> doubled;
  for (uint32_t c = 'a'; c <= 'z'; ++c) doubled[c] = std::u16string(2, static_cast<char16_t>(c - 0x20));
  auto twice = LoadWithToUnicode(doubled);
  EXPECT_EQ(TextOf(*twice, 'b'), u"B");

  // Too long for one glyph: nothing, without reading past what was kept.
  auto longText = LoadWithToUnicode({{'A', std::u16string(40, u'z')}, {'1', u"9"}, {'2', u"8"}});
  EXPECT_EQ(TextOf(*longText, 'A'), u"A");
  EXPECT_EQ(TextOf(*longText, '1'), u"9");
}

TEST(UnicodeMapping, MapsThatSayNothingAreRejected) {
  std::map<uint32_t, std::u16string> same, privateUse;
  for (uint32_t c = 'A'; c <= 'Z'; ++c) {
    same[c] = std::u16string(1, u'x');
    privateUse[c] = std::u16string(1, static_cast<char16_t>(0xF000 + c));
  }
  auto allSame = LoadWithToUnicode(same);
  EXPECT_TRUE(allSame->IsUnicodeUnreliable());
  EXPECT_EQ(TextOf(*allSame, 'A'), u"A");
  auto symbols = LoadWithToUnicode(privateUse);
  EXPECT_TRUE(symbols->IsUnicodeUnreliable());
  auto wingdings = LoadWithToUnicode(privateUse, "wingdings-Regular");
  EXPECT_FALSE(wingdings->IsUnicodeUnreliable());
}

// Producers (reportlab among them) map the control codes to themselves beside the real text: that
// map is good. Control values standing for other codes are not.
TEST(UnicodeMapping, ControlValuesOnlyCountWhenTheyStandForOtherCodes) {
  std::map<uint32_t, std::u16string> selfControls, controlsForLetters;
  for (uint32_t c = 0; c < 32; ++c) selfControls[c] = std::u16string(1, static_cast<char16_t>(c));
  for (uint32_t c = 'A'; c <= 'Z'; ++c) {
    selfControls[c] = std::u16string(1, static_cast<char16_t>(c + 0x20));
    controlsForLetters[c] = std::u16string(1, static_cast<char16_t>(c % 8));
  }
  auto good = LoadWithToUnicode(selfControls);
  EXPECT_FALSE(good->IsUnicodeUnreliable());
  EXPECT_EQ(TextOf(*good, 'A'), u"A") << "the encoding's capital stays (case fix)";
  auto bad = LoadWithToUnicode(controlsForLetters);
  EXPECT_TRUE(bad->IsUnicodeUnreliable());
}

TEST(UnicodeMapping, NormalizeText) {
  PDFFont font(nullptr);
  bool smallCaps = false;
  EXPECT_EQ(font.NormalizeText(u"e\xFB03x", &smallCaps), u"effix");
  EXPECT_FALSE(smallCaps);
  EXPECT_EQ(font.NormalizeText(u"\xF761\xF762", &smallCaps), u"ab");
  EXPECT_TRUE(smallCaps);
  EXPECT_EQ(font.NormalizeText(u"a\x200B\x00A0\x2212\x00AD\x25CF", &smallCaps), u"a --\x2022");
  EXPECT_EQ(font.NormalizeText(u"\xF730\xF643\xFBDD", &smallCaps), u"00\x0677");
}

TEST(UnicodeMapping, VotesOverrideTheTable) {
  auto font = PDFFont::CreateSynthetic({});
  EXPECT_EQ(TextOf(*font, 'q'), u"q");
  font->AddVote('q', 'g');
  font->AddVote('q', 'p');
  font->AddVote('q', 'p');
  EXPECT_EQ(TextOf(*font, 'q'), u"p");
  font->AddMiss('q');
  EXPECT_EQ(TextOf(*font, 'q'), u"p");
  bool unreliable = true;
  EXPECT_EQ(font->GetUnicode(70000, &unreliable), u"");
  EXPECT_TRUE(unreliable);
}

}  // namespace
