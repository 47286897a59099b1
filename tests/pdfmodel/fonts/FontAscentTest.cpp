// Fonts whose descriptor gives neither ascent nor descent (LibreOffice writes 0 for both), or its
// bounding box's edges for them (Ghostscript's subsets, boxed on their glyphs), take the embedded
// program's own, as fontTools reads them from its 'hhea' table; the bounding box stays what it
// was. Text set in them gets boxes of the font's line height, not of its bounding box.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "PageFonts.h"
#include "ShellCommand.h"

namespace {

struct OracleAscent {
  std::string font;
  int ascent, descent;
  int boxTop, boxBottom;  // the descriptor's
};

std::vector<OracleAscent> EmbeddedAscents(const std::string& pdf) {
  std::string out;
  testsupport::Run("/usr/bin/python3 " + testsupport::Quote(std::string(VOZIVO_TEST_SOURCE) + "/oracle/embedded_ascent.py") +
                       " " + testsupport::Quote(pdf),
                   &out);
  std::vector<OracleAscent> fonts;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    OracleAscent a;
    if (line.find('\t') != std::string::npos && fields >> a.font >> a.ascent >> a.descent >> a.boxTop >> a.boxBottom) fonts.push_back(a);
  }
  return fonts;
}

TEST(FontAscent, DescriptorWithoutAscentTakesTheEmbeddedProgramsOwn) {
  for (const char* name : {"/export/columns2.pdf", "/layout/paragraphs/single_column.pdf",
                           "/pdfmodel/fonts/pdf/truetype-gs.pdf"}) {
    const std::string path = std::string(VOZIVO_TEST_DATA) + name;
    SCOPED_TRACE(path);
    const std::vector<OracleAscent> expected = EmbeddedAscents(path);
    ASSERT_FALSE(expected.empty());
    testsupport::OpenDocument doc(path);
    ASSERT_NE(doc.get(), nullptr);
    testsupport::PageFonts fonts(doc.get(), 0);
    for (const OracleAscent& e : expected) {
      PDFFont* font = fonts.Find(e.font);
      ASSERT_NE(font, nullptr) << e.font;
      EXPECT_NEAR(font->GetAscent(false), e.ascent, 1) << e.font;
      EXPECT_NEAR(font->GetDescent(false), e.descent, 1) << e.font;
      EXPECT_NEAR(font->GetAscent(true), e.boxTop, 1) << e.font;
      EXPECT_NEAR(font->GetDescent(true), e.boxBottom, 1) << e.font;
    }
  }
}

}  // namespace
