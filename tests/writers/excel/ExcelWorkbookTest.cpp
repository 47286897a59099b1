// The records of written workbooks: row blocks with INDEX and DBCELL, shared strings with their
// continuations, sheets, merged ranges, the workbook check, and failures that leave no file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <fstream>

#include "ExcelTestUtil.h"
#include "ExcelWorkbookCheck.h"

namespace fs = std::filesystem;
using exceltest::BiffRecord;
using exceltest::Find;
using exceltest::ReadRecords;
using exceltest::TableScript;
using exceltest::WriteWorkbook;

namespace {

// The BIFF8 record numbers that the tests look for. LABELSST is a cell that refers to a shared
// string, NUMBER one that holds its value itself.
constexpr uint16_t kContinue = 0x003C, kSst = 0x00FC, kExtSst = 0x00FF, kIndex = 0x020B, kDbCell = 0x00D7,
                   kWindow2 = 0x023E, kMergeCells = 0x00E5, kBoundSheet = 0x0085, kBof = 0x0809,
                   kLabelSst = 0x00FD, kNumber = 0x0203, kRow = 0x0208;
const std::string kPage = "BeginPage 12240 15840 1440 1440 1440 1440\n";

std::string Paragraph(const std::string& text, int top) {
  return "BeginParagraph {left=1440 top=" + std::to_string(top) + " right=9000 bottom=" + std::to_string(top + 300) +
         " lineSpacing=300}\nSetCharFormat {size=20 face=\"Arial\"}\nWriteText \"" + text + "\"\nEndParagraph 0\n";
}

class WorkbookRecords : public ::testing::Test {
 protected:
  // Writes a script to a file of its own and runs the workbook check on it, so the tests that use
  // it also test the workbook as a whole. The counter keeps several files of one test apart. The
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  fs::path Write(const std::string& script, int32_t flags = 0) {
    const fs::path path = folder_ / ("w" + std::to_string(++count_) + ".xls");
    EXPECT_TRUE(WriteWorkbook(script, path, flags));
    EXPECT_TRUE(ExcelWorkbookCheck(path, nullptr)) << path;
    return path;
  }
  oletest::TempFolder folder_;
  int count_ = 0;
};

TEST_F(WorkbookRecords, FortyRowsMakeTwoRowBlocksThatIndexAndDbCellFind) {
  std::string script = kPage;
  // The tops are 300 apart, one row for each paragraph. 40 rows fill one block of 32 and leave 8
  // for a second.
  for (int i = 0; i < 40; ++i) script += Paragraph("line " + std::to_string(i), 1440 + 300 * i);
  const auto records = ReadRecords(Write(script + "EndPage 1\n"));
  const auto dbcells = Find(records, kDbCell);
  ASSERT_EQ(dbcells.size(), 2u);
  // A DBCELL holds four bytes that lead to its first ROW and then two bytes for each row of the
  // block: 68 bytes for 32 rows, 20 for 8.
  EXPECT_EQ(dbcells[0]->data.size(), 4u + 2 * 32);
  EXPECT_EQ(dbcells[1]->data.size(), 4u + 2 * 8);
  const auto index = Find(records, kIndex);
  ASSERT_EQ(index.size(), 1u);
  // INDEX has 16 fixed bytes and then the stream position of each DBCELL in four bytes, so two
  // blocks make 24. The field at 8 is the row after the last used one, here 40.
  ASSERT_EQ(index[0]->data.size(), 16u + 8);
  EXPECT_EQ(ole::GetU32(&index[0]->data[8]), 40u);
  EXPECT_EQ(ole::GetU32(&index[0]->data[16]), uint32_t(dbcells[0]->position));
  EXPECT_EQ(ole::GetU32(&index[0]->data[20]), uint32_t(dbcells[1]->position));
  // The DBCELL's first field leads back to the first ROW of its block, its offsets to the cells.
  const auto rows = Find(records, kRow);
  ASSERT_EQ(rows.size(), 40u);
  // The field counts backwards from the DBCELL's own position, so it is subtracted.
  EXPECT_EQ(dbcells[1]->position - ole::GetU32(dbcells[1]->data.data()), rows[32]->position);
  const auto cells = Find(records, kLabelSst);
  ASSERT_EQ(cells.size(), 40u);
  // The first cell offset counts from the second ROW record: a ROW takes 20 bytes, 4 of head and
  // 16 of data. The later offsets count from the first cell of the row before.
  EXPECT_EQ(rows[0]->position + 20 + ole::GetU16(&dbcells[0]->data[4]), cells[0]->position);
  EXPECT_EQ(cells[0]->position + ole::GetU16(&dbcells[0]->data[6]), cells[1]->position);
}

TEST_F(WorkbookRecords, ALongWideStringContinuesInRecordsThatRepeatItsWidthFlag) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "\\u4e2d";
  const auto records = ReadRecords(Write(kPage + Paragraph(text, 1440) + "EndPage 1\n"));
  size_t sst = 0;
  while (sst < records.size() && records[sst].id != kSst) ++sst;
  // The search above ends at the size of the list if there is no SST, and the lines below index
  // with it.
  ASSERT_LT(sst, records.size());
  size_t total = records[sst].data.size();
  int continues = 0;
  for (size_t i = sst + 1; i < records.size() && records[i].id == kContinue; ++i, ++continues) {
    ASSERT_LE(records[i].data.size(), 8224u);
    ASSERT_FALSE(records[i].data.empty());
    EXPECT_EQ(records[i].data[0], 0x01);
    // The first byte of a CONTINUE repeats the width flag and is not part of the string, so it
    // stays out of the sum.
    total += records[i].data.size() - 1;
  }
  // Of the 8224 bytes a record can hold, the table's head takes 8 and the string's head 5. That
  // leaves 8211, an odd number, so 4105 characters fit and one byte stays unused: 13 + 8210 =
  // 8223.
  EXPECT_EQ(records[sst].data.size(), 8223u);  // 16-bit characters are never split
  EXPECT_EQ(continues, 2);
  // The table's 8 bytes, the string's head of 5 (length, flag, number of runs), 10,000 characters
  // of two bytes and one formatting run of 4.
  EXPECT_EQ(total, 8u + 5 + 20000 + 4);
  const auto extsst = Find(records, kExtSst);
  ASSERT_EQ(extsst.size(), 1u);
  EXPECT_EQ(ole::GetU16(extsst[0]->data.data()), 8);
  // The first string starts 12 bytes after the SST record: 4 of record head and 8 of counts.
  // EXTSST stores this as a position in the stream, which is why the record's own position is
  // added.
  EXPECT_EQ(ole::GetU32(&extsst[0]->data[2]), uint32_t(records[sst].position + 12));
}

