// Loading a font program through FreeType into the tables of PDFFontFile. Every step reads from
// the face and writes tables; the face is closed before the load returns.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "FontWeightNames.h"
#include "GlyphNames.h"
#include "PDFFontFile.h"

namespace {

// Glyph names that any font may draw with straight lines only, so they say nothing about serifs.
constexpr const char* kStraightAnyway[] = {"period", "colon", "A", "E", "F", "H", "I", "K", "L",
                                           "M", "N", "T", "V", "W", "X", "Y", "Z"};
// The Symbol encoding's names of codes 32..47 and 58..63.
constexpr const char* kSymbolPunctuation[] = {
    "space", "exclam", "universal", "numbersign", "existential", "percent", "ampersand", "suchthat",
    "parenleft", "parenright", "asteriskmath", "plus", "comma", "minus", "period", "slash",
    "colon", "semicolon", "less", "equal", "greater", "question"};
constexpr const char* kDigitNames[] = {"zero", "one", "two", "three", "four",
                                       "five", "six", "seven", "eight", "nine"};


template <size_t N>
bool InArray(const char* name, const char* const (&list)[N]) {
  for (const char* n : list)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

std::string TrimOutsidePrintable(const char* text) {
  std::string_view v = text == nullptr ? std::string_view() : std::string_view(text);
  auto printable = [](char c) { return static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) <= 0x7F; };
  while (!v.empty() && !printable(v.front())) v.remove_prefix(1);
  while (!v.empty() && !printable(v.back())) v.remove_suffix(1);
  return std::string(v);
}

std::string Cut127(const char* text) {
  if (text == nullptr) return {};
  return std::string(text, strnlen(text, 127));
}

int32_t PerThousand(FT_Pos value, int32_t unitsPerEm) {
  return static_cast<int32_t>(static_cast<int64_t>(value) * 1000 / unitsPerEm);
}

int32_t PerThousandRounded(FT_Pos value, int32_t unitsPerEm) {
  return static_cast<int32_t>(std::lround(static_cast<double>(value) * 1000.0 / unitsPerEm));
}

// The value of a string of decimal digits when it is below 100000, else -1 (long digit strings
// never overflow).
int SmallDecimal(const char* digits) {
  int value = 0;
  if (*digits == '\0') return -1;
  for (const char* p = digits; *p; ++p) {
    if (*p < '0' || *p > '9') return -1;
    value = value * 10 + (*p - '0');
    if (value >= 100000) return -1;
  }
  return value;
}

// A key over the contours' ends, the points and whether each lies on the curve, one FNV-style
// step (xor, then multiply by the odd FNV prime) a whole value rather than a byte: every step is
// one-to-one in the key, so outlines that differ in one value never meet, and the keys of every
// glyph of every face loaded are made at a quarter of the cost. Never 0. The points count from the
// first one across: FreeType moves an outline to its side bearing, which a subset may write a unit
// off.
uint64_t OutlineKey(const FT_Outline& outline) {
  constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t key = 1469598103934665603ull;
  auto mix = [&](int64_t value) { key = (key ^ static_cast<uint64_t>(value)) * kPrime; };
  for (int i = 0; i < outline.n_contours; ++i) mix(outline.contours[i]);
  for (int i = 0; i < outline.n_points; ++i) {
    mix(outline.points[i].x - outline.points[0].x);
    mix(outline.points[i].y);
    mix(FT_CURVE_TAG(outline.tags[i]));
  }
  return key == 0 ? 1 : key;
}

// The bytes of a file, false when it cannot be read whole. An installed face is read in one call
// into a buffer of its size: a font file is a megabyte or more.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bool readAll = false;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<size_t>(size));
      readAll = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fgetc(file) == EOF &&
                std::ferror(file) == 0;
    }
  }
  std::fclose(file);
  return readAll;
}

// What one unscaled glyph load tells about a glyph.
struct GlyphFacts {
  bool loaded = false;
  bool empty = true;     // no contours
  bool straight = true;  // every outline point on the curve
};

