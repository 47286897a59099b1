// Font dictionaries made by hand, one feature each, read through the font calls.
#include "PDFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "../support/LayerFixtures.h"

namespace {

// The fonts of a one-page document whose /Resources /Font holds the given entries (PDF syntax;
// objects made by `edit` may be referred to as indirect objects).
class FontFixture {
 public:
  explicit FontFixture(const std::string& fonts, const std::function<void(QPDF&, QPDFObjectHandle&)>& edit = {}) {
    path_ = testing::TempDir() + "/fonts-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".pdf";
    layer::PageSpec spec;
    spec.content = "BT ET";
    spec.resources = "<< /Font << " + fonts + " >> >>";
    spec.edit = edit;
    layer::WritePages(path_, {spec});
    doc_ = layer::OpenDoc(path_);
    page_ = PDDocAcquirePage(doc_, 0);
  }
  ~FontFixture() {
    for (auto& [name, font] : fonts_) PDFontRelease(font);
    PDPageRelease(page_);
    PDDocClose(doc_);
    std::remove(path_.c_str());
  }
  CosObj Dict(const char* name) { return CosDictGetKeyString(CosDictGetKeyString(PDPageGetCosResources(page_), "Font"), name); }
  PDFont Font(const char* name) {
    if (!fonts_.count(name)) fonts_[name] = PDFontFromCosObj(Dict(name));
    return fonts_[name];
  }

 private:
  std::string path_;
  PDDoc doc_ = nullptr;
  PDPage page_ = nullptr;
  std::map<std::string, PDFont> fonts_;
  static inline int counter_ = 0;
};

std::u16string Text(PDFont font, std::string bytes) {
  uint8_t buffer[64];
  int32_t n = PDFontXlateToUCS(font, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), buffer, sizeof buffer);
  std::u16string units;
  for (int32_t i = 0; i + 1 < std::min<int32_t>(n, sizeof buffer); i += 2) units.push_back(char16_t(buffer[i] << 8 | buffer[i + 1]));
  return units;
}

double Advance(PDFont font, uint32_t code, uint8_t bytes = 1) {
  double w0, w1;
  PDFontGetDisplacement(font, {code, bytes}, &w0, &w1);
  return PDFontIsVertical(font) ? w1 : w0;
}

TEST(PDFont, StandardFontsWithoutWidths) {
  FontFixture f("/H << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
                "/S << /Type /Font /Subtype /Type1 /BaseFont /Symbol >> "
                "/Z << /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >> "
                "/A << /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold >>");
  PDFont h = f.Font("H");
  ASSERT_NE(h, nullptr);
  int16_t widths[256];
  PDFontGetWidths(h, widths);
  EXPECT_EQ(widths['A'], 667);
  EXPECT_EQ(widths[0x95], 350);  // bullet in WinAnsi
  EXPECT_EQ(widths[0x7F], 350);  // WinAnsi's unused codes show the bullet
  EXPECT_FALSE(PDFontIsEmbedded(h));
  PDFontMetricsRec m;
  PDFontGetMetrics(h, &m);
  EXPECT_EQ(m.flags, 32);
  EXPECT_GT(m.ascent, 700);
  EXPECT_LT(m.descent, -150);
  EXPECT_EQ(Text(h, "\x95"), u"\u2022");
  EXPECT_EQ(Text(f.Font("S"), "A"), u"\u0391");  // Symbol's "Alpha"
  EXPECT_EQ(Text(f.Font("Z"), "!"), u"\u2701");
  const char* const* names = PDFontAcquireEncodingArray(f.Font("S"));
  EXPECT_STREQ(names['a'], "alpha");
  PDFontEncodingArrayRelease(f.Font("S"), names);
  PDFontGetWidths(f.Font("A"), widths);
  EXPECT_EQ(widths['A'], 722);  // Arial,Bold stands for Helvetica-Bold
  EXPECT_EQ(Text(f.Font("A"), "B"), u"B");  // Standard encoding for a Latin font without one
  char name[8];
  EXPECT_EQ(PDFontGetName(f.Font("A"), name, sizeof name), 10);
  EXPECT_STREQ(name, "Arial,B");
}

