// What programs we did not write make of the RTF files: LibreOffice (as OpenDocument and as
// plain text) and unrtf. LibreOffice takes seconds to start, so every document goes through one
// conversion call per format.
#include "RTFTestSupport.h"
#include "ShellCommand.h"
#include "ReaderOutput.h"

namespace {

namespace fs = std::filesystem;
using writer_script::ExpectInOrder;
using writer_script::Lines;

const char kTextDocument[] = R"(
SetTitle "Tïtle 中 {1}"
SetAuthor "Äuthor"
SetApplicationName "Vozivo ZAR Odizu 1.0.0.0"
BeginPage 12240 15840 1417 1417 720 1417
BeginFlowRegion 1417 1417 11520 14423
BeginParagraph {spaceAfter=120}
SetCharFormat {face="Liberation Serif" family=1}
WriteText "Plain words, "
SetCharFormat {face="Liberation Serif" family=1 bold=1}
WriteText "bold words"
SetCharFormat {face="Liberation Serif" family=1}
WriteText " and "
SetCharFormat {face="Liberation Serif" family=1 italic=1}
WriteText "italic words"
SetCharFormat {face="Liberation Serif" family=1}
WriteText "."
EndParagraph 0
BeginParagraph {}
SetCharFormat {face="Ärial" family=2 link="http://example.com/page"}
WriteText "a link"
SetCharFormat {face="Ärial" family=2}
WriteText " then café 中文 가 😀 {braces} \\back"
EndParagraph 0
EndFlowRegion
EndPage 0
BeginPage 15840 12240 1417 1417 720 1417
BeginFlowRegion 1417 1417 15120 10823
BeginParagraph {}
SetCharFormat {face="Liberation Serif" family=1 link="bkm://bkmpage0"}
WriteText "Second page"
EndParagraph 0
EndFlowRegion
EndPage 1
Succeeded
)";

// A cell's content: a flow region with one paragraph, styled as the export driver styles it.
std::string Cell(const std::string& text, const std::string& record) {
  return "BeginCell\nBeginFlowRegion 0 0 1000 400\nBeginParagraph {}\n"
         "SetLineStyle 0 0 1 2 524288 0 0 65536\nSetFillStyle 1 0 65536 0 0 2 - 0\n"
         "SetCharFormat {size=20 face=\"Liberation Sans\" family=2}\nWriteText \"" +
         text + "\"\nEndParagraph 0\nEndFlowRegion\nEndCell " + record + "\n";
}

std::string TableDocument() {
  const std::string border = "leftWidth=15 topWidth=15 rightWidth=15 bottomWidth=15";
  return "BeginPage 12240 15840 1417 1417 720 1417\n"
         "BeginTextBox {left=1417 top=2000 right=6000 bottom=3000 fitToText=1}\n"
         "BeginTable 1417 2000\nBeginRow\n"
         // An empty corner cell first: the table must still be one.
         "BeginCell\nEndCell {right=1500 " + border + "}\n" + Cell("B0", "{left=1500 right=3000 " + border + "}") +
         Cell("C0", "{left=3000 right=4500 " + border + "}") + "EndRow 400 0\nBeginRow\n" +
         Cell("A1 spans two columns", "{right=3000 " + border + " columnSpan=2}") +
         Cell("C1 spans two rows", "{left=3000 right=4500 shading=0x00FFFF " + border + " rowSpan=2}") +
         "EndRow 400 0\nBeginRow\n" + Cell("A2", "{right=1500 " + border + "}") +
         Cell("B2", "{left=1500 right=3000 " + border + "}") +
         "BeginCell\nEndCell {left=3000 right=4500 " + border + " mergeContinuation=1}\n"
         "EndRow 400 1\nEndTable\nEndTextBox\nEndPage 1\n";
}

