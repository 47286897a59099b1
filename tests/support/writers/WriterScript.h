#pragma once
// A writer call script: the calls an MSWordWriter receives, in order, with their arguments and
// records. Scripts are recorded from real callers (RecordingWriter), written by hand in tests as
// text, and replayed onto any writer.
//
// Text form, one call per line ('#' starts a comment):
//   Open "out.rtf" 0
//   BeginPage 12240 15840 1417 1417 720 1417
//   SetCharFormat {size=24 face="Arial" bold=1 link="http://a.example/"}
//   WriteText "caf\u00e9 {x}"
//   InsertImage {left=100 top=100 right=1540 bottom=1540 pixelWidth=8 pixelHeight=8 format=2
//                data=file:pic.png} -
// Arguments are positional in declaration order: numbers (decimal or 0x hex), booleans (0/1),
// strings in double quotes (escapes \\ \" \n \r \t \xHH \uXXXX \u{X...}), '-' for a null text,
// link or picture, pictures as hex:<digits> or file:<path>, records in braces with only the
// fields that differ from the record's defaults. A picture size of '*' means "all the bytes".
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "MSWordWriter.h"

enum class WriterOp {
  Open, Close, SetApplicationName, SetKeywords, SetAuthor, SetSubject, SetTitle, Succeeded,
  BeginPage, EndPage, BeginPath, PaintPath, MoveTo, LineTo, CurveTo, ClosePath, SetCharFormat,
  BeginParagraph, WriteText, EndParagraph, BeginTextBox, EndTextBox, InsertImage, WriteTextShape,
  SetLineStyle, SetFillStyle, BeginTable, EndTable, BeginRow, EndRow, BeginCell, EndCell,
  SetCellPadding, BeginFlowRegion, EndFlowRegion,
};

// One call. Each operation has at most one argument of each kind besides numbers, so every kind
// has one slot; numbers (and booleans as 0/1) are kept in argument order.
struct WriterCall {
  WriterOp op = WriterOp::Close;
  std::vector<int32_t> numbers;
  std::optional<std::u16string> text;
  std::optional<std::string> link;
  std::optional<std::vector<uint8_t>> picture;  // SetFillStyle's picture bytes
  MSWordCharFormat charFormat;
  std::optional<std::string> charFormatLink;
  MSWordParaFormat paraFormat;
  MSWordTextBox textBox;
  MSWordImage image;  // data and dataSize are taken from imageData when replayed
  std::vector<uint8_t> imageData;
  MSWordTableCell cell;
  bool nullRecord = false;  // the record argument was a null pointer
};

using WriterScript = std::vector<WriterCall>;

class WriterScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a script; file: pictures are relative to baseDir. Throws WriterScriptError naming the line.
WriterScript ParseWriterScript(std::string_view text, const std::string& baseDir = {});
// The canonical text: one call per line, records with only their non-default fields.
std::string FormatWriterScript(const WriterScript& script);
std::string FormatWriterCall(const WriterCall& call);
const char* WriterOpName(WriterOp op);

// Puts an Open (of the flags, to the file "x") first when the script starts with none; the other
// also puts a Close last when it ends with none.
void AddMissingOpen(WriterScript& calls, int32_t flags);
void AddMissingOpenAndClose(WriterScript& calls, int32_t flags);

struct WriterReplayResult {
  bool opened = false;
  std::optional<bool> succeeded;  // each Succeeded answer overwrites it
  bool closed = true;             // false when any Close answered false
};

// Makes the calls in order. outputPath, when given, replaces the path of every Open. Stops after
// an Open that fails, as a writer's caller must.
WriterReplayResult ReplayWriterScript(const WriterScript& script, MSWordWriter& writer,
                                      const std::u16string* outputPath = nullptr);