TEST(PDFont, WidthsDifferencesAndMissingWidth) {
  FontFixture f("/F << /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Custom /FirstChar 65 /Widths [500 600.4 null] "
                "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /uni0416 /f_i 300 /x 68.5 /bad] >> "
                "/FontDescriptor << /Flags 32 /MissingWidth 250 /Ascent 700 /Descent -300 /CapHeight 650 "
                "/FontBBox [0 -300 1000 900] /Style << /Panose <0801020B0604020202020204> >> >> >>");
  PDFont font = f.Font("F");
  int16_t widths[256];
  PDFontGetWidths(font, widths);
  EXPECT_EQ(widths[64], 250);
  EXPECT_EQ(widths[65], 500);
  EXPECT_EQ(widths[66], 600);
  EXPECT_EQ(widths[67], 0);  // a width that is not a number
  EXPECT_EQ(widths[68], 250);
  EXPECT_DOUBLE_EQ(Advance(font, 66), 600.4);
  EXPECT_EQ(Text(font, "A"), u"\u0416");
  EXPECT_EQ(Text(font, "B"), u"fi");
  EXPECT_EQ(Text(font, "C"), u"C");
  EXPECT_EQ(Text(font, "D"), u"");  // "bad" names no character
  PDFontMetricsRec m;
  PDFontGetMetrics(font, &m);
  EXPECT_EQ(m.capHeight, 650);
  EXPECT_EQ(FixedToDouble(m.fontBBox.top), 900);
  EXPECT_EQ(m.panose[0], 2);
  EXPECT_EQ(m.panose[1], 11);
  double ascent, descent;
  PDFontGetCellHeights(font, &ascent, &descent);
  EXPECT_EQ(ascent, 700);
  EXPECT_EQ(descent, -300);
  ASFixedMatrix matrix;
  EXPECT_NE(PDFLTry([&] { PDFontGetFontMatrix(font, &matrix); }), kASErrNone);
}

TEST(PDFont, Type3Fonts) {
  FontFixture f("/T << /Type /Font /Subtype /Type3 /Name /Glyphs /FontMatrix [0.01 0 0 0.01 0 0] "
                "/FontBBox [0 -20 80 90] /FirstChar 97 /Widths [60 70] /CharProcs << >> "
                "/Encoding << /Differences [97 /a /b] >> >>");
  PDFont font = f.Font("T");
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(PDFontGetSubtype(font), "Type3");
  ASFixedMatrix m;
  PDFontGetFontMatrix(font, &m);
  EXPECT_EQ(m.a, DoubleToFixed(0.01));
  EXPECT_DOUBLE_EQ(Advance(font, 'a'), 600);  // 60 glyph units through the matrix
  EXPECT_EQ(Text(font, "b"), u"b");
  double ascent, descent;
  PDFontGetCellHeights(font, &ascent, &descent);
  EXPECT_DOUBLE_EQ(ascent, 900);
  EXPECT_DOUBLE_EQ(descent, -200);
  char name[16];
  PDFontGetName(font, name, sizeof name);
  EXPECT_STREQ(name, "Glyphs");
}

// The cell reaches from the ascent to the descent below the baseline, whichever sign the descriptor
// writes the descent with (LibreOffice's Type 1 descriptors once gave it as a positive depth).
TEST(PDFont, CellHeightsReachBelowTheBaseline) {
  struct Case {
    const char* descriptor;
    double ascent, descent;
  } cases[] = {
      {"/Ascent 894 /Descent -246", 894, -246},
      {"/Ascent 894 /Descent 246", 894, -246},
      {"/Ascent 700 /Descent 0", 700, 0},
  };
  for (const Case& c : cases) {
    FontFixture f(std::string("/F << /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Custom /FirstChar 65 /Widths [500] "
                              "/FontDescriptor << /Flags 32 ") +
                  c.descriptor + " /CapHeight 650 /FontBBox [0 -300 1000 900] >> >>");
    double ascent = 0, descent = 0;
    PDFontGetCellHeights(f.Font("F"), &ascent, &descent);
    EXPECT_DOUBLE_EQ(ascent, c.ascent) << c.descriptor;
    EXPECT_DOUBLE_EQ(descent, c.descent) << c.descriptor;
  }
}

