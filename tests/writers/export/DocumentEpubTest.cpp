// EPUB conversions of PDFs that LibreOffice made from documents of known text: the book's text,
// read with python's zipfile and html.parser, gives the source text, and epubcheck accepts the books.
#include <gtest/gtest.h>

#include "KnownTextDocuments.h"
#include "PdfFixtures.h"

namespace {

using known_text::kDocuments;
using known_text::U;

TEST(DocumentEpub, BooksGiveTheSourceTextAndPassEpubcheck) {
  fixtures::TempFolder dir;
  std::string names;
  ASSERT_NO_FATAL_FAILURE(known_text::ConvertEach(
      [&](PDFDocument& doc, const PageRange& all, const std::string& name) {
        EXPECT_TRUE(doc.ConvertToEpub(U(dir / (name + ".epub")).c_str(), 1, &all)) << doc.GetLastError();
      },
      &names));
  std::string scores;
  std::vector<known_text::Score> lines;
  ASSERT_NO_FATAL_FAILURE(known_text::RunScores("cd " EXPORT_TEST_DIR " && /usr/bin/python3 epub_scores.py " +
                                                    known_text::kData + " " + testsupport::Quote(dir.path()) + names,
                                                &scores, &lines));
  for (const known_text::Score& s : lines) {
    if (s.kind == "pictures-epub") {
      EXPECT_EQ(s.score, s.name == "boxes" ? 1 : 0) << s.name;
    } else {
      EXPECT_GE(s.score, 0.99) << s.name;
    }
  }
  EXPECT_EQ(lines.size(), 2 * std::size(kDocuments)) << scores;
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
