// What programs we did not write make of the Word documents: python3-olefile (the container and
// the summary information), antiword (the text) and LibreOffice (as text, as OpenDocument and as
// PDF, then read by poppler). LibreOffice takes seconds to start, so every document goes through
// one conversion call per format, all in one test.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "../../support/OlefileDump.h"
#include "ReaderOutput.h"
#include "WordTestUtil.h"
#include "WriterScript.h"

namespace fs = std::filesystem;
using writer_script::ExpectInOrder;
using writer_script::Lines;

namespace {

// Two pages of running text: bold and italic runs, a link, a link to a page, then a positioned
// paragraph.
std::string TextDocument() {
  std::string filler;
  for (int i = 0; i < 12; ++i)
    filler += "BeginParagraph {spaceAfter=120}\nSetCharFormat {size=22 face=\"Liberation Serif\"}\n"
              "WriteText \"Filler paragraph number " + std::to_string(i) +
              " carries a line of ordinary words for the readers to find again later.\"\n"
              "EndParagraph 0\n";
  return R"(
SetTitle "Tïtle 中"
SetAuthor "Äuthor"
SetApplicationName "Vozivo ZAR Odizu 6.3"
BeginPage 12240 15840 1417 1417 720 1417
BeginFlowRegion 1417 1417 11520 14423
BeginParagraph {spaceAfter=120}
SetCharFormat {size=24 face="Liberation Serif" family=1}
WriteText "Plain words, "
SetCharFormat {size=24 face="Liberation Serif" family=1 bold=1}
WriteText "bold words"
SetCharFormat {size=24 face="Liberation Serif" family=1}
WriteText " and "
SetCharFormat {size=24 face="Liberation Serif" family=1 italic=1}
WriteText "italic words"
SetCharFormat {size=24 face="Liberation Serif" family=1}
WriteText "."
EndParagraph 0
BeginParagraph {}
SetCharFormat {size=24 face="Liberation Sans" family=2 link="http://example.com/page"}
WriteText "a link"
SetCharFormat {size=24 face="Liberation Sans" family=2}
WriteText " then café 中文"
EndParagraph 0
)" + filler + R"(EndFlowRegion
EndPage 0
BeginPage 12240 15840 1417 1417 720 1417
BeginFlowRegion 1417 1417 11520 14423
BeginParagraph {}
SetCharFormat {size=24 face="Liberation Serif" family=1 link="bkm://bkmpage0"}
WriteText "Back to page one"
EndParagraph 0
EndFlowRegion
BeginParagraph {left=1417 top=9000 right=9000 bottom=9400}
SetCharFormat {size=24 face="Liberation Sans" family=2}
WriteText "A positioned frame"
EndParagraph 0
EndPage 1
Succeeded
)";
}

std::string Cell(const std::string& text, const std::string& record, int left, int right, int top) {
  std::string region = std::to_string(1417 + left) + " " + std::to_string(top) + " " +
                       std::to_string(1417 + right) + " " + std::to_string(top + 400);
  return "BeginCell\nBeginFlowRegion " + region + "\nBeginParagraph {left=" +
         std::to_string(1417 + left) + " top=" + std::to_string(top) + " right=" +
         std::to_string(1417 + right) + " bottom=" + std::to_string(top + 300) +
         "}\nSetCharFormat {size=20 face=\"Liberation Sans\" family=2}\nWriteText \"" + text +
         "\"\nEndParagraph 1\nEndFlowRegion\nEndCell " + record + "\n";
}

// A table with a cell over two rows and a shaded cell, wrapped in a text box.
std::string TableDocument() {
  const std::string border = "hasLeft=1 hasTop=1 hasRight=1 hasBottom=1 leftWidth=15 topWidth=15 rightWidth=15 bottomWidth=15";
  return "BeginPage 12240 15840 1417 1417 720 1417\n"
         "BeginTextBox {left=1417 top=2000 right=6000 bottom=3000 innerLeft=1417 innerTop=2000 "
         "innerRight=6000 innerBottom=3000 fitToText=1 alignment=0}\n"
         "BeginTable 1417 2000\nBeginRow\n" +
         Cell("A1 wide", "{right=3000 " + border + "}", 0, 3000, 2000) +
         Cell("C1 spans two rows", "{left=3000 right=4500 shading=0x00FFFF " + border + " rowSpan=2}", 3000, 4500, 2000) +
         "EndRow 400 0\nBeginRow\n" + Cell("A2", "{right=1500 " + border + "}", 0, 1500, 2400) +
         Cell("B2", "{left=1500 right=3000 " + border + "}", 1500, 3000, 2400) +
         "BeginCell\nEndCell {left=3000 right=4500 " + border + " mergeContinuation=1}\n"
         "EndRow 400 1\nEndTable\nEndTextBox\nEndPage 1\n";
}

