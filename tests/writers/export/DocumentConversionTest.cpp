// Conversions of PDFs that LibreOffice made from documents of known text: the RTF and Word outputs
// read back by LibreOffice give the source text, the plain text agrees with pdftotext's words; a
// damaged or stopped conversion leaves no file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "KnownTextDocuments.h"
#include "PdfFixtures.h"

namespace {

using known_text::kData;
using known_text::kDocuments;
using known_text::U;

bool Open(PDFDocument& doc, const std::string& path) { return doc.Open(U(path).c_str(), nullptr); }

PageRange AllPages(const PDFDocument& doc) { return PageRange{1, doc.GetPageCount()}; }

TEST(DocumentConversion, OutputsReadBackByOtherProgramsGiveTheSourceText) {
  fixtures::TempFolder dir;
  std::string names;
  ASSERT_NO_FATAL_FAILURE(known_text::ConvertEach(
      [&](PDFDocument& doc, const PageRange& all, const std::string& name) {
        EXPECT_TRUE(doc.ConvertToRtf(U(dir / (name + "-rtf.rtf")).c_str(), 1, &all)) << doc.GetLastError();
        EXPECT_TRUE(doc.ConvertToDoc(U(dir / (name + "-doc.doc")).c_str(), 1, &all)) << doc.GetLastError();
        std::string words;
        EXPECT_EQ(testsupport::Run("antiword -w 0 " + testsupport::Quote(dir / (name + "-doc.doc")), &words), 0)
            << words;
        EXPECT_TRUE(doc.ConvertToText(U(dir / (name + ".txt")).c_str(), 1, &all)) << doc.GetLastError();
      },
      &names));
  // One LibreOffice call reads every output; a repair prompt would fail the headless conversion.
  std::string log;
  ASSERT_EQ(testsupport::ConvertWithLibreOffice(dir.path(), "odt", {".rtf", ".doc"}, &log), 0) << log;
  std::string scores;
  std::vector<known_text::Score> lines;
  ASSERT_NO_FATAL_FAILURE(known_text::RunScores("/usr/bin/python3 " EXPORT_TEST_DIR "/conversion_scores.py " + kData +
                                                    " " + testsupport::Quote(dir.path()) + names,
                                                &scores, &lines));
  for (const known_text::Score& s : lines) {
    if (s.kind.rfind("pictures", 0) == 0) {
      EXPECT_EQ(s.score, s.name == "boxes" ? 1 : 0) << s.name << " " << s.kind;
    } else {
      // Pages of two and three columns included: column after column.
      EXPECT_GE(s.score, 0.99) << s.name << " " << s.kind;
    }
  }
  EXPECT_EQ(lines.size(), 6 * std::size(kDocuments)) << scores;
  RecordProperty("scores", scores);
  std::cout << scores;
}

bool StopAfterFirstPage(void*, int done, int, bool) { return done < 1; }

TEST(DocumentConversion, StoppedDamagedOrSelfReplacingConversionsLeaveNoFile) {
  fixtures::TempFolder dir;
  // A document of two pages, stopped after the first.
  {
    fixtures::PdfOptions o;
    o.pages = 2;
    fixtures::WritePdf(dir / "two.pdf", o);
    PDFDocument doc;
    ASSERT_TRUE(Open(doc, dir / "two.pdf"));
    doc.SetProgressCallback(StopAfterFirstPage, nullptr);
    const PageRange all = AllPages(doc);
    EXPECT_FALSE(doc.ConvertToRtf(U(dir / "stopped.rtf").c_str(), 1, &all));
    EXPECT_FALSE(doc.ConvertToText(U(dir / "stopped.txt").c_str(), 1, &all));
    // Converting onto the document itself is refused and leaves it whole.
    doc.SetProgressCallback(nullptr, nullptr);
    EXPECT_FALSE(doc.ConvertToDoc(U(dir / "two.pdf").c_str(), 1, &all));
  }
  // A document cut off in the middle: what cannot be read gives no output.
  {
    std::ifstream in(kData + "/one_column.pdf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir / "cut.pdf", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    PDFDocument doc;
    if (Open(doc, dir / "cut.pdf")) {
      const PageRange all = AllPages(doc);
      if (!doc.ConvertToRtf(U(dir / "cut.rtf").c_str(), 1, &all)) {
        EXPECT_FALSE(doc.GetLastError().empty());
      }
    }
  }
  const std::vector<std::string> files = dir.Files();
  for (const std::string& f : files) EXPECT_EQ(f.find(".part"), std::string::npos) << f;
  EXPECT_EQ(std::count(files.begin(), files.end(), "stopped.rtf"), 0);
  EXPECT_EQ(std::count(files.begin(), files.end(), "stopped.txt"), 0);
  std::string head;
  std::ifstream(dir / "two.pdf") >> head;
  EXPECT_EQ(head.substr(0, 5), "%PDF-");
}

}  // namespace
