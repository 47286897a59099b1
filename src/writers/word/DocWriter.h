#pragma once
// The writer of Word 97 documents (.doc): a compound file with the "WordDocument", "1Table",
// "Data" and compound-object streams and the two summary property sets. Pages become sections,
// positioned paragraphs become frames, text boxes, pictures and paths become Office drawing
// shapes anchored in the text, tables become rows of cell marks.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CompoundFileWriter.h"
#include "DocWriterText.h"
#include "FSPA.h"
#include "MSWordWriter.h"
#include "OfficeDrawing.h"
#include "ParagraphTops.h"
#include "WordFib.h"
#include "WordFkp.h"
#include "WordFontTable.h"

class DocWriter : public MSWordWriter {
 public:
  // Story indexes: the main text, the text-box text and the closing mark after the stories.
  static constexpr int kMainStory = 0;
  static constexpr int kTextBoxStory = 5;
  static constexpr int kClosingStory = 7;
  static constexpr int kStoryCount = 8;

  DocWriter();
  ~DocWriter() override;

  bool Open(const char16_t* path, int32_t flags) override;
  bool Close() override;
  void SetApplicationName(const char16_t* text) override;
  void SetKeywords(const char16_t* text) override;
  void SetAuthor(const char16_t* text) override;
  void SetSubject(const char16_t* text) override;
  void SetTitle(const char16_t* text) override;
  bool Succeeded() override;

  void BeginPage(int32_t width, int32_t height, int32_t marginLeft, int32_t marginTop,
                 int32_t marginRight, int32_t marginBottom) override;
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
  void WriteTextShape(int32_t left, int32_t top, int32_t right, int32_t bottom,
                      const MSWordCharFormat* format, int32_t rotation, int32_t zOrder,
                      const char16_t* text, const char* link) override;

  void SetLineStyle(int32_t width, int32_t dash, int32_t join, int32_t cap, int32_t miterLimit,
                    bool stroked, int32_t color, int32_t opacity) override;
  void SetFillStyle(bool filled, int32_t color, int32_t opacity, int32_t pictureWidth,
                    int32_t pictureHeight, int32_t pictureFormat, const uint8_t* pictureData,
                    int32_t pictureSize) override;

  void BeginTable(int32_t x, int32_t y) override;
  void EndTable() override;
  void BeginRow() override;
  void EndRow(int32_t rowHeight, bool isLastRow) override;
  void BeginCell() override;
  void EndCell(const MSWordTableCell* cell) override;
  void SetCellPadding(int32_t left, int32_t top, int32_t right, int32_t bottom) override;

  void BeginFlowRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void EndFlowRegion() override;

  // A narrow (UTF-8) text as UTF-16; empty for null.
  static std::u16string WidenString(const char* text);

  // What the document holds so far (for checks).
  const DocWriterText& Story(int index) const { return stories_[size_t(index)]; }
  const std::string& ErrorText() const { return error_; }

