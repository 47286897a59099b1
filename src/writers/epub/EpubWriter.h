#pragma once
// The writer of EPUB 2 books. Paragraphs and text runs become XHTML content files of about 60,000
// characters each, collected in a private temporary folder; pictures stay in memory. Close writes
// the style sheet, the package and navigation files and packs everything into the book, which
// replaces the output only when it is complete.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "MSWordWriter.h"

class EpubWriter : public MSWordWriter {
 public:
  EpubWriter();
  ~EpubWriter() override;
  EpubWriter(const EpubWriter&) = delete;
  EpubWriter& operator=(const EpubWriter&) = delete;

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
  void BeginPath() override {}
  int32_t PaintPath(bool, const char*) override { return 0; }
  void MoveTo(int32_t, int32_t) override {}
  void LineTo(int32_t, int32_t) override {}
  void CurveTo(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void ClosePath() override {}
  void SetCharFormat(const MSWordCharFormat* format) override;
  bool BeginParagraph(const MSWordParaFormat* format) override;
  void WriteText(const char16_t* text) override;
  void EndParagraph(bool noBreak) override;
  int32_t BeginTextBox(const MSWordTextBox* box) override;
  void EndTextBox() override;
  int32_t InsertImage(MSWordImage* image, const char* link) override;
  void WriteTextShape(int32_t, int32_t, int32_t, int32_t, const MSWordCharFormat*, int32_t, int32_t, const char16_t*,
                      const char*) override {}
  void SetLineStyle(int32_t, int32_t, int32_t, int32_t, int32_t, bool, int32_t, int32_t) override {}
  void SetFillStyle(bool, int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, int32_t) override {}
  void BeginTable(int32_t x, int32_t y) override;
  void EndTable() override;
  void BeginRow() override;
  void EndRow(int32_t rowHeight, bool isLastRow) override;
  void BeginCell() override;
  void EndCell(const MSWordTableCell* cell) override;
  void SetCellPadding(int32_t, int32_t, int32_t, int32_t) override {}
  void BeginFlowRegion(int32_t, int32_t, int32_t, int32_t) override {}
  void EndFlowRegion() override {}

  // The folder the book's files are collected in while the writer is open (empty otherwise).
  const std::string& TemporaryFolder() const { return tempFolder_; }
  // The markup of the content file being filled.
  const std::vector<std::string>& PageStrings() const { return pageStrings_; }

 private:
  struct Picture {
    std::string name;  // image0.jpeg
    std::string type;  // jpeg or png
    std::vector<uint8_t> data;
  };
  struct StyleEntry {
    double points;
    int32_t color;
    std::string faceName;
  };
  struct ParagraphMark {
    size_t index;  // the page string after the paragraph's opening tag
    int32_t top;
    int32_t lineSpacing;
  };

  // Book files and packing.
  bool MakeTempFolder();
  void RemoveTempFolder();
  bool WriteBookFile(const std::string& relativePath, const std::string& text);
  bool WritePageFile();
  std::string ContentOpf() const;
  std::string TocNcx() const;
  std::string ContentFile() const;
  bool PackBook(const std::string& partialPath);

  // Markup.
  void AppendPageString(std::string s);
  void RemoveLastPageString();
  bool StartsJoin() const;
  std::u16string ProcessLeaders(std::u16string text);
  void ConvertLeaderParagraph();

  std::mt19937 random_;
  std::string outputPath_;
  std::string tempFolder_;
  std::vector<std::string> contentFiles_;  // file names, in order
  std::vector<Picture> pictures_;
  std::vector<std::string> pageStrings_;
  std::vector<std::string> cssRules_;
  std::vector<StyleEntry> styles_;
  std::string title_ = "Unknown";
  std::string author_;
  std::string subject_;
  std::string version_ = "Unknown";
  std::string bookId_;
  int fileCounter_ = 0;
  long fileCharacters_ = 0;
  bool opened_ = false;
  bool noPictures_ = false;
  bool noLinks_ = false;
  bool plainText_ = false;
  bool noSpaceFill_ = false;

  // Paragraph and run state.
  bool fileFull_ = false;
  bool paragraphClosed_ = true;
  bool paragraphEmpty_ = true;
  bool reopenedAfterPicture_ = false;
  MSWordCharFormat charFormat_;
  std::string charLink_;
  bool hasCharLink_ = false;
  bool formatChanged_ = false;
  std::string pendingClosingTags_;
  std::string lastOpeningTags_;
  std::string paragraphCloser_;
  MSWordParaFormat paraFormat_;
  bool endedWithPeriod_ = false;
  bool newPage_ = false;
  bool firstParagraphOfPage_ = false;
  int closedParagraphs_ = 0;
  int32_t pageWidth_ = 0;
  int32_t pageHeight_ = 0;
  double pageScale_ = 2.0;
  std::vector<ParagraphMark> paragraphMarks_;
  int leaderCount_ = 0;
  size_t leaderStart_ = 0;
  // The format block open after the run that began the leaders: what a conversion returns to.
  std::string leaderClosingTags_;
  std::string leaderOpeningTags_;
  bool textBoxOpen_ = false;
  long textBoxCharacters_ = 0;
  int32_t textBoxParagraphTop_ = 0;
  int32_t textBoxLineSpacing_ = 0;
};
