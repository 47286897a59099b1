// Characters beyond U+FFFF (mathematical italics as Word and LaTeX write formulas, a historic script,
// CJK extension B, emoji) reach every output: PDFs that LibreOffice, reportlab, cairo and Ghostscript
// wrote, converted to every format and read back by programs we did not write, counted against
// pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

std::u16string U(const std::filesystem::path& p) { return win::Utf8ToUtf16(p.string()); }

// Made by make_fixtures.py beside them. Only lo-table has its characters in a table, the one
// thing an Excel output holds; its RTF and Word outputs stand the table in a text box, which
// LibreOffice's text export leaves out. Ghostscript's page names its characters only by glyph
// name, which pdftotext does not read: the characters drawn are listed beside it.
const char* const kFixtures[] = {"lo-formula",    "lo-table",     "rl-math", "rl-scripts",
                                 "cairo-formula", "gs-glyphnames"};

TEST(AstralConversion, EveryFormatKeepsTheCharactersBeyondTheFirstPlane) {
  fixtures::TempFolder dir;
  std::string names;
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    names += std::string(" ") + name;
    const std::filesystem::path pdf = dir / (std::string(name) + ".pdf");
    const std::string source = VOZIVO_TEST_DATA "/export/astral/" + std::string(name);
    std::filesystem::copy_file(source + ".pdf", pdf);
    if (std::filesystem::exists(source + ".expected"))
      std::filesystem::copy_file(source + ".expected", dir / (std::string(name) + ".expected"));
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(pdf).c_str(), nullptr));
    const PageRange pages{1, doc.GetPageCount()};
    auto out = [&](const char* suffix) { return U(dir / (std::string(name) + suffix)); };
    EXPECT_TRUE(doc.ConvertToText(out(".txt").c_str(), 1, &pages)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToRtf(out("-rtf.rtf").c_str(), 1, &pages)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToDoc(out("-doc.doc").c_str(), 1, &pages)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToXls(out(".xls").c_str(), 1, &pages)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToEpub(out(".epub").c_str(), 1, &pages)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToMobi(out(".mobi").c_str(), 1, &pages)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToHtml(out(".html").c_str(), 1, &pages, 0, false)) << doc.GetLastError();
  }
  std::string log;
  ASSERT_EQ(testsupport::ConvertWithLibreOffice(dir.path(), "'txt:Text (encoded):UTF8'", {".rtf", ".doc"}, &log), 0)
      << log;
  std::string scores;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " EXPORT_TEST_DIR "/astral_scores.py " +
                                 testsupport::Quote(dir.path()) + names,
                             &scores),
            0)
      << scores;
  std::istringstream in(scores);
  std::string line;
  std::map<std::string, int> counted;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, format;
    int kept = 0, of = 0;
    ASSERT_TRUE(fields >> name >> format >> kept >> of) << line;
    ++counted[format];
    EXPECT_GE(of, 6) << line << ": the fixture's characters are counted";
    const bool table = name == "lo-table";
    if ((format == "xls" && !table) || (table && (format == "rtf" || format == "doc"))) continue;
    EXPECT_EQ(kept, of) << line << "\n" << scores;
  }
  for (const char* format : {"txt", "rtf", "doc", "xls", "epub", "mobi", "html"})
    EXPECT_EQ(counted[format], int(std::size(kFixtures))) << format << "\n" << scores;
  RecordProperty("scores", scores);
  std::cout << scores;
}

// Words of a text, split at white space.
std::set<std::string> Words(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

// Each character is as wide as the PDF draws it, so the plain text parts no word or formula that
// pdftotext reads whole: a subset's last glyph, 𝑥 in "𝑓(𝑥)" or an ideograph, has no advance of its
// own in the font program (it takes the one before it) while the font's Widths give the right one.
TEST(AstralConversion, PlainTextPartsNoWordThatPdftotextReadsWhole) {
  fixtures::TempFolder dir;
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    // Its emoji stand apart by spaces that draw nothing, which pdftotext leaves out.
    if (std::string(name) == "lo-table") continue;
    const std::string source = VOZIVO_TEST_DATA "/export/astral/" + std::string(name);
    std::string theirs;
    if (std::filesystem::exists(source + ".expected")) {
      theirs = fixtures::ReadBytes(source + ".expected");
    } else {
      ASSERT_EQ(testsupport::Run("pdftotext " + testsupport::Quote(source + ".pdf") + " -", &theirs), 0);
    }
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(source + ".pdf").c_str(), nullptr));
    const PageRange pages{1, doc.GetPageCount()};
    const std::filesystem::path txt = dir / (std::string(name) + ".txt");
    ASSERT_TRUE(doc.ConvertToText(U(txt).c_str(), 1, &pages)) << doc.GetLastError();
    const std::string bytes = fixtures::ReadBytes(txt.string());
    ASSERT_TRUE(bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE');
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      units += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
    const std::set<std::string> known = Words(theirs);
    for (const std::string& word : Words(win::Utf16ToUtf8(units)))
      EXPECT_TRUE(known.count(word)) << "'" << word << "' is no word that pdftotext reads";
  }
}

}  // namespace
