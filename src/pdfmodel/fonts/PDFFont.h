#pragma once
// The page reader's view of one font dictionary: names and style, the code-to-Unicode table,
// widths and metrics, the embedded or installed font program and up to four installed faces that
// stand in for the font when text is measured or written.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ASFixed.h"
#include "CosObj.h"
#include "PDFFontFile.h"
#include "PDFFontSource.h"
#include "Type3Glyph.h"
#include "WINDOWS_FONT.h"

class DocumentContext;
class PDFFontFile;
class PDFFontFileCollection;

// FONT_ENCODING
enum FontEncodingCode : int32_t {
  kEncodingStandard = 0,
  kEncodingMacRoman = 1,
  kEncodingWinAnsi = 2,
  kEncodingPDFDoc = 3,
  kEncodingMacExpert = 4,
  kEncodingSymbol = 5,
  kEncodingZapfDingbats = 6,
  kEncodingOther = 7,
};

// FONT_FAMILY_KIND
enum FontFamilyKind : int32_t {
  kFamilyUnset = 0,
  kFamilySerif = 1,
  kFamilySans = 2,
  kFamilyFixedPitch = 3,
  kFamilyScript = 4,
  kFamilySymbol = 6,
};

// A font described by plain metrics instead of a PDF font dictionary: every character has one
// advance. Layout tests measure text with it without any font program.
struct SyntheticFontMetrics {
  std::string familyName = "Arial";
  int32_t advance = 500;     // 1/1000 em per character
  int32_t spaceWidth = 250;  // 1/1000 em
  int32_t ascent = 800;      // 1/1000 em
  int32_t descent = -200;    // 1/1000 em, negative below the baseline
  int32_t lineGap = 0;       // 1/1000 em
  bool bold = false;
  bool italic = false;
  bool fixedPitch = false;
  bool smallCaps = false;
  bool allCaps = false;
};

// The family the substitution table names for a blank-free family name, or null.
const char* FontSubstituteFor(const char* name);

class PDFFont {
 public:
  // Variants of the installed faces.
  enum Variant { kRegular = 0, kBold = 1, kItalic = 2, kBoldItalic = 3 };

  explicit PDFFont(DocumentContext* owner);
  PDFFont(const PDFFont&) = delete;
  PDFFont& operator=(const PDFFont&) = delete;
  virtual ~PDFFont();

  // A font of plain metrics (no dictionary, no program).
  static std::unique_ptr<PDFFont> CreateSynthetic(const SyntheticFontMetrics& metrics);

  // The whole loading sequence; false when the PDF layer has no font for the dictionary or its
  // metrics cannot be read.
  bool Load(const PDFFontSource& source);
  // Loading from a font dictionary of the document.
  bool Load(CosObj dict);
  void SetFontFileCollection(PDFFontFileCollection* files) { fontFiles_ = files; }
  // The page whose resources a Type 3 font's procedures may use while it loads; none keeps its
  // procedures unread.
  void SetPage(void* page) { page_ = page; }
  int32_t GetObjectId() const { return objectId_; }
  // Same dictionary: same object id, or for a direct dictionary the same base name.
  bool MatchesFontDict(int32_t objectId, const std::string& baseName) const;
  bool IsBaseName(const std::string& name) const { return baseName_ == name; }

  // Unicode text of a code (owned by the caller), or empty with length 0.
  std::u16string GetUnicode(int32_t code, bool* unreliable) const;
  std::u16string NormalizeText(const std::u16string& text, bool* smallCaps) const;

