// Reading order and paragraph shape on everyday pages that LibreOffice, reportlab, Ghostscript and
// cairo make: tables between paragraphs and in columns, full-width text between column parts, pages in
// several Office fonts, turned side headings and header cells, centred and right-aligned paragraphs,
// Chinese and Japanese paragraphs, sub- and superscripts, paragraphs followed by pictures. Every
// output, read back by a program we did not write, gives the source's text with its paragraphs in the
// source's order; the HTML file too, read in the order it gives its lines and cells.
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

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

const std::string kData = VOZIVO_TEST_DATA "/export/order";

// LibreOffice's PDFs, committed with the sources and the script that made them.
const char* const kLibreOfficePdfs[] = {"lo-table-between", "lo-shaded-header", "lo-two-tables", "lo-table-columns",
                                        "lo-fullwidth",     "lo-office-fonts",  "lo-aligned",    "lo-cjk",
                                        "lo-scripts",       "lo-turned",        "html-table",    "lo-pictures",
                                        "lo-picture-anchored", "html-picture"};

// Pages whose paragraphs the RTF gives back one for one: centred and right-aligned paragraphs of
// several lines, Chinese and Japanese paragraphs, lines with sub- and superscripts, headings and
// paragraphs in several Office fonts, full-width text between column parts.
const std::set<std::string> kParagraphPages = {"lo-aligned",      "lo-cjk",       "lo-scripts",         "rl-aligned",
                                               "rl-scripts",      "ps-aligned",   "lo-office-fonts",    "lo-fullwidth",
                                               "cairo-lo-fullwidth"};

struct Scores {
  std::map<std::string, double> of;  // "name output measure" -> score
  double Get(const std::string& name, const std::string& output, const std::string& measure) const {
    auto it = of.find(name + " " + output + " " + measure);
    return it == of.end() ? -1 : it->second;
  }
};

// Writes the test-time PDFs and copies the committed ones into folder; the names of all.
std::vector<std::string> MakeDocuments(const fixtures::TempFolder& folder) {
  std::string made;
  EXPECT_EQ(testsupport::Run("/usr/bin/python3 " EXPORT_TEST_DIR "/make_order_pdfs.py " +
                                 testsupport::Quote(folder.path()) + " " + testsupport::Quote(kData),
                             &made),
            0)
      << made;
  std::vector<std::string> names;
  std::istringstream list(made);
  for (std::string name; list >> name;) names.push_back(name);
  for (const char* name : kLibreOfficePdfs) {
    for (const char* ext : {".pdf", ".words", ".turned", ".cells"}) {
      const std::string from = kData + "/" + name + ext;
      if (std::filesystem::exists(from)) std::filesystem::copy_file(from, folder / (std::string(name) + ext));
    }
    names.push_back(name);
  }
  return names;
}

TEST(ReadingOrder, EveryOutputGivesTheSourcesParagraphsInTheirOrder) {
  fixtures::TempFolder dir;
  const std::vector<std::string> names = MakeDocuments(dir);
  ASSERT_EQ(names.size(), 13u + std::size(kLibreOfficePdfs));
  std::string all;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    all += " " + name;
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(dir / (name + ".pdf")).c_str(), nullptr));
    const PageRange pages{1, doc.GetPageCount()};
    EXPECT_TRUE(doc.ConvertToText(U(dir / (name + ".txt")).c_str(), 1, &pages)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToHtml(U(dir / (name + ".html")).c_str(), 1, &pages, 0, false)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToEpub(U(dir / (name + ".epub")).c_str(), 1, &pages)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToMobi(U(dir / (name + ".mobi")).c_str(), 1, &pages)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToRtf(U(dir / (name + "-rtf.rtf")).c_str(), 1, &pages)) << doc.GetLastError();
    EXPECT_TRUE(doc.ConvertToDoc(U(dir / (name + "-doc.doc")).c_str(), 1, &pages)) << doc.GetLastError();
    if (std::filesystem::exists(dir / (name + ".cells")))
      EXPECT_TRUE(doc.ConvertToXls(U(dir / (name + ".xls")).c_str(), 1, &pages)) << doc.GetLastError();
  }
  // One LibreOffice call reads every RTF and Word file.
  std::string log;
  ASSERT_EQ(testsupport::ConvertWithLibreOffice(dir.path(), "odt", {".rtf", ".doc"}, &log), 0) << log;
  std::string text;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " EXPORT_TEST_DIR "/order_scores.py " +
                                 testsupport::Quote(dir.path()) + all,
                             &text),
            0)
      << text;
  Scores scores;
  std::istringstream in(text);
  std::string name, output, measure;
  double score = 0;
  while (in >> name >> output >> measure >> score) scores.of[name + " " + output + " " + measure] = score;

  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    const bool turned = std::filesystem::exists(dir / (n + ".turned"));
    for (const std::string out : {"txt", "html", "epub", "mobi", "rtf", "doc"}) {
      // HTML places only upright lines: turned words are not in it, the rest is in order.
      if (out != "html" || !turned) {
        EXPECT_EQ(scores.Get(n, out, "found"), 1.0) << out;
        EXPECT_GE(scores.Get(n, out, "chars"), 0.98) << out;
      }
      EXPECT_GE(scores.Get(n, out, "tau"), 0.98) << out;
    }
    if (kParagraphPages.count(n) != 0) EXPECT_GE(scores.Get(n, "rtf", "paras"), 0.95);
    // The book's markup nests as HTML allows: HTML parsers keep every word and element where it stands.
    for (const char* measure : {"lxml", "html5lib", "nesting"})
      EXPECT_EQ(scores.Get(n, "mobi", measure), 1.0) << measure;
    // Turned side headings and header cells come out as whole words.
    if (turned) EXPECT_EQ(scores.Get(n, "txt", "turned"), 1.0);
    // A table whose header cells are turned is a table, those words in its cells: a real table in
    // what LibreOffice reads of the RTF and Word files, table cells in the books and the worksheet.
    if (std::filesystem::exists(dir / (n + ".cells"))) {
      for (const char* out : {"rtf", "doc"}) EXPECT_GE(scores.Get(n, out, "tables"), 1.0) << out;
      for (const char* out : {"rtf", "doc", "epub", "mobi", "xls"})
        EXPECT_EQ(scores.Get(n, out, "cells"), 1.0) << out;
    }
  }
  RecordProperty("scores", text);
  std::cout << text;
}

}  // namespace
