// What programs we did not write make of the workbooks: python3-xlrd with formatting information
// (sheets, cell types and values, number formats, merged cells, fonts, borders, column widths),
// LibreOffice Calc (the grid of every sheet as CSV) and python3-olefile (the container and the
// summary information). LibreOffice takes seconds to start: one call for all sheets.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../../support/OlefileDump.h"
#include "ExcelTestUtil.h"
#include "ExcelWorkbookCheck.h"
#include "ReaderOutput.h"

namespace fs = std::filesystem;
using exceltest::Has;

namespace {

// The widths fall into three line styles: 15 gives thin (1), 40 medium (2) and 60 thick (5). The
// dump lists them as left, right, top, bottom, hence "border=1,1,2,5" in the expected lines.
const std::string kBorders =
    "hasLeft=1 hasTop=1 hasRight=1 hasBottom=1 leftWidth=15 topWidth=40 rightWidth=15 bottomWidth=60";

// The script of one table cell. An empty text leaves the paragraph out altogether, which is how
// the cells under a span are made. The text goes between the quotes unchanged, so a quote in it
// would end the string early; left and right count from the table's left edge.
std::string Cell(const std::string& text, int left, int right, const std::string& extra) {
  std::string s = "BeginCell\n";
  if (!text.empty())
    s += "BeginParagraph {alignment=0}\nSetCharFormat {size=20 face=\"Arial\"}\nWriteText \"" + text +
         "\"\nEndParagraph 0\n";
  return s + "EndCell {left=" + std::to_string(left) + " right=" + std::to_string(right) + " " + extra + "}\n";
}

// Two pages: free paragraphs and a table of numbers with a three-column span, shading and
// borders; then a picture, a shape, a text box, a string of 10,000 characters and 45 rows.
std::string TwoPageScript() {
  std::string s = R"(SetTitle "Quarterly figures"
SetAuthor "Ann Author"
SetApplicationName "Vozivo test"
BeginPage 12240 15840 1440 1440 1440 1440
BeginParagraph {left=1440 top=1440 right=9000 bottom=1740 lineSpacing=300}
SetCharFormat {size=28 face="Arial" bold=1}
WriteText "Report title"
EndParagraph 0
BeginParagraph {left=1440 top=1800 right=9000 bottom=2100 lineSpacing=300}
SetCharFormat {size=20 face="Times New Roman" italic=1}
WriteText "Second line"
EndParagraph 0
BeginTable 1440 3000
BeginRow
)";
  // The colour is written blue-green-red, so 0x00FFFF is yellow: palette entry 13, which the dump
  // shows as "fill=1/13".
  s += Cell("Item", 0, 2000, kBorders + " shading=0x00FFFF") + Cell("Amount", 2000, 4000, kBorders) +
       Cell("Note", 4000, 6000, kBorders);
  s += "EndRow 400 0\nBeginRow\n";
  s += Cell("Apples", 0, 2000, kBorders) + Cell("1,234.50", 2000, 4000, kBorders) + Cell("(12)", 4000, 6000, kBorders);
  s += "EndRow 400 0\nBeginRow\n";
  // The row still lists three cells under the span of three. The two empty ones carry the borders
  // and come back as blank cells of the merged range.
  s += Cell("Total spans three", 0, 2000, kBorders + " columnSpan=3") + Cell("", 2000, 4000, kBorders) +
       Cell("", 4000, 6000, kBorders);
  s += "EndRow 400 1\nEndTable\nEndPage 0\n";

