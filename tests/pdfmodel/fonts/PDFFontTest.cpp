// Loading fonts from their dictionaries: encodings, programs, weights, installed faces, widths.
#include <gtest/gtest.h>

#include <iterator>

#include "CFontEnumerator.h"
#include "FakeFontSource.h"
#include "GlyphNames.h"
#include "PDFFont.h"
#include "PDFFontFileCollection.h"

namespace {

class FontLoad : public testing::Test {
 protected:
  std::unique_ptr<PDFFont> Load(const FakeFontSource& source) {
    auto font = std::make_unique<PDFFont>(nullptr);
    font->SetFontFileCollection(&files_);
    if (!font->Load(source)) return nullptr;
    return font;
  }
  static std::u16string Text(const PDFFont& font, int32_t code) {
    bool unreliable = false;
    return font.GetUnicode(code, &unreliable);
  }
  PDFFontFileCollection files_;
};

TEST_F(FontLoad, StandardFontsWithoutEncoding) {
  FakeFontSource helvetica;
  auto font = Load(helvetica);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetEncoding(), kEncodingPDFDoc);
  EXPECT_EQ(Text(*font, 'A'), u"A");
  EXPECT_EQ(Text(*font, 0x80), u"\x2022");  // PDFDocEncoding's bullet
  EXPECT_EQ(Text(*font, 0x05), u" ");       // no character: read as a blank
  EXPECT_EQ(font->GetTableSize(), 256);

  FakeFontSource symbol;
  symbol.baseName = "Symbol";
  auto greek = Load(symbol);
  ASSERT_NE(greek, nullptr);
  EXPECT_EQ(greek->GetEncoding(), kEncodingSymbol);
  EXPECT_EQ(Text(*greek, 0x41), u"\x0391");
  EXPECT_EQ(greek->GetFamilyKind(), kFamilySymbol);
}

TEST_F(FontLoad, DifferencesOverrideTheBaseEncoding) {
  FakeFontSource source;
  source.baseName = "ABCDEF+Garamond-Bold";
  source.encodingName = "WinAnsiEncoding";
  source.glyphNames['a'] = "Euro";
  source.glyphNames['b'] = "uni0416";
  source.glyphNames['c'] = "f_f_i";
  auto font = Load(source);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetEncoding(), kEncodingWinAnsi);
  EXPECT_EQ(Text(*font, 'a'), u"\x20AC");
  EXPECT_EQ(Text(*font, 'b'), u"\x0416");
  EXPECT_EQ(font->NormalizeText(Text(*font, 'c'), nullptr), u"ffi");
  EXPECT_EQ(Text(*font, 'd'), u"d");
  EXPECT_STREQ(font->GetFamilyName(), "Garamond-Bold");
}

// Producers number the glyphs of bitmap fonts with names of their own (Ghostscript's base-36 count
// from 360, pdfTeX's a<code>, dvipdfmx's x<hex>): such a name leaves the code its base encoding's
// character, WinAnsiEncoding's for a Type 3 font without one (ASCII and Latin-1, as pdftotext and
// mutool read such codes). A ToUnicode entry still wins for the code it maps, and only for that code.
TEST_F(FontLoad, NamesThatMeanNothingKeepTheBaseEncoding) {
  struct Case {
    const char* encoding;
    bool type3;
    int code;
    const char* name;
    std::u16string text;
  } cases[] = {
      {"WinAnsiEncoding", true, 'a', "CP", u"a"},
      {"WinAnsiEncoding", true, 'H', "C0", u"H"},  // C and digits spell a control character
      {"WinAnsiEncoding", false, 0xE9, "g3", u"\xE9"},
      {"WinAnsiEncoding", true, 'a', "uni0416", u"\x0416"},
      {"", true, 'a', "a97", u"a"},
      {"", true, '.', "x2E", u"."},
      {"", true, 'b', "X62", u"b"},
      {"", true, 0xE9, "a233", u"\xE9"},
      {"", true, 'a', "exclam", u"!"},
      {"", true, 12, "a12", u""},  // no character in the base: left to the glyph's picture
      {"", false, 'a', "a97", u""},  // a simple font without a program has no base to keep
  };
  for (const Case& c : cases) {
    FakeFontSource source;
    source.baseName = "";
    source.embedded = true;
    source.hasDescriptor = false;
    source.subtype = c.type3 ? "Type3" : "Type1";
    source.hasCharProcs = c.type3;
    source.encodingName = c.encoding;
    source.glyphNames[c.code] = c.name;
    auto font = Load(source);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Text(*font, c.code), c.text) << c.encoding << " " << c.name;
  }

  FakeFontSource ghostscript;
  ghostscript.baseName = "";
  ghostscript.embedded = true;
  ghostscript.hasCharProcs = true;
  ghostscript.encodingName = "WinAnsiEncoding";
  ghostscript.glyphNames['c'] = "CR";
  ghostscript.glyphNames['d'] = "CS";
  ghostscript.glyphNames['e'] = "CT";
  ghostscript.glyphNames['z'] = "DE";
  ghostscript.hasToUnicode = true;
  ghostscript.toUnicode = {{'c', u"\r"}, {'e', u"\x0435"}};
  auto font = Load(ghostscript);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(Text(*font, 'c'), u"c");
  EXPECT_EQ(Text(*font, 'd'), u"d");
  EXPECT_EQ(Text(*font, 'e'), u"\x0435");
  EXPECT_EQ(Text(*font, 'z'), u"z");
}