const char kGraphicsDocument[] = R"(
BeginPage 12240 15840 1417 1417 720 1417
BeginTextBox {left=1417 top=1417 right=8000 bottom=3000 hasBorder=1 borderColor=0x0000FF borderWidth=20 fitToText=1}
BeginFlowRegion 1417 1417 8000 3000
BeginParagraph {}
SetLineStyle 0 0 1 2 524288 0 0 65536
SetFillStyle 1 0 65536 0 0 2 - 0
SetCharFormat {face="Liberation Serif" family=1}
WriteText "Boxed text"
EndParagraph 0
EndFlowRegion
EndTextBox
SetLineStyle 12700 0 1 2 524288 1 0xFF0000 65536
SetFillStyle 1 0x00FF00 65536 0 0 2 - 0
BeginPath
MoveTo 6000 7000
LineTo 9000 7000
LineTo 9000 9000
CurveTo 8000 9500 7000 9500 6000 9000
ClosePath
PaintPath 0 -
SetLineStyle 0 0 1 2 524288 0 0 65536
SetFillStyle 1 0 65536 0 0 2 - 0
InsertImage {left=1417 top=7000 right=2857 bottom=8080 pixelWidth=8 pixelHeight=6 format=2 zOrder=5 inFront=1 data=file:red.png} -
InsertImage {left=3000 top=7000 right=4440 bottom=8080 pixelWidth=8 pixelHeight=6 format=1 zOrder=6 data=file:blue.jpg} -
WriteTextShape 1417 10000 5000 10500 {size=28 face="Liberation Sans" bold=1} 5898240 7 "Rotated" -
EndPage 1
)";

fs::path WriteDocuments() {
  const fs::path dir = rtf_test::TempDir() / "readers";
  fs::create_directories(dir);
  int status = -1;
  rtf_test::Run("convert -size 8x6 xc:red " + (rtf_test::TempDir() / "red.png").string() +
                    " && convert -size 8x6 xc:blue " + (rtf_test::TempDir() / "blue.jpg").string(),
                &status);
  EXPECT_EQ(status, 0) << "ImageMagick made no pictures";
  rtf_test::WriteRtf(kTextDocument, "readers/text");
  rtf_test::WriteRtf(TableDocument(), "readers/table");
  rtf_test::WriteRtf(kGraphicsDocument, "readers/graphics");
  return dir;
}

// One LibreOffice call converting every document of the folder; false when it failed.
bool ConvertAll(const fs::path& dir, const std::string& format) {
  const fs::path home = rtf_test::TempDir() / "office";
  return testsupport::RunLibreOffice(dir, home,
                                     "--convert-to '" + format + "' --outdir " + testsupport::Quote(dir.string()) +
                                         " text.rtf table.rtf graphics.rtf") == 0;
}

TEST(RTFReaders, LibreOfficeReadsTextFormatsLinksTablesAndShapes) {
  const fs::path dir = WriteDocuments();
  ASSERT_TRUE(ConvertAll(dir, "odt"));
  ASSERT_TRUE(ConvertAll(dir, "txt:Text (encoded):UTF8"));
  int status = -1;
  const std::string script = WRITER_TEST_TOOLS "/odt_summary.py";
  const auto summary = [&](const char* name) {
    return Lines(rtf_test::Run("/usr/bin/python3 " + script + " " + (dir / name).string(), &status));
  };

  ExpectInOrder(summary("text.odt"),
                {"title Tïtle 中 {1}", "pages 2", "p Plain words, bold words and italic words.", "bold bold words",
                 "italic italic words", "p a link then café 中文 가 😀 {braces} \\back",
                 "link http://example.com/page a link", "p Second page", "link #bkmpage0 Second page"},
                "text.odt");
  const std::vector<std::string> fonts = summary("text.odt");
  EXPECT_NE(std::find(fonts.begin(), fonts.end(), "font Ärial"), fonts.end());
  ExpectInOrder(summary("table.odt"),
                {"pages 1", "textbox", "table", "row", "cell 1x1 ", "cell 1x1 B0", "cell 1x1 C0", "row",
                 "cell 2x1 A1 spans two columns", "covered",
                 "cell 1x2 C1 spans two rows", "row", "cell 1x1 A2", "cell 1x1 B2", "covered"},
                "table.odt");
  ExpectInOrder(summary("graphics.odt"),
                {"pages 1", "textbox", "p Boxed text",
                 "shape M 0 0 L 3000 0 3000 2000 C 2000 2500 1000 2500 0 2000 N", "image image/png",
                 "image image/jpeg", "fontwork Rotated"},
                "graphics.odt");

  ExpectInOrder(Lines(rtf_test::ReadFile(dir / "text.txt")),
                {"Plain words, bold words and italic words.", "a link then café 中文 가 😀 {braces} \\back",
                 "Second page"},
                "text.txt");
  ExpectInOrder(Lines(rtf_test::ReadFile(dir / "table.txt")),
                {"B0", "C0", "A1 spans two columns", "C1 spans two rows", "A2", "B2"},
                "table.txt");
}