// Pictures, a text box, a turned text shape, a filled curve and a path of 10,000 points.
std::string GraphicsDocument() {
  std::string path = "SetLineStyle 12700 0 2 2 524288 1 0x0000FF 65536\nSetFillStyle 0 0 65536 0 0 2 - 0\n"
                     "BeginPath\nMoveTo 1417 12000\n";
  for (int i = 1; i < 10000; ++i)
    path += "LineTo " + std::to_string(1417 + i) + " " + std::to_string(12000 + (i % 2) * 300) + "\n";
  path += "PaintPath 0 -\n";
  return R"(
BeginPage 12240 15840 1417 1417 720 1417
BeginTextBox {left=1417 top=1417 right=8000 bottom=3000 innerLeft=1417 innerTop=1417 innerRight=8000 innerBottom=3000 hasBorder=1 borderColor=0x0000FF borderWidth=20 fitToText=1}
BeginParagraph {left=1417 top=1417 right=8000 bottom=1800}
SetCharFormat {size=24 face="Liberation Serif" family=1}
WriteText "Boxed text"
EndParagraph 0
EndTextBox
SetLineStyle 12700 0 1 2 524288 1 0x0000FF 65536
SetFillStyle 1 0x00FF00 65536 0 0 2 - 0
BeginPath
MoveTo 6000 7000
LineTo 9000 7000
LineTo 9000 9000
CurveTo 8000 9500 7000 9500 6000 9000
ClosePath
PaintPath 0 "http://example.com/shape"
SetLineStyle 0 0 1 2 524288 0 0 65536
SetFillStyle 1 0 65536 0 0 2 - 0
InsertImage {left=1417 top=4000 right=2857 bottom=5080 pixelWidth=64 pixelHeight=48 format=2 zOrder=5 inFront=1 data=file:picture.png} "http://example.com/picture"
InsertImage {left=3000 top=4000 right=4200 bottom=4900 pixelWidth=80 pixelHeight=60 format=1 zOrder=6 data=file:picture.jpg} "bkm://bkmpage0"
SetFillStyle 1 0 65536 0 0 2 - 0
WriteTextShape 6000 4000 9000 4600 {size=36 face="Liberation Sans" bold=1} 5898240 7 "Turned" -
)" + path + "EndPage 1\nSucceeded\n";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The content.xml of an OpenDocument file.
std::string OdtContent(const fs::path& odt) {
  std::string content;
  testsupport::Run("/usr/bin/python3 -c 'import sys, zipfile; "
                   "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(\"content.xml\").decode())' " +
                       testsupport::Quote(odt.string()),
                   &content);
  return content;
}

class Documents {
 public:
  Documents() {
    Write(TextDocument(), "text", true);
    Write(TableDocument(), "table", true);
    Write(GraphicsDocument(), "graphics", true);  // its path of 10,000 points, though longer than Word
                                                  // draws whole, costs no document
  }
  const fs::path& Folder() const { return folder_.path(); }
  fs::path operator/(const std::string& name) const { return folder_ / name; }

  // One LibreOffice call for every document; false when it failed.
  bool ConvertAll(const std::string& format) const {
    fs::path home = folder_ / "office";
    std::string command = "cd " + testsupport::Quote(Folder().string()) + " && HOME=" + home.string() +
                          " timeout 600 soffice --headless -env:UserInstallation=file://" + home.string() +
                          "/profile --convert-to '" + format + "' --outdir . text.doc table.doc graphics.doc";
    return testsupport::Run(command) == 0;
  }

 private:
  void Write(const std::string& script, const std::string& name, bool complete) {
    WriterScript calls = ParseWriterScript(script, VOZIVO_TEST_DATA "/writers/word");
    std::string path = (folder_ / (name + ".doc")).string();
    std::u16string path16(path.begin(), path.end());
    WriterCall open;
    open.op = WriterOp::Open;
    open.numbers = {0};
    open.text = path16;
    calls.insert(calls.begin(), open);
    calls.push_back(WriterCall{});  // Close
    DocWriter writer;
    WriterReplayResult result = ReplayWriterScript(calls, writer);
    EXPECT_TRUE(result.opened && result.closed) << name;
    EXPECT_EQ(result.succeeded.value_or(true), complete) << name;
  }

  oletest::TempFolder folder_;
};

}  // namespace

TEST(DocReaders, OlefileFindsExactlyTheStreamsAndTheSummary) {
  Documents docs;
  for (const char* name : {"text.doc", "table.doc", "graphics.doc"}) {
    testsupport::OlefileDump dump = testsupport::ReadWithOlefile((docs / name).string());
    ASSERT_TRUE(dump.ok) << name << "\n" << dump.output;
    std::vector<std::string> streams;
    for (const auto& [stream, info] : dump.streams) streams.push_back(stream);
    EXPECT_EQ(streams, (std::vector<std::string>{"1Table", "WordDocument", "\\1CompObj",
                                                 "\\5DocumentSummaryInformation", "\\5SummaryInformation"}))
        << name;
    EXPECT_EQ(dump.meta["revision_number"], "1") << name;
  }
  testsupport::OlefileDump text = testsupport::ReadWithOlefile((docs / "text.doc").string());
  EXPECT_EQ(text.meta["title"], "Tïtle 中");
  EXPECT_EQ(text.meta["author"], "Äuthor");
  EXPECT_EQ(text.meta["creating_application"], "Vozivo ZAR Odizu 6.3");
  EXPECT_EQ(text.meta["num_pages"], "2");
}

