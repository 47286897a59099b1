#include "RecordingWriter.h"

#include <cstring>

namespace {

std::optional<std::u16string> TextArg(const char16_t* text) {
  return text ? std::optional<std::u16string>(text) : std::nullopt;
}

std::optional<std::string> LinkArg(const char* link) { return link ? std::optional<std::string>(link) : std::nullopt; }

// Keeps the format with its link text owned by the call.
void KeepCharFormat(WriterCall& call, const MSWordCharFormat* format) {
  if (format == nullptr) {
    call.nullRecord = true;
    return;
  }
  call.charFormat = *format;
  call.charFormat.link = nullptr;
  call.charFormatLink = LinkArg(format->link);
}

}  // namespace

WriterCall& RecordingWriter::Add(WriterOp op, std::vector<int32_t> numbers) {
  calls.push_back(WriterCall{});
  calls.back().op = op;
  calls.back().numbers = std::move(numbers);
  return calls.back();
}

bool RecordingWriter::Open(const char16_t* path, int32_t flags) {
  Add(WriterOp::Open, {flags}).text = TextArg(path);
  return openResult;
}

bool RecordingWriter::Close() {
  Add(WriterOp::Close);
  return closeResult;
}

void RecordingWriter::SetApplicationName(const char16_t* text) { Add(WriterOp::SetApplicationName).text = TextArg(text); }
void RecordingWriter::SetKeywords(const char16_t* text) { Add(WriterOp::SetKeywords).text = TextArg(text); }
void RecordingWriter::SetAuthor(const char16_t* text) { Add(WriterOp::SetAuthor).text = TextArg(text); }
void RecordingWriter::SetSubject(const char16_t* text) { Add(WriterOp::SetSubject).text = TextArg(text); }
void RecordingWriter::SetTitle(const char16_t* text) { Add(WriterOp::SetTitle).text = TextArg(text); }

bool RecordingWriter::Succeeded() {
  Add(WriterOp::Succeeded);
  return succeededResult;
}

void RecordingWriter::BeginPage(int32_t width, int32_t height, int32_t marginLeft, int32_t marginTop,
                                int32_t marginRight, int32_t marginBottom) {
  Add(WriterOp::BeginPage, {width, height, marginLeft, marginTop, marginRight, marginBottom});
}

void RecordingWriter::EndPage(bool isLastPage) { Add(WriterOp::EndPage, {isLastPage}); }
void RecordingWriter::BeginPath() { Add(WriterOp::BeginPath); }

int32_t RecordingWriter::PaintPath(bool behindText, const char* link) {
  Add(WriterOp::PaintPath, {behindText}).link = LinkArg(link);
  return 0;
}

void RecordingWriter::MoveTo(int32_t x, int32_t y) { Add(WriterOp::MoveTo, {x, y}); }
void RecordingWriter::LineTo(int32_t x, int32_t y) { Add(WriterOp::LineTo, {x, y}); }

void RecordingWriter::CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  Add(WriterOp::CurveTo, {x1, y1, x2, y2, x3, y3});
}

void RecordingWriter::ClosePath() { Add(WriterOp::ClosePath); }

void RecordingWriter::SetCharFormat(const MSWordCharFormat* format) {
  KeepCharFormat(Add(WriterOp::SetCharFormat), format);
}

bool RecordingWriter::BeginParagraph(const MSWordParaFormat* format) {
  WriterCall& call = Add(WriterOp::BeginParagraph);
  call.nullRecord = format == nullptr;
  if (format) call.paraFormat = *format;
  return paragraphResult;
}

void RecordingWriter::WriteText(const char16_t* text) { Add(WriterOp::WriteText).text = TextArg(text); }
void RecordingWriter::EndParagraph(bool noBreak) { Add(WriterOp::EndParagraph, {noBreak}); }

int32_t RecordingWriter::BeginTextBox(const MSWordTextBox* box) {
  WriterCall& call = Add(WriterOp::BeginTextBox);
  call.nullRecord = box == nullptr;
  if (box) call.textBox = *box;
  return nextTextBoxId++;
}

void RecordingWriter::EndTextBox() { Add(WriterOp::EndTextBox); }

int32_t RecordingWriter::InsertImage(MSWordImage* image, const char* link) {
  WriterCall& call = Add(WriterOp::InsertImage);
  call.link = LinkArg(link);
  call.nullRecord = image == nullptr;
  if (image) {
    call.image = *image;
    call.image.data = nullptr;
    if (image->data && image->dataSize > 0) call.imageData.assign(image->data, image->data + image->dataSize);
  }
  return 0;
}

void RecordingWriter::WriteTextShape(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                     const MSWordCharFormat* format, int32_t rotation, int32_t zOrder,
                                     const char16_t* text, const char* link) {
  WriterCall& call = Add(WriterOp::WriteTextShape, {left, top, right, bottom, rotation, zOrder});
  KeepCharFormat(call, format);
  call.text = TextArg(text);
  call.link = LinkArg(link);
}

void RecordingWriter::SetLineStyle(int32_t width, int32_t dash, int32_t join, int32_t cap, int32_t miterLimit,
                                   bool stroked, int32_t color, int32_t opacity) {
  Add(WriterOp::SetLineStyle, {width, dash, join, cap, miterLimit, stroked, color, opacity});
}

void RecordingWriter::SetFillStyle(bool filled, int32_t color, int32_t opacity, int32_t pictureWidth,
                                   int32_t pictureHeight, int32_t pictureFormat, const uint8_t* pictureData,
                                   int32_t pictureSize) {
  WriterCall& call =
      Add(WriterOp::SetFillStyle, {filled, color, opacity, pictureWidth, pictureHeight, pictureFormat, pictureSize});
  if (pictureData) call.picture = std::vector<uint8_t>(pictureData, pictureData + std::max(pictureSize, 0));
}

void RecordingWriter::BeginTable(int32_t x, int32_t y) { Add(WriterOp::BeginTable, {x, y}); }
void RecordingWriter::EndTable() { Add(WriterOp::EndTable); }
void RecordingWriter::BeginRow() { Add(WriterOp::BeginRow); }
void RecordingWriter::EndRow(int32_t rowHeight, bool isLastRow) { Add(WriterOp::EndRow, {rowHeight, isLastRow}); }
void RecordingWriter::BeginCell() { Add(WriterOp::BeginCell); }

void RecordingWriter::EndCell(const MSWordTableCell* cell) {
  WriterCall& call = Add(WriterOp::EndCell);
  call.nullRecord = cell == nullptr;
  if (cell) call.cell = *cell;
}

void RecordingWriter::SetCellPadding(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Add(WriterOp::SetCellPadding, {left, top, right, bottom});
}

void RecordingWriter::BeginFlowRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Add(WriterOp::BeginFlowRegion, {left, top, right, bottom});
}

void RecordingWriter::EndFlowRegion() { Add(WriterOp::EndFlowRegion); }
