#pragma once
// The writer of Rich Text Format files. Pages become sections, flowing paragraphs ordinary
// paragraphs, positioned paragraphs frames, and paths, pictures, rotated text and text boxes
// shape groups; tables become rows whose definition follows their cells. The body is kept in
// memory until Close, because the font and colour tables must come before it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MSWordWriter.h"
#include "ParagraphTops.h"
#include "RTFBody.h"
#include "RTFCharState.h"
#include "RTFFontTable.h"
#include "RTFPath.h"

class FileStream;

class RTFWriter : public MSWordWriter {
 public:
  RTFWriter();
  ~RTFWriter() override;
  RTFWriter(const RTFWriter&) = delete;
  RTFWriter& operator=(const RTFWriter&) = delete;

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
  struct LineStyle {
    int32_t width = 9525;  // EMU
    int32_t dash = 0;
    int32_t join = 2;
    int32_t cap = 2;
    int32_t miterLimit = 0x80000;
    bool stroked = true;
    int32_t color = 0;
    int32_t opacity = 0x10000;
  };
  struct FillStyle {
    bool filled = true;
    int32_t color = 0xFFFFFF;
    int32_t opacity = 0x10000;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    int32_t pictureFormat = kPicturePng;
    std::vector<uint8_t> picture;  // a copy: empty when none
  };
  // One open text box: what to restore when it ends.
  struct BoxFrame {
    bool paragraphBegun = false;
    bool outerParagraphOpen = false;
    int outerFlowDepth = 0;
  };
  struct TableState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t rowIndex = 0;
    std::vector<MSWordTableCell> cells;  // of the open row
    bool cellParagraph = false;          // a paragraph was begun in the open cell
    size_t boxDepth = 0;                 // the text-box level the table lives on
  };

  // Output: while open, everything goes to the body, except the header and the tables at Close.
  void Put(std::string_view text);
  void PutOut(std::string_view text);
  void PutHex(const uint8_t* bytes, size_t count);
  void ResetDocument();
  void ResetCharState();
  // Before a paragraph or cell mark: the mark takes the formatting in force.
  void PlainMarkPosition();
  void AppendInfoGroup(std::string& out) const;

  bool InTextBox() const { return !boxes_.empty(); }
  bool InFlowRegion() const { return flowDepth_ > 0; }
  bool InTable() const { return !tables_.empty() && tables_.back().boxDepth == boxes_.size(); }
  bool IsOnPage(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t rotation) const;
  // A shape between paragraphs is anchored in the paragraph that comes next; it is held back and
  // written inside that paragraph, as readers give a shape standing between paragraphs a line of
  // its own (every picture, rule or column frame there pushed the running text down a line).
  void NoteShapeOutsideParagraph() {
    if (paragraphOpen_ || InTextBox()) return;
    shapeAwaitsParagraph_ = true;
    if (!paragraphRunsOn_ && !InTable()) holdingShapes_ = true;
  }
  // What was held back since the last paragraph, no longer held. Given the top of the paragraph of
  // running text it goes into, each shape is placed from that paragraph, so that it moves with
  // the text above it when a reader sets that text longer or shorter than the page did; else
  // from the page.
  std::string TakeHeldShapes(std::optional<int32_t> paragraphTop = std::nullopt);
  // Before a shape's group is put: when it is held back, where its vertical place stands in it.
  void NoteHeldPlace(int64_t top, int64_t bottom);

  // Hyperlinks on text are fields; the formatting changed inside a field ends with it.
  void OpenLinkField(const std::string& link);
  void CloseLinkField();

  void AppendFillProperties(std::string& out) const;
  void AppendLineProperties(std::string& out) const;
  bool AppendFramePosition(std::string& out, const MSWordParaFormat& format) const;
  void AppendFlowingParagraph(std::string& out, const MSWordParaFormat& format) const;
  void AppendRowDefinition(std::string& out, const TableState& table, int32_t rowHeight);

  std::unique_ptr<FileStream> file_;
  std::u16string outputPath_;
  bool direct_ = false;
  bool failed_ = false;  // sticky: any failed write since Open
  RTFBody body_;
  RTFFontTable fonts_;
  RTFColorTable colors_;

  int32_t pageWidth_ = 0;
  int32_t pageHeight_ = 0;
  bool firstPage_ = true;
  int32_t pageCount_ = 0;

  LineStyle line_;
  FillStyle fill_;

  RTFPath path_;
  bool inPath_ = false;
  int32_t currentX_ = 0;
  int32_t currentY_ = 0;

  RTFCharState charState_;
  std::optional<std::string> fieldLink_;
  RTFCharState stateBeforeField_;

  int flowDepth_ = 0;
  bool paragraphOpen_ = false;
  bool paragraphRunsOn_ = false;  // the last paragraph of running text was left without its mark
  bool shapeAwaitsParagraph_ = false;  // a shape written since the last paragraph mark, outside any
  std::vector<BoxFrame> boxes_;
  bool holdingShapes_ = false;  // shapes between paragraphs wait for the next one in heldShapes_
  std::string heldShapes_;
  // A held shape's group begins at `start` in heldShapes_ and is placed from top to bottom on the page.
  struct HeldPlace {
    size_t start;
    int64_t top, bottom;
  };
  std::vector<HeldPlace> heldPlaces_;
  ParagraphTops tops_;  // of the running text
  std::vector<TableState> tables_;

  std::optional<std::u16string> title_, subject_, author_, keywords_, applicationName_;
};
