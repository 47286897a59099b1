// The plain-text export: UTF-16LE lines with CR LF, form feeds between pages, table cells in row
// order, and a file that appears only when the export ran to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ExportTestSupport.h"
#include "FakePages.h"
#include "PDFTable.h"
#include "PlainTextExport.h"
#include "ShellCommand.h"

namespace fs = std::filesystem;

namespace {

// Gives the bytes as they are on disk. A file that can't be opened reads as an empty string, so
// comparisons with expected text fail.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Low byte first, without adding a byte order mark: U+00E9 becomes E9 00. A character beyond 16
// bits is already two units in the string, so U+1F600 becomes 3D D8 00 DE.
std::string Utf16Le(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(char(c & 0xFF));
    out.push_back(char(c >> 8));
  }
  return out;
}

// Two runs chained at the same height, 2000, must come out as the one word "Hello"; the run at
// 2400 stands outside their domain and makes the second line.
void TwoLines(PDFObjectDomain& root) {
  PDFTextRun* hel = MakeRun(u"Hel", 1440, 2000);
  PDFTextRun* lo = MakeRun(u"lo", 2000, 2000);
  Chain({hel, lo});
  PDFTextRun* second = MakeRun(u"\u00e9t\u00e9 \U0001F600", 1440, 2400);
  PDFObjectDomain* d = MakeDomain({1000, 1000, 11000, 14000}, {hel, lo});
  root.AddChild(d);
  root.AddChild(second);
}

void OneCellTable(PDFObjectDomain& root) {
  auto* table = new PDFTable();
  for (int k = 0; k < 2; ++k) {
    // The cell's domain is asked for without an index, so each AddCell must come right before the
    // GetCellDomain that fills it.
    table->AddCell(0, k);
    table->GetCellDomain()->AddChild(MakeRun(k == 0 ? u"left" : u"right", 1440 + 2000 * k, 2000));
  }
  root.AddChild(table);
}

class PlainTextExportTest : public ExportFolderTest {
 protected:
  const char* OutputName() const override { return "out.txt"; }
  // Hides the base's Request to fix the output kind, so that the tests give only the pages and
  // their indices.
  ExportRequest Request(DocumentContext& doc, ExportPageSource& pages, std::vector<int32_t> indices) {
    return ExportFolderTest::Request(doc, pages, std::move(indices), PDFOUT_TEXT);
  }
};

TEST_F(PlainTextExportTest, PagesLinesAndTableCells) {
  DocumentContext doc;
  FakePages pages(&doc, {{12240, 15840, true, TwoLines}, {12240, 15840, false, nullptr},
                         {12240, 15840, true, OneCellTable}});
  ASSERT_TRUE(ExportPlainText(Request(doc, pages, {0, 1, 2}), nullptr));
  const std::string bytes = ReadAll(dir_ / "out.txt");
  // The middle page adds no text but still counts: one form feed ends page one, another ends the
  // empty page, and none follows the last.
  EXPECT_EQ(bytes, Utf16Le(u"\uFEFFHello\r\n\u00e9t\u00e9 \U0001F600\r\n\f\fleft\r\nright\r\n"));
  // Another program reads it as the same text.
  std::string decoded;
  // The utf-16 codec takes the byte order from the mark and drops it, and newline='' keeps Python
  // from turning CR LF into LF.
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 -c \"import sys; t=open(sys.argv[1],encoding='utf-16',newline='')"
                             ".read(); print(t.encode('unicode_escape').decode())\" " +
                                 testsupport::Quote((dir_ / "out.txt").string()),
                             &decoded),
            0);
  // The last line feed is print's own.
  EXPECT_EQ(decoded, "Hello\\r\\n\\xe9t\\xe9 \\U0001f600\\r\\n\\x0c\\x0cleft\\r\\nright\\r\\n\n");
}

TEST_F(PlainTextExportTest, OnePageHasNoFormFeed) {
  DocumentContext doc;
  FakePages pages(&doc, {{12240, 15840, true, TwoLines}, {12240, 15840, true, OneCellTable}});
  // Indices count from zero, so this exports the second page alone; the first page's text must not
  // show up.
  ASSERT_TRUE(ExportPlainText(Request(doc, pages, {1}), nullptr));
  EXPECT_EQ(ReadAll(dir_ / "out.txt"), Utf16Le(u"\uFEFFleft\r\nright\r\n"));
}

TEST_F(PlainTextExportTest, StopLeavesNoFileAndKeepsTheOldOne) {
  { std::ofstream(dir_ / "out.txt") << "earlier"; }
  StoppingContext doc;
  doc.stopAtReport = 1;  // after the first page
  FakePages pages(&doc, {{12240, 15840, true, TwoLines}, {12240, 15840, true, TwoLines}});
  ExportOutcome outcome;
  EXPECT_FALSE(ExportPlainText(Request(doc, pages, {0, 1}), &outcome));
  EXPECT_EQ(outcome.error, "stopped");
  EXPECT_EQ(ReadAll(dir_ / "out.txt"), "earlier");
  // The old file is the only entry left, so no partial output stays beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(PlainTextExportTest, MissingFolderFailsCleanly) {
  DocumentContext doc;
  FakePages pages(&doc, {{12240, 15840, true, TwoLines}});
  ExportRequest r = Request(doc, pages, {0});
  const std::u16string nowhere = win::Utf8ToUtf16((dir_ / "no" / "out.txt").string());
  // The request holds a bare pointer, so the string must outlive the export.
  r.outputPath = nowhere.c_str();
  ExportOutcome outcome;
  EXPECT_FALSE(ExportPlainText(r, &outcome));
  // The failure comes before any page is read.
  EXPECT_TRUE(pages.reads.empty());
}

TEST(PlainTextLines, FullDiskIsReported) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // Without a buffer the write to the full device fails at once; a buffered character could report
  // success and fail only at fclose.
  std::setvbuf(full, nullptr, _IONBF, 0);
  PDFObjectDomain root;
  root.AddChild(MakeRun(u"x", 1440, 2000));
  EXPECT_FALSE(WriteDomainText(&root, full));
  EXPECT_FALSE(WriteDomainText(nullptr, full));
  std::fclose(full);
}

}  // namespace
