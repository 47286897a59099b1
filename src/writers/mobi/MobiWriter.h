#pragma once
// The writer of MOBI e-books: a PalmDB file whose record 0 holds the PalmDOC, MOBI and EXTH headers
// and the book's full name, followed by the book's HTML in PalmDOC-compressed records of 4,096
// bytes, the pictures, and the FLIS, FCIS and end-of-file records. Everything is kept in memory and
// the file is written whole at Close.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "MSWordWriter.h"

// One metadata record of the EXTH block.
struct MobiExthRecord {
  uint32_t type = 0;
  std::string data;  // no terminator; the record's length is data.size() + 8
};

// A picture of the book, referenced from the text by its record name.
struct MobiPictureEntry {
  std::string recordName;  // "%05d" of its 1-based number
  std::vector<uint8_t> data;
};

class MobiWriter : public MSWordWriter {
 public:
  static constexpr size_t kRecordSize = 4096;
  // The full name's area in record 0 holds a zero byte, the name and two more zero bytes.
  static constexpr size_t kMaxFullNameBytes = 2045;
  static constexpr size_t kMaxDatabaseNameBytes = 31;

  MobiWriter();
  ~MobiWriter() override;
  MobiWriter(const MobiWriter&) = delete;
  MobiWriter& operator=(const MobiWriter&) = delete;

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

  // The PalmDB name of the next book is taken from this path instead of the one given to Open (a
  // caller that has the book made under a temporary name). Used by one Close.
  void NameNextBookAfter(const char16_t* finalPath);

  // The uncompressed text stream written so far, links not yet resolved.
  const std::string& TextStream() const { return text_; }

  // PalmDOC compression of one record (at most 4,096 bytes).
  static std::string CompressRecord(const uint8_t* bytes, size_t n);

  // Markup text: XML specials as entities, controls and non-characters as spaces, everything from
  // 128 upwards as a character reference (a surrogate pair as one).
  static std::string EscapeText(std::u16string_view text);
  // A link target for an href attribute: ampersands as entities, and the bytes that cannot stand in
  // an attribute of ASCII markup percent-encoded.
  static std::string EscapeAmpersands(std::string_view link);
  // The PalmDB name for a path: the file name without folder and extension, at most 31 bytes.
  static std::string DatabaseNameOf(std::u16string_view path);

 private:
  struct Header {
    uint32_t created = 0;
    uint32_t uniqueId = 0;
  };

  void InitHeaders();
  void AppendText(std::string_view s);
  void SetExthRecord(uint32_t type, std::string data);
  // Appends the anchor for a link (or nothing); true when an anchor element was opened.
  bool AppendLinkAnchor(const char* link);
  // Ends the open run markup and paragraph element before a picture's block.
  void EndInlineMarkupBeforeBlock();
  void ResolveLinkPlaceholders();
  bool WriteBookFile();
  std::string BuildBookFile(std::string* error) const;
  void FreePictureData();

  std::mt19937 random_;
  std::FILE* file_ = nullptr;
  std::u16string outputPath_;
  std::u16string nextBookPath_;
  bool opened_ = false;

  std::string title_;
  std::vector<MobiExthRecord> exth_;
  Header header_;

  std::string text_;
  std::vector<int32_t> pageStarts_;
  // Each internal link: where its ten digits stand in the text, and the page it points to.
  struct LinkPlaceholder {
    size_t digitsOffset = 0;
    int64_t page = 0;
  };
  std::vector<LinkPlaceholder> links_;
  std::vector<MobiPictureEntry> pictures_;

  bool noPictures_ = false;
  bool noLinks_ = false;
  bool plainText_ = false;

  bool paragraphClosed_ = true;
  bool paragraphEmpty_ = true;
  // The open paragraph's element was ended before a picture: its next words open another.
  bool paragraphElementEnded_ = false;
  MSWordCharFormat charFormat_;
  std::string charLink_;
  bool hasCharLink_ = false;
  bool formatChanged_ = false;
  std::string pendingClosingTags_;
  int32_t pageWidth_ = 0;
  int32_t pageHeight_ = 0;
  double pageScale_ = 2.0;
};