// One unscaled load of a glyph: its advance (in em), its box and the outline facts.
struct GlyphMetrics {
  double advance = 0.0;
  FontGlyphBox box;
  GlyphFacts facts;
};

GlyphMetrics LoadGlyphMetrics(FT_Face face, int32_t gid, int32_t upm) {
  GlyphMetrics g;
  if (FT_Load_Glyph(face, static_cast<FT_UInt>(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return g;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Glyph_Metrics& m = slot->metrics;
  g.advance = static_cast<double>(slot->advance.x) / upm;
  FT_Pos left = m.horiBearingX, right = m.horiBearingX + m.width;
  if (left == right) {
    left = 0;
    right = m.horiAdvance;
  }
  g.box = {PerThousand(left, upm), PerThousand(m.horiBearingY, upm), PerThousand(right, upm),
           PerThousand(m.horiBearingY - m.height, upm)};
  g.facts.loaded = true;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours > 0) {
    g.facts.empty = false;
    for (int i = 0; i < slot->outline.n_points; ++i)
      if (FT_CURVE_TAG(slot->outline.tags[i]) != FT_CURVE_TAG_ON) g.facts.straight = false;
  }
  return g;
}

}  // namespace

// The face a program is loaded from. An installed file's face is opened again from the file at the
// first question of a glyph's metrics, read from it then, and kept open: a document's few substitute
// faces hold thousands of glyphs of which it asks a few hundred. An embedded program, a subset, has
// its glyphs read whole at its load.
struct PDFFontFile::OpenFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string path;  // the installed file (empty: the face stays closed after the load)
  int32_t faceIndex = 0;
  int32_t unitsPerEm = 1000;
  bool failed = false;

  OpenFace() = default;
  OpenFace(const OpenFace&) = delete;
  OpenFace& operator=(const OpenFace&) = delete;
  ~OpenFace() { Close(); }

  // The face on the program's bytes, for the load.
  bool OpenBytes(const uint8_t* bytes, size_t size) {
    Close();
    failed = FT_Init_FreeType(&library) != 0 ||
             FT_New_Memory_Face(library, bytes, static_cast<FT_Long>(size), faceIndex, &face) != 0;
    if (failed) Close();
    return !failed;
  }
  // The face again after the load: streamed from the file, which keeps only the tables it reads.
  bool Open() {
    if (face != nullptr) return true;
    if (failed || path.empty()) return false;
    failed = FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), faceIndex, &face) != 0;
    if (failed) Close();
    return !failed;
  }
  void Close() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
    face = nullptr;
    library = nullptr;
  }
};

void PDFFontFile::ReadGlyphMetrics(int32_t gid) const {
  if (gid < 0 || static_cast<size_t>(gid) >= glyphRead_.size() || glyphRead_[gid]) return;
  glyphRead_[gid] = 1;
  if (openFace_ == nullptr || !openFace_->Open()) return;
  const GlyphMetrics g = LoadGlyphMetrics(openFace_->face, gid, openFace_->unitsPerEm);
  if (!g.facts.loaded) return;
  advances_[gid] = g.advance;
  boxes_[gid] = g.box;
}

// The loading steps, each a member so that they reach the program's tables.
class PDFFontFileLoader {
 public:
  PDFFontFileLoader(PDFFontFile& file, FT_Face face) : f_(file), face_(face) {}

  void ReadFaceBasics() {
    const char* format = FT_Get_Font_Format(face_);
    f_.formatName_ = format ? format : "";
    f_.glyphCount_ = static_cast<int32_t>(std::min<FT_Long>(face_->num_glyphs, PDFFontFile::kMaxGlyphs));
    if (f_.glyphCount_ < 0) f_.glyphCount_ = 0;
    f_.unitsPerEm_ = face_->units_per_EM > 0 ? face_->units_per_EM : 1000;
    f_.typoAscender_ = face_->ascender;
    f_.typoDescender_ = face_->descender;
    f_.italicAngle_ = 0;
    const FT_BBox& b = face_->bbox;
    f_.fontBox_ = {PerThousandRounded(b.xMin, f_.unitsPerEm_), PerThousandRounded(b.yMax, f_.unitsPerEm_),
                   PerThousandRounded(b.xMax, f_.unitsPerEm_), PerThousandRounded(b.yMin, f_.unitsPerEm_)};
    f_.familyName_ = Cut127(face_->family_name);
    const char* ps = FT_Get_Postscript_Name(face_);
    f_.postScriptName_ = ps ? ps : "";
  }

