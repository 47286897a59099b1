#pragma once
// A writer that keeps every call it receives as a script, answering with configurable results.
#include "WriterScript.h"

class RecordingWriter : public MSWordWriter {
 public:
  WriterScript calls;
  bool openResult = true;
  bool closeResult = true;
  bool succeededResult = true;
  bool paragraphResult = true;
  int32_t nextTextBoxId = 0;  // BeginTextBox answers this and counts up

  std::string Text() const { return FormatWriterScript(calls); }

  bool Open(const char16_t* path, int32_t flags) override;
  bool Close() override;
  void SetApplicationName(const char16_t* text) override;
  void SetKeywords(const char16_t* text) override;
  void SetAuthor(const char16_t* text) override;
  void SetSubject(const char16_t* text) override;
  void SetTitle(const char16_t* text) override;
  bool Succeeded() override;
  void BeginPage(int32_t width, int32_t height, int32_t marginLeft, int32_t marginTop, int32_t marginRight,
                 int32_t marginBottom) override;
  void EndPage(bool isLastPage) override;
  void BeginPath() override;
  int32_t PaintPath(bool behindText, const char* link) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;
  void ClosePath() override;
  void SetCharFormat(const MSWordCharFormat* format) override;
  bool BeginParagraph(const MSWordParaFormat* format) override;
  void WriteText(const char16_t* text) override;
  void EndParagraph(bool noBreak) override;
  int32_t BeginTextBox(const MSWordTextBox* box) override;
  void EndTextBox() override;
  int32_t InsertImage(MSWordImage* image, const char* link) override;
  void WriteTextShape(int32_t left, int32_t top, int32_t right, int32_t bottom, const MSWordCharFormat* format,
                      int32_t rotation, int32_t zOrder, const char16_t* text, const char* link) override;
  void SetLineStyle(int32_t width, int32_t dash, int32_t join, int32_t cap, int32_t miterLimit, bool stroked,
                    int32_t color, int32_t opacity) override;
  void SetFillStyle(bool filled, int32_t color, int32_t opacity, int32_t pictureWidth, int32_t pictureHeight,
                    int32_t pictureFormat, const uint8_t* pictureData, int32_t pictureSize) override;
  void BeginTable(int32_t x, int32_t y) override;
  void EndTable() override;
  void BeginRow() override;
  void EndRow(int32_t rowHeight, bool isLastRow) override;
  void BeginCell() override;
  void EndCell(const MSWordTableCell* cell) override;
  void SetCellPadding(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void BeginFlowRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void EndFlowRegion() override;

 private:
  WriterCall& Add(WriterOp op, std::vector<int32_t> numbers = {});
};
