// RTF and Word outputs as a word processor lays them out: LibreOffice sets each output of everyday
// pages (a report page with a list, a ruled table, two columns, a picture and a footnote; a table
// over two pages with a merged and a turned header row; articles in two and three columns; tables
// between paragraphs; a landscape page; drop capitals; articles under a title in two to four columns
// with a line between them or none, on one page and on three; reportlab's pages of two and three
// frames, and cairo's copy of an article; a report page with a drop capital, a footnote, a numbered
// list, a ruled table, two columns, a picture, a text box and a link; tables in both columns of a
// page, a table under three columns, and three columns over two pages whose first column holds an
// empty line) and prints it to PDF. No word
// stands over another where the source has none (a frame over the running text, text run under a
// table), and the pages keep their content: at most one page more than the source. Read back by
// LibreOffice, every column, table and box stands between the paragraphs it stands between in the
// source, as the plain text has it.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

const std::string kData = VOZIVO_TEST_DATA "/export";

// Made by LibreOffice from a flat ODT beside it, by reportlab or by pdftocairo (layout/make_fixtures.py,
// order/make_fixtures.py).
const char* const kDocuments[] = {
    "layout/lo-report-columns", "layout/lo-table-pages",  "layout/lo-columns-article",    "layout/lo-columns-pages",
    "layout/lo-landscape",      "layout/lo-drop-cap",     "order/lo-two-tables",          "order/lo-fullwidth",
    "columns3",                 "layout/lo-article-rule", "layout/lo-article-two",        "layout/lo-article-four",
    "layout/rl-frames-pages",   "layout/rl-frames-three", "layout/cairo-lo-article-rule", "layout/lo-report-full",
    "order/lo-column-tables",   "order/lo-columns-report-three",
    "layout/lo-columns-empty-line"};

// Pages whose columns, tables and boxes are frames of the RTF and Word outputs, with their words in
// reading order (NAME.words): articles under a title, frames of reportlab, report pages with a table,
// columns, a picture and a text box, tables between paragraphs, inside a column and in both columns,
// a table under two and three columns whose paragraphs run on from column to column, a box floated
// beside two paragraphs, columns beside an empty line.
const char* const kReadBack[] = {
    "layout/lo-article-rule",    "layout/lo-article-two",  "layout/lo-article-four",       "layout/rl-frames-pages",
    "layout/rl-frames-three",    "layout/lo-report-full",  "layout/cairo-lo-article-rule", "layout/lo-report-columns",
    "layout/lo-columns-article", "order/lo-table-between", "order/lo-two-tables",          "order/lo-table-columns",
    "order/lo-column-tables",    "order/lo-columns-report-three", "order/lo-columns-report", "order/lo-float-box-carlito",
    "layout/lo-columns-empty-line"};

struct Layout {
  int pages = -1;
  int overlapping = -1;
};

// "PATH pages N overlapping M" lines of the measuring script, by file name.
std::map<std::string, Layout> Measure(const std::vector<std::filesystem::path>& pdfs) {
  std::string command = "/usr/bin/python3 " VOZIVO_TEST_DATA "/../support/page_layout_measure.py";
  for (const auto& pdf : pdfs) command += " " + testsupport::Quote(pdf.string());
  std::string out;
  EXPECT_EQ(testsupport::Run(command, &out), 0) << out;
  std::map<std::string, Layout> measured;
  std::istringstream lines(out);
  std::string path, pagesWord, overlappingWord;
  Layout layout;
  while (lines >> path >> pagesWord >> layout.pages >> overlappingWord >> layout.overlapping)
    measured[std::filesystem::path(path).filename().string()] = layout;
  return measured;
}

// Converts the source into dir as NAME-rtf.rtf and NAME-doc.doc (and NAME.txt with text), copying
// the source beside them; the file name.
std::string ConvertSource(const fixtures::TempFolder& dir, const std::string& document, bool text) {
  const std::string name = std::filesystem::path(document).filename().string();
  const std::string source = kData + "/" + document;
  PDFDocument doc;
  EXPECT_TRUE(doc.Open(U(source + ".pdf").c_str(), nullptr));
  const PageRange all{1, doc.GetPageCount()};
  EXPECT_TRUE(doc.ConvertToRtf(U(dir / (name + "-rtf.rtf")).c_str(), 1, &all)) << doc.GetLastError();
  EXPECT_TRUE(doc.ConvertToDoc(U(dir / (name + "-doc.doc")).c_str(), 1, &all)) << doc.GetLastError();
  if (text) EXPECT_TRUE(doc.ConvertToText(U(dir / (name + ".txt")).c_str(), 1, &all)) << doc.GetLastError();
  std::filesystem::copy_file(source + ".pdf", dir / (name + ".pdf"));
  if (std::filesystem::exists(source + ".words"))
    std::filesystem::copy_file(source + ".words", dir / (name + ".words"));
  return name;
}

