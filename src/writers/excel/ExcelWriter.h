#pragma once
// The writer of Excel 97 workbooks (.xls): the page content is collected into sheets of rows and
// cells, tables are laid onto the cell grid at Close, and the workbook is written as BIFF8 records
// in the "Workbook" stream of a compound file with its summary information. Shapes, pictures and
// text boxes come from the Office drawing layer.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CompoundFileWriter.h"
#include "ExcelWorksheet.h"
#include "MSWordWriter.h"
#include "OfficeDrawing.h"

// The client anchor of a drawing object on a sheet: cell and offset of both corners.
struct ExcelCellAnchor {
  static constexpr int kSize = 18;
  uint16_t flags = 3;
  uint16_t leftColumn = 0, leftOffset = 0;  // offset in 1/1024 of the column
  uint16_t topRow = 0, topOffset = 0;       // offset in 1/256 of the row
  uint16_t rightColumn = 0, rightOffset = 0;
  uint16_t bottomRow = 0, bottomOffset = 0;
  void WriteTo(uint8_t out[kSize]) const;
};

class ExcelWriter : public MSWordWriter {
 public:
  // Conversion flags this writer reads.
  static constexpr int32_t kContinuous = 0x1;
  static constexpr int32_t kNoPictures = 0x2;
  static constexpr int32_t kGridOff = 0x200;
  static constexpr int32_t kTablesOnly = 0x400;
  static constexpr int32_t kNoShapes = 0x800;
  static constexpr size_t kMaxRecordData = 8224;

  ExcelWriter();
  ~ExcelWriter() override;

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

  // Why the last Open or Close failed, and what was refused at the format's limits.
  const std::string& ErrorText() const { return error_; }
  const std::vector<std::string>& Notes() const { return notes_; }

  // The registries shared by all sheets (ExcelWriterFormats.cpp).
  uint16_t AddFont(const std::vector<uint8_t>& body);
  uint16_t AddXf(uint16_t font, uint16_t format, int alignment, bool style, const MSWordTableCell* cell);
  // Takes the text; the SST index, -1 for a null or empty text.
  int32_t AddSharedString(std::unique_ptr<ExcelWorksheetRichTextString> text);
  uint16_t AddNumberFormat(const std::string& text);
  static int NearestPaletteIndex(int32_t color);
  static int BorderLineStyle(int32_t width);
  static std::array<uint8_t, 3> PaletteColor(int index);  // r, g, b of index 8..63
  // A FONT body for a character format.
  static std::vector<uint8_t> FontBody(const MSWordCharFormat& format);
  size_t FontCount() const { return fonts_.size(); }
  const std::vector<uint8_t>& FontEntry(size_t i) const { return fonts_[i]; }
  size_t XfCount() const { return xfs_.size(); }
  const std::array<uint8_t, 20>& XfEntry(size_t i) const { return xfs_[i]; }
  const std::vector<std::string>& CustomFormats() const { return formats_; }
  size_t SharedStringCount() const { return sst_.size(); }
  uint32_t SharedStringReferences() const { return sstReferences_; }

  // The sheet grid (ExcelSheetGrid.cpp). Positions are page twips.
  // rowTops: the rows' top edges and the sheet's bottom (RowTops), when the caller has them.
  std::optional<ExcelCellAnchor> ComputeAnchor(const ExcelWorksheet& sheet, int32_t left, int32_t top,
                                               int32_t right, int32_t bottom,
                                               const std::vector<int64_t>* rowTops = nullptr) const;
  static std::vector<int64_t> RowTops(const ExcelWorksheet& sheet);
  // The columns and offsets of an anchor's left and right edges alone.
  void ColumnAnchor(const ExcelWorksheet& sheet, int32_t left, int32_t right, uint16_t* leftColumn,
                    uint16_t* leftOffset, uint16_t* rightColumn = nullptr, uint16_t* rightOffset = nullptr) const;
  int NearestColumn(const ExcelWorksheet& sheet, int32_t x) const;
  size_t NearestRow(const ExcelWorksheet& sheet, int32_t y) const;
  void BuildTableGrid(ExcelWorksheet& sheet);
  void PlaceTables(ExcelWorksheet& sheet);
  ExcelWorksheetCell FillTableCell(ExcelWorksheetTableCell& record);
  static uint16_t TwipsToColumnUnits(int32_t twips);

 private:
  // Output (ExcelWorkbookOutput.cpp).
  bool WriteWorkbook();
  void WriteRecord(uint16_t id, const std::vector<uint8_t>& data);
  void WriteRecord(uint16_t id, const uint8_t* data, size_t length);
  void WriteGlobals();
  void WriteSheet(ExcelWorksheet& sheet, bool first);
  void WriteRows(ExcelWorksheet& sheet);
  void WriteSharedStrings();
  void WriteExtSst();
  void WriteSheetDrawings(ExcelWorksheet& sheet);
  void WriteTextBoxObject(const ExcelWorksheetTextBox& box, const std::vector<uint8_t>& runs);
  bool WriteSummaryInformation();
  int64_t Position() const;
  void PatchU32(int64_t position, uint32_t value);

  void Reset();
  void Note(const std::string& text);
  ExcelWorksheetRichTextString* TextTarget();
  void AddDrawingObject(ExcelOfficeDrawingObject object);
  void StartSheetIfNone();
  // A page position on the stacked pages of a continuous sheet.
  int32_t Below(int32_t y) const;

  ole::CompoundFileWriter file_;
  ole::CompoundStream* stream_ = nullptr;
  std::optional<std::u16string> title_, subject_, author_, keywords_, appName_;
  uint64_t creationTime_ = 0;
  std::string error_;
  std::vector<std::string> notes_;

  int32_t pageWidth_ = 11520, pageHeight_ = 15840;
  int32_t marginLeft_ = 1440, marginTop_ = 1440, marginRight_ = 1440, marginBottom_ = 1440;
  bool continuous_ = false, noPictures_ = false, gridOff_ = false, noShapes_ = false, tablesOnly_ = false;

  std::unique_ptr<ExcelWorksheet> sheet_;
  std::vector<std::unique_ptr<ExcelWorksheet>> sheets_;
  int32_t pageOffset_ = 0;

  std::vector<std::vector<uint8_t>> fonts_;
  std::vector<std::array<uint8_t, 20>> xfs_;
  std::vector<std::string> formats_;
  std::vector<std::unique_ptr<ExcelWorksheetRichTextString>> sst_;
  std::unordered_map<std::u16string, int32_t> sstIndex_;
  uint32_t sstReferences_ = 0;
  std::vector<std::pair<int64_t, uint16_t>> sstHeads_;  // record position and offset of each string

  uint16_t currentFont_ = 0;
  std::unique_ptr<ExcelWorksheetRichTextString> pending_;
  std::unique_ptr<ExcelWorksheetTextBox> textBox_;
  int32_t spaceWidth_ = 0, indent_ = 0, trailingSpacing_ = 0;

  std::unique_ptr<ExcelWorksheetTable> table_;
  bool inTable_ = false;
  std::unique_ptr<ExcelWorksheetRichTextString> cellText_;
  int cellAlignment_ = -1;

  OfficeDrawing drawing_;
};
