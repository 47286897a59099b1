#include "Base14Metrics.h"

#include <gtest/gtest.h>

#include <map>

#include "../OracleRun.h"

namespace {

// The clones are metric-compatible: every glyph of Adobe's metrics (as reportlab carries them) has
// the same advance.
TEST(Base14Metrics, WidthsMatchAdobesMetrics) {
  auto lines = RunOracle("base14_widths.py");
  ASSERT_GT(lines.size(), 3000u);
  std::map<std::string, int> checked;
  for (const auto& w : lines) {
    const Base14Font* font = Base14FontFind(w[0]);
    ASSERT_NE(font, nullptr) << w[0];
    EXPECT_STREQ(font->name, w[0].c_str());
    EXPECT_EQ(font->Width(w[1]), std::stoi(w[2])) << w[0] << " " << w[1];
    ++checked[w[0]];
  }
  EXPECT_EQ(checked.size(), 14u);
}

TEST(Base14Metrics, FontWideValues) {
  const Base14Font* courier = Base14FontFind("Courier-Oblique");
  ASSERT_NE(courier, nullptr);
  EXPECT_EQ(courier->flags, 1 | 2 | 32 | 64);
  EXPECT_LT(courier->italicAngle, 0);
  const Base14Font* symbol = Base14FontFind("Symbol");
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->flags, 4);
  EXPECT_EQ(symbol->builtInEncoding, PDEncoding::kSymbol);
  EXPECT_EQ(symbol->Width("alpha"), 631);
  for (const Base14Font& f : Base14Fonts()) {
    EXPECT_GT(f.ascent, 0) << f.name;
    EXPECT_LT(f.descent, 0) << f.name;
    EXPECT_LT(f.bbox[0], f.bbox[2]) << f.name;
    EXPECT_EQ(f.Width("nosuchglyph"), -1);
  }
}

TEST(Base14Metrics, NamesWritersUseForTheStandardFonts) {
  struct Case {
    const char* name;
    const char* standard;  // null: not a standard font
  } cases[] = {
      {"Helvetica", "Helvetica"},
      {"Arial", "Helvetica"},
      {"Arial,Bold", "Helvetica-Bold"},
      {"Arial-BoldItalicMT", "Helvetica-BoldOblique"},
      {"ArialMT", "Helvetica"},
      {"TimesNewRomanPSMT", "Times-Roman"},
      {"TimesNewRomanPS-ItalicMT", "Times-Italic"},
      {"Times,BoldItalic", "Times-BoldItalic"},
      {"CourierNew,Bold", "Courier-Bold"},
      {"ZapfDingbats", "ZapfDingbats"},
      {"Helvetica-Narrow", nullptr},
      {"Arial-Black", nullptr},
      {"Calibri", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const Base14Font* f = Base14FontFind(c.name);
    if (c.standard == nullptr) {
      EXPECT_EQ(f, nullptr) << c.name;
    } else {
      ASSERT_NE(f, nullptr) << c.name;
      EXPECT_STREQ(f->name, c.standard) << c.name;
    }
  }
}

// Fonts without widths of no standard name (a name damage changed, say) take a standard font's.
TEST(Base14Metrics, StandInsForFontsWithoutWidths) {
  constexpr int32_t kFixedPitch = 1, kSerif = 2, kItalic = 64, kForceBold = 1 << 18;
  struct Case {
    const char* name;
    int32_t flags;
    const char* standIn;
  };
  const Case cases[] = {
      {"Times-Ro\xc6\x87n", 0, "Times-Roman"},         // the family still reads
      {"Helvetica-Bo\xe1d", 0, "Helvetica"},
      {"Arial,Bold\x9c", 0, "Helvetica-Bold"},
      {"CourierNew-Ital\x81c", kItalic, "Courier-Oblique"},
      {"Bookman", kSerif, "Times-Roman"},
      {"Garamond-Bold", kSerif | kItalic, "Times-BoldItalic"},
      {"Consolas", kFixedPitch | kForceBold, "Courier-Bold"},
      {"Calibri", 0, "Helvetica"},
      {"", 0, "Helvetica"},
  };
  for (const Case& c : cases) EXPECT_STREQ(Base14StandIn(c.name, c.flags).name, c.standIn) << c.name;
}

}  // namespace
