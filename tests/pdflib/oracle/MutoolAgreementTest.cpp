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
  for (const char* name : {"reportlab.pdf", "ps2pdf.pdf", "libreoffice.pdf", "cairo.pdf"}) {
    SCOPED_TRACE(name);
    std::string report;
    const int status = fixtures::Run("/usr/bin/python3 " + Quote(std::string(ORACLE_SCRIPTS) + "/compare_with_mutool.py") + " " +
                               Quote(std::string(VOZIVO_BIN_DIR) + "/pdfdump") + " " + Quote(Fixtures() + name) + " 0.5",
                           &report);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find(" 0 differences"), std::string::npos) << report;
  }
}