  void ReadType1Info() {
    PS_FontInfoRec info;
    if (FT_Get_PS_Font_Info(face_, &info) != 0) return;
    f_.italicAngle_ = static_cast<int32_t>(info.italic_angle);
    f_.fixedPitch_ = info.is_fixed_pitch != 0;
    if (info.full_name) f_.fullName_ = Cut127(info.full_name);
    if (info.family_name) f_.familyName_ = Cut127(info.family_name);
    const int32_t weight = ProgramWeightFromText(TrimOutsidePrintable(info.weight));
    if (f_.weight_ == 0) f_.weight_ = weight;
    f_.italic_ = info.italic_angle != 0;
  }

  void ReadVdmx() {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face_, TTAG_VDMX, 0, nullptr, &length) != 0 || length == 0) return;
    f_.vdmx_.resize(length);
    if (FT_Load_Sfnt_Table(face_, TTAG_VDMX, 0, f_.vdmx_.data(), &length) != 0) f_.vdmx_.clear();
  }

  void ReadOs2() {
    if (!FT_IS_SFNT(face_)) return;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 == nullptr || os2->version == 0xFFFF) return;
    const int32_t upm = f_.unitsPerEm_;
    f_.averageWidth_ = os2->xAvgCharWidth;
    if (f_.weight_ == 0 && os2->usWeightClass != 0) f_.weight_ = os2->usWeightClass;
    if (std::any_of(std::begin(os2->panose), std::end(os2->panose), [](FT_Byte b) { return b != 0; }))
      std::copy(std::begin(os2->panose), std::end(os2->panose), f_.panose_);
    f_.widthClass_ = os2->usWidthClass;
    if (os2->version >= 2) {
      f_.xHeight_ = os2->sxHeight * 1000 / upm;
      f_.capHeight_ = os2->sCapHeight * 1000 / upm;
    }
    if (os2->ySubscriptXSize > 0) f_.subscriptSize_ = os2->ySubscriptXSize * 1000 / upm;
    if (os2->ySuperscriptXSize > 0) f_.superscriptSize_ = os2->ySuperscriptXSize * 1000 / upm;
    f_.winAscent_ = os2->usWinAscent;
    f_.winDescent_ = -static_cast<int32_t>(os2->usWinDescent);
    f_.typoAscender_ = os2->sTypoAscender;
    f_.typoDescender_ = os2->sTypoDescender;
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face_, FT_SFNT_POST));
    if (post != nullptr) f_.italicAngle_ = static_cast<int32_t>(std::lround(post->italicAngle / 65536.0));
  }

  void ReadHorizontalMetricsCount() {
    if (!FT_IS_SFNT(face_)) return;
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
    if (hhea != nullptr && hhea->number_Of_HMetrics < f_.glyphCount_) f_.statedAdvances_ = hhea->number_Of_HMetrics;
  }

  // The glyph tables, each glyph read now or at its first question.
  void ReadGlyphs(bool atFirstQuestion) {
    const size_t n = static_cast<size_t>(f_.glyphCount_);
    f_.advances_.assign(n, 0.0);
    f_.boxes_.assign(n, FontGlyphBox{});
    f_.glyphRead_.assign(n, 0);
    f_.openFace_->unitsPerEm = f_.unitsPerEm_;
    if (!atFirstQuestion)
      for (size_t gid = 0; gid < n; ++gid) f_.ReadGlyphMetrics(static_cast<int32_t>(gid));
  }

  void BuildCharMaps() {
    const int selected = face_->charmap ? FT_Get_Charmap_Index(face_->charmap) : -1;
    for (int i = 0; i < face_->num_charmaps; ++i) {
      FT_CharMap map = face_->charmaps[i];
      auto cm = std::make_unique<PDFFontCharMap>(static_cast<int32_t>(map->encoding), map->platform_id,
                                                 map->encoding_id, i == selected || face_->num_charmaps == 1);
      if (FT_Set_Charmap(face_, map) == 0) {
        FT_UInt gid = 0;
        FT_ULong code = FT_Get_First_Char(face_, &gid);
        while (gid != 0) {
          cm->Add(static_cast<int32_t>(code), static_cast<int32_t>(gid));
          code = FT_Get_Next_Char(face_, code, &gid);
        }
      }
      f_.charMaps_.push_back(std::move(cm));
    }
    if (selected >= 0) FT_Set_Charmap(face_, face_->charmaps[selected]);
  }

  void ReadGlyphNames() {
    if (!FT_HAS_GLYPH_NAMES(face_) || f_.glyphCount_ <= 0) return;
    f_.glyphNames_.resize(static_cast<size_t>(f_.glyphCount_));
    char buffer[256];
    for (int32_t gid = 0; gid < f_.glyphCount_; ++gid) {
      if (FT_Get_Glyph_Name(face_, static_cast<FT_UInt>(gid), buffer, sizeof buffer) != 0) continue;
      const size_t len = strnlen(buffer, sizeof buffer - 1);
      auto copy = std::make_unique<char[]>(len + 1);
      std::memcpy(copy.get(), buffer, len);
      copy[len] = '\0';
      f_.glyphNames_[gid] = std::move(copy);
    }
    f_.IndexGlyphNames();
  }

  // All glyphs of one advance and names from at least two of capitals, small letters, digit names
  // and the Symbol font's punctuation: a fixed-pitch font.
  void DetectFixedPitchByNames() {
    if (f_.glyphNames_.empty() || f_.advances_.empty() || f_.fixedPitch_) return;
    f_.ReadGlyphMetrics(0);
    const int32_t first = static_cast<int32_t>(f_.advances_[0] * 1000);
    for (size_t gid = 0; gid < f_.advances_.size(); ++gid) {
      f_.ReadGlyphMetrics(static_cast<int32_t>(gid));
      if (static_cast<int32_t>(f_.advances_[gid] * 1000) != first) return;
    }
    bool capital = false, small = false, digit = false, punctuation = false;
    for (const auto& name : f_.glyphNames_) {
      if (!name) continue;
      const char* n = name.get();
      if (n[0] >= 'A' && n[0] <= 'Z' && n[1] == '\0') capital = true;
      if (n[0] >= 'a' && n[0] <= 'z' && n[1] == '\0') small = true;
      if (InArray(n, kDigitNames)) digit = true;
      if (InArray(n, kSymbolPunctuation)) punctuation = true;
    }
    if (int(capital) + int(small) + int(digit) + int(punctuation) >= 2) f_.fixedPitch_ = true;
  }

  void DetectStraightEdges() {
    bool counted = false, allStraight = true;
    for (size_t gid = 0; gid < f_.glyphNames_.size() && gid < f_.glyphRead_.size() && allStraight; ++gid) {
      const char* name = f_.glyphNames_[gid].get();
      if (name == nullptr || InArray(name, kStraightAnyway)) continue;
      const GlyphFacts facts = LoadGlyphMetrics(face_, static_cast<int32_t>(gid), f_.unitsPerEm_).facts;
      if (!facts.loaded || facts.empty) continue;
      counted = true;
      // One curve settles it.
      allStraight = facts.straight;
    }
    f_.straightEdged_ = counted && allStraight;
  }

  void ApplyKnownFullNames() {
    if (f_.fullName_ == "Franklin Gothic No. 2 Roman") {
      f_.weight_ = 900;
    } else if (f_.fullName_ == "Franklin Gothic Extra Condensed") {
      f_.weight_ = 900;
      f_.widthClass_ = 2;
    }
  }

  bool HasOnlyGNumberNames() const {
    if (f_.glyphNames_.size() < 2) return false;
    for (size_t gid = 1; gid < f_.glyphNames_.size(); ++gid) {
      const char* n = f_.glyphNames_[gid].get();
      if (n == nullptr || n[0] != 'G' || n[1] == '\0') return false;
      for (const char* p = n + 1; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    }
    return true;
  }

  // Subset programs named G<n>: the numbers are WinAnsiEncoding codes unless identification found
  // another meaning for them.
  void NameGNumberGlyphs() {
    if (f_.HasIdentifiedNames() || f_.glyphNames_.empty() || !HasOnlyGNumberNames()) return;
    if (FT_Set_Char_Size(face_, 0, 3072, 0, 0) == 0) {
      f_.identificationOn_ = true;
      if (f_.glyphFontKey_ < 0) f_.glyphFontKey_ = f_.RecogniseFont(face_);
    }
    if (f_.codeNamesHexTemplate_ || f_.codeNamesDecTemplate_ || f_.codeNamesHexWinAnsi_) return;
    f_.identifiedNames_.resize(f_.glyphNames_.size());
    for (size_t gid = 1; gid < f_.glyphNames_.size(); ++gid) {
      const char* own = f_.glyphNames_[gid].get();
      const char* name = own;
      const int n = SmallDecimal(own + 1);
      if (n >= 0 && n < 256 && winansiglyphname(n) != nullptr) name = winansiglyphname(n);
      f_.identifiedNames_[gid] = CopyName(name);
    }
    f_.nameSource_ = 2;
  }

  void NameMacOrderSymbolGlyphs() {
    if (f_.HasIdentifiedNames() || !f_.macOrderSymbol_ || f_.glyphCount_ <= 0) return;
    f_.identifiedNames_.resize(static_cast<size_t>(f_.glyphCount_));
    for (int32_t code = 0; code < 256; ++code) {
      const char* name = winansiglyphname(code);
      const int32_t gid = f_.GetGidForCode(code);
      if (name != nullptr && f_.HasGlyph(gid)) f_.identifiedNames_[gid] = CopyName(name);
    }
    f_.nameSource_ = 2;
  }

  void SettleNameSource() {
    if (f_.nameSource_ != 7 || f_.glyphNames_.empty()) return;
    for (const auto& cm : f_.charMaps_) {
      if (cm->PlatformId() == 1 && cm->EncodingId() == 0) {
        f_.nameSource_ = 1;
        return;
      }
    }
  }

  void SettleIdentification() {
    if (f_.charMaps_.empty() || (f_.nameSource_ == 7 && f_.glyphFontKey_ >= 0)) f_.identificationOn_ = true;
    if (f_.faceIndex_ >= 0) f_.identificationOn_ = false;
    if (!f_.HasIdentifiedNames() && FT_Set_Char_Size(face_, 0, 3072, 0, 0) == 0) {
      if (f_.glyphFontKey_ < 0) f_.glyphFontKey_ = f_.RecogniseFont(face_);
      f_.IdentifyAllGlyphs(face_);
    }
    if (f_.glyphFontKey_ >= 0) f_.nameSource_ = 7;
  }

  void ReadSpaceWidth() {
    int32_t gid = -1;
    if (!f_.glyphNames_.empty()) {
      gid = f_.FindGlyphByName("space");
    } else {
      gid = f_.GetUnicodeGid(0x20);
    }
    if (!f_.HasGlyph(gid) || f_.unitsPerEm_ == 0) return;
    if (FT_Load_Glyph(face_, static_cast<FT_UInt>(gid), FT_LOAD_NO_SCALE) != 0) return;
    if (face_->glyph->outline.n_contours > 0) return;
    f_.spaceWidth_ = PerThousand(face_->glyph->advance.x, f_.unitsPerEm_);
  }

 private:
  static std::unique_ptr<char[]> CopyName(const char* name) {
    const size_t len = std::strlen(name);
    auto copy = std::make_unique<char[]>(len + 1);
    std::memcpy(copy.get(), name, len + 1);
    return copy;
  }

  PDFFontFile& f_;
  FT_Face face_;
};

