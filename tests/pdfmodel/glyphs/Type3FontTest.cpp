// Type 3 fonts loaded as the page reader loads them: advances and boxes from their glyph
// procedures, blank glyphs read as spaces, and glyphs drawn as bitmaps of a known font given their
// characters by the glyph templates where the encoding gives none.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "DocumentContext.h"
#include "GlyphTemplateBuild.h"
#include "GlyphTemplateRender.h"
#include "GlyphTemplateTestSupport.h"
#include "PDFFontCollection.h"
#include "PDFFontDictionary.h"
#include "PDFFontFileCollection.h"
#include "Type3TestSupport.h"

namespace {

// The o of the tiny database's Liberation Sans, as an inline image mask placed where the glyph's
// pixels lie at 48 pixels per em (glyph space in thousandths of an em).
std::string PictureOfO() {
  const RenderedGlyph o = glyphtest::Face(VOZIVO_TEST_DATA "/glyphs/tiny-sans.ttf").Render('o');
  std::string rows;
  const int32_t rowBytes = GlyphBitmapRowBytes(o.width);
  for (int32_t r = 0; r < o.height; ++r)
    rows.append(reinterpret_cast<const char*>(o.bits.data()) + r * rowBytes, (o.width + 7) / 8);
  const double pixel = 1000.0 / 48;
  char placement[160];
  std::snprintf(placement, sizeof placement, "%.4f 0 0 %.4f %.4f %.4f cm", o.width * pixel, o.height * pixel,
                o.left * pixel, (o.top - o.height) * pixel);
  return "556 0 d0 q " + std::string(placement) + " BI /IM true /W " + std::to_string(o.width) + " /H " +
         std::to_string(o.height) + " /BPC 1 /D [1 0] ID " + rows + " EI Q";
}

// Codes a.. in this order.
glyphtest::Procedures Procedures() {
  return {
      {"square", "600 0 0 0 500 700 d1\n100 100 300 400 re f"},
      {"nothing", "500 0 d0"},
      {"writing", "600 0 0 -10 400 690 d1 BT /F1 12 Tf (A) Tj ET"},
      {"huge", "1e30 0 d0 0 0 10 10 re f"},
      {"noadvance", "600 d0 0 0 10 10 re f"},
      {"x", PictureOfO()},   // the o picture under a name the glyph list knows (x): the encoding stands
      {"g7", PictureOfO()},  // the o picture under a name that says nothing
  };
}

// The font as the page reader loads it, with the tiny template database.
class Type3Page {
 public:
  Type3Page() : database_(), document_(Procedures()) {
    fonts_.SetFontFileCollection(&files_);
    fonts_.SetPage(document_.Page());
    PDFFontDictionary dict(document_.FontDictionary());
    font_ = fonts_.FindOrCreate(dict, &context_);
  }
  ~Type3Page() {
    fonts_.Clear();
    files_.Clear();
  }
  PDFFont* Font() const { return font_; }
  const Type3GlyphRecord& Glyph(char code) const { return *font_->GetType3Glyph(code); }
  std::u16string Text(char code) const {
    bool unreliable = false;
    return font_->GetUnicode(code, &unreliable);
  }

 private:
  glyphtest::UseTinyDatabase database_;
  glyphtest::Type3Document document_;
  DocumentContext context_;
  PDFFontFileCollection files_;
  PDFFontCollection fonts_;
  PDFFont* font_ = nullptr;
};

}  // namespace

TEST(Type3Font, GlyphProceduresGiveAdvancesAndInkBoxes) {
  Type3Page page;
  ASSERT_NE(page.Font(), nullptr);
  ASSERT_TRUE(page.Font()->IsType3());
  // The "d1" box gives way to the box of what the procedure draws.
  const Type3GlyphRecord& square = page.Glyph('a');
  EXPECT_EQ(square.wx, Int16ToFixed(600));
  EXPECT_EQ(square.wy, 0);
  EXPECT_EQ(square.left, Int16ToFixed(100));
  EXPECT_EQ(square.bottom, Int16ToFixed(100));
  EXPECT_EQ(square.right, Int16ToFixed(400));
  EXPECT_EQ(square.top, Int16ToFixed(500));
  EXPECT_FALSE(square.blank);
  // Text cannot be measured: the "d1" box stands.
  const Type3GlyphRecord& writing = page.Glyph('c');
  EXPECT_EQ(writing.bottom, Int16ToFixed(-10));
  EXPECT_EQ(writing.top, Int16ToFixed(690));
  EXPECT_FALSE(writing.blank);
  // Numbers beyond fixed point saturate; an operator without its operands gives no advance.
  EXPECT_EQ(page.Glyph('d').wx, fixedPositiveInfinity);
  EXPECT_EQ(page.Glyph('e').wx, 0);
  EXPECT_EQ(page.Glyph('e').right, Int16ToFixed(10));
}

TEST(Type3Font, AGlyphThatDrawsNothingIsBlankAndReadsAsASpace) {
  Type3Page page;
  const Type3GlyphRecord& nothing = page.Glyph('b');
  EXPECT_TRUE(nothing.blank);
  EXPECT_EQ(nothing.wx, Int16ToFixed(500));
  EXPECT_EQ(page.Text('b'), u" ");
}

TEST(Type3Font, BitmapsOfAKnownFontAreReadWhereTheEncodingSaysNothing) {
  Type3Page page;
  EXPECT_EQ(page.Text('f'), u"x");  // the glyph list's name stands, whatever the picture shows
  EXPECT_EQ(page.Text('g'), u"o");  // the picture is an o of Liberation Sans
  const Type3GlyphRecord& o = page.Glyph('g');
  EXPECT_FALSE(o.blank);
  EXPECT_GT(o.top, o.bottom);
}