TEST(PDFont, CompositeFontsWithIdentityCMaps) {
  auto toUnicode = [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle map = QPDFObjectHandle::newStream(
        &q, "1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfrange <0001> <0003> <0041> endbfrange");
    auto fonts = page.getKey("/Resources").getKey("/Font");
    fonts.getKey("/H").replaceKey("/ToUnicode", map);
  };
  FontFixture f("/H << /Type /Font /Subtype /Type0 /BaseFont /CIDFont /Encoding /Identity-H /DescendantFonts [<< "
                "/Type /Font /Subtype /CIDFontType2 /BaseFont /CIDFont /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                "/Supplement 0 >> /DW 700 /W [1 [500 600] 10 20 300 30 [/bad] 40 [800]] >>] >> "
                "/V << /Type /Font /Subtype /Type0 /BaseFont /CIDFont /Encoding /Identity-V /DescendantFonts [<< "
                "/Subtype /CIDFontType0 /DW2 [900 -1100] /W2 [5 [-500 250 880]] /W [6 [400]] >>] >>",
                toUnicode);
  PDFont h = f.Font("H");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(PDEFontIsMultiByte(h));
  EXPECT_FALSE(PDFontIsVertical(h));
  PDFontCode code = PDFontNextCode(h, reinterpret_cast<const uint8_t*>("\x00\x02\x41"), 3);
  EXPECT_EQ(code.code, 2u);
  EXPECT_EQ(code.numBytes, 2);
  EXPECT_EQ(Advance(h, 1, 2), 500);
  EXPECT_EQ(Advance(h, 2, 2), 600);
  EXPECT_EQ(Advance(h, 3, 2), 700);
  EXPECT_EQ(Advance(h, 15, 2), 300);
  EXPECT_EQ(Advance(h, 30, 2), 700);  // a damaged entry is skipped
  EXPECT_EQ(Advance(h, 40, 2), 800);
  EXPECT_EQ(Text(h, std::string("\x00\x03", 2)), u"C");
  EXPECT_EQ(Text(h, std::string("\x00\x07", 2)), u"");
  EXPECT_EQ(PDFontAcquireEncodingArray(h), nullptr);
  PDFont v = f.Font("V");
  EXPECT_TRUE(PDFontIsVertical(v));
  EXPECT_EQ(Advance(v, 5, 2), -500);
  EXPECT_EQ(Advance(v, 6, 2), -1100);
  double vx, vy;
  PDFontGetVerticalOrigin(v, {5, 2}, &vx, &vy);
  EXPECT_EQ(vx, 250);
  EXPECT_EQ(vy, 880);
  PDFontGetVerticalOrigin(v, {6, 2}, &vx, &vy);
  EXPECT_EQ(vx, 200);
  EXPECT_EQ(vy, 900);
}