 private:
  struct Section {
    int32_t startCp, endCp;
    uint32_t fcSepx;
  };
  struct AnchoredShape {
    int32_t cp;
    FSPA fspa;
  };
  struct FieldChar {
    int32_t cp;
    uint8_t ch;
    uint8_t flags;
  };
  struct Bookmark {
    int32_t startCp = 0;
    int32_t endIndex = -1;  // index into bookmarkEnds_, -1 while open
    std::u16string name;
  };
  struct TextBoxEntry {
    int32_t startCp = 0, endCp = -1;
    int32_t cTxbx = 1, cReusable = 0;
    int16_t fReusable = 0;
    int32_t reserved = -1, lid = 0, txidUndo = 0;
  };
  struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
  };

  // Writing the file (DocWriter.cpp, DocWriterStories.cpp, DocWriterTables.cpp).
  bool CreateStreams();
  void ResetDocument();
  bool WriteDocument();
  void PrepareStories();
  void CloseTextBoxStory();
  void AddClosingMark();
  bool PlaceStories();
  bool WriteSections();
  bool PadWordDocument();
  bool WriteTableStream();
  bool WriteSummaryInformation();
  bool AppendToTable(WordFib::Pair pair, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> TextBoxTable() const;
  std::vector<uint8_t> TextBoxBreakTable() const;
  std::vector<uint8_t> FieldTable(const std::vector<FieldChar>& fields) const;
  std::vector<uint8_t> SectionTable() const;
  std::vector<uint8_t> ShapeAnchorTable() const;
  std::vector<uint8_t> PieceTable() const;
  std::vector<uint8_t> AssociatedStrings() const;
  bool WriteBookmarks();
  void Fail(const char* what);

  // Text and paragraphs (DocWriterParagraphs.cpp).
  DocWriterText& Current() { return stories_[size_t(current_)]; }
  void AppendCharSprms(std::vector<uint8_t>& bytes) const;
  void AddRun(const std::u16string& text, std::vector<uint8_t> sprms, bool closed);
  void AddMarkRun(char16_t mark, bool withFormat);
  void CloseParagraph();
  void WriteDefaultParagraph();
  bool IsOnPage(int32_t left, int32_t top, int32_t right, int32_t bottom, int rotation) const;
  void MarkInTable();

  // Hyperlink fields and bookmarks (DocWriterFields.cpp).
  void KeepHyperlink(const char* link);
  void BeginHyperlink(const std::u16string& link);
  void CloseHyperlink();
  void AddFieldChar(char16_t ch, uint8_t flags);
  void OpenBookmark(const std::u16string& name);
  void CloseBookmark(const std::u16string& name);

  // Shapes (DocWriterShapes.cpp).
  bool AnchoredToParagraph() const { return inFlow_ && !inTextBox_; }
  std::array<uint8_t, 4> NextAnchorIndex() const;
  void AnchorShape(const FSPA& fspa);
  // A log line for a page whose drawing holds paths longer than Word draws whole.
  void LogLongPaths();
  int32_t AddTextBoxShape(const MSWordTextBox& box, bool reserved);

  // Tables (DocWriterTable.cpp).
  void WriteTableMark(bool rowMark, int32_t rowHeight);
  std::vector<uint8_t> TableDefinition(int32_t rowHeight) const;

  ole::CompoundFileWriter file_;
  ole::CompoundStream* wordDocument_ = nullptr;
  ole::CompoundStream* table_ = nullptr;
  ole::CompoundStream* data_ = nullptr;
  bool failed_ = false;
  std::string error_;

  WordFib fib_;
  WordBinTable chpxBins_, papxBins_;
  std::vector<Section> sections_;
  std::vector<AnchoredShape> shapes_;
  std::vector<FieldChar> fields_[2];  // main story, text-box story
  std::vector<Bookmark> bookmarks_;
  std::vector<int32_t> bookmarkEnds_;
  std::vector<TextBoxEntry> textBoxes_;
  TextBoxEntry pendingTextBox_;
  WordFontTable fonts_;
  MSWordCharFormat format_;  // its link lives in formatLink_
  std::optional<std::string> formatLink_;
  bool formatSet_ = false;
  int fontIndex_ = 0;
  OfficeDrawing drawing_;
  std::array<DocWriterText, kStoryCount> stories_;
  int current_ = kMainStory;
  uint32_t textStartFc_ = 0;
  int32_t totalCp_ = 0;

  int32_t pageWidth_ = 0, pageHeight_ = 0;
  int32_t pageCount_ = 0;
  // The drawing's long-path counts when the page began.
  int32_t longPathsBefore_ = 0, splitPathsBefore_ = 0, pathsWithoutPointsBefore_ = 0;
  bool inFlow_ = false;
  Rect flow_;
  ParagraphTops tops_;            // what shapes anchored in the open paragraph are measured from
  bool paragraphRunsOn_ = false;  // the flowing paragraph was left open for the next region
  // Flow regions nest (a cell's region inside a text box's): each end restores the one around.
  struct FlowState {
    bool inFlow;
    Rect flow;
  };
  std::vector<FlowState> flowStack_;
  bool inTextBox_ = false;
  // Word keeps no text box inside text-box text and no table inside a table: such inner
  // brackets are counted, and their content flows into the outer box or cell.
  int nestedTextBoxes_ = 0;
  int nestedTables_ = 0;
  bool inTable_ = false, inRow_ = false, inCell_ = false;
  int32_t tableX_ = 0, tableY_ = 0;
  std::vector<MSWordTableCell> cells_;
  bool paragraphInTable_ = false;  // sprmPFInTable written for the current paragraph

  std::u16string openLink_;
  bool fieldOpen_ = false;
  bool fieldHasSeparator_ = false;

  std::optional<std::u16string> title_, subject_, keywords_, author_, appName_;
  uint64_t creationTime_ = 0;
};
