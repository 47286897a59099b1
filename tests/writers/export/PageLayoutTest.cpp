// RTF and Word outputs as a word processor lays them out: LibreOffice sets each output of everyday
// pages (a report page with a list, a ruled table, two columns, a picture and a footnote; a table
// over two pages with a merged and a turned header row; articles in two and three columns; tables
// between paragraphs; a landscape page; drop capitals) and prints it to PDF. No word stands over another where the
// source has none (a frame over the running text, text run under a table), and the pages keep their
// content: at most one page more than the source.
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

// Each made by LibreOffice from a flat ODT beside it (layout/make_fixtures.py, order/make_fixtures.py).
const char* const kDocuments[] = {"layout/lo-report-columns", "layout/lo-table-pages", "layout/lo-columns-article",
                                  "layout/lo-columns-pages", "layout/lo-landscape",   "layout/lo-drop-cap",
                                  "order/lo-two-tables",     "order/lo-fullwidth",    "columns3"};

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

TEST(PageLayout, WordProcessorSetsRtfAndWordOutputsWithoutTextOverTextOnTheSourcesPages) {
  fixtures::TempFolder dir;
  std::vector<std::filesystem::path> pdfs;
  std::vector<std::string> names;
  for (const char* document : kDocuments) {
    SCOPED_TRACE(document);
    const std::string name = std::filesystem::path(document).filename().string();
    const std::string source = kData + "/" + document + ".pdf";
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(source).c_str(), nullptr));
    const PageRange all{1, doc.GetPageCount()};
    ASSERT_TRUE(doc.ConvertToRtf(U(dir / (name + "-rtf.rtf")).c_str(), 1, &all)) << doc.GetLastError();
    ASSERT_TRUE(doc.ConvertToDoc(U(dir / (name + "-doc.doc")).c_str(), 1, &all)) << doc.GetLastError();
    std::filesystem::copy_file(source, dir / (name + ".pdf"));
    names.push_back(name);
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

}  // namespace