TEST_F(FontLoad, WeightsFromNamesDescriptorsAndPrograms) {
  FakeFontSource named;
  named.baseName = "Foo-Bold";
  named.fontWeight = 400;
  EXPECT_EQ(Load(named)->GetWeight(), 700);

  FakeFontSource plain;
  plain.baseName = "Foo";
  EXPECT_EQ(Load(plain)->GetWeight(), 400);

  FakeFontSource heavy;  // the descriptor says 900, the embedded program 400
  heavy.baseName = "ABCDEF+Sans";
  heavy.embedded = true;
  heavy.fontWeight = 900;
  heavy.programFile = "installed/sans.ttf";
  heavy.subtype = "TrueType";
  auto font = Load(heavy);
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->GetProgram(), nullptr);
  EXPECT_EQ(font->GetWeight(), 400);
  EXPECT_TRUE(font->IsEmbedded());

  FakeFontSource stretched;
  stretched.fontStretch = "Condensed";
  EXPECT_EQ(Load(stretched)->GetWidthClass(), 3);
}

TEST_F(FontLoad, EmbeddedProgramGivesTextAndWidthsWhenTheEncodingSaysNothing) {
  FakeFontSource source;
  source.baseName = "ABCDEF+LiberationSans";
  source.embedded = true;
  source.subtype = "TrueType";
  source.programFile = "installed/sans.ttf";
  source.widths.reset();  // the PDF layer could not give widths
  auto font = Load(source);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetEncoding(), kEncodingOther);
  EXPECT_EQ(Text(*font, 'A'), u"A");
  EXPECT_EQ(font->GetCharWidth('A'), 666);
  EXPECT_EQ(font->GetSpaceWidth(), 277);

  // A second dictionary with another stream of the same bytes shares the program.
  FakeFontSource twin = FakeFontSource();
  twin.baseName = source.baseName;
  twin.embedded = true;
  twin.subtype = "TrueType";
  twin.programFile = source.programFile;
  twin.programId = 41;
  twin.objectId = 13;
  auto second = Load(twin);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetProgram(), font->GetProgram());
}

TEST_F(FontLoad, Type0IdentityWithCidToGidMap) {
  FakeFontSource source;
  source.baseName = "ABCDEF+LiberationSans";
  source.subtype = "Type0";
  source.embedded = true;
  source.multiByte = true;
  source.encodingName = "Identity-H";
  source.descendant = std::make_unique<FakeFontSource>();
  source.descendant->programFile = "installed/sans.ttf";
  // CID 1 is drawn with the glyph of 'A'; CID 2 with the glyph of 'B'.
  PDFFontFile probe;
  ASSERT_TRUE(probe.LoadFromFile(FontFixturePath("installed/sans.ttf"), 0));
  const int gidA = probe.FindGlyphByName("A"), gidB = probe.FindGlyphByName("B");
  source.descendant->cidToGidKind = CidToGidKind::kStream;
  source.descendant->cidToGidBytes = {0, 0, uint8_t(gidA >> 8), uint8_t(gidA), uint8_t(gidB >> 8), uint8_t(gidB)};
  auto font = Load(source);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->IsType0());
  EXPECT_EQ(font->GetTableSize(), 65536);
  EXPECT_EQ(Text(*font, 1), u"A");
  EXPECT_EQ(Text(*font, 2), u"B");
  EXPECT_EQ(font->GetCharWidth(1), 666);
  EXPECT_EQ(font->GetCharWidth(gidA), 666) << "past the map, the code is the glyph id";
}