// Readers decode each record's piece of a string on its own: a surrogate pair never straddles two.
TEST_F(WorkbookRecords, ALongStringOfCharactersBeyondTheFirstPlaneKeepsEveryPairInOneRecord) {
  std::string text;
  // Four UTF-8 bytes that become two UTF-16 units, 0xD83D and 0xDE00. 5000 of them give 10,000
  // units, so the string is cut as often as the one in the test before.
  for (int i = 0; i < 5000; ++i) text += "\xF0\x9F\x98\x80";  // U+1F600
  const auto records = ReadRecords(Write(kPage + Paragraph(text, 1440) + "EndPage 1\n"));
  size_t sst = 0;
  while (sst < records.size() && records[sst].id != kSst) ++sst;
  ASSERT_LT(sst, records.size());
  auto unit = [](const std::vector<uint8_t>& data, size_t at) { return ole::GetU16(&data[at]); };
  // The characters start after the table's 8 bytes and the string's 5 in the SST record, and after
  // the flag byte in a CONTINUE.
  std::vector<std::pair<size_t, size_t>> pieces = {{sst, 8 + 5}};  // record, offset of its first unit
  for (size_t i = sst + 1; i < records.size() && records[i].id == kContinue; ++i) pieces.emplace_back(i, 1);
  ASSERT_EQ(pieces.size(), 3u);
  size_t units = 0;
  for (size_t p = 0; p < pieces.size(); ++p) {
    const std::vector<uint8_t>& data = records[pieces[p].first].data;
    const size_t end = p + 1 < pieces.size() ? data.size() : data.size() - 4;  // the last ends with its run
    ASSERT_EQ((end - pieces[p].second) % 2, 0u);
    units += (end - pieces[p].second) / 2;
    // Whole units are not enough here. A full SST record has room for 4105 units after its 13
    // bytes, an odd number, so a cut at the last unit that fits would part a pair. Each piece must
    // therefore begin with the first half of a pair and end with the second.
    EXPECT_EQ(unit(data, pieces[p].second), 0xD83D) << "piece " << p << " starts with a pair";
    EXPECT_EQ(unit(data, end - 2), 0xDE00) << "piece " << p << " ends with a pair";
  }
  EXPECT_EQ(units, 10000u);
}