  int32_t GetCharWidth(int32_t code, FontGlyphBox* box = nullptr) const;
  int32_t GetSpaceWidth() const;
  int32_t GetFontFileSpaceWidth() const { return substituteSpaceWidth_; }
  int32_t GetAscent(bool fromBox) const { return fromBox ? boxTop_ : ascent_; }
  int32_t GetDescent(bool fromBox) const { return fromBox ? boxBottom_ : descent_; }
  void GetFontMatrix(ASFixedMatrix* out) const { *out = fontMatrix_; }
  bool IsType3() const { return fontType_ == 3; }
  const Type3GlyphRecord* GetType3Glyph(int32_t code) const;
  bool GetType3Box(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
  // Samples of a Type 3 font's size in its glyph units: from capitals and figures, else (a face
  // the text sets in lower case alone) from letters of the x-height.
  bool AddMeasure(double sample);
  bool AddLowerCaseMeasure(double sample);
  bool GetMeanMeasure(double* mean) const;
  bool IsEmbedded() const { return embedded_; }
  bool IsBold() const;
  bool HasRealBoldFace() const;
  bool IsItalic() const;
  bool IsFixedPitch() const;
  bool IsSmallCaps() const { return smallCapsByName_ || smallCap_; }
  bool IsAllCaps() const { return capsByMetrics_ || allCap_; }
  int32_t GetFamilyKind() const { return familyKind_; }
  const char* GetFamilyName() const { return cleanName_.c_str(); }
  // Copies the face name; the length with the terminator.
  size_t CopyFaceName(char* out, size_t size) const;
  // The face name a writer gives a run of this text: the face name, unless the font stands in an
  // installed face in place of its own that lacks a character beyond U+FFFF of the text; then the
  // first installed family that has it, when one does.
  size_t CopyFaceNameFor(const std::u16string& text, char* out, size_t size) const;
  const std::string& GetFaceName() const { return familyName_; }
  void GetPanose(uint8_t out[10]) const;
  bool GetCoverage(uint32_t out[6]) const;
  bool GetInstalledMetrics(double* ascent, double* descent, double* lineGap) const;
  int32_t GetSubscriptSize() const;
  int32_t GetSuperscriptSize() const;
  double GetTextWidth(const std::u16string& text, bool bold, bool italic) const;
  bool HasGlyph(int32_t unicode) const;
  double GetHorizontalScale() const { return 1.0; }
  // Moves a point by the glyph box of a character in the installed regular face.
  bool OffsetByGlyphBox(int32_t unicode, double* x, double* y, double size) const;
  void Trace() const {}

  // Building the code-to-Unicode table (see PDFFontEncoding.cpp and PDFFontToUnicode.cpp).
  int32_t GlyphNameToUnicode(const char* name) const;
  void ReadDifferences(std::array<int32_t, 256>& overrides) const;
  void FillFromEncoding(const std::array<int32_t, 256>& overrides);
  void FillFromProgram();
  bool BuildToUnicodeTable(const PDFFontSource& source, std::vector<int32_t>& table) const;
  bool ApplyToUnicode(const PDFFontSource& source);
  bool IsToUnicodeUsable(const PDFFontSource& source) const;
  void ReadEncoding(const PDFFontSource& source);

  // Votes of glyph recognition for the Unicode value of a code.
  int AddVote(int32_t code, int32_t unicode);
  void AddMiss(int32_t code);

  // What loading found (read by the reader, tests and the export).
  int32_t GetEncoding() const { return encoding_; }
  const std::string& GetEncodingName() const { return encodingName_; }
  const std::string& GetBaseName() const { return baseName_; }
  int32_t GetWeight() const { return weight_; }
  int32_t GetWidthClass() const { return widthClass_; }
  bool IsUnicodeUnreliable() const { return unicodeUnreliable_; }
  bool IsMultiByte() const { return multiByte_; }
  bool IsType0() const { return isType0_; }
  PDFFontFile* GetProgram() const { return program_; }
  PDFFontFile* GetSubstitute(int variant) const { return Substitute(variant); }
  const WINDOWS_FONT* GetInstalledFace(int variant) const { return installedFound_[variant] ? &installed_[variant] : nullptr; }
  int32_t GetTableSize() const { return static_cast<int32_t>(unicode_.size()); }
  int32_t GetTableEntry(int32_t code) const;
  int32_t GetGlyphFontKey() const { return glyphFontKey_; }

 private:
  friend class PDFFontLoader;
  friend class PDFFontUnicodeMapper;

  struct VoteCandidate {
    int32_t value;
    int32_t votes;
  };
  struct VoteEntry {
    int32_t code;
    int32_t winner;
    int32_t misses;
    std::vector<VoteCandidate> candidates;
  };

  void Reset();
  int32_t ValueOfEncodingName(const char* name) const;
  void RepairCyrillicAndBaltic();
  void ReadUnnamedGlyphsByCode(const PDFFontSource& source);
  void ReadUnnamedGlyphsByOutline(const PDFFontSource& source);
  void RepairCase();
  void LoadEmbeddedFontFile(const PDFFontSource& source);
  void ParseName();
  void ReadWidths(const PDFFontSource& source);
  void UniteType3Boxes();
  void ApplyGlyphFont();
  void ReadDescriptorMetrics(const FontDescriptorMetrics& metrics);
  void ClassifyFamily();
  void SettleCapsByMetrics(const FontDescriptorMetrics& metrics);
  void SettleWidthClassAndWeight();
  void FindInstalledVariants();
  bool FindStandardFamily(int variant, int32_t weight, bool italic);
  void RemapThroughSymbolFace(const PDFFontSource& source);
  void SettleSpaceWidth();
  int32_t StatedWidth(int32_t code, int32_t gid, int32_t programAdvance) const;
  void SettleProgramAdvances();
  void SettleAscentFromFaces();
  // Glyph procedures of a Type 3 font, read by the Type 3 glyph code.
  void ReadCharProcs(const PDFFontSource& source);
  VoteEntry& FindVoteEntry(int32_t code);
  static void ElectWinner(VoteEntry& entry);
  PDFFontFile* RegularSubstitute() const { return Substitute(kRegular); }
  // The installed face of a variant, read from its file the first time it is asked for (most
  // documents never measure the bold or italic variants).
  PDFFontFile* Substitute(int variant) const;
  PDFFontFile* ChooseMeasuringFace(bool bold, bool italic) const;
  void Count(int statistic) const;

  std::array<int16_t, 256> widths_{};
  bool multiByte_ = false;
  bool isType0_ = false;
  std::string baseName_;
  std::string cleanName_;
  std::string familyName_;
  bool fixedPitch_ = false, serif_ = false, sansSerif_ = false, symbolic_ = false, script_ = false;
  bool nonSymbolic_ = false, italic_ = false, allCap_ = false, smallCap_ = false, forceBold_ = false;
  bool fixedPitchByName_ = false, serifByName_ = false, sansByName_ = false, scriptByName_ = false;
  bool italicByName_ = false, smallCapsByName_ = false, boldByName_ = false;
  bool capsByMetrics_ = false;
  uint8_t panose_[10] = {};
  int32_t familyKind_ = kFamilyUnset;
  ASFixedMatrix fontMatrix_;
  int32_t fontType_ = 4;
  int32_t objectId_ = -1;
  int32_t spaceWidth_ = -1;
  int32_t substituteSpaceWidth_ = 0;
  int32_t weight_ = 0;
  int32_t widthClass_ = 0;
  int32_t encoding_ = kEncodingOther;
  std::string encodingName_;
  int32_t glyphFontKey_ = -1;
  PDFFontFileCollection* fontFiles_ = nullptr;
  PDFFontFile* program_ = nullptr;
  bool placeholderAdvances_ = false;  // the program gives every glyph one advance; Widths hold
  mutable PDFFontFile* substitutes_[4] = {};
  mutable bool substituteRead_[4] = {};
  bool unicodeUnreliable_ = false;
  int32_t ascent_ = 0, descent_ = 0;
  int32_t boxTop_ = 0, boxBottom_ = 0;
  void* page_ = nullptr;
  std::array<std::string, 256> glyphNames_;
  std::array<Type3GlyphRecord, 256> type3Glyphs_{};
  int32_t type3Left_ = INT32_MAX, type3Top_ = INT32_MAX, type3Right_ = INT32_MIN, type3Bottom_ = INT32_MIN;
  double measureSum_ = 0;
  int32_t measureCount_ = 0;
  double lowerCaseSum_ = 0;
  int32_t lowerCaseCount_ = 0;
  WINDOWS_FONT installed_[4];
  bool installedFound_[4] = {};
  bool substitutedFace_ = false;  // the installed regular face is another family than the font's
  bool embedded_ = false;
  std::vector<int32_t> cidToGid_;
  bool identityH_ = false;
  std::vector<VoteEntry> votes_;
  DocumentContext* owner_ = nullptr;
  std::vector<int32_t> unicode_;
  // Codes whose glyph name says nothing and which read as their base encoding's character only
  // for want of another reading (a glyph's picture may tell better).
  std::bitset<256> readByBaseOnly_;
  // Synthetic fonts measure with fixed metrics instead of installed faces.
  std::optional<SyntheticFontMetrics> synthetic_;
};