bool PDFFontFile::LoadFromMemory(const uint8_t* bytes, size_t size, const char* key) {
  return LoadFace(bytes, size, key, "");
}

bool PDFFontFile::LoadFace(const uint8_t* bytes, size_t size, const char* /*key*/, const std::string& reopenFrom) {
  Release();
  if (bytes == nullptr || size == 0) return false;
  auto open = std::make_shared<OpenFace>();
  open->faceIndex = faceIndex_ < 0 ? 0 : faceIndex_;
  if (!open->OpenBytes(bytes, size)) return false;
  openFace_ = open;
  FT_Face face = open->face;
  PDFFontFileLoader load(*this, face);
  load.ReadFaceBasics();
  load.ReadType1Info();
  load.ReadVdmx();
  load.ReadOs2();
  load.ReadHorizontalMetricsCount();
  load.ReadGlyphs(!reopenFrom.empty());
  load.BuildCharMaps();
  load.ReadGlyphNames();
  load.DetectFixedPitchByNames();
  load.DetectStraightEdges();
  load.ApplyKnownFullNames();
  load.NameGNumberGlyphs();
  BuildCodeTable();
  load.NameMacOrderSymbolGlyphs();
  load.SettleNameSource();
  load.SettleIdentification();
  load.ReadSpaceWidth();
  // (The program key named a file the program could be written to for inspection; nothing is written.)
  open->Close();
  open->path = reopenFrom;
  if (reopenFrom.empty()) openFace_.reset();
  return true;
}