TEST_F(WorkbookRecords, WithoutStringsTheSharedStringTableIsItsHeadAlone) {
  const auto records =
      ReadRecords(Write(kPage + TableScript(1440, 1440, {{"1", "2"}, {"3", "4.5"}}) + "EndPage 1\n"));
  const auto sst = Find(records, kSst);
  ASSERT_EQ(sst.size(), 1u);
  // The head is two counts of four bytes, references and distinct strings, both zero. The EXTSST
  // after it keeps its bucket size of 8 and lists no positions.
  EXPECT_EQ(sst[0]->data, (std::vector<uint8_t>(8, 0)));
  EXPECT_EQ(Find(records, kExtSst)[0]->data, (std::vector<uint8_t>{8, 0}));
  // The four texts read as numbers, so they became NUMBER records and left the string table empty.
  EXPECT_EQ(Find(records, kNumber).size(), 4u);
}

TEST_F(WorkbookRecords, TwoPagesAreTwoSheetsAndOnlyTheFirstIsSelected) {
  const fs::path path = Write(kPage + Paragraph("one", 1440) + "EndPage 0\n" + kPage + "EndPage 1\n");
  const auto records = ReadRecords(path);
  const auto windows = Find(records, kWindow2);
  ASSERT_EQ(windows.size(), 2u);
  // The two values differ in 0x0600, the bits for the selected and the displayed sheet.
  EXPECT_EQ(ole::GetU16(windows[0]->data.data()), 0x06B6);
  EXPECT_EQ(ole::GetU16(windows[1]->data.data()), 0x00B6);
  // Each BOUNDSHEET leads to its sheet's BOF.
  const auto sheets = Find(records, kBoundSheet);
  const auto bofs = Find(records, kBof);
  ASSERT_EQ(sheets.size(), 2u);
  // One BOF opens the workbook's global part and one each sheet, so the sheets' own are the second
  // and the third.
  ASSERT_EQ(bofs.size(), 3u);
  EXPECT_EQ(ole::GetU32(sheets[0]->data.data()), uint32_t(bofs[1]->position));
  EXPECT_EQ(ole::GetU32(sheets[1]->data.data()), uint32_t(bofs[2]->position));
  // The empty page holds one " " at A1 in the default cell format.
  const std::string dump = exceltest::XlrdDump(path);
  EXPECT_TRUE(exceltest::Has(dump, "cell 1 0 0 text   | format=General")) << dump;
}