TEST(DocReaders, AntiwordPrintsTheText) {
  Documents docs;
  std::string out;
  ASSERT_EQ(testsupport::Run("antiword -w 0 " + testsupport::Quote((docs / "text.doc").string()), &out), 0) << out;
  for (const char* part : {"Plain words, bold words and italic words.", "a link then café",
                           "Filler paragraph number 11", "Back to page one", "A positioned frame"})
    EXPECT_TRUE(Contains(out, part)) << part << "\n" << out;
  ASSERT_EQ(testsupport::Run("antiword -w 0 " + testsupport::Quote((docs / "graphics.doc").string()), &out), 0) << out;
  EXPECT_TRUE(Contains(out, "Boxed text")) << out;
  // One small table: its text stream is padded out of the compound file's mini stream.
  ASSERT_EQ(testsupport::Run("antiword -w 0 " + testsupport::Quote((docs / "table.doc").string()), &out), 0) << out;
  EXPECT_TRUE(Contains(out, "A1 wide")) << out;
}

TEST(DocReaders, LibreOfficeReadsTextLinksTablesFramesAndPictures) {
  Documents docs;
  ASSERT_TRUE(docs.ConvertAll("odt"));
  ASSERT_TRUE(docs.ConvertAll("txt:Text (encoded):UTF8"));
  ASSERT_TRUE(docs.ConvertAll("pdf"));
  std::string out;
  auto summary = [&](const char* name) {
    testsupport::Run("/usr/bin/python3 " WRITER_TEST_TOOLS "/odt_summary.py " +
                         testsupport::Quote((docs / name).string()),
                     &out);
    return Lines(out);
  };
  ExpectInOrder(summary("text.odt"),
                {"title Tïtle 中", "pages 2", "p Plain words, bold words and italic words.", "bold bold words",
                 "italic italic words", "p a link then café 中文", "link http://example.com/page a link",
                 "p Back to page one", "link #bkmpage0 Back to page one", "textbox", "p A positioned frame"},
                "text.odt");
  ExpectInOrder(summary("table.odt"),
                {"pages 1", "textbox", "table", "row", "cell 2x1 A1 wide", "covered", "cell 1x2 C1 spans two rows",
                 "row", "cell 1x1 A2", "cell 1x1 B2", "covered"},
                "table.odt");
  ExpectInOrder(summary("graphics.odt"),
                {"pages 1", "textbox", "p Boxed text", "image image/png", "image image/jpeg", "fontwork Turned"},
                "graphics.odt");
  std::vector<std::string> graphics = summary("graphics.odt");
  EXPECT_EQ(std::count_if(graphics.begin(), graphics.end(),
                          [](const std::string& l) { return l.rfind("shape ", 0) == 0; }),
            2)
      << "the curve and the long path";
  std::string content = OdtContent(docs / "table.odt");
  EXPECT_TRUE(Contains(content, "fo:background-color=\"#ffff00\"")) << "the shaded cell";
  content = OdtContent(docs / "graphics.odt");
  EXPECT_TRUE(Contains(content, "<draw:a xlink:type=\"simple\" xlink:href=\"http://example.com/picture\"")) << "the picture's link";
  EXPECT_TRUE(Contains(content, "<draw:a xlink:type=\"simple\" xlink:href=\"#bkmpage0\"")) << "a picture's link to a page";

  ExpectInOrder(Lines(ReadFile(docs / "text.txt")),
                {"Plain words, bold words and italic words.", "a link then café 中文", "Back to page one"},
                "text.txt");

  struct Pdf {
    const char* name;
    const char* pages;
    int images;
  } pdfs[] = {{"text.pdf", "2", 0}, {"table.pdf", "1", 0}, {"graphics.pdf", "1", 2}};
  for (const Pdf& pdf : pdfs) {
    std::string info, images, text;
    testsupport::Run("pdfinfo " + testsupport::Quote((docs / pdf.name).string()), &info);
    EXPECT_TRUE(Contains(info, std::string("Pages:           ") + pdf.pages)) << pdf.name << "\n" << info;
    testsupport::Run("pdfimages -list " + testsupport::Quote((docs / pdf.name).string()), &images);
    EXPECT_EQ(int(Lines(images).size()) - 2, pdf.images) << pdf.name << "\n" << images;
  }
  std::string text;
  testsupport::Run("pdftotext " + testsupport::Quote((docs / "table.pdf").string()) + " -", &text);
  for (const char* cell : {"A1 wide", "C1 spans", "A2", "B2"}) EXPECT_TRUE(Contains(text, cell)) << cell << "\n" << text;
}
