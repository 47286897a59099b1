#pragma once
// A font dictionary of a PDF document as the fonts read it: the PDF layer's font for it and the
// dictionary's entries.
#include "CosObj.h"
#include "PDFFontSource.h"

struct PDFontRec;

class PDFFontDictionary : public PDFFontSource {
 public:
  explicit PDFFontDictionary(CosObj dict);
  ~PDFFontDictionary() override;

  bool HasLibraryFont() const override;
  int32_t ObjectId() const override;
  std::string BaseName() const override;
  bool IsEmbedded() const override;
  bool IsMultiByte() const override;
  std::optional<std::array<int16_t, 256>> Widths() const override;
  std::optional<FontDescriptorMetrics> Metrics() const override;
  std::optional<ASFixedMatrix> FontMatrix() const override;
  std::array<std::string, 256> EncodingGlyphNames() const override;
  int TranslateToUnicode(uint32_t code, int byteCount, char16_t* out, int maxUnits) const override;

  std::string Subtype() const override;
  std::string FontStretch() const override;
  std::optional<int32_t> FontWeight() const override;
  std::optional<int32_t> FirstChar() const override;
  std::string EncodingName() const override;
  bool HasToUnicodeStream() const override;
  bool HasDescendantArray() const override;
  int32_t DescendantCount() const override;
  std::unique_ptr<PDFFontSource> FirstDescendant() const override;
  CidToGidKind CidToGidMapKind() const override;
  std::vector<uint8_t> CidToGidMapBytes(size_t maxBytes) const override;
  bool HasFontDescriptor() const override;
  std::optional<FontProgramStream> FontFile(int index) const override;
  bool HasCharProcs() const override;

  CosObj GetDictionary() const { return dict_; }

 private:
  CosObj Entry(const char* key) const;
  CosObj DescriptorEntry(const char* key) const;

  // The layer's font, asked for when first needed (finding a known font needs only the object id).
  PDFontRec* Font() const;

  CosObj dict_;
  mutable PDFontRec* font_ = nullptr;  // one reference held
  mutable bool fontAsked_ = false;
};
