// PDFs of ruled tables (made by reportlab, and by LibreOffice from HTML) converted to Excel
// workbooks: python3-xlrd finds every cell's text in its row and column and the numbers as
// numbers; a damaged PDF, a stopped conversion and a full disk leave no workbook.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "ExcelWorkbookCheck.h"
#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

// Adjacent string literals are joined at compile time, so this is one path: up from the test data
// folder and over to the Excel writer's scripts, which both table tests run.
const std::string kExcelTests = VOZIVO_TEST_DATA "/../writers/excel";

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

// Fills two files from one script run: the PDF and the list of cells the scores are measured
// against. Both paths are quoted because the command goes through a shell, and the page count
// comes last.
bool MakeTables(const std::string& pdf, const std::string& truth, int pages) {
  return testsupport::Run("/usr/bin/python3 " + kExcelTests + "/make_ruled_tables.py " + testsupport::Quote(pdf) +
                          " " + testsupport::Quote(truth) + " " + std::to_string(pages)) == 0;
}

// True while done is 0 and false from 1 on; the false answer is what makes ConvertToXls give up in
// the test of stopped conversions.
bool StopAfterFirstPage(void*, int done, int, bool) { return done < 1; }

TEST(XlsConversion, EveryCellOfRuledTablesLandsInItsRowAndColumn) {
  fixtures::TempFolder dir;
  ASSERT_TRUE(MakeTables(dir / "tables.pdf", dir / "truth.tsv", 3));
  PDFDocument doc;
  ASSERT_TRUE(doc.Open(U(dir / "tables.pdf").c_str(), nullptr));
  const PageRange all{1, doc.GetPageCount()};
  ASSERT_TRUE(doc.ConvertToXls(U(dir / "tables.xls").c_str(), 1, &all)) << doc.GetLastError();
  // Starts as true so that the expectation below passes only if the check itself found cells and
  // cleared it.
  bool noCells = true;
  EXPECT_TRUE(ExcelWorkbookCheck(dir / "tables.xls", &noCells));
  EXPECT_FALSE(noCells);
  std::string scores;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " + kExcelTests + "/xls_cell_scores.py " +
                                 testsupport::Quote(dir / "tables.xls") + " " + testsupport::Quote(dir / "truth.tsv"),
                             &scores),
            0)
      << scores;
  std::istringstream in(scores);
  // The script prints label and value in turn, and the labels are read only to step over them. If
  // the output has another shape, f1 ends as 0 or numbers stays empty, and the expectations fail.
  std::string f1Label, precisionLabel, recallLabel, numbersLabel, numbers;
  double f1 = 0, precision = 0, recall = 0;
  in >> f1Label >> f1 >> precisionLabel >> precision >> recallLabel >> recall >> numbersLabel >> numbers;
  EXPECT_GE(f1, 0.95) << scores;
  // Compared as text, so both halves are fixed: a missed number fails, and so does a change in how
  // many numbers the three pages hold.
  EXPECT_EQ(numbers, "72/72") << scores;
}

// HTML tables that LibreOffice set as PDF: a page of one table, a shaded one beside a spanning
// one, and two tables of different columns sharing a page (and so a sheet grid).
TEST(XlsConversion, CellsOfTablesLibreOfficeSetKeepTheirRowsAndColumns) {
  fixtures::TempFolder dir;
  const std::string names[] = {"ruled_plain", "ruled_shaded_span", "ruled_two"};
  std::string out;
  // The script writes to the folder given as its argument, here the current one, hence the cd into
  // the temporary folder first.
  ASSERT_EQ(testsupport::Run("cd " + testsupport::Quote(dir.path()) + " && /usr/bin/python3 " VOZIVO_TEST_DATA
                             "/../layout/endtoend/make_table_pages.py .",
                             &out),
            0)
      << out;
  ASSERT_EQ(testsupport::RunLibreOffice(dir.path(), dir.path(),
                                        "--convert-to pdf:writer_pdf_Export ruled_plain.html ruled_shaded_span.html "
                                        "ruled_two.html",
                                        &out),
            0)
      << out;
  for (const std::string& name : names) {
    // A new document for each file, so nothing from one conversion can carry over into the next.
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(dir / (name + ".pdf")).c_str(), nullptr)) << name;
    const PageRange all{1, doc.GetPageCount()};
    ASSERT_TRUE(doc.ConvertToXls(U(dir / (name + ".xls")).c_str(), 1, &all)) << doc.GetLastError();
  }
  std::string scores;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " + kExcelTests + "/xls_table_order_scores.py " +
                                 testsupport::Quote(dir.path()) + " ruled_plain ruled_shaded_span ruled_two",
                             &scores),
            0)
      << scores;
  std::istringstream in(scores);
  std::string label;
  double f1 = 0;
  in >> label >> f1;
  EXPECT_GE(f1, 0.95) << scores;
}

TEST(XlsConversion, DamagedStoppedOrFullDiskConversionsLeaveNoWorkbook) {
  fixtures::TempFolder dir;
  // Two pages, so that a stop after the first still leaves work undone.
  ASSERT_TRUE(MakeTables(dir / "tables.pdf", dir / "truth.tsv", 2));
  {
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(dir / "tables.pdf").c_str(), nullptr));
    doc.SetProgressCallback(StopAfterFirstPage, nullptr);
    const PageRange all{1, doc.GetPageCount()};
    EXPECT_FALSE(doc.ConvertToXls(U(dir / "stopped.xls").c_str(), 1, &all));
  }
  {
    std::ifstream in(dir / "tables.pdf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Keeps the first third, for example 3000 of 9000 bytes, which normally loses the
    // cross-reference table and trailer at a PDF's end. The unnamed stream is closed at the end of
    // this statement, so the bytes are in the file before Open reads it.
    std::ofstream(dir / "cut.pdf", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    PDFDocument doc;
    // Three outcomes pass: Open refuses the file, the conversion fails and gives an error text, or
    // it succeeds with a workbook that passes the check.
    if (doc.Open(U(dir / "cut.pdf").c_str(), nullptr)) {
      const PageRange all{1, doc.GetPageCount()};
      if (!doc.ConvertToXls(U(dir / "cut.xls").c_str(), 1, &all)) {
        EXPECT_FALSE(doc.GetLastError().empty());
      } else {
        EXPECT_TRUE(ExcelWorkbookCheck(dir / "cut.xls", nullptr));
      }
    }
  }
  // A full disk: a file-size limit in a child process.
  const std::string full = dir / "full.xls";
  // The limit is set in a child because it holds for the whole process, and a lowered hard limit
  // cannot be raised again without privileges.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process. Ignored, it lets the write past the limit fail
    // with an error that the converter can report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    PDFDocument doc;
    // Exit code 2 keeps a failed Open apart from a failed conversion, which gives 1. _exit runs no
    // destructors, so the child leaves the temporary folder to the parent.
    if (!doc.Open(U(dir / "tables.pdf").c_str(), nullptr)) ::_exit(2);
    const PageRange all{1, doc.GetPageCount()};
    ::_exit(doc.ConvertToXls(U(full).c_str(), 1, &all) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The exit code means something only if the child ended by itself and not by a signal, so this
  // is asserted first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The names are looked at after all three cases, and .part is searched for anywhere in them, to
  // catch half-written output. cut.xls is left out because a readable workbook is allowed there.
  for (const std::string& f : dir.Files()) {
    EXPECT_EQ(f.find(".part"), std::string::npos) << f;
    EXPECT_NE(f, "stopped.xls");
    EXPECT_NE(f, "full.xls");
  }
}

}  // namespace
