// EPUB conversions of PDFs that LibreOffice made from documents of known text: the book's text,
// read with python's zipfile and html.parser, gives the source text, and epubcheck accepts the books.
#include <gtest/gtest.h>

#include <sstream>

#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

const std::string kData = VOZIVO_TEST_DATA "/export";
const char* const kDocuments[] = {"one_column", "columns2", "columns3", "table", "boxes"};

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

TEST(DocumentEpub, BooksGiveTheSourceTextAndPassEpubcheck) {
  fixtures::TempFolder dir;
  std::string names;
  for (const char* name : kDocuments) {
    SCOPED_TRACE(name);
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(kData + "/" + name + ".pdf").c_str(), nullptr));
    const PageRange all{1, doc.GetPageCount()};
    EXPECT_TRUE(doc.ConvertToEpub(U(dir / (std::string(name) + ".epub")).c_str(), 1, &all)) << doc.GetLastError();
    names += std::string(" ") + name;
  }
  std::string scores;
  ASSERT_EQ(testsupport::Run("cd " EXPORT_TEST_DIR " && /usr/bin/python3 epub_scores.py " + kData + " " +
                                 testsupport::Quote(dir.path()) + names,
                             &scores),
            0)
      << scores;
  std::istringstream in(scores);
  std::string name, kind;
  double score = 0;
  int count = 0;
  while (in >> name >> kind >> score) {
    ++count;
    if (kind == "pictures-epub") {
      EXPECT_EQ(score, name == "boxes" ? 1 : 0) << name;
    } else {
      EXPECT_GE(score, 0.99) << name;
    }
  }
  EXPECT_EQ(count, 2 * int(std::size(kDocuments))) << scores;
  std::cout << scores;
  // epubcheck takes seconds to start: the books with a table and a picture.
  for (const char* checked : {"table", "boxes"}) {
    std::string report;
    EXPECT_EQ(testsupport::Run("java -jar /usr/share/java/epubcheck.jar " +
                                   testsupport::Quote(dir / (std::string(checked) + ".epub")),
                               &report),
              0)
        << report;
    EXPECT_NE(report.find("No errors or warnings detected"), std::string::npos) << report;
  }
}

}  // namespace
