// One open document converted several times in a row, to HTML twice and between other formats: each
// output is the same as that of a document opened for it alone. Type 3 fonts read their glyph
// procedures with the resources of a page, which must be one still held when a later conversion
// loads them again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "GlyphTemplateBuild.h"
#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

std::u16string U(const std::string& p) { return win::Utf8ToUtf16(p); }

// The output without the moment it was written.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  static const std::regex moment(R"(<META name="creation-date"[^>]*>|\{\\(creatim|revtim)[^}]*\})");
  return std::regex_replace(all.str(), moment, "");
}

bool Convert(PDFDocument& doc, const std::string& path) {
  const PageRange all{1, doc.GetPageCount()};
  const std::u16string out = U(path);
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".html") return doc.ConvertToHtml(out.c_str(), 1, &all, 0, false);
  if (ext == ".rtf") return doc.ConvertToRtf(out.c_str(), 1, &all);
  if (ext == ".txt") return doc.ConvertToText(out.c_str(), 1, &all);
  if (ext == ".doc") return doc.ConvertToDoc(out.c_str(), 1, &all);
  if (ext == ".epub") return doc.ConvertToEpub(out.c_str(), 1, &all);
  return false;
}

// The glyph templates the program reads from beside itself name the bitmap glyphs.
class RepeatedConversion : public testing::Test {
 protected:
  void SetUp() override { glyphdbuse(std::filesystem::path(VOZIVO_BIN_DIR) / kGlyphTemplateFileName, &kGlyphTemplateBuild); }
  void TearDown() override { glyphdbuse({}, nullptr); }
};

// Type 3 fonts drawn from bitmaps of a known font (its text beside it) as ghostscript and cairo
// write them, and drawn as paths.
struct Type3Document {
  const char* pdf;
  const char* text;
};
const Type3Document kType3Documents[] = {{"/glyphs/type3-bitmaps.pdf", "/glyphs/known-text.txt"},
                                         {"/glyphs/type3-bitmaps-cairo.pdf", "/glyphs/known-text.txt"},
                                         {"/pdfmodel/fonts/pdf/type3.pdf", nullptr}};

TEST_F(RepeatedConversion, EveryConversionOfAnOpenDocumentGivesWhatAFreshOneGives) {
  for (const Type3Document& fixture : kType3Documents) {
    SCOPED_TRACE(fixture.pdf);
    fixtures::TempFolder dir;
    const std::string source = std::string(VOZIVO_TEST_DATA) + fixture.pdf;
    // Every output under one name in a folder of its own: the HTML and RTF outputs hold their name.
    auto out = [&](const std::string& folder, const char* ext) {
      std::filesystem::create_directories(dir / folder);
      return dir / folder + "/out" + ext;
    };

    std::map<std::string, std::string> fresh;
    for (const char* ext : {".html", ".rtf", ".txt"}) {
      PDFDocument doc;
      ASSERT_TRUE(doc.Open(U(source).c_str(), nullptr));
      ASSERT_TRUE(Convert(doc, out(std::string("fresh") + ext, ext))) << ext << ": " << doc.GetLastError();
      fresh[ext] = Contents(out(std::string("fresh") + ext, ext));
      ASSERT_FALSE(fresh[ext].empty()) << ext;
    }
    // The HTML output reads the glyph procedures as the others do: it gives every word.
    if (fixture.text != nullptr) {
      std::string missing;
      EXPECT_EQ(testsupport::Run("/usr/bin/python3 " EXPORT_TEST_DIR "/../html/html_words.py " +
                                     testsupport::Quote(std::string(VOZIVO_TEST_DATA) + fixture.text) + " " +
                                     testsupport::Quote(out("fresh.html", ".html")),
                                 &missing),
                0)
          << missing;
    }

    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(source).c_str(), nullptr));
    const char* const steps[] = {".html", ".rtf", ".html", ".html", ".txt", ".doc", ".epub", ".html", ".rtf", ".txt"};
    for (size_t i = 0; i < std::size(steps); ++i) {
      const std::string path = out(std::to_string(i), steps[i]);
      ASSERT_TRUE(Convert(doc, path)) << i << steps[i] << ": " << doc.GetLastError();
      if (fresh.count(steps[i]) != 0) EXPECT_EQ(Contents(path), fresh[steps[i]]) << "conversion " << i << steps[i];
    }
  }
}

}  // namespace
