// Fonts made from installed font files of every kind a PDF can embed, each shown on a page of a
// PDF that qpdf made: qpdf finds the file sound, pdffonts lists every font embedded with its kind,
// and pdftotext reads each line of text back.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "ASText.h"
#include "CosObj.h"
#include "FontTestSupport.h"
#include "PDDoc.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "SystemFontType0.h"

namespace {

const std::string kWord = "Hello";

struct Kind {
  const char* name;  // the font's name, and the start of its line in pdffonts
  std::string path;
  int32_t face;
  const char* pdffontsType;
  bool composite;  // two-byte glyph codes; a simple font takes WinAnsi bytes
};

// The word in the font's codes, as a string operand: for a composite font the glyph ids of the
// face, or the CIDs of a CID-keyed one.
std::string Shown(const Kind& k) {
  if (!k.composite) return "(" + kWord + ")";
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string hex = "<";
  if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, k.path.c_str(), k.face, &face) == 0) {
    FT_Bool cidKeyed = 0;
    FT_Get_CID_Is_Internally_CID_Keyed(face, &cidKeyed);
    for (char c : kWord) {
      FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(c)), cid = glyph;
      if (cidKeyed && FT_Get_CID_From_Glyph_Index(face, glyph, &cid) != 0) cid = 0;
      char code[8];
      std::snprintf(code, sizeof code, "%04X", cid);
      hex += code;
    }
    FT_Done_Face(face);
  }
  if (library != nullptr) FT_Done_FreeType(library);
  return hex + ">";
}