TEST_F(WorkbookRecords, MoreThan1026MergedRangesTakeASecondRecord) {
  std::string script = kPage + "BeginTable 1440 1440\n";
  // Each row has a cell spanning two columns and an empty one under the span, which makes one
  // merged range a row: 1027 in all, one more than a record takes.
  for (int r = 0; r < 1027; ++r)
    script += "BeginRow\nBeginCell\nEndCell {right=1000 columnSpan=2}\nBeginCell\nEndCell {left=1000 right=2000}\n"
              "EndRow 300 0\n";
  const auto records = ReadRecords(Write(script + "EndTable\nEndPage 1\n", ExcelWriter::kGridOff));
  const auto merges = Find(records, kMergeCells);
  ASSERT_EQ(merges.size(), 2u);
  EXPECT_EQ(ole::GetU16(merges[0]->data.data()), 1026);
  // Two bytes of count and eight for each range give 8210, within the 8224 bytes of a record.
  EXPECT_EQ(merges[0]->data.size(), 2u + 8 * 1026);
  EXPECT_EQ(ole::GetU16(merges[1]->data.data()), 1);
}

TEST_F(WorkbookRecords, TablesFreeParagraphsAndSheetsAsTheWriterWasToldThem) {
  // Free paragraphs become rows in call order whatever their position; a table whose second row
  // has a cell fewer is left out.
  std::string broken = "BeginTable 1440 6000\nBeginRow\nBeginCell\nEndCell {right=1000}\nBeginCell\n"
                       "EndCell {left=1000 right=2000}\nEndRow 300 0\nBeginRow\nBeginCell\nEndCell {right=1000}\n"
                       "EndRow 300 1\nEndTable\n";
  const fs::path plain =
      Write(kPage + Paragraph("lower", 5000) + Paragraph("upper", 2000) + broken + "EndPage 1\n", ExcelWriter::kGridOff);
  // "lower" lies further down the page but was written first, and so it comes out in row 0.
  const std::string dump = exceltest::XlrdDump(plain);
  EXPECT_TRUE(exceltest::Has(dump, "cell 0 0 0 text lower")) << dump;
  EXPECT_TRUE(exceltest::Has(dump, "cell 0 1 0 text upper")) << dump;
  EXPECT_TRUE(exceltest::Has(dump, "sheet 0 2 ")) << dump;

  // Tables only: every table ends a sheet of its own, starting at A1.
  const fs::path tables = Write(kPage + TableScript(3000, 3000, {{"a", "b"}}) + Paragraph("between", 4000) +
                                    TableScript(5000, 6000, {{"c"}}) + Paragraph("after", 9000) + "EndPage 1\n",
                                ExcelWriter::kTablesOnly);
  // "between" is written after the first table and before the second, so it goes to the second
  // table's sheet and pushes "c" to row 1. "after" follows the last table, no table ends its
  // sheet, and it is left out.
  const std::string tablesDump = exceltest::XlrdDump(tables);
  EXPECT_TRUE(exceltest::Has(tablesDump, "sheets 2")) << tablesDump;
  EXPECT_TRUE(exceltest::Has(tablesDump, "cell 0 0 0 text a")) << tablesDump;
  EXPECT_TRUE(exceltest::Has(tablesDump, "cell 1 0 0 text between")) << tablesDump;
  EXPECT_TRUE(exceltest::Has(tablesDump, "cell 1 1 0 text c")) << tablesDump;
  EXPECT_FALSE(exceltest::Has(tablesDump, "after")) << tablesDump;
}

TEST_F(WorkbookRecords, AWorkbookWithoutPagesStillHasASheet) {
  // An empty script opens and closes the writer without a page.
  const fs::path path = Write("");
  EXPECT_EQ(Find(ReadRecords(path), kWindow2).size(), 1u);
  EXPECT_TRUE(exceltest::Has(exceltest::XlrdDump(path), "sheets 1"));
}

