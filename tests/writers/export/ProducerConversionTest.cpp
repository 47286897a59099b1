// Conversions of PDFs that other producers write: Ghostscript and TeX-like producers that space words
// by moving the text position (no space glyph), Ghostscript's rewrite of TrueType subsets, cairo, right-to-left lines, turned headings and
// header cells, filled form fields. The plain text's words are pdftotext's, in the source's reading
// order; LibreOffice reads the same words from the RTF and Word outputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

// LibreOffice's PDFs (committed, with the script that made them): right-to-left paragraphs, a table
// with turned header cells.
const char* const kLibreOfficePdfs[] = {"lo-rtl", "lo-turned-table"};

// Documents whose RTF and Word outputs LibreOffice reads back too (one LibreOffice run for all).
bool AllOutputs(const std::string& name) {
  return name == "rtl" || name == "turned" || name == "form" || name == "form-dr" || name == "ps-columns2" ||
         name == "lo-rtl" || name == "lo-turned-table" || name == "gs-columns2";
}

TEST(ProducerConversion, WordsAndReadingOrderOfOtherProducersPdfsReachEveryOutput) {
  fixtures::TempFolder dir;
  std::string names;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " EXPORT_TEST_DIR "/make_producer_pdfs.py " + testsupport::Quote(dir.path()),
                             &names),
            0)
      << names;
  for (const char* name : kLibreOfficePdfs) {
    for (const char* ext : {".pdf", ".words"}) {
      std::filesystem::copy_file(VOZIVO_TEST_DATA "/export/producers/" + std::string(name) + ext,
                                 dir / (std::string(name) + ext));
    }
    names += std::string(" ") + name;
  }
  std::istringstream list(names);
  std::string name, all;
  int documents = 0;
  while (list >> name) {
    SCOPED_TRACE(name);
    ++documents;
    all += " " + name;
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(dir / (name + ".pdf")).c_str(), nullptr));
    const PageRange pages{1, doc.GetPageCount()};
    EXPECT_TRUE(doc.ConvertToText(U(dir / (name + ".txt")).c_str(), 1, &pages)) << doc.GetLastError();
    if (AllOutputs(name)) {
      EXPECT_TRUE(doc.ConvertToRtf(U(dir / (name + "-rtf.rtf")).c_str(), 1, &pages)) << doc.GetLastError();
      EXPECT_TRUE(doc.ConvertToDoc(U(dir / (name + "-doc.doc")).c_str(), 1, &pages)) << doc.GetLastError();
    }
  }
  ASSERT_EQ(documents, 17) << names;
  std::string log;
  ASSERT_EQ(testsupport::ConvertWithLibreOffice(dir.path(), "odt", {".rtf", ".doc"}, &log), 0) << log;
  std::string scores;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " EXPORT_TEST_DIR "/producer_scores.py " +
                                 testsupport::Quote(dir.path()) + all,
                             &scores),
            0)
      << scores;
  std::istringstream in(scores);
  std::string kind, measure;
  double score = 0;
  int count = 0;
  while (in >> name >> kind >> measure >> score) {
    ++count;
    // The form's values stand beside their labels, wherever the layout puts the fields; the turned
    // heading's place among the lines is the layout's choice: their words only.
    if (measure == "order" &&
        (name == "form" || name == "form-dr" || name == "turned" || name == "ps-turned" || name == "lo-turned-table"))
      continue;
    // pdftotext finds no font for the values of form-dr (MuPDF shows them), runs a number into
    // the Hebrew word after it in lo-rtl ("42ביום"), and reads gs-columns2's letters beyond ASCII
    // by their codes ("m€adow"): there the source's words only.
    if (measure == "pdftotext" && (name == "form-dr" || name == "lo-rtl" || name == "gs-columns2")) continue;
    EXPECT_GE(score, 0.99) << name << " " << kind << " " << measure;
  }
  // Three measures of every plain text, two of each of the sixteen RTF and Word outputs.
  EXPECT_EQ(count, 3 * documents + 2 * 2 * 8) << scores;
  RecordProperty("scores", scores);
  std::cout << scores;
}

}  // namespace
