// The HTML export of PDFs that LibreOffice made from documents of known words: tidy and Python's
// parser accept every file, each picture named exists and decodes, and the lines hold the words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

const std::string kData = VOZIVO_TEST_DATA "/export";

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

std::multiset<std::string> Words(const std::string& text) {
  std::multiset<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

// The share of the expected words (with repeats) found in the text.
double Found(const std::multiset<std::string>& expected, std::multiset<std::string> got) {
  int found = 0;
  for (const std::string& w : expected) {
    auto at = got.find(w);
    if (at == got.end()) continue;
    got.erase(at);
    ++found;
  }
  return expected.empty() ? 1.0 : double(found) / expected.size();
}

TEST(HtmlDocument, ValidFilesWithTheWordsAndPicturesOfEachPdf) {
  for (const char* name : {"one_column", "columns2", "table", "boxes"}) {
    SCOPED_TRACE(name);
    fixtures::TempFolder dir;
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(kData + "/" + name + ".pdf").c_str(), nullptr));
    const PageRange all{1, doc.GetPageCount()};
    const std::string out = dir / "page.html";
    ASSERT_TRUE(doc.ConvertToHtml(U(out).c_str(), 1, &all, 0, false)) << doc.GetLastError();
    std::string log;
    EXPECT_LE(testsupport::Run("tidy -q -e " + testsupport::Quote(out), &log), 1) << log;
    ASSERT_EQ(testsupport::Run("/usr/bin/python3 " HTML_TEST_DIR "/check_html.py " + testsupport::Quote(out), &log), 0)
        << log;
    std::ifstream words(kData + "/" + name + ".words");
    const std::string expected((std::istreambuf_iterator<char>(words)), {});
    const double share = Found(Words(expected), Words(log));
    EXPECT_GE(share, 0.97) << log;
    // The boxes document has a picture: saved beside the page (check_html decoded it).
    if (std::string(name) == "boxes") EXPECT_EQ(dir.Files(), (std::vector<std::string>{"boxes0.png", "page.html"}));
  }
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Tables of LibreOffice (ruled, with a shaded header row and a right-to-left cell) and of reportlab
// (ruled, a cell of two lines, a shaded header row), and right-to-left lines of LibreOffice and
// drawn in visual order: every word of every cell is in the HTML, and the right-to-left words in
// the order they are read, as Python's parser reads the file; tidy accepts it. Each cell has its
// four borders and its shading as boxes.
TEST(HtmlDocument, TableCellsAndRightToLeftWordsOfOtherProducers) {
  fixtures::TempFolder dir;
  std::string names;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " HTML_TEST_DIR "/make_html_fixtures.py " + testsupport::Quote(dir.path()),
                             &names),
            0)
      << names;
  for (const std::string& committed : {kData + "/html/lo-tables", kData + "/producers/lo-rtl"}) {
    const std::string name = committed.substr(committed.find_last_of('/') + 1);
    for (const char* ext : {".pdf", ".words"}) std::filesystem::copy_file(committed + ext, dir / (name + ext));
    names += " " + name;
  }
  std::istringstream list(names);
  int documents = 0;
  for (std::string name; list >> name; ++documents) {
    SCOPED_TRACE(name);
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(dir / (name + ".pdf")).c_str(), nullptr));
    const PageRange all{1, doc.GetPageCount()};
    const std::string out = dir / (name + ".html");
    ASSERT_TRUE(doc.ConvertToHtml(U(out).c_str(), 1, &all, 0, false)) << doc.GetLastError();
    std::string log;
    EXPECT_LE(testsupport::Run("tidy -q -e " + testsupport::Quote(out), &log), 1) << log;
    EXPECT_EQ(testsupport::Run("/usr/bin/python3 " HTML_TEST_DIR "/html_words.py " +
                                   testsupport::Quote(dir / (name + ".words")) + " " + testsupport::Quote(out),
                               &log),
              0)
        << log;
    const struct {
      const char* name;
      int cells;
      const char* shading;
      int shaded;
    } tables[] = {{"lo-tables", 18, "#c0c0c0", 3}, {"rl-tables", 15, "#d3d3d3", 2}};
    std::ifstream in(out);
    const std::string html((std::istreambuf_iterator<char>(in)), {});
    for (const auto& t : tables) {
      if (name != t.name) continue;
      EXPECT_EQ(Count(html, "background-color:#000000;border-style:none;"), 4 * t.cells);
      EXPECT_EQ(Count(html, std::string("background-color:") + t.shading + ";border-style:none;"), t.shaded);
    }
  }
  EXPECT_EQ(documents, 4);
}

TEST(HtmlDocument, PagesAsImagesGivesAPictureOfThePage) {
  fixtures::TempFolder dir;
  PDFDocument doc;
  ASSERT_TRUE(doc.Open(U(kData + "/boxes.pdf").c_str(), nullptr));
  const PageRange all{1, doc.GetPageCount()};
  const std::string out = dir / "book.html";
  ASSERT_TRUE(doc.ConvertToHtml(U(out).c_str(), 1, &all, 1, true)) << doc.GetLastError();
  std::string log;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " HTML_TEST_DIR "/check_html.py " + testsupport::Quote(out), &log), 0)
      << log;
  std::ifstream in(out);
  const std::string html((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(html.find("<IMG WIDTH="), std::string::npos);
  EXPECT_NE(html.find("left:0pt;top:0pt;"), std::string::npos) << html;
}

TEST(HtmlDocument, NoDocumentFails) {
  PDFDocument doc;
  const PageRange all{1, 1};
  EXPECT_FALSE(doc.ConvertToHtml(u"/tmp/never.html", 1, &all, 0, false));
  EXPECT_FALSE(std::ifstream("/tmp/never.html").good());
}

}  // namespace