  s += R"(BeginPage 12240 15840 1440 1440 1440 1440
BeginParagraph {left=1440 top=1440 right=9000 bottom=1740 lineSpacing=300}
SetCharFormat {size=20 face="Arial"}
WriteText ")";
  // Six ASCII characters that the script parser turns into one, so the cell holds 10,000
  // characters and not 60,000. At two bytes each they exceed the 8224 bytes a record can hold.
  for (int i = 0; i < 10000; ++i) s += "\\u4e2d";
  s += R"("
EndParagraph 0
SetLineStyle 0 0 1 2 524288 0 0 65536
SetFillStyle 1 0 65536 0 0 2 - 0
InsertImage {left=1440 top=2000 right=2880 bottom=3080 pixelWidth=64 pixelHeight=48 format=2 data=file:picture.png} -
SetLineStyle 12700 0 1 2 524288 1 0x0000FF 65536
SetFillStyle 1 0x00FF00 65536 0 0 2 - 0
BeginPath
MoveTo 6000 2000
LineTo 9000 2000
LineTo 9000 3000
ClosePath
PaintPath 0 -
BeginTextBox {left=3000 top=2000 right=5500 bottom=2800 innerLeft=3000 innerTop=2000 innerRight=5500 innerBottom=2800 hasBorder=1 borderWidth=20}
BeginParagraph {left=3000 top=2000 right=5500 bottom=2300}
SetCharFormat {size=20 face="Arial"}
WriteText "Boxed words"
EndParagraph 0
EndTextBox
)";
  std::vector<std::vector<std::string>> rows;
  // Quarters are exact in binary, so the number xlrd prints can be compared as text: row 7 must
  // read 7.25.
  for (int i = 1; i <= 45; ++i) rows.push_back({"Row " + std::to_string(i), std::to_string(i) + ".25"});
  s += exceltest::TableScript(1440, 4000, rows, 2000);
  s += "EndPage 1\nSucceeded\n";
  return s;
}

// One workbook serves all tests of the suite, because writing it and starting the readers is slow.
// The tests read the file and must leave it as it is. ok_ carries the result of the writing to
// them, so that each can stop before it blames a reader for a missing workbook.
class Workbook : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder comes first: Path() dereferences folder_, so it can be called only between this
    // line and the teardown.
    folder_ = new oletest::TempFolder;
    ok_ = exceltest::WriteWorkbook(TwoPageScript(), Path());
  }
  static void TearDownTestSuite() { delete folder_; }
  static fs::path Path() { return *folder_ / "figures.xls"; }
  static oletest::TempFolder* folder_;
  static bool ok_;
};
oletest::TempFolder* Workbook::folder_ = nullptr;
bool Workbook::ok_ = false;

// Expected lines are searched as parts of the dump, so those that stop early leave the rest of
// their line open. Fonts read height/weight/italic with ten units to the half-point: size 28 gives
// 280. The merged range is half-open, rows 7 to 8 and columns 0 to 3 meaning row 7 and columns 0
// to 2. Row 4 is 360 high because the table starts 1560 below the margin and four rows of 300 take
// 1200 of it.
TEST_F(Workbook, XlrdReadsSheetsCellsFormatsMergesFontsBordersAndWidths) {
  ASSERT_TRUE(ok_);
  EXPECT_TRUE(ExcelWorkbookCheck(Path(), nullptr));
  const std::string dump = exceltest::XlrdDump(Path());
  const std::vector<std::string> expected = {
      "sheets 2",
      // free paragraphs: one row each, in their own fonts
      "cell 0 0 0 text Report title | format=General font=200/400/0 halign=0 border=0,0,0,0 fill=0/64 rich=280/700/0/Arial",
      "cell 0 1 0 text Second line | format=General font=200/400/0 halign=0 border=0,0,0,0 fill=0/64 rich=200/400/1/Times New Roman",
      // the table in rows 5 to 7 (four rhythm rows and a gap above it), borders thin/medium/thick
      "cell 0 5 0 text Item | format=General font=200/400/0 halign=1 border=1,1,2,5 fill=1/13",
      "cell 0 5 1 text Amount | format=General font=200/400/0 halign=1 border=1,1,2,5 fill=0/64",
      "cell 0 6 0 text Apples",
      "cell 0 6 1 number 1234.5 | format=#,##0.00",
      "cell 0 6 2 number -12.0 | format=General",
      "cell 0 7 0 text Total spans three",
      "cell 0 7 1 blank  | format=General font=200/400/0 halign=1 border=1,1,2,5",
      "cell 0 7 2 blank  | format=General font=200/400/0 halign=1 border=1,1,2,5",
      "merged 0 7 8 0 3",
      "column 0 0 4603",
      "column 0 2 4603",
      "column 0 3 2230",
      "cell 1 0 0 text len10000:",
      "rowheight 0 4 360",
      "rowheight 0 5 400"};
  // The message shows the first 6000 characters of the dump, which also holds lines for the long
  // string and the 45 rows.
  for (const std::string& line : expected) EXPECT_TRUE(Has(dump, line)) << line << "\n" << dump.substr(0, 6000);
  // Every row of the long table: its text beside its number, 45 of them in order.
  int found = 0;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("cell 1 ", 0) == 0 && Has(line, "text Row ")) {
      std::istringstream words(line);
      std::string cell, s, kind, text;
      int r = 0, c = 0, n = 0;
      // "cell 1 r c text Row n" falls into seven words; the number belongs to the same row, one
      // column to the right.
      words >> cell >> s >> r >> c >> kind >> text >> n;
      EXPECT_EQ(n, found + 1) << line;
      const std::string number = "cell 1 " + std::to_string(r) + " " + std::to_string(c + 1) + " number " +
                                 std::to_string(n) + ".25 |";
      EXPECT_TRUE(Has(dump, number)) << number;
      ++found;
    }
  }
  // Without this count a dump with no matching line at all would pass the loop.
  EXPECT_EQ(found, 45);
}