TEST(ExcelWorkbookCheck, TellsWorkbooksFromOtherFiles) {
  oletest::TempFolder folder;
  const fs::path text = folder / "plain.xls";
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the check reads it.
  std::ofstream(text) << "not a compound file";
  EXPECT_FALSE(ExcelWorkbookCheck(text, nullptr));
  EXPECT_FALSE(ExcelWorkbookCheck(folder / "missing.xls", nullptr));

  const fs::path numbers = folder / "numbers.xls", empty = folder / "empty.xls";
  ASSERT_TRUE(WriteWorkbook(kPage + TableScript(1440, 1440, {{"1"}}) + "EndPage 1\n", numbers));
  // Set to the opposite of what is expected, so a check that leaves it untouched fails the test.
  bool noCells = true;
  EXPECT_TRUE(ExcelWorkbookCheck(numbers, &noCells));
  EXPECT_FALSE(noCells);

  // A compound file without a workbook stream.
  ole::CompoundFileWriter other;
  ASSERT_TRUE(other.Create(folder / "other.xls"));
  const uint8_t byte = 1;
  // A sound compound file whose stream has another name: the container alone does not make a
  // workbook.
  other.CreateStream(u"Book")->Write(&byte, 1);
  ASSERT_TRUE(other.Commit());
  EXPECT_FALSE(ExcelWorkbookCheck(folder / "other.xls", nullptr));

  // A damaged shared-string table: its count claims one string more than it holds.
  ASSERT_TRUE(WriteWorkbook(kPage + "EndPage 1\n", empty));
  ole::CompoundFileReader reader;
  std::vector<uint8_t> stream;
  ASSERT_TRUE(reader.Open(empty) && reader.ReadStream(u"Workbook", &stream));
  // The record's position plus 4 passes its head, and 4 more pass the count of references; the
  // byte there is the lowest of the count of distinct strings.
  for (const BiffRecord& r : ReadRecords(empty))
    if (r.id == kSst) stream[size_t(r.position) + 4 + 4] += 1;
  // The changed stream goes into a new container, so the check can fail on the string table alone
  // and not on the compound file around it.
  ole::CompoundFileWriter damaged;
  ASSERT_TRUE(damaged.Create(folder / "damaged.xls"));
  damaged.CreateStream(u"Workbook")->Write(stream.data(), stream.size());
  ASSERT_TRUE(damaged.Commit());
  EXPECT_FALSE(ExcelWorkbookCheck(folder / "damaged.xls", nullptr));
}

TEST(ExcelWriterFile, OpenFailuresCreateNothing) {
  oletest::TempFolder folder;
  ExcelWriter w;
  // The folder "no/such" does not exist, so the file cannot be created.
  EXPECT_FALSE(w.Open(exceltest::U16((folder / "no" / "such" / "dir.xls").string()).c_str(), 0));
  EXPECT_FALSE(w.ErrorText().empty());
  EXPECT_FALSE(w.Open(nullptr, 0));
  w.BeginPage(12240, 15840, 1440, 1440, 1440, 1440);  // calls after a failed Open do nothing
  // Close reports success although nothing was opened; the failure was told by Open. A caller has
  // to look at both results, as WriteWorkbook does.
  EXPECT_TRUE(w.Close());
  EXPECT_TRUE(folder.Files().empty());
}

// A full disk, simulated by a file-size limit in a child process: Close says so and leaves
// neither a partial workbook nor a temporary file.
TEST(ExcelWriterFile, AWriteErrorFailsCloseAndLeavesNoFile) {
  oletest::TempFolder folder;
  const std::string path = (folder / "full.xls").string();
  std::string script = kPage;
  // The number at the end makes each text a different shared string; equal ones would be stored
  // once. 3000 texts of some 40 characters are well over 100,000 bytes against a limit of 16,384.
  for (int i = 0; i < 3000; ++i) script += Paragraph("a line of some length to fill the disk " + std::to_string(i), 1440);
  script += "EndPage 1\n";
  // The limit holds for a whole process and could not be raised again here without extra rights,
  // so a child takes it. The child leaves through _exit, which skips the destructors and exit
  // handlers it shares with the test program, among them that of folder.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // the writer can handle and report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {16 * 1024, 16 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(WriteWorkbook(script, path) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Tells a child that ended by itself from one killed by a signal, so that a crash does not pass
  // for a reported failure.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(folder.Files().empty());
}

