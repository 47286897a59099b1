#pragma once
// The page object for text: one glyph (whose Unicode text may be several characters) with its
// font, size, colours, matrix, quad and spacing. The layout links runs into chains, one per line,
// and the chain head keeps the line's descriptor.
#include <cstdint>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ASFixed.h"
#include "FlowingLineDesc.h"
#include "PDFObject.h"

class DocumentContext;
class PDFFont;
struct MSWordCharFormat;

class PDFTextRun : public PDFObject {
 public:
  PDFTextRun() = default;
  ~PDFTextRun() override;

  // A page makes and frees runs by the thousand, one per character: freed ones are kept for the
  // next page rather than handed back to the allocator.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p, std::size_t size) noexcept;

  PDFObject* Clone() override;
  bool IsOpaque() override;
  bool IsStroked() override;
  bool IsFilled() override;
  void Transform(const ASFixedMatrix* m, double zoom) override;
  PDF_OBJECT_TYPE GetType() override { return PDFOBJ_TEXTRUN; }

  // Single run.
  bool IsBold() const;
  bool IsItalic() const;
  bool IsWhitespace(bool includeProtected = false) const;
  // Characters of the text: a surrogate pair counts once.
  int CharacterCount() const;
  bool IsOversized() const { return oversized != 0; }
  bool IsPunctuation() const;
  bool HasBreakChar() const;
  bool IsSymbolFont() const;
  int GetHorizontalScaling() const;
  void UpdateTextBox();
  void UpdateGeometry();
  // Width of the text in twips as the installed face measures it; false without a face to ask.
  bool GetTextWidth(double* width, DocumentContext* stats) const;
  int GetSpaceShift() const;
  void GetCharFormat(MSWordCharFormat* format, int baseline) const;

  // Chains (called on a chain head unless said otherwise).
  bool IsChainHead() const { return !IsDeleted() && GetPrev() == nullptr; }
  bool IsLeadingWhitespace() const { return GetPrev() == nullptr && IsWhitespace(); }
  bool IsChainWhitespace(bool includeProtected = false) const;
  int CountChainTextChars() const;
  int CountChainRTLChars() const;
  bool GetChainMaxFontSize(int* baseline, int* maxSize) const;
  void GetChainBounds(int* left, int* top, int* right, int* bottom, bool useRotated) const;
  // The left and right of GetChainBounds alone (a walk to the chain's end, no run measured).
  void GetChainSpan(int* left, int* right) const;
  void GetChainExtent(int* length, int* height, PDFPoint* centre, bool useTextBoxes) const;
  void GetVerticalExtent(int* top, int* bottom) const;
  int MeasureChainText(int* totalExtra, int* negativeExtra, DocumentContext* stats, int* scaledWidth) const;
  void DistributeChainSpacing(int* amount);
  int GetChainExtraSpacing() const;
  // The width of the chain's first word; `condensed` gets its negative spacing, as a width.
  bool SplitAtBreak(int* width, int* condensed = nullptr);
  // The narrower gaps after the chain's runs (after its first word's alone with firstWord) that a
  // word processor drops, as a width.
  int DroppedChainGaps(bool firstWord) const;
  // The runs these three make are linked into the chain; the caller's domain adopts them.
  void CollapseWhitespaceRuns();
  bool FillGapWithSpace(PDFTextRun* next);
  PDFTextRun* InsertSpaceAfter(PDFTextRun* next);
  bool IsBullet(PDFTextRun** textStart) const;
  bool IsListNumber(PDFTextRun** textStart) const;
  bool IsLeader(uint8_t* dashKind) const;
  FLOWING_LINE_DESC* CreateLineDesc(bool withExtent);
  FLOWING_LINE_DESC* GetLineDesc() const { return lineDesc_.get(); }

  // The next and previous runs of the chain (chains hold text runs only).
  PDFTextRun* NextRun() const { return AsRun(GetNext()); }
  PDFTextRun* PrevRun() const { return AsRun(GetPrev()); }

  // The run's record, set by the page reader and the layout stages (the run is a record with
  // operations; its fields are read and written directly).
  ASFixedPoint pdfQuad[4] = {};
  ASFixedPoint pdfRotatedQuad[4] = {};
  PDFPoint rotatedQuad[4] = {};
  bool hasRotatedQuad = false;
  PDFPoint textBox[4] = {};
  bool hasTextBox = false;
  PDFPoint origin;  // PDF space (16.16) until Transform, then page twips
  std::u16string text;
  ASFixedMatrix textMatrix{0, 0, 0, 0, 0, 0};
  ASFixed fontSize = 0;
  ASFixed fontWidth = 0;
  ASFixed horizontalScaling = 0;  // percent in 16.16
  ASFixed rotation = 0;           // degrees in 16.16
  int32_t orientation = 0;        // 0 horizontal, 1 and 2 vertical, 3 other
  int32_t underline = 0;
  int32_t strikeThrough = 0;
  int32_t shadow = 0;
  int32_t shadowColor = 0;
  int32_t shadowOffsetX = 0;
  int32_t shadowOffsetY = 0;
  int32_t subscript = 0;
  int32_t superscript = 0;
  int32_t textColor = 0;
  int32_t filled = 0;
  int32_t stroked = 0;
  int32_t oversized = 0;
  int32_t fakeBold = 0;
  int32_t slanted = 0;
  int32_t smallCapitals = 0;
  PDFFont* font = nullptr;  // owned by the document's font collection
  ASFixed characterSpacing = 0;
  ASFixed spaceWidth = 0;
  int32_t spaceWidthTwips = 0;
  int32_t fontSizeTwips = 0;
  int32_t renderMode = 0;
  int32_t glyphCode = -1;
  bool isProtected = false;
  bool recognised = false;
  int32_t characterNumber = -1;
  std::vector<PDFObject*> anchoredObjects;  // not owned
  int32_t extraSpacing = 0;                 // twips to the next run; may be negative
  int32_t horizontalScalePercent = 0;       // 0: from horizontal scaling
  int32_t baselineShift = 0;
  bool hasBaselineShift = false;
  // Where a capital dropped over lines was printed, kept while the layout sets it into the first of
  // them, so that it can be framed where it stands once it stands apart again.
  struct PrintedPlace {
    PDFPoint quad[4], rotatedQuad[4], textBox[4];
    int32_t baseline = 0;
  };
  std::shared_ptr<const PrintedPlace> printedPlace;

 private:
  static PDFTextRun* AsRun(PDFObject* o) {
    return o != nullptr && o->GetType() == PDFOBJ_TEXTRUN ? static_cast<PDFTextRun*>(o) : nullptr;
  }
  void CopyRunFields(const PDFTextRun& from);
  void CopyStyleFrom(const PDFTextRun& from);
  bool IsVertical() const { return orientation == 1 || orientation == 2; }
  void SpanToRun(const PDFTextRun* last, int* left, int* right) const;

  std::unique_ptr<FLOWING_LINE_DESC> lineDesc_;
};

// Whether two intervals [a, b] and [d, e] overlap by at least 40 percent of each, with c inside the
// second or f inside the first.
bool RunOverlap(int a, int b, int c, int d, int e, int f);
bool CompareRunOrder(const PDFTextRun* a, const PDFTextRun* b);
void SortRunsByOrder(std::vector<PDFTextRun*>& runs);
// v / 65536 x zoom x 2, truncated.
int FixedToHalfPoints(ASFixed v, double zoom);