TEST(PageLayout, WordProcessorSetsRtfAndWordOutputsWithoutTextOverTextOnTheSourcesPages) {
  fixtures::TempFolder dir;
  std::vector<std::filesystem::path> pdfs;
  std::vector<std::string> names;
  for (const char* document : kDocuments) {
    SCOPED_TRACE(document);
    names.push_back(ConvertSource(dir, document, false));
  }
  // One LibreOffice call sets every output.
  std::string log;
  ASSERT_EQ(testsupport::ConvertToPdfWithLibreOffice(dir.path(), {".rtf", ".doc"}, &log), 0) << log;
  for (const std::string& name : names)
    for (const char* output : {"", "-rtf", "-doc"}) pdfs.push_back(dir / (name + output + ".pdf"));
  const std::map<std::string, Layout> measured = Measure(pdfs);

  std::ostringstream table;
  for (const std::string& name : names) {
    const Layout source = measured.count(name + ".pdf") ? measured.at(name + ".pdf") : Layout{};
    ASSERT_GT(source.pages, 0) << name;
    table << name << " source " << source.pages << " pages " << source.overlapping << " overlapping";
    for (const char* output : {"-rtf", "-doc"}) {
      SCOPED_TRACE(name + output);
      const auto it = measured.find(name + output + ".pdf");
      ASSERT_NE(it, measured.end()) << "LibreOffice set no PDF of it";
      const Layout& out = it->second;
      table << " " << (output + 1) << " " << out.pages << " pages " << out.overlapping << " overlapping";
      EXPECT_LE(out.overlapping, source.overlapping);
      if (source.pages <= 10)
        EXPECT_LE(out.pages, source.pages + 1);
      else
        EXPECT_LE(out.pages, source.pages * 1.15);
    }
    table << "\n";
  }
  RecordProperty("layout", table.str());
  std::cout << table.str();
}

// A word processor reads a frame where its anchor stands in the text: read back in that order through
// LibreOffice, the RTF and Word outputs give the source's text and paragraph order, nearly whole, as the
// plain text does (a column read after the column beside it, a table after the paragraph that follows it, a
// title after the first column, a box's words inside its paragraph's lines, fell short).
TEST(PageLayout, ColumnsTablesAndBoxesStandBetweenTheParagraphsTheyStandBetweenInTheSource) {
  fixtures::TempFolder dir;
  std::vector<std::string> names;
  for (const char* document : kReadBack) {
    SCOPED_TRACE(document);
    names.push_back(ConvertSource(dir, document, true));
  }
  std::string log;
  ASSERT_EQ(testsupport::ConvertWithLibreOffice(dir.path(), "odt", {".rtf", ".doc"}, &log), 0) << log;
  std::string command = "/usr/bin/python3 " EXPORT_TEST_DIR "/anchor_order_scores.py " + testsupport::Quote(dir.path());
  for (const std::string& name : names) command += " " + name;
  std::string out;
  ASSERT_EQ(testsupport::Run(command, &out), 0) << out;
  std::map<std::string, double> scores;  // "name output measure"
  std::istringstream lines(out);
  std::string name, output, measure;
  double score = 0;
  while (lines >> name >> output >> measure >> score) scores[name + " " + output + " " + measure] = score;
  for (const std::string& n : names) {
    for (const char* measured : {"chars", "tau"}) {
      const auto text = scores.find(n + " txt " + measured);
      ASSERT_NE(text, scores.end()) << n << " " << measured;
      for (const char* output : {"rtf", "doc"}) {
        const auto it = scores.find(n + " " + output + " " + measured);
        ASSERT_NE(it, scores.end()) << n << " " << output << " " << measured;
        EXPECT_GE(it->second, text->second - 0.02) << n << " " << output << " " << measured;
        // Against the source's words too: a fault the plain text shares passes the comparison above.
        EXPECT_GE(it->second, 0.97) << n << " " << output << " " << measured;
      }
    }
  }
  RecordProperty("scores", out);
  std::cout << out;
}

}  // namespace
