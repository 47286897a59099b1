// Type 3 glyph procedures read through the PDF layer: their names and first bytes, the ink box of
// their paths and images, the kind of their content, and glyphs drawn as one image mask.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "PDEContent.h"
#include "Type3GlyphContent.h"
#include "Type3GlyphSource.h"
#include "Type3TestSupport.h"

namespace {

// A 4 x 3 stencil: rows 1010, 0101, 1111 (the low bits of each byte are padding).
const std::string kMaskRows("\xA0\x50\xF0", 3);

std::string InlineMask(const std::string& extra) {
  return "BI /IM true /W 4 /H 3 /BPC 1 " + extra + " ID " + kMaskRows + " EI";
}

const glyphtest::Procedures kProcedures = {
    {"empty", "500 0 d0"},
    {"square", "600 0 0 0 500 700 d1\n100 100 300 400 re f"},
    {"curve", "600 0 d0 0 0 m 100 200 200 200 300 0 c S"},
    {"hidden", "600 0 d0\n0 0 100 100 re n"},
    {"text", "600 0 d0 BT /F1 12 Tf (A) Tj ET"},
    {"mask", "600 0 d0 q 20 0 0 30 10 5 cm " + InlineMask("") + " Q"},
    {"inked", "600 0 d0 q 20 0 0 30 10 5 cm " + InlineMask("/D [1 0]") + " Q"},
    {"masks", "600 0 d0 q 20 0 0 30 10 5 cm " + InlineMask("") + " Q q 2 0 0 3 0 0 cm " + InlineMask("") + " Q"},
    {"grey", "600 0 d0 q 20 0 0 30 10 5 cm BI /W 2 /H 1 /BPC 8 /CS /G ID \x10\x80 EI Q"},
    {"both", "600 0 d0 0 0 10 10 re f q 20 0 0 30 10 5 cm " + InlineMask("") + " Q"},
    {"broken", "600 d0 0 0 m"},
};

// The procedures above in a Type 3 font; their first bytes and content by name.
class Type3Font {
 public:
  Type3Font() : document_(kProcedures) {
    PdflibType3GlyphSource source(document_.FontDictionary(), document_.Resources());
    source.ForEachCharProc([&](const std::string& name, Type3GlyphProcedure& procedure) {
      heads_[name] = procedure.Head(255);
      contents_[name] = procedure.AcquireContent();
    });
  }
  ~Type3Font() {
    for (auto& [name, content] : contents_) PDERelease(content);
  }
  PDEContent Content(const std::string& name) const { return contents_.at(name); }
  const std::map<std::string, std::string>& Heads() const { return heads_; }

 private:
  glyphtest::Type3Document document_;
  std::map<std::string, std::string> heads_;
  std::map<std::string, PDEContent> contents_;
};

Type3Font* g_font = nullptr;

Type3Font& Font() { return *g_font; }

}  // namespace

// One document for every case of the suite.
class Type3Glyphs : public testing::Test {
 protected:
  static void SetUpTestSuite() { g_font = new Type3Font; }
  static void TearDownTestSuite() {
    delete g_font;
    g_font = nullptr;
  }
};

TEST_F(Type3Glyphs, SourceGivesEveryProcedureWithItsFirstBytesAndContent) {


  ASSERT_EQ(Font().Heads().size(), kProcedures.size());
  for (const auto& [name, content] : kProcedures) {
    EXPECT_EQ(Font().Heads().at(name), content.substr(0, 255)) << name;
    EXPECT_NE(Font().Content(name), nullptr) << name;
  }
}

TEST_F(Type3Glyphs, KindOfContent) {
  const std::map<std::string, int> kinds = {
      {"empty", kType3ContentEmpty}, {"square", kType3ContentPaths}, {"text", kType3ContentOther},
      {"mask", kType3ContentImages}, {"masks", kType3ContentImages}, {"grey", kType3ContentImages},
      {"both", kType3ContentPaths},  {"hidden", kType3ContentEmpty},  // a path that is not painted is no element
  };
  for (const auto& [name, kind] : kinds) EXPECT_EQ(classify_glyph_content(Font().Content(name)), kind) << name;
}

TEST_F(Type3Glyphs, InkBoxOfPathsAndImages) {
  const struct {
    const char* name;
    Type3InkBox box;
  } cases[] = {
      {"square", {100, 100, 400, 500}},
      {"curve", {0, 0, 300, 150}},  // the curve's top, not its control points
      {"mask", {10, 5, 30, 35}},    // the image's unit square
      {"both", {0, 0, 30, 35}},
  };
  for (const auto& c : cases) {
    Type3InkBox box;
    ASSERT_TRUE(ReadType3GlyphObjects(Font().Content(c.name), ASFixedMatrix{}, &box)) << c.name;
    EXPECT_NEAR(box.left, c.box.left, 1e-3) << c.name;
    EXPECT_NEAR(box.bottom, c.box.bottom, 1e-3) << c.name;
    EXPECT_NEAR(box.right, c.box.right, 1e-3) << c.name;
    EXPECT_NEAR(box.top, c.box.top, 1e-3) << c.name;
  }
  // A matrix moves the box with the content.
  Type3InkBox box;
  const ASFixedMatrix doubled{Int16ToFixed(2), 0, 0, Int16ToFixed(2), Int16ToFixed(7), 0};
  ASSERT_TRUE(ReadType3GlyphObjects(Font().Content("square"), doubled, &box));
  EXPECT_NEAR(box.left, 207, 1e-3);
  EXPECT_NEAR(box.top, 1000, 1e-3);
}

TEST_F(Type3Glyphs, NothingVisibleGivesAnEmptyBoxAndTextCannotBeMeasured) {
  for (const char* name : {"empty", "hidden"}) {
    Type3InkBox box{1, 1, 2, 2};
    ASSERT_TRUE(ReadType3GlyphObjects(Font().Content(name), ASFixedMatrix{}, &box)) << name;
    EXPECT_TRUE(box.IsEmpty()) << name;
  }
  Type3InkBox box;
  EXPECT_FALSE(ReadType3GlyphObjects(Font().Content("text"), ASFixedMatrix{}, &box));
}

TEST_F(Type3Glyphs, SingleImageMaskGivesInkAsOnes) {
  const struct {
    const char* name;
    uint8_t rows[3];
  } cases[] = {
      {"mask", {0x50, 0xA0, 0x00}},   // default decode: 0 paints, so the bits are turned
      {"inked", {0xA0, 0x50, 0xF0}},  // decode [1 0]: 1 paints already
  };
  for (const auto& c : cases) {
    Type3GlyphBitmap bitmap;
    ASSERT_TRUE(get_single_glyph_image(Font().Content(c.name), &bitmap)) << c.name;
    EXPECT_EQ(bitmap.width, 4);
    EXPECT_EQ(bitmap.height, 3);
    ASSERT_EQ(bitmap.bits.size(), 3u);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(bitmap.bits[r] & 0xF0, c.rows[r]) << c.name << " row " << r;
    EXPECT_EQ(bitmap.matrix.a, Int16ToFixed(20));
    EXPECT_EQ(bitmap.matrix.v, Int16ToFixed(5));
  }
  for (const char* name : {"masks", "grey", "both", "square", "empty"}) {
    Type3GlyphBitmap bitmap;
    EXPECT_FALSE(get_single_glyph_image(Font().Content(name), &bitmap)) << name;
  }
}
