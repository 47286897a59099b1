/*
 * Runs writer scripts, a text form of document writer calls, through parsing, formatting and
 * replay, and compares the results as text. ParseWriterScript turns text into a list of records,
 * FormatWriterScript turns the list back into text, and ReplayWriterScript issues the records as
 * calls on a RecordingWriter, whose Text() is in the same notation. That shared notation lets one
 * string serve as the input and as the expected value of both ways out. The remaining cases cover
 * looser hand-written input, picture files, replay that is refused or redirected, and the messages
 * for bad input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "RecordingWriter.h"
#include "WriterScript.h"

namespace {

// Every operation once, in the canonical form (records show only their non-default fields).
const char kEveryCall[] = R"(Open "out.rtf" 0
SetTitle "Café \"quoted\" \\ back"
SetSubject "tab\there"
SetAuthor "😀 non-BMP and a lone \uD800 surrogate"
SetKeywords ""
SetApplicationName "Vozivo ZAR Odizu 1.0.0.1"
BeginPage 12240 15840 1417 1417 720 1417
SetLineStyle 9525 0 1 2 524288 1 255 65536
SetFillStyle 1 16777215 65536 2 1 2 hex:89504E47 *
BeginPath
MoveTo 10 20
LineTo -30 40
CurveTo 1 2 3 4 5 6
ClosePath
PaintPath 1 "http://a.example/?q={x}"
SetCharFormat {size=20 face="Ärial" panose=020B0604020202020204 family=2 signature=0x1,0x2,0x3,0x4,0x5,0xFFFFFFFF bold=1 color=0x123456 link="bkm://bkmpage2"}
BeginParagraph {left=1417 top=1417 right=10000 bottom=1700 firstLineIndent=-200 alignment=3}
WriteText "x"
EndParagraph 1
BeginTextBox {left=100 right=200 anchorId=3 hasBorder=1 alignment=1 fitToText=1}
EndTextBox
InsertImage {left=1 top=2 right=3 bottom=4 pixelWidth=2 pixelHeight=2 format=1 rotation=-5898240 inFront=1 data=hex:FFD8FF} -
WriteTextShape 1 2 3 4 {size=48} 5898240 7 "rotated" -
BeginTable 100 200
BeginRow
BeginCell
EndCell {right=2000 shading=0x00FF00 hasLeft=1 leftWidth=15 rowSpan=2 mergeContinuation=1}
EndRow 300 1
EndTable
SetCellPadding 1 2 3 4
BeginFlowRegion 1 2 3 4
EndFlowRegion
SetCharFormat -
Succeeded
EndPage 1
Close
)";

TEST(WriterScript, EveryCallSurvivesTextAndReplay) {
  const WriterScript script = ParseWriterScript(kEveryCall);
  // A wrong count stops the test here, before the long text comparisons, so a dropped or split
  // record shows up as a plain number.
  ASSERT_EQ(script.size(), 36u);  // every operation, and a null record
  EXPECT_EQ(FormatWriterScript(script), kEveryCall);

  RecordingWriter recorder;
  WriterReplayResult result = ReplayWriterScript(script, recorder);
  EXPECT_TRUE(result.opened);
  // Replay hands back the writer's answer to the Succeeded line as an optional, which lets a
  // script without that line be told apart from one whose answer was false.
  EXPECT_EQ(result.succeeded, std::optional<bool>(true));
  EXPECT_EQ(recorder.Text(), kEveryCall);
}

TEST(WriterScript, HandWrittenFormsBecomeCanonical) {
  const char* text =
      "# comment line\n"
      "\n"
      "  Open \"a\" 0x10   # trailing comment\n"
      "SetCharFormat { bold=1\n"
      "                 face=\"x\\u{1F600}\" color=-1 }\n"
      "WriteText \"\\x41\\u0042\\u{43}\"\n"
      "EndPage true\n"
      "SetLineStyle 0 0 0 0 0 0 0xFFFFFFFF 0\n";
  // Numbers come back in signed decimal, so 0x10 becomes 16 and 0xFFFFFFFF becomes -1. Fields take
  // a fixed order whatever the input order was: face is printed before bold here.
  EXPECT_EQ(FormatWriterScript(ParseWriterScript(text)),
            "Open \"a\" 16\n"
            "SetCharFormat {face=\"x😀\" bold=1 color=-1}\n"
            "WriteText \"ABC\"\n"
            "EndPage 1\n"
            "SetLineStyle 0 0 0 0 0 0 -1 0\n");
}

TEST(WriterScript, PicturesComeFromFilesBesideTheScript) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "writer-script-test";
  std::filesystem::create_directories(dir);
  // The length 6 is passed because the bytes contain a zero, where a plain C string would end. The
  // temporary stream is destroyed at the end of this statement, so the file is complete before the
  // parser reads it.
  std::ofstream(dir / "p.bin", std::ios::binary) << std::string("\x89PNG\0\x01", 6);
  const WriterScript script = ParseWriterScript(
      "InsertImage {format=2 data=file:p.bin} \"l\"\nSetFillStyle 1 0 0 1 1 2 file:p.bin *\n", dir.string());
  ASSERT_EQ(script[0].imageData.size(), 6u);
  EXPECT_EQ(script[0].image.dataSize, 6);
  // The parser adds the picture's byte count after the six numbers written in the script, so the
  // last number is 6 and not the 2 that stands before the file name.
  EXPECT_EQ(script[1].numbers.back(), 6);

  RecordingWriter recorder;
  ReplayWriterScript(script, recorder);
  // Pictures are recorded as hex whatever their source was. The format=2 of the input is missing
  // because it equals the field's default.
  EXPECT_EQ(recorder.Text(),
            "InsertImage {data=hex:89504E470001} \"l\"\n"
            "SetFillStyle 1 0 0 1 1 2 hex:89504E470001 *\n");
  std::filesystem::remove_all(dir);
}

TEST(WriterScript, ReplayStopsAtAFailedOpenAndCanRedirectTheOutput) {
  const WriterScript script = ParseWriterScript("Open \"old\" 3\nBeginPage 1 1 0 0 0 0\nClose\n");
  RecordingWriter refusing;
  refusing.openResult = false;
  EXPECT_FALSE(ReplayWriterScript(script, refusing).opened);
  // The refused Open is still recorded, but neither BeginPage nor Close follows it.
  EXPECT_EQ(refusing.Text(), "Open \"old\" 3\n");

  RecordingWriter failingClose;
  failingClose.closeResult = false;
  const std::u16string path = u"new";
  // The third argument replaces the path in the script's Open and leaves its second argument, 3,
  // as it was.
  WriterReplayResult result = ReplayWriterScript(script, failingClose, &path);
  EXPECT_FALSE(result.closed);
  // The script has no Succeeded line, so there is no answer to report even though Close failed.
  EXPECT_FALSE(result.succeeded.has_value());
  EXPECT_EQ(failingClose.Text(), "Open \"new\" 3\nBeginPage 1 1 0 0 0 0\nClose\n");
}

TEST(WriterScript, ErrorsNameTheLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Frobnicate", "line 1: unknown operation Frobnicate"},
      {"Close\nMoveTo 1", "line 2: missing argument"},
      {"MoveTo 1 2 3", "line 1: too many arguments"},
      {"MoveTo 1 x", "line 1: not a number: x"},
      {"MoveTo 1 99999999999", "line 1: number out of range: 99999999999"},
      {"EndPage 2", "line 1: not a boolean: 2"},
      {"WriteText \"abc", "line 1: unclosed string"},
      {"WriteText \"\\q\"", "line 1: unknown escape \\q"},
      {"SetCharFormat {size=1\nsizzle=2}", "line 2: unknown field sizzle"},
      {"SetCharFormat {size=1", "line 1: unclosed record"},
      {"SetCharFormat {panose=0102}", "line 1: panose takes 10 bytes"},
      {"SetFillStyle 1 0 0 0 0 2 png:00 *", "line 1: a picture is hex:<digits>, file:<path> or -: png:00"},
      {"InsertImage {data=file:/nonexistent/x.png} -", "line 1: cannot read picture file /nonexistent/x.png"},
  };
  // ADD_FAILURE does not leave the loop, so one input that is wrongly accepted does not hide the
  // results of the later ones.
  for (const auto& c : cases) {
    try {
      ParseWriterScript(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const WriterScriptError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.text;
    }
  }
}

}  // namespace
