// PDF to MOBI: libmobi's reading of the books gives the source text of the test documents, and a
// failed conversion leaves no book.
#include <gtest/gtest.h>

#include "KnownTextDocuments.h"
#include "PdfFixtures.h"

namespace {

using known_text::kData;
using known_text::U;

TEST(MobiConversion, BooksReadBackByLibmobiGiveTheSourceText) {
  fixtures::TempFolder dir;
  std::string names;
  ASSERT_NO_FATAL_FAILURE(known_text::ConvertEach(
      [&](PDFDocument& doc, const PageRange& all, const std::string& name) {
        EXPECT_TRUE(doc.ConvertToMobi(U(dir / (name + ".mobi")).c_str(), 1, &all)) << doc.GetLastError();
      },
      &names));
  std::string scores;
  std::vector<known_text::Score> lines;
  ASSERT_NO_FATAL_FAILURE(known_text::RunScores("/usr/bin/python3 " EXPORT_TEST_DIR "/mobi_scores.py " + kData + " " +
                                                    testsupport::Quote(dir.path()) + names,
                                                &scores, &lines));
  for (const known_text::Score& s : lines) EXPECT_GE(s.score, 0.99) << s.name;
  EXPECT_EQ(lines.size(), 5u) << scores;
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