TEST(SystemFontType0, EveryKindOfInstalledFaceIsEmbeddedAndGivesItsTextBack) {
  fixtures::TempFolder dir;
  std::string log;
  const std::string urw = "/usr/share/fonts/";
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " + testsupport::Quote(VOZIVO_TEST_DATA "/../support/make_font_kinds.py") + " " +
                                 testsupport::Quote(dir.path()) + " " +
                                 testsupport::Quote(FontFixturePath("installed/sans.ttf")) + " " +
                                 urw + "type1/urw-base35/NimbusSans-Regular.t1 " + urw +
                                 "opentype/urw-base35/NimbusSans-Regular.otf",
                             &log),
            0)
      << log;
  const Kind kinds[] = {
      {"SansTrueType", FontFixturePath("installed/sans-bold.ttf"), 0, "CID TrueType", true},
      {"MonoInACollection", FontFixturePath("installed/pair.ttc"), 1, "CID TrueType", true},
      {"SansType42", dir / "sans.t42", 0, "CID TrueType", true},
      {"NimbusOpenType", urw + "opentype/urw-base35/NimbusSans-Regular.otf", 0, "CID Type 0C", true},
      // The same outlines in a CID-keyed program, whose codes are its CIDs.
      {"NimbusCidKeyed", dir / "cid.otf", 0, "CID Type 0C", true},
      {"NimbusBinaryType1", urw + "type1/urw-base35/NimbusSans-Regular.t1", 0, "Type 1", false},
      {"NimbusPfb", urw + "X11/Type1/NimbusSans-Bold.pfb", 0, "Type 1", false},
      {"NimbusPfa", dir / "sans.pfa", 0, "Type 1", false},
  };
  const std::string source = dir / "source.pdf", fonts = dir / "fonts.pdf", out = dir / "out.pdf";
  fixtures::WritePdf(source, {.pages = 1});
  ASPathNameHolder name(std::u16string(source.begin(), source.end()).c_str());
  PDDoc doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
  ASSERT_NE(doc, nullptr);
  const CosDoc cos = PDDocGetCosDoc(doc);
  PDPage page = PDDocAcquirePage(doc, 0);
  const CosObj resources = CosDictGetKeyString(PDPageGetCosResources(page), "Font");
  ASSERT_EQ(CosObjGetType(resources), CosDict);
  std::string content;
  for (size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(kinds[i].name);
    const CosObj font = CreateType0FontFromFile(cos, kinds[i].path, kinds[i].face, kinds[i].name);
    ASSERT_EQ(CosObjGetType(font), CosDict);
    CosDictPutKeyString(resources, ("K" + std::to_string(i)).c_str(), font);
    content += "BT /K" + std::to_string(i) + " 12 Tf 20 " + std::to_string(380 - 25 * int(i)) + " Td " +
               Shown(kinds[i]) + " Tj ET\n";
  }
  // A web font's tables are compressed, a collection has no face 5, a missing file has none.
  EXPECT_EQ(CosObjGetType(CreateType0FontFromFile(cos, dir / "sans.woff", 0, "Web")), CosNull);
  EXPECT_EQ(CosObjGetType(CreateType0FontFromFile(cos, FontFixturePath("installed/pair.ttc"), 5, "Pair")), CosNull);
  EXPECT_EQ(CosObjGetType(CreateType0FontFromFile(cos, dir / "missing.ttf", 0, "Missing")), CosNull);
  PDPageRelease(page);
  { std::ofstream(fonts, std::ios::binary) << PDDocSaveToMemory(doc); }
  PDDocClose(doc);
  {
    QPDF q;
    q.processFile(fonts.c_str());
    QPDFPageDocumentHelper(q).getAllPages()[0].addPageContents(QPDFObjectHandle::newStream(&q, content), false);
    QPDFWriter w(q, out.c_str());
    w.write();
  }

  ASSERT_EQ(testsupport::Run("qpdf --check " + testsupport::Quote(out), &log), 0) << log;
  ASSERT_EQ(testsupport::Run("pdffonts " + testsupport::Quote(out), &log), 0) << log;
  for (const Kind& k : kinds) {
    const std::regex line(std::string(k.name) + " +" + k.pdffontsType + " +\\S+ +yes ");
    EXPECT_TRUE(std::regex_search(log, line)) << k.name << "\n" << log;
  }
  ASSERT_EQ(testsupport::Run("pdftotext -layout " + testsupport::Quote(out) + " -", &log), 0) << log;
  size_t lines = 0;
  for (size_t at = log.find(kWord); at != std::string::npos; at = log.find(kWord, at + 1)) ++lines;
  EXPECT_EQ(lines, std::size(kinds)) << log;
  // The collection's second face is the monospaced one: its word is 5 x 0.6 em wide.
  ASSERT_EQ(testsupport::Run("pdftotext -bbox " + testsupport::Quote(out) + " -", &log), 0) << log;
  const std::regex word("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>" + kWord + "<");
  std::vector<double> widths;
  for (auto m = std::sregex_iterator(log.begin(), log.end(), word); m != std::sregex_iterator(); ++m)
    widths.push_back(std::stod((*m)[3]) - std::stod((*m)[1]));
  ASSERT_EQ(widths.size(), std::size(kinds)) << log;
  EXPECT_NEAR(widths[1], 36.0, 0.2);
  EXPECT_LT(widths[0], 33.0);
  // The CID-keyed program draws the glyphs of the OpenType font it was made of, as wide.
  EXPECT_NEAR(widths[4], widths[3], 0.01);
  ASSERT_EQ(testsupport::Run("pdftoppm -r 144 -gray -singlefile " + testsupport::Quote(out) + " " +
                                 testsupport::Quote(dir / "page"),
                             &log),
            0)
      << log;
  std::ifstream rendering(dir / "page.pgm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, levels = 0;
  rendering >> magic >> width >> height >> levels;
  rendering.get();
  const std::string pixels((std::istreambuf_iterator<char>(rendering)), {});
  ASSERT_EQ(magic, "P5");
  ASSERT_EQ(pixels.size(), size_t(width) * size_t(height));
  // The word of row i stands on the baseline 380 - 25 i points up from the bottom, from x = 20.
  auto wordAt = [&](int row) {
    std::string crop;
    const int baseline = (400 - (380 - 25 * row)) * 2;
    for (int y = baseline - 24; y < baseline + 8; ++y) crop += pixels.substr(size_t(y) * size_t(width) + 36, 84);
    return crop;
  };
  const std::string openType = wordAt(3), cidKeyed = wordAt(4);
  EXPECT_LT(std::count(openType.begin(), openType.end(), char(255)), long(openType.size()));  // ink
  int worst = 0;
  for (size_t i = 0; i < openType.size(); ++i)
    worst = std::max(worst, std::abs(uint8_t(openType[i]) - uint8_t(cidKeyed[i])));
  EXPECT_LE(worst, 2);
}

}  // namespace