bool PDFFontFile::LoadFromFile(const std::string& path, int32_t faceIndex) {
  programBytes_.clear();
  streamIds_.clear();
  path_ = path.substr(0, 259);
  filePath_ = path;
  glyphFontKey_ = -1;
  faceIndex_ = faceIndex;
  identificationOn_ = true;
  nameSource_ = 7;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  return LoadFace(bytes.data(), bytes.size(), nullptr, path);
}

void PDFFontFile::ReadOutlineKeys() const {
  if (outlineKeysRead_) return;
  outlineKeysRead_ = true;
  std::vector<uint8_t> fileBytes;
  const std::vector<uint8_t>* bytes = &programBytes_;
  if (programBytes_.empty()) {
    if (filePath_.empty() || !ReadWholeFile(filePath_, fileBytes)) return;
    bytes = &fileBytes;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, bytes->data(), static_cast<FT_Long>(bytes->size()), faceIndex_ < 0 ? 0 : faceIndex_,
                         &face) == 0) {
    const int32_t n = std::min<int32_t>(glyphCount_, static_cast<int32_t>(std::min<FT_Long>(face->num_glyphs, kMaxGlyphs)));
    outlineKeys_.assign(static_cast<size_t>(std::max(glyphCount_, 0)), 0);
    for (int32_t gid = 0; gid < n; ++gid) {
      if (FT_Load_Glyph(face, static_cast<FT_UInt>(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) continue;
      const FT_GlyphSlot slot = face->glyph;
      if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours > 0)
        outlineKeys_[static_cast<size_t>(gid)] = OutlineKey(slot->outline);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

bool PDFFontFile::LoadEmbedded(std::vector<uint8_t> bytes, int32_t encodedLength, int32_t streamId,
                               int32_t glyphFontKey, bool identify, int32_t nameSource, const std::string& key) {
  AddStreamId(streamId);
  glyphFontKey_ = glyphFontKey;
  identificationOn_ = identify;
  nameSource_ = nameSource;
  path_.clear();
  filePath_.clear();
  programBytes_ = std::move(bytes);
  streamLength_ = encodedLength;
  // FreeType reads the face from these bytes, which the program keeps.
  if (LoadFromMemory(programBytes_.data(), programBytes_.size(), key.c_str())) return true;
  programBytes_.clear();
  streamLength_ = 0;
  return false;
}