TEST_F(FontLoad, FailuresAndIdentity) {
  FakeFontSource none;
  none.hasLibraryFont = false;
  EXPECT_EQ(Load(none), nullptr);
  FakeFontSource noMetrics;
  noMetrics.metrics.reset();
  EXPECT_EQ(Load(noMetrics), nullptr);
  FakeFontSource direct;
  direct.objectId = -1;
  auto font = Load(direct);
  EXPECT_EQ(font->GetObjectId(), -1);
  EXPECT_TRUE(font->MatchesFontDict(-1, "Helvetica"));
  EXPECT_FALSE(font->MatchesFontDict(-1, "Helvetica-Bold"));
  EXPECT_FALSE(font->MatchesFontDict(12, "Helvetica"));
  // A program that is not a font: the text falls back to the PDF's widths and encoding.
  FakeFontSource broken;
  broken.embedded = true;
  broken.encodingName = "WinAnsiEncoding";
  broken.programFile = "make_fixtures.py";
  auto fallback = Load(broken);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->GetProgram(), nullptr);
  EXPECT_EQ(Text(*fallback, 'x'), u"x");
  EXPECT_EQ(fallback->GetCharWidth('x'), 500);
}

TEST_F(FontLoad, SpaceWidthWhenTwoCodesAreBlanks) {
  FakeFontSource source;
  source.baseName = "ABCDEF+Odd";
  source.embedded = true;
  source.encodingName = "WinAnsiEncoding";
  source.glyphNames['~'] = "space";  // a second space
  auto font = Load(source);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetSpaceWidth(), 277) << "the installed face's space, since the font's own is ambiguous";
  // With no installed face to ask, the default for a proportional font.
  CFontEnumerator::Instance().Clear();
  auto alone = Load(source);
  CFontEnumerator::Instance().ScanFolders({FontFixturePath("installed")});
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->GetSpaceWidth(), 250);
}

TEST_F(FontLoad, InstalledFacesStandInForTheFont) {
  FakeFontSource arial;
  arial.baseName = "Arial,Bold";
  auto bold = Load(arial);
  ASSERT_NE(bold, nullptr);
  ASSERT_NE(bold->GetInstalledFace(PDFFont::kRegular), nullptr);
  EXPECT_EQ(bold->GetFaceName(), "Arial");
  EXPECT_EQ(bold->GetInstalledFace(PDFFont::kRegular)->weight, 700);
  EXPECT_TRUE(bold->IsBold());
  EXPECT_TRUE(bold->HasRealBoldFace());
  EXPECT_NEAR(bold->GetTextWidth(u"A", false, false), 0.722, 0.001);
  double ascent = 0, descent = 0, gap = 0;
  ASSERT_TRUE(bold->GetInstalledMetrics(&ascent, &descent, &gap));
  EXPECT_NEAR(ascent, 1854.0 / 2048, 1e-9);
  EXPECT_NEAR(descent, -434.0 / 2048, 1e-9);

  FakeFontSource regular;
  regular.baseName = "ArialMT";
  auto plain = Load(regular);
  ASSERT_NE(plain, nullptr);
  EXPECT_NEAR(plain->GetTextWidth(u"A", false, false), 0.666, 0.001);
  EXPECT_NEAR(plain->GetTextWidth(u"A", true, false), 0.722, 0.001) << "measured in the bold face";
  EXPECT_NE(plain->GetProgram(), nullptr) << "found by PostScript name";

  // Unknown families end in the standard family of their kind.
  FakeFontSource unknown;
  unknown.baseName = "QuiteUnknownFace";
  unknown.metrics->flags = 2 | 32;  // serif
  auto serif = Load(unknown);
  ASSERT_NE(serif, nullptr);
  EXPECT_EQ(serif->GetFaceName(), "Times New Roman");
  FakeFontSource helvetica;  // through the substitution table: Helvetica -> Arial
  auto sans = Load(helvetica);
  EXPECT_EQ(sans->GetFaceName(), "Arial");
  FakeFontSource mincho;  // KozMinPro -> MSPMincho, not installed: the standard family
  mincho.baseName = "KozMinPro-Regular";
  EXPECT_EQ(Load(mincho)->GetFaceName(), "Arial");
}