TEST(PDFont, CompositeFontsWithOtherCMaps) {
  auto embedded = [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle cmap = QPDFObjectHandle::newStream(&q,
        "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange "
        "1 begincidrange <8000> <80FF> 1000 endcidrange 1 begincidchar <41> 34 endcidchar");
    cmap.getDict().replaceKey("/UseCMap", QPDFObjectHandle::newName("/Identity-H"));
    cmap.getDict().replaceKey("/WMode", QPDFObjectHandle::newInteger(1));
    page.getKey("/Resources").getKey("/Font").getKey("/E").replaceKey("/Encoding", cmap);
  };
  FontFixture f("/J << /Type /Font /Subtype /Type0 /BaseFont /KozMinPro-Regular /Encoding /UniJIS-UCS2-H "
                "/DescendantFonts [<< /Subtype /CIDFontType0 /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) "
                "/Supplement 4 >> >>] >> "
                "/E << /Type /Font /Subtype /Type0 /BaseFont /E /Encoding null /DescendantFonts [<< /Subtype "
                "/CIDFontType2 /W [34 [111] 1005 [222]] >>] >> "
                "/X << /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /NoSuchCMap /DescendantFonts [<< >>] >>",
                embedded);
  PDFont j = f.Font("J");
  // UniJIS-UCS2-H takes UCS-2 codes; the text comes back through the collection's table.
  EXPECT_EQ(Text(j, "\x30\x42"), u"\u3042");
  EXPECT_EQ(Text(j, std::string("\x00\x41", 2)), u"A");
  PDFont e = f.Font("E");
  const uint8_t mixed[] = {0x41, 0x80, 0x05, 0x42};
  PDFontCode first = PDFontNextCode(e, mixed, 4);
  EXPECT_EQ(first.numBytes, 1);
  double vx, vy;
  PDFontGetVerticalOrigin(e, first, &vx, &vy);
  EXPECT_EQ(vx, 55.5);  // half the CID's horizontal width
  PDFontCode second = PDFontNextCode(e, mixed + 1, 3);
  EXPECT_EQ(second.numBytes, 2);
  PDFontGetVerticalOrigin(e, second, &vx, &vy);
  EXPECT_EQ(vx, 111);
  EXPECT_TRUE(PDFontIsVertical(e));  // from the stream dictionary's /WMode
  EXPECT_EQ(Advance(e, second.code, 2), -1000);
  // An unknown CMap: codes are read as two-byte CIDs.
  EXPECT_EQ(PDFontNextCode(f.Font("X"), mixed, 4).numBytes, 2);
}

TEST(PDFont, WhatIsNotAFont) {
  FontFixture f("/N << /Type /XObject /Subtype /Image >> /M << /Type /Font >> /S (string) "
                "/D << /Type /Font /Subtype /Type1 /BaseFont 12 /Widths 5 /Encoding 7 /FontDescriptor 3 /ToUnicode 4 >>");
  EXPECT_EQ(f.Font("N"), nullptr);
  EXPECT_EQ(f.Font("M"), nullptr);
  EXPECT_EQ(f.Font("S"), nullptr);
  EXPECT_NE(PDFLTry([&] { PDEFontCreateFromCosObj(f.Dict("N")); }), kASErrNone);
  // Entries of the wrong type are left out; the font itself still reads, the widths of a standard font
  // (Helvetica, for a name that says nothing) standing in for its own, as readers take them.
  PDFont d = f.Font("D");
  ASSERT_NE(d, nullptr);
  int16_t widths[256];
  PDFontGetWidths(d, widths);
  EXPECT_EQ(widths['A'], 667);
  EXPECT_EQ(widths['i'], 222);
  EXPECT_EQ(Text(d, "A"), u"A");
  EXPECT_EQ(PDFontGetName(d, nullptr, 0), 0);
}

TEST(PDFont, TextIsCutToTheBuffer) {
  auto longMap = [](QPDF& q, QPDFObjectHandle& page) {
    std::string text = "1 beginbfchar <41> <";
    for (int i = 0; i < 20; ++i) text += "0061";
    text += "> endbfchar";
    page.getKey("/Resources").getKey("/Font").getKey("/F").replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&q, text));
  };
  FontFixture f("/F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", longMap);
  uint8_t buffer[17];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(PDFontXlateToUCS(f.Font("F"), reinterpret_cast<const uint8_t*>("A"), 1, buffer, 15), 40);
  EXPECT_EQ(buffer[13], 'a');
  EXPECT_EQ(buffer[14], 0xEE);  // no half unit, nothing past the buffer
  EXPECT_EQ(PDFontXlateToUCS(f.Font("F"), reinterpret_cast<const uint8_t*>("A"), 1, nullptr, 0), 40);
}

}  // namespace
