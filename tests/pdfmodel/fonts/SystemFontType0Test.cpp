// A composite font made from an installed TrueType file, added to a page of a PDF that reportlab
// made: qpdf finds the file sound and pdffonts lists the font as an embedded CID TrueType font.
#include <gtest/gtest.h>

#include <fstream>

#include "ASText.h"
#include "CosObj.h"
#include "FontTestSupport.h"
#include "PDDoc.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "SystemFontType0.h"

namespace {

TEST(SystemFontType0, MadeFromATrueTypeFileAndEmbedded) {
  fixtures::TempFolder dir;
  const std::string source = dir / "source.pdf", out = dir / "out.pdf";
  std::string log;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 -c \"from reportlab.pdfgen import canvas; c=canvas.Canvas('" + source +
                                 "'); c.drawString(72, 720, 'x'); c.save()\"",
                             &log),
            0)
      << log;
  ASPathNameHolder name(std::u16string(source.begin(), source.end()).c_str());
  PDDoc doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
  ASSERT_NE(doc, nullptr);
  const CosDoc cos = PDDocGetCosDoc(doc);
  const CosObj font = CreateType0FontFromFile(cos, FontFixturePath("installed/sans-bold.ttf"), 0, "Liberation Sans Bold");
  ASSERT_EQ(CosObjGetType(font), CosDict);
  // A collection and a missing file give no font.
  EXPECT_EQ(CosObjGetType(CreateType0FontFromFile(cos, FontFixturePath("installed/pair.ttc"), 0, "Pair")), CosNull);
  EXPECT_EQ(CosObjGetType(CreateType0FontFromFile(cos, dir / "missing.ttf", 0, "Missing")), CosNull);
  PDPage page = PDDocAcquirePage(doc, 0);
  const CosObj fonts = CosDictGetKeyString(PDPageGetCosResources(page), "Font");
  ASSERT_EQ(CosObjGetType(fonts), CosDict);
  CosDictPutKeyString(fonts, "F9", font);
  PDPageRelease(page);
  { std::ofstream(out, std::ios::binary) << PDDocSaveToMemory(doc); }
  PDDocClose(doc);

  ASSERT_EQ(testsupport::Run("qpdf --check " + testsupport::Quote(out), &log), 0) << log;
  ASSERT_EQ(testsupport::Run("pdffonts " + testsupport::Quote(out), &log), 0) << log;
  EXPECT_NE(log.find("LiberationSansBold                   CID TrueType      Identity-H       yes"), std::string::npos)
      << log;
}

}  // namespace