// A frame written between two paragraphs stands beside the second, placed from it: when
// LibreOffice sets the paragraph above on more lines than the page did, the frame goes down with
// the text, not over the lines that now stand where the page had it.
TEST(RTFReaders, AFrameBetweenParagraphsGoesDownWithTheTextAboveIt) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "wording ";
  const std::string script = R"(
BeginPage 12240 15840 1440 1440 1440 1440
BeginFlowRegion 1440 1440 10800 14400
BeginParagraph {top=1440 lineSpacing=280}
SetLineStyle 0 0 1 2 524288 0 0 65536
SetFillStyle 1 0 65536 0 0 2 - 0
SetCharFormat {size=24 face="Liberation Serif" family=1}
WriteText ")" + words + R"("
EndParagraph 0
BeginTextBox {left=6500 top=1800 right=10800 bottom=2400 fitToText=1}
BeginFlowRegion 6500 1800 10800 2400
BeginParagraph {}
SetFillStyle 1 0 65536 0 0 2 - 0
WriteText "Framed"
EndParagraph 0
EndFlowRegion
EndTextBox
BeginParagraph {top=1800 lineSpacing=280}
SetFillStyle 1 0 65536 0 0 2 - 0
WriteText "Second"
EndParagraph 0
EndFlowRegion
EndPage 1
)";
  const fs::path dir = rtf_test::TempDir() / "anchored";
  fs::create_directories(dir);
  rtf_test::WriteRtf(script, "anchored/anchored");
  const fs::path home = rtf_test::TempDir() / "office";
  std::string log;
  ASSERT_EQ(testsupport::RunLibreOffice(dir, home, "--convert-to pdf --outdir " + testsupport::Quote(dir.string()) +
                                                      " anchored.rtf",
                                        &log),
            0)
      << log;
  int status = -1;
  // Each word's top on the page, from poppler's boxes.
  const std::string boxes = rtf_test::Run("pdftotext -bbox " + (dir / "anchored.pdf").string() + " -", &status);
  ASSERT_EQ(status, 0);
  std::vector<std::pair<std::string, double>> tops;
  for (const std::string& line : Lines(boxes)) {
    const size_t at = line.find("yMin=\"");
    const size_t end = line.find("</word>");
    if (at == std::string::npos || end == std::string::npos) continue;
    const size_t text = line.find('>') + 1;
    tops.emplace_back(line.substr(text, end - text), std::stod(line.substr(at + 6)));
  }
  double lastWording = -1, framed = -1, second = -1;
  for (const auto& [word, top] : tops) {
    if (word == "wording") lastWording = std::max(lastWording, top);
    if (word == "Framed") framed = top;
    if (word == "Second") second = top;
  }
  ASSERT_GT(lastWording, 100.0) << boxes;  // the first paragraph takes several lines
  ASSERT_GT(second, lastWording) << boxes;
  EXPECT_GT(framed, lastWording) << boxes;
  EXPECT_NEAR(framed, second, 14.0) << boxes;
}

// unrtf leaves out everything inside shapes (text boxes, so also tables); it reads the text.
TEST(RTFReaders, UnrtfReadsTheTextAndTheFontTable) {
  const fs::path dir = WriteDocuments();
  int status = -1;
  const std::string html = rtf_test::Run("unrtf --html " + (dir / "text.rtf").string() + " 2>&1", &status);
  EXPECT_EQ(status, 0);
  for (const char* expected : {"font table contains 3 fonts total", "Plain words, <b>bold words</b>",
                               "<i>italic words</i>", "caf&eacute; &#20013;&#25991; &#44032;",
                               "&#55357;&#56832; {braces} \\back", "Second page"})
    EXPECT_NE(html.find(expected), std::string::npos) << expected << "\n" << html;
}

}  // namespace
