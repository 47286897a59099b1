// PDF to MOBI: libmobi's reading of the books gives the source text of the test documents, and a
// failed conversion leaves no book.
#include <gtest/gtest.h>

#include <sstream>

#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

const std::string kData = VOZIVO_TEST_DATA "/export";

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

TEST(MobiConversion, BooksReadBackByLibmobiGiveTheSourceText) {
  fixtures::TempFolder dir;
  std::string names;
  for (const char* name : {"one_column", "columns2", "columns3", "table", "boxes"}) {
    SCOPED_TRACE(name);
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(kData + "/" + name + ".pdf").c_str(), nullptr));
    const PageRange all{1, doc.GetPageCount()};
    EXPECT_TRUE(doc.ConvertToMobi(U(dir / (std::string(name) + ".mobi")).c_str(), 1, &all)) << doc.GetLastError();
    names += std::string(" ") + name;
  }
  std::string scores;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " EXPORT_TEST_DIR "/mobi_scores.py " + kData + " " +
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
    EXPECT_GE(score, 0.99) << name;
  }
  EXPECT_EQ(count, 5) << scores;
  // The database name is the book's, not that of the temporary file it was made under.
  std::string meta;
  testsupport::Run("head -c 32 " + testsupport::Quote(dir / "table.mobi") + " | tr -d '\\0'", &meta);
  EXPECT_EQ(meta, "table");
}

TEST(MobiConversion, AnOutputInAMissingFolderFailsAndLeavesNothing) {
  fixtures::TempFolder dir;
  PDFDocument doc;
  ASSERT_TRUE(doc.Open(U(kData + "/one_column.pdf").c_str(), nullptr));
  const PageRange all{1, doc.GetPageCount()};
  EXPECT_FALSE(doc.ConvertToMobi(U(dir / "missing/a.mobi").c_str(), 1, &all));
  EXPECT_FALSE(doc.GetLastError().empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
