#pragma once
// One font program, embedded in a PDF or an installed file, read once through FreeType and kept
// as plain tables (glyph names, advances, boxes, character maps, a code-to-glyph table, metrics).
// An installed file's face stays open after the load: each glyph's advance and box are read from
// it at the glyph's first question.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PDFFontCharMap.h"

struct FT_FaceRec_;
class DocumentContext;

// Glyph box in 1/1000 em, y upwards.
struct FontGlyphBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Votes of glyph identification for one built-in font of the glyph template database.
struct FontVote {
  int32_t glyphFontKey = -1;
  int32_t votes = 0;
  int32_t differenceSum = 0;
  int32_t exactMatches = 0;
};

class PDFFontFile {
 public:
  // A program never holds more glyphs than a glyph id can name.
  static constexpr int32_t kMaxGlyphs = 65536;
  // Codes the page model can ask for (single bytes or two-byte CIDs).
  static constexpr int32_t kMaxCodeTable = 65536;

  PDFFontFile();
  PDFFontFile(const PDFFontFile&) = delete;
  PDFFontFile& operator=(const PDFFontFile&) = delete;
  virtual ~PDFFontFile();

  // An embedded program: keeps the bytes (to compare with other streams) and loads them.
  bool LoadEmbedded(std::vector<uint8_t> bytes, int32_t encodedLength, int32_t streamId, int32_t glyphFontKey,
                    bool identify, int32_t nameSource, const std::string& key);
  bool LoadFromFile(const std::string& path, int32_t faceIndex);
  bool LoadFromMemory(const uint8_t* bytes, size_t size, const char* key);

  bool HasStreamId(int32_t id) const;
  void AddStreamId(int32_t id);
  // The program bytes equal the given decoded stream bytes of a stream of that encoded length.
  bool HasSameContent(int32_t encodedLength, const std::vector<uint8_t>& decoded) const;
  bool HasProgramBytes() const { return !programBytes_.empty(); }
  bool IsSameFile(const std::string& path, int32_t faceIndex) const;

  const char* GetGlyphName(int32_t gid) const;
  // The program's own name of the glyph (not one identification gave it), or null.
  const char* OwnName(int32_t gid) const;
  const char* GetGlyphNameForCode(int32_t code) const;
  const char* MapGlyphName(const char* name) const;
  const char* MapGlyphNameLoose(const char* name) const;
  int32_t FindGlyphByName(const char* name) const;
  int32_t GetCodeOfGlyphName(const char* name) const;
  int32_t GetGidForCode(int32_t code) const;
  int32_t GetSymbolGid(int32_t code) const;
  int32_t GetUnicodeGid(int32_t unicode) const;
  int32_t GetAdvanceByGid(int32_t gid, FontGlyphBox* box = nullptr) const;
  int32_t GetAdvanceForCode(int32_t code) const;
  int32_t GetAdvanceByCode(int32_t code, FontGlyphBox* box = nullptr, int32_t* gid = nullptr) const;
  int32_t GetAdvanceByName(const char* name, FontGlyphBox* box, bool* byName, int32_t* gid = nullptr) const;
  // The program gives this glyph no advance of its own: a TrueType glyph past the horizontal
  // metrics takes the last one's.
  bool AdvanceIsImplied(int32_t gid) const { return statedAdvances_ >= 0 && gid >= statedAdvances_; }
  double GetAdvanceByUnicode(int32_t unicode, bool strict, FontGlyphBox* box = nullptr) const;
  // A key of the glyph's outline in font units (0 for a glyph without one), and the Unicode value of
  // a glyph of this program with that outline (a WinAnsiEncoding character first, then the least,
  // when several have it), else -1: a glyph copied into a subset keeps its outline.
  uint64_t GetOutlineKey(int32_t gid) const;
  int32_t GetUnicodeOfOutline(uint64_t key) const;
  int32_t GetSpaceWidth() const;

  int32_t GetWeight() const { return weight_; }
  int32_t GetWidthClass() const { return widthClass_; }
  bool IsItalic() const { return italic_; }
  bool IsFixedPitch() const { return fixedPitch_; }
  bool IsStraightEdged() const { return straightEdged_; }
  int32_t GetXHeight() const { return xHeight_; }
  int32_t GetCapHeight() const { return capHeight_; }
  int32_t GetGlyphCount() const { return glyphCount_; }
  int32_t GetUnitsPerEm() const { return unitsPerEm_; }
  const std::string& GetFormatName() const { return formatName_; }
  int32_t GetItalicAngle() const { return italicAngle_; }
  FontGlyphBox GetFontBBox() const { return fontBox_; }
  int32_t GetAscender() const { return winAscent_; }
  int32_t GetDescender() const { return winDescent_; }
  int32_t GetTypoAscender() const { return typoAscender_; }
  int32_t GetTypoDescender() const { return typoDescender_; }
  int32_t GetGlyphFontKey() const { return glyphFontKey_; }
  void SetGlyphFontKey(int32_t key) { glyphFontKey_ = key; }
  int32_t GetSubscriptSize() const { return subscriptSize_; }
  int32_t GetSuperscriptSize() const { return superscriptSize_; }
  int32_t GetNameSource() const { return nameSource_; }
  const std::string& GetFamilyName() const { return familyName_; }
  const std::string& GetPostScriptName() const { return postScriptName_; }
  const std::string& GetPath() const { return path_; }
  int32_t GetFaceIndex() const { return faceIndex_; }
  bool IsMacOrderSymbol() const { return macOrderSymbol_; }
  bool HasIdentifiedNames() const { return !identifiedNames_.empty(); }