// The same writer used again starts a new drawing: its second workbook equals one a new writer
// writes.
TEST(ExcelWriterFile, EveryOpenStartsANewDrawingAndLocaleChangesNoByte) {
  oletest::TempFolder folder;
  const std::string script =
      kPage + "InsertImage {left=1440 top=2000 right=2880 bottom=3080 pixelWidth=64 pixelHeight=48 format=2 "
              "data=file:picture.png} -\n" + TableScript(1440, 4000, {{"1,234.50", "(12)"}}) + "EndPage 1\n";
  ExcelWriter reused;
  ASSERT_TRUE(WriteWorkbook(script, folder / "first.xls", 0, &reused));
  ASSERT_TRUE(WriteWorkbook(script, folder / "second.xls", 0, &reused));
  ASSERT_TRUE(WriteWorkbook(script, folder / "fresh.xls"));
  // The comparison takes the workbook stream and not the whole file, so differences elsewhere in
  // the container do not count.
  auto stream = [](const fs::path& path) {
    ole::CompoundFileReader reader;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(reader.Open(path) && reader.ReadStream(u"Workbook", &bytes));
    return bytes;
  };
  // The second workbook is compared, not the first: shapes, strings or formats kept from the first
  // drawing would show in it.
  EXPECT_EQ(stream(folder / "second.xls"), stream(folder / "fresh.xls"));
  // Without this locale on the system setlocale returns null and changes nothing, and this part is
  // left out.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
    ASSERT_TRUE(WriteWorkbook(script, folder / "german.xls"));
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(stream(folder / "german.xls"), stream(folder / "fresh.xls"));
  }
}

}  // namespace

namespace {

// Continuous mode stacks the pages on one sheet: the second page's text lies below the first's.
TEST_F(WorkbookRecords, ContinuousPagesShareOneSheet) {
  const fs::path path = Write(kPage + TableScript(1440, 1440, {{"p1"}}) + "EndPage 0\n" + kPage +
                                  TableScript(1440, 1440, {{"p2"}}) + "EndPage 1\n",
                              ExcelWriter::kContinuous);
  const std::string dump = exceltest::XlrdDump(path);
  EXPECT_TRUE(exceltest::Has(dump, "sheets 1")) << dump;
  const size_t first = dump.find(" text p1 "), second = dump.find(" text p2 ");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  int row1 = 0, row2 = 0;
  // The search found the text in the middle of its line; rfind goes back to the "cell" that starts
  // the line, and the row number is read from there.
  std::sscanf(dump.c_str() + dump.rfind("cell", first), "cell 0 %d", &row1);
  std::sscanf(dump.c_str() + dump.rfind("cell", second), "cell 0 %d", &row2);
  // 12,960 twips are about 43 rows of 300. The test asks for more than 30 and so does not depend
  // on the exact height of the rows between.
  EXPECT_GT(row2, row1 + 30) << dump;  // a page of 12,960 twips lies between them
}

// Rows beyond a sheet's 65,536 and shapes beyond id 65,500 are left out and said so; the workbook
// stays sound.
TEST(ExcelWriterLimits, WhatIsBeyondTheFormatsLimitsIsLeftOutAndReported) {
  oletest::TempFolder folder;
  ExcelWriter w;
  ASSERT_TRUE(w.Open(exceltest::U16((folder / "limits.xls").string()).c_str(), 0));
  w.BeginPage(12240, 15840, 1440, 1440, 1440, 1440);
  MSWordCharFormat f = exceltest::Format();
  w.SetCharFormat(&f);
  MSWordParaFormat p;
  p.left = 1440;
  p.top = 1440;
  p.right = 3000;
  p.bottom = 1700;
  int refused = 0;
  // A paragraph takes a row, so the last ten find the sheet full. BeginParagraph then returns
  // false, and the text and the end are skipped with it.
  for (int i = 0; i < 65536 + 10; ++i) {
    if (!w.BeginParagraph(&p)) {
      ++refused;
      continue;
    }
    w.WriteText(u"x");
    w.EndParagraph(false);
  }
  EXPECT_EQ(refused, 10);
  w.SetLineStyle(12700, 0, 1, 2, 524288, 1, 0, 65536);
  w.SetFillStyle(0, 0, 65536, 0, 0, 2, nullptr, 0);
  int32_t last = 0;
  for (int i = 0; i < 64480; ++i) {
    w.BeginPath();
    w.MoveTo(2000, 2000);
    w.LineTo(3000, 2500);
    last = w.PaintPath(false, nullptr);
  }
  // The shape number returned runs on past the limit, which shows that the loop went far enough to
  // reach it.
  EXPECT_GT(last, ExcelOfficeDrawingObject::kMaxShapeId);
  w.EndPage(true);
  // One note for each kind of limit, however many rows or shapes were refused: ten paragraphs gave
  // a single note.
  ASSERT_EQ(w.Notes().size(), 2u);
  EXPECT_NE(w.Notes()[0].find("65,536"), std::string::npos);
  EXPECT_NE(w.Notes()[1].find("65500"), std::string::npos);
  EXPECT_TRUE(w.Close());
  bool noCells = true;
  EXPECT_TRUE(ExcelWorkbookCheck(folder / "limits.xls", &noCells));
  EXPECT_FALSE(noCells);
  // 65,536 rows in blocks of 32 make 2048 DBCELL records: the sheet is full to its last row, and
  // the refused paragraphs left no trace.
  EXPECT_EQ(Find(ReadRecords(folder / "limits.xls"), kDbCell).size(), 2048u);
}

}  // namespace

