#pragma once
// A font dictionary made of plain fields, for loading PDFFont without a PDF document.
#include <map>

#include "FontTestSupport.h"
#include "PDFFontSource.h"

class FakeFontSource : public PDFFontSource {
 public:
  bool hasLibraryFont = true;
  int32_t objectId = 12;
  std::string baseName = "Helvetica";
  bool embedded = false;
  bool multiByte = false;
  std::optional<std::array<int16_t, 256>> widths;
  std::optional<FontDescriptorMetrics> metrics = FontDescriptorMetrics{32, 718, -207, 718, 523, -166, -225, 1000, 931, {}};
  std::optional<ASFixedMatrix> fontMatrix;
  std::array<std::string, 256> glyphNames;
  std::map<uint32_t, std::u16string> toUnicode;  // the ToUnicode map, when hasToUnicode
  bool hasToUnicode = false;
  std::string subtype = "Type1";
  std::string fontStretch;
  std::optional<int32_t> fontWeight;
  std::optional<int32_t> firstChar;
  std::string encodingName;
  std::unique_ptr<FakeFontSource> descendant;
  int32_t descendantCount = 0;
  CidToGidKind cidToGidKind = CidToGidKind::kNone;
  std::vector<uint8_t> cidToGidBytes;
  bool hasDescriptor = true;
  std::string programFile;  // fixture read as the descriptor's stream
  int programIndex = 1;     // 0 FontFile, 1 FontFile2, 2 FontFile3
  int32_t programId = 40;
  bool hasCharProcs = false;

  FakeFontSource() {
    std::array<int16_t, 256> w;
    w.fill(500);
    widths = w;
  }

  bool HasLibraryFont() const override { return hasLibraryFont; }
  int32_t ObjectId() const override { return objectId; }
  std::string BaseName() const override { return baseName; }
  bool IsEmbedded() const override { return embedded; }
  bool IsMultiByte() const override { return multiByte; }
  std::optional<std::array<int16_t, 256>> Widths() const override { return widths; }
  std::optional<FontDescriptorMetrics> Metrics() const override { return metrics; }
  std::optional<ASFixedMatrix> FontMatrix() const override { return fontMatrix; }
  std::array<std::string, 256> EncodingGlyphNames() const override { return glyphNames; }
  int TranslateToUnicode(uint32_t code, int, char16_t* out, int maxUnits) const override {
    auto it = toUnicode.find(code);
    if (it == toUnicode.end()) return 0;
    for (int i = 0; i < maxUnits && i < static_cast<int>(it->second.size()); ++i) out[i] = it->second[i];
    return static_cast<int>(it->second.size());
  }
  std::string Subtype() const override { return subtype; }
  std::string FontStretch() const override { return fontStretch; }
  std::optional<int32_t> FontWeight() const override { return fontWeight; }
  std::optional<int32_t> FirstChar() const override { return firstChar; }
  std::string EncodingName() const override { return encodingName; }
  bool HasToUnicodeStream() const override { return hasToUnicode; }
  bool HasDescendantArray() const override { return descendant != nullptr; }
  int32_t DescendantCount() const override { return descendantCount; }
  std::unique_ptr<PDFFontSource> FirstDescendant() const override {
    if (!descendant) return nullptr;
    auto copy = std::make_unique<FakeFontSource>();
    copy->cidToGidKind = descendant->cidToGidKind;
    copy->cidToGidBytes = descendant->cidToGidBytes;
    copy->programFile = descendant->programFile;
    copy->programIndex = descendant->programIndex;
    copy->programId = descendant->programId;
    copy->hasDescriptor = descendant->hasDescriptor;
    return copy;
  }
  CidToGidKind CidToGidMapKind() const override { return cidToGidKind; }
  std::vector<uint8_t> CidToGidMapBytes(size_t maxBytes) const override {
    return std::vector<uint8_t>(cidToGidBytes.begin(), cidToGidBytes.begin() + std::min(maxBytes, cidToGidBytes.size()));
  }
  bool HasFontDescriptor() const override { return hasDescriptor; }
  std::optional<FontProgramStream> FontFile(int index) const override {
    if (programFile.empty() || index != programIndex) return std::nullopt;
    FontProgramStream s;
    s.objectId = programId;
    s.encodedLength = 1000;
    const std::string file = programFile;
    s.readDecoded = [file] { return ReadFontFixture(file); };
    return s;
  }
  bool HasCharProcs() const override { return hasCharProcs; }
};