TEST_F(Workbook, OlefileFindsTheWorkbookAndTheSummary) {
  ASSERT_TRUE(ok_);
  testsupport::OlefileDump dump = testsupport::ReadWithOlefile(Path().string());
  ASSERT_TRUE(dump.ok) << dump.output;
  std::vector<std::string> streams;
  for (const auto& [stream, info] : dump.streams) streams.push_back(stream);
  // The whole list is compared, so one stream more would fail as well. The summary stream's name
  // begins with the character of code 5, which the dump spells as a backslash and a 5.
  EXPECT_EQ(streams, (std::vector<std::string>{"Workbook", "\\5SummaryInformation"}));
  EXPECT_EQ(dump.meta["title"], "Quarterly figures");
  EXPECT_EQ(dump.meta["author"], "Ann Author");
  // The script sets one author, and the writer stores that name in both fields.
  EXPECT_EQ(dump.meta["last_saved_by"], "Ann Author");
  EXPECT_EQ(dump.meta["creating_application"], "Vozivo test");
}

TEST_F(Workbook, LibreOfficeCalcReadsTheExpectedGridSheetBySheet) {
  ASSERT_TRUE(ok_);
  const fs::path home = *folder_ / "office";
  std::string out;
  const int status = testsupport::RunLibreOffice(
      folder_->path(), home,
      "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1'"
      " --outdir csv figures.xls",
      &out);
  ASSERT_EQ(status, 0) << out;
  // A file that LibreOffice did not write reads as an empty string, which the assertions on first
  // and second then report together with the program's output.
  auto read = [&](const std::string& name) {
    std::ifstream in(*folder_ / "csv" / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string first = read("figures-Sheet1.csv"), second = read("figures-Sheet2.csv");
  ASSERT_FALSE(first.empty()) << out;
  std::vector<std::string> rows = writer_script::Lines(first);
  // The rows up to index 7 are used below, so a shorter file has to stop the test here.
  ASSERT_GE(rows.size(), 8u) << first;
  EXPECT_EQ(rows[0], "Report title,,");
  EXPECT_EQ(rows[1], "Second line,,");
  EXPECT_EQ(rows[5], "Item,Amount,Note");
  // The CSV holds the cells as displayed: "#,##0.00" brings back the comma of 1,234.50, which
  // therefore needs quotes, while "(12)" in the General format shows as -12.
  EXPECT_EQ(rows[6], "Apples,\"1,234.50\",-12");
  EXPECT_EQ(rows[7], "Total spans three,,");
  ASSERT_FALSE(second.empty()) << out;
  for (int i : {1, 32, 45}) EXPECT_TRUE(Has(second, "Row " + std::to_string(i) + "," + std::to_string(i) + ".25")) << second;

  // The drawing objects of the second sheet: the picture, the shape and the text box with its text.
  ASSERT_EQ(testsupport::RunLibreOffice(folder_->path(), home, "--convert-to ods --outdir ods figures.xls", &out), 0)
      << out;
  // An .ods file is a zip archive; Python takes the document's XML out of it so that the drawing
  // objects can be searched as text.
  std::string content;
  testsupport::Run("/usr/bin/python3 -c 'import sys, zipfile; "
                   "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(\"content.xml\").decode())' " +
                       testsupport::Quote((*folder_ / "ods" / "figures.ods").string()),
                   &content);
  EXPECT_TRUE(Has(content, "<draw:image")) << content.substr(0, 2000);
  // The path is stored from the shape's own corner: x from 6000 to 9000 and y from 2000 to 3000
  // become a width of 3000 and a height of 1000.
  EXPECT_TRUE(Has(content, "\"M 0 0 L 3000 0 3000 1000 Z N\""));
  EXPECT_TRUE(Has(content, ">Boxed words</text:span>"));
}

}  // namespace