namespace {

// Calls out of order, brackets left open and extreme values: never a crash, always a sound workbook.
TEST_F(WorkbookRecords, OddCallsNeitherCrashNorSpoilTheWorkbook) {
  const std::string scripts[] = {
      // content before any page, cells outside tables, a table never ended
      "SetCharFormat {size=20}\nWriteText \"lost\"\nBeginCell\nEndCell {right=100}\nEndRow 300 1\n" +
          std::string("BeginPage 12240 15840 1440 1440 1440 1440\nBeginTable 0 0\nBeginRow\nBeginCell\n") +
          "BeginParagraph {}\nWriteText \"open\"\n",
      // extreme geometry and sizes
      "BeginPage 12240 15840 1440 1440 1440 1440\nBeginParagraph {left=-2000000000 top=2000000000 right=2000000000 "
      "bottom=-5 spaceAfter=-900 lineSpacing=100000}\nSetCharFormat {size=-4 spaceWidth=1 trailingSpacing=2000000000}\n"
      "WriteText \"far\"\nEndParagraph 0\nBeginTable -2000000000 2000000000\nBeginRow\nBeginCell\nEndCell {left=5 "
      "right=-5 rowSpan=-3 columnSpan=1000}\nEndRow -400 1\nEndTable\nEndPage 1\n",
      // a text box that is never ended, a picture that is not a picture, a path without points
      "BeginPage 12240 15840 1440 1440 1440 1440\nBeginTextBox {left=100 top=100 right=50 bottom=50}\n"
      "BeginParagraph {}\nWriteText \"boxed\"\nInsertImage {left=0 top=0 right=10 bottom=10 format=1 "
      "data=hex:00010203} -\nBeginPath\nPaintPath 1 -\nEndPage 1\n",
  };
  // The second set of flags sends the same calls through continuous pages and through placing
  // tables without a grid.
  for (int32_t flags : {0, ExcelWriter::kContinuous | ExcelWriter::kGridOff})
    for (const std::string& script : scripts) {
      const fs::path path = folder_ / ("odd" + std::to_string(++count_) + ".xls");
      // The script runs twice in one workbook, so its second half starts with whatever the first
      // left open, such as a table without its end.
      EXPECT_TRUE(WriteWorkbook(script + script, path, flags)) << script;
      EXPECT_TRUE(ExcelWorkbookCheck(path, nullptr)) << script;
      // XlrdDump itself expects the reader to end without an error; the text it returns only has
      // to be there.
      EXPECT_FALSE(exceltest::XlrdDump(path).empty());
    }
}

}  // namespace
