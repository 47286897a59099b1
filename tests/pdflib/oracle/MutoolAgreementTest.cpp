#include "../../support/PdfFixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Written once per run: LibreOffice takes seconds to start.
const std::string& Fixtures() {
  static TempFolder folder;
  static const bool made = Run("/usr/bin/python3 " + Quote(std::string(ORACLE_SCRIPTS) + "/make_oracle_fixtures.py") +
                               " " + Quote(folder / "") + " 2>&1") == 0;
  EXPECT_TRUE(made);
  static const std::string path = folder / "";
  return path;
}

}  // namespace

TEST(MutoolAgreement, GlyphsPathsImagesAndClipsOfOtherProgramsPdfs) {
  // Every glyph's origin within half a point, path counts and bounds, image sizes and the clips in
  // force agree with mutool trace; the script prints what differs.
  // Known differences of Unicode text: ZapfDingbats glyph a73 is U+25A0 in Adobe's list, which MuPDF
  // gives as "I"; CID 1 of Adobe-Japan1 (a space) is U+00A0 in poppler-data's table and U+0020 in
  // MuPDF's.
  const std::string known = " 25a0=0049 00a0=0020";
  for (const char* name : {"reportlab.pdf", "standard.pdf", "ps2pdf.pdf", "libreoffice.pdf", "cairo.pdf"}) {
    SCOPED_TRACE(name);
    std::string report;
    const int status = fixtures::Run("/usr/bin/python3 " + Quote(std::string(ORACLE_SCRIPTS) + "/compare_with_mutool.py") + " " +
                               Quote(std::string(VOZIVO_BIN_DIR) + "/pdfdump") + " " + Quote(Fixtures() + name) + " 0.5" + known,
                           &report);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find(" 0 differences"), std::string::npos) << report;
  }
}