  bool GetPanose(uint8_t out[10]) const;
  bool GetFullName(char* out, size_t size) const;
  int32_t GetAverageWidth(int32_t scale) const;
  int32_t GetWeightedAverageWidth() const;
  // Pixel extent (yMax, yMin) at a pixel height from the VDMX table; 0 (zeros when the table or
  // the entry is missing), 2 when the table is damaged.
  int GetVdmxExtent(int32_t pixelHeight, int32_t* yMax, int32_t* yMin) const;

  // The helper-module provider of the document, for outside glyph recognition.
  void SetRecognizerProvider(DocumentContext* context) { provider_ = context; }

  // Glyph identification (rendered shapes matched against the glyph template database).
  int32_t RecogniseFont(FT_FaceRec_* face);
  void IdentifyAllGlyphs(FT_FaceRec_* face);

 private:
  friend class PDFFontFileLoader;
  friend class PDFFontFileIdentification;

  void Release();
  void BuildCodeTable();
  // Look-up tables over the names and the code table (same answers as the linear searches).
  void IndexGlyphNames();
  void IndexCodesOfGlyphs();
  bool HasGlyph(int32_t gid) const { return gid >= 0 && gid < glyphCount_; }
  const PDFFontCharMap* FirstSymbolMap() const;
  const PDFFontCharMap* FirstUnicodeMap() const;

  std::string fullName_;
  std::string familyName_;
  std::vector<std::unique_ptr<PDFFontCharMap>> charMaps_;
  std::vector<std::unique_ptr<char[]>> glyphNames_;
  std::vector<std::unique_ptr<char[]>> identifiedNames_;  // empty until identification names glyphs
  // Each glyph's advance and box, read at its first question (glyphRead_ set) from the open face.
  void ReadGlyphMetrics(int32_t gid) const;
  mutable std::vector<double> advances_;
  mutable std::vector<FontGlyphBox> boxes_;
  mutable std::vector<uint8_t> glyphRead_;
  // Made at the first question (few fonts are ever matched by outline), from the face opened again.
  void ReadOutlineKeys() const;
  mutable std::vector<uint64_t> outlineKeys_;
  mutable bool outlineKeysRead_ = false;
  mutable std::unordered_map<uint64_t, int32_t> unicodeOfOutline_;  // built at the first question
  mutable bool outlinesIndexed_ = false;
  int32_t statedAdvances_ = -1;  // glyphs with an advance of their own; -1 when every glyph has one
  int32_t glyphCount_ = 0;
  std::vector<int32_t> codeTable_;
  std::unordered_map<std::string_view, int32_t> firstGidOfName_;  // views into glyphNames_
  std::vector<int32_t> firstCodeOfGid_;                            // -2 where no code reaches the glyph
  std::unordered_map<int32_t, int32_t> codeBeyondBmpOfGid_;       // from the Unicode maps, past the table
  uint8_t panose_[10] = {};
  bool straightEdged_ = false;
  bool italic_ = false;
  int32_t spaceWidth_ = -1;
  int32_t weight_ = 0;
  int32_t widthClass_ = 0;
  int32_t xHeight_ = 0;
  int32_t capHeight_ = 0;
  int32_t nameSource_ = 7;
  std::vector<FontVote> fontVotes_;
  int32_t identifyAttempts_ = 0;
  int32_t glyphFontKey_ = -1;
  bool identificationOn_ = true;
  bool fixedPitch_ = false;
  std::string postScriptName_;
  bool macOrderSymbol_ = false;
  bool codeNamesHexTemplate_ = false;
  bool codeNamesDecTemplate_ = false;
  bool codeNamesHexWinAnsi_ = false;
  bool codeNamesDecWinAnsi_ = false;
  std::string path_;
  std::string filePath_;  // the whole path of the file the program was read from
  int32_t faceIndex_ = -1;
  int32_t subscriptSize_ = 0;
  int32_t superscriptSize_ = 0;
  DocumentContext* provider_ = nullptr;
  int32_t recognitions_ = 0;
  int32_t recognitionsFlagged_ = 0;
  int32_t recognitionFilterMode_ = 0;
  std::vector<int32_t> streamIds_;
  std::vector<uint8_t> programBytes_;
  struct OpenFace;
  std::shared_ptr<OpenFace> openFace_;
  // Loads the program from bytes, its glyphs' metrics now, or each at its first question from the
  // file reopenFrom when one is named.
  bool LoadFace(const uint8_t* bytes, size_t size, const char* key, const std::string& reopenFrom);
  int32_t streamLength_ = 0;
  std::vector<uint8_t> vdmx_;
  int32_t averageWidth_ = -1;
  int32_t unitsPerEm_ = 1000;
  int32_t winAscent_ = -1;
  int32_t winDescent_ = -1;
  std::string formatName_;
  int32_t typoAscender_ = 0;
  int32_t typoDescender_ = 0;
  int32_t italicAngle_ = 0;
  FontGlyphBox fontBox_;
};