// A run's face name: the font's own family even where it lacks a character; an installed stand-in
// that lacks a character beyond U+FFFF gives way to an installed family that has it.
TEST_F(FontLoad, FaceNamesForCharactersBeyondTheFirstPlane) {
  CFontEnumerator::Instance().ScanFolders({FontFixturePath("installed"), "/usr/share/fonts/truetype/dejavu"});
  FakeFontSource unknown;
  unknown.baseName = "QuiteUnknownFace";
  auto standIn = Load(unknown);
  FakeFontSource serif;
  serif.baseName = "DejaVuSerif";
  auto own = Load(serif);
  CFontEnumerator::Instance().ScanFolders({FontFixturePath("installed")});
  ASSERT_NE(standIn, nullptr);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(standIn->GetFaceName(), "Arial");
  ASSERT_EQ(own->GetFaceName(), "DejaVu Serif");
  CFontEnumerator::Instance().ScanFolders({FontFixturePath("installed"), "/usr/share/fonts/truetype/dejavu"});
  const struct {
    const PDFFont* font;
    std::u16string text;
    const char* face;
  } cases[] = {
      {standIn.get(), u"A", "Arial"},
      {standIn.get(), u"\U0001F600", "DejaVu Sans"},  // Arial's stand-in has no emoji
      {standIn.get(), u"\U0010FFFD", "Arial"},        // a character no installed face has
      {own.get(), u"\U0001F600", "DejaVu Serif"},     // the font's own family stays
  };
  for (const auto& c : cases) {
    char face[64];
    c.font->CopyFaceNameFor(c.text, face, sizeof face);
    EXPECT_STREQ(face, c.face) << c.face;
  }
  CFontEnumerator::Instance().ScanFolders({FontFixturePath("installed")});
}

TEST(FontSubstitution, EveryChainEnds) {
  const char* keys[] = {"STSongStd", "Helv", "Symbol", "AGaramond", "ACaslonExp", "MyriadMM", "CourierStd",
                        "KozMinProVI", "AdobeMingStd", "Goudy", "HelveticaRounded"};
  for (const char* key : keys) {
    int steps = 0;
    for (const char* name = key; name != nullptr; name = FontSubstituteFor(name)) ASSERT_LT(++steps, 114) << key;
  }
  EXPECT_STREQ(FontSubstituteFor("garamond"), "TimesNewRoman");
  EXPECT_EQ(FontSubstituteFor("Arial"), nullptr);
}

TEST(SyntheticFont, FixedAdvancesWithoutPrograms) {
  SyntheticFontMetrics m;
  m.advance = 600;
  m.spaceWidth = 300;
  m.bold = true;
  auto font = PDFFont::CreateSynthetic(m);
  EXPECT_NEAR(font->GetTextWidth(u"ab c", false, false), 2.1, 1e-9);
  EXPECT_NEAR(font->GetTextWidth(u"a\U0001D45D", false, false), 1.2, 1e-9) << "a surrogate pair is one advance";
  EXPECT_TRUE(font->IsBold());
  EXPECT_EQ(font->GetFontFileSpaceWidth(), 300);
  double a, d, g;
  ASSERT_TRUE(font->GetInstalledMetrics(&a, &d, &g));
  EXPECT_DOUBLE_EQ(a, 0.8);
  EXPECT_DOUBLE_EQ(d, -0.2);
  char face[8];
  EXPECT_EQ(font->CopyFaceName(face, sizeof face), 6u);
  EXPECT_STREQ(face, "Arial");
}

}  // namespace
