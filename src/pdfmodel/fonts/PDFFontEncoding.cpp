// The code-to-Unicode table from the font's encoding: the standard encodings, the glyph names of
// the encoding and of the font program, and repairs for common faults of producers.
#include <cstring>
#include <iterator>

#include "Encodings.h"
#include "FontNames.h"
#include "GlyphNames.h"
#include "PDFFont.h"

namespace {

bool IsDigits(const char* s) {
  if (*s == '\0') return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// Digits of at most five places, else -1 (names never overflow).
int32_t SmallNumber(const char* s) {
  if (!IsDigits(s) || std::strlen(s) > 5) return -1;
  return static_cast<int32_t>(std::strtol(s, nullptr, 10));
}

int32_t UpperHex(const char* s, int digits) {
  int32_t value = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      value = value * 16 + (c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value = value * 16 + (c - 'A' + 10);
    } else {
      return -1;
    }
  }
  return value;
}

// Names that spell their value: C65, L65, MT65, uni0041, u0041, u1D45D, a single character, digits.
int32_t ValueByForm(const char* g) {
  const size_t len = std::strlen(g);
  const char* digits = nullptr;
  if (g[0] == 'L' || g[0] == 'C') digits = g + 1;
  if (std::strncmp(g, "MT", 2) == 0) digits = g + 2;
  if (digits != nullptr && len <= 6 && IsDigits(digits)) {
    const int32_t n = SmallNumber(digits);
    if (n >= 0 && n < 256) return n;
  }
  if (len == 7 && std::strncmp(g, "uni", 3) == 0 && UpperHex(g + 3, 4) >= 0) return UpperHex(g + 3, 4);
  if (len == 5 && g[0] == 'u' && UpperHex(g + 1, 4) >= 0) return UpperHex(g + 1, 4);
  // u and five or six digits: a character beyond U+FFFF (u1D45D), as the glyph list's rule reads.
  if ((len == 6 || len == 7) && g[0] == 'u') {
    const int32_t value = UpperHex(g + 1, static_cast<int>(len - 1));
    if (value > 0xFFFF && value <= 0x10FFFF) return value;
  }
  if (len == 1) return static_cast<unsigned char>(g[0]);
  const int32_t number = SmallNumber(g);
  if (number >= 0 && number <= 0xFFFF) return number;
  return CODE_UNMAPPED;
}

struct RepairPair {
  int32_t from, to;
};

constexpr RepairPair kCyrillicRepair[] = {
    {0x2021, 0x430}, {0xB7, 0x431},   {0x201A, 0x432}, {0x201E, 0x433}, {0x2030, 0x434}, {0xC2, 0x435},
    {0xCA, 0x436},   {0xC1, 0x437},   {0xCB, 0x438},   {0xC8, 0x439},   {0xCD, 0x43A},   {0xCE, 0x43B},
    {0xCF, 0x43C},   {0xCC, 0x43D},   {0xD3, 0x43E},   {0xD4, 0x43F},   {0xF8FF, 0x440}, {0xD2, 0x441},
    {0xDA, 0x442},   {0xDB, 0x443},   {0xD9, 0x444},   {0x131, 0x445},  {0x2C6, 0x446},  {0x2DC, 0x447},
    {0xAF, 0x448},   {0x2D8, 0x449},  {0x2D9, 0x44A},  {0x2DA, 0x44B},  {0xB8, 0x44C},   {0x2DD, 0x44D},
    {0x2DB, 0x44E},  {0xFB02, 0x44F}, {0xC4, 0x410},   {0xC5, 0x411},   {0xC7, 0x412},   {0xC9, 0x413},
    {0xD1, 0x414},   {0xD6, 0x415},   {0xDC, 0x416},   {0xE1, 0x417},   {0xE0, 0x418},   {0xE2, 0x419},
    {0xE4, 0x41A},   {0xE3, 0x41B},   {0xE5, 0x41C},   {0xE7, 0x41D},   {0xE9, 0x41E},   {0xE8, 0x41F},
    {0xEA, 0x420},   {0xEB, 0x421},   {0xED, 0x422},   {0xEC, 0x423},   {0xEE, 0x424},   {0xEF, 0x425},
    {0xF1, 0x426},   {0xF3, 0x427},   {0xF2, 0x428},   {0xF4, 0x429},   {0xF5, 0x42B},   {0xFA, 0x42C},
    {0xF9, 0x42D},   {0xFB, 0x42E},   {0xFC, 0x42F},
};
static_assert(std::size(kCyrillicRepair) == 63, "63 repair pairs");

// A table value that reads as text of its own (a blank or an unmapped code does not).
bool IsCharacter(int32_t value) {
  return value >= 0 || value == CODE_LIGATURE_TH || value == CODE_LIGATURE_FJ || value == CODE_LIGATURE_FT;
}

int LatinColumn(const LatinCharacter& row, int32_t encoding) {
  switch (encoding) {
    case kEncodingStandard: return row.standard;
    case kEncodingMacRoman: return row.macRoman;
    case kEncodingWinAnsi: return row.winAnsi;
    default: return row.pdfDoc;
  }
}

}  // namespace

int32_t PDFFont::GlyphNameToUnicode(const char* name) const {
  if (name == nullptr || *name == '\0') return CODE_UNMAPPED;
  if (program_ != nullptr) {
    const char* identified = program_->MapGlyphNameLoose(name);
    if (identified != nullptr) name = identified;
  }
  const int32_t listed = glyphnametounicode(name);
  if (listed >= 0) return listed;
  int32_t extra;
  if (extraglyphnametounicode(name, &extra)) return extra;
  return ValueByForm(name);
}

// The value of a glyph name of the encoding: through the program's identified names, then the
// installed regular face's map, or the glyph list.
int32_t PDFFont::ValueOfEncodingName(const char* name) const {
  if (program_ != nullptr) {
    const char* mapped = program_->MapGlyphName(name);
    if (mapped != nullptr) name = mapped;
  }
  if (RegularSubstitute() != nullptr) {
    const int32_t code = RegularSubstitute()->GetCodeOfGlyphName(name);
    return code >= 0 ? code : CODE_UNMAPPED;
  }
  return GlyphNameToUnicode(name);
}

void PDFFont::ReadDifferences(std::array<int32_t, 256>& overrides) const {
  for (int code = 0; code < 256; ++code)
    overrides[code] = glyphNames_[code].empty() ? CODE_NO_OVERRIDE : ValueOfEncodingName(glyphNames_[code].c_str());
}

void PDFFont::FillFromEncoding(const std::array<int32_t, 256>& overrides) {
  const size_t size = unicode_.size();
  switch (encoding_) {
    case kEncodingStandard:
    case kEncodingMacRoman:
    case kEncodingWinAnsi:
    case kEncodingPDFDoc:
      std::fill(unicode_.begin(), unicode_.end(), CODE_SPACE);
      if (IsDingbatFamily(familyName_)) {
        for (size_t code = 0x20; code < size && code <= 0x0FFF; ++code) unicode_[code] = static_cast<int32_t>(0xF000 + code);
      } else {
        for (const LatinCharacter& row : LatinCharacterSet()) {
          const int c = LatinColumn(row, encoding_);
          if (c >= 0 && static_cast<size_t>(c) < size) unicode_[c] = ValueOfEncodingName(row.name);
        }
      }
      break;
    case kEncodingSymbol: {
      std::fill(unicode_.begin(), unicode_.end(), CODE_SPACE);
      const char* const* names = EncodingGlyphNames(PDEncoding::kSymbol);
      for (size_t code = 0; code < 256 && code < size; ++code)
        if (names[code] != nullptr) unicode_[code] = ValueOfEncodingName(names[code]);
      break;
    }
    default:
      FillFromProgram();
  }
  // A name that means nothing, or reads as a control character (a producer's own numbering of
  // its glyphs: C0, a12), leaves the code the character its base encoding gives it.
  readByBaseOnly_.reset();
  for (size_t code = 0; code < 256 && code < size; ++code) {
    const int32_t o = overrides[code];
    if (o == CODE_NO_OVERRIDE) continue;
    const bool meaningless = o == CODE_UNMAPPED || (o >= 0 && o < 0x20);
    if (meaningless && IsCharacter(unicode_[code])) {
      readByBaseOnly_.set(code);
      continue;
    }
    unicode_[code] = o;
  }
}

void PDFFont::FillFromProgram() {
  if (program_ == nullptr) return;
  if (!identityH_) {
    for (size_t code = 0; code < 256 && code < unicode_.size(); ++code) {
      unicode_[code] = CODE_UNMAPPED;
      const char* name = program_->GetGlyphNameForCode(static_cast<int32_t>(code));
      if (name != nullptr) unicode_[code] = ValueOfEncodingName(name);
      widths_[code] = static_cast<int16_t>(
          StatedWidth(code, program_->GetGidForCode(static_cast<int32_t>(code)),
                      program_->GetAdvanceForCode(static_cast<int32_t>(code))));
    }
    return;
  }
  for (size_t code = 0; code < unicode_.size(); ++code) {
    unicode_[code] = CODE_UNMAPPED;
    const int32_t gid = code < cidToGid_.size() ? cidToGid_[code] : static_cast<int32_t>(code);
    const char* name = program_->GetGlyphName(gid);
    if (name != nullptr) unicode_[code] = ValueOfEncodingName(name);
    if (code < 256) widths_[code] = static_cast<int16_t>(StatedWidth(code, gid, program_->GetAdvanceByGid(gid)));
  }
}

// Ghostscript writes a TrueType subset again without an encoding, a ToUnicode map or glyph names,
// reaching the glyphs through maps by code alone; the producers' codes are then the only reading
// left, taken as WinAnsiEncoding (ASCII, where the subsets keep their letters). A font with a
// ToUnicode map leaves the codes it does not read to the library (a ligature of two letters).
void PDFFont::ReadUnnamedGlyphsByCode(const PDFFontSource& source) {
  if (program_ == nullptr || multiByte_ || identityH_ || encoding_ != kEncodingOther || source.HasToUnicodeStream())
    return;
  for (const LatinCharacter& row : LatinCharacterSet()) {
    const int code = row.winAnsi;
    if (code < 0 || static_cast<size_t>(code) >= unicode_.size() || unicode_[code] != CODE_UNMAPPED) continue;
    const int32_t gid = program_->GetGidForCode(code);
    if (gid <= 0 || program_->GetAdvanceByGid(gid) <= 0 || program_->GetGlyphName(gid) != nullptr) continue;
    unicode_[code] = GlyphNameToUnicode(row.name);
  }
}

// In a font without a ToUnicode map, a glyph the program does not name, when an installed face of
// the font's family has one of the same outline (the subset copied it from there), reads as that
// face's character, before what identification made of it: the codes of the subsets beyond ASCII
// follow no encoding. (A map, even one rejected, stays the reading of its font's glyphs.)
void PDFFont::ReadUnnamedGlyphsByOutline(const PDFFontSource& source) {
  if (program_ == nullptr || !embedded_ || multiByte_ || identityH_ || encoding_ != kEncodingOther ||
      source.HasToUnicodeStream())
    return;
  for (size_t code = 0; code < 256 && code < unicode_.size(); ++code) {
    const int32_t gid = program_->GetGidForCode(static_cast<int32_t>(code));
    if (gid <= 0 || program_->OwnName(gid) != nullptr) continue;
    const uint64_t key = program_->GetOutlineKey(gid);
    if (key == 0) continue;
    for (int variant : {kRegular, kBold, kItalic, kBoldItalic}) {
      const PDFFontFile* face = Substitute(variant);
      if (face == nullptr || face == program_ || face->GetUnitsPerEm() != program_->GetUnitsPerEm()) continue;
      const int32_t unicode = face->GetUnicodeOfOutline(key);
      if (unicode < 0) continue;
      unicode_[code] = unicode;
      break;
    }
  }
}

void PDFFont::RepairCyrillicAndBaltic() {
  static const char* const kFamilies[] = {"CyrillicII", "CyrillicIISans", "BalticaBold", "BalticaPlain",
                                          "BalticaItalic"};
  if (std::none_of(std::begin(kFamilies), std::end(kFamilies), [&](const char* f) { return familyName_ == f; })) return;
  for (int32_t& value : unicode_) {
    if (value < 0) continue;
    for (const RepairPair& pair : kCyrillicRepair) {
      if (value == pair.from) {
        value = pair.to;
        break;
      }
    }
  }
}

// Capitals read as small letters while the small letters read right: the capitals are restored.
void PDFFont::RepairCase() {
  if (unicode_.size() <= 0x5A) return;
  bool someCapitalSmall = false;
  for (int32_t c = 'A'; c <= 'Z'; ++c) {
    const int32_t v = unicode_[c];
    if (v != c && v >= 0 && v != c + 0x20) return;
    someCapitalSmall |= v == c + 0x20;
  }
  for (int32_t c = 'a'; c <= 'z'; ++c) {
    const int32_t v = unicode_[c];
    if (v != c && v >= 0 && v != c - 0x20) return;
  }
  if (!someCapitalSmall) return;
  for (int32_t c = 'A'; c <= 'Z'; ++c)
    if (unicode_[c] > 0) unicode_[c] = c;
}

void PDFFont::ReadEncoding(const PDFFontSource& source) {
  std::array<int32_t, 256> overrides;
  overrides.fill(CODE_NO_OVERRIDE);
  encodingName_ = source.EncodingName().substr(0, 127);
  static const char* const kNames[] = {"StandardEncoding", "MacRomanEncoding", "WinAnsiEncoding", "PDFDocEncoding",
                                       "MacExpertEncoding"};
  encoding_ = kEncodingOther;
  for (int i = 0; i < 5; ++i)
    if (encodingName_ == kNames[i]) encoding_ = i;
  identityH_ = encodingName_ == "Identity-H";
  if (encoding_ == kEncodingOther && !source.IsEmbedded()) {
    static const char* const kLatinBase[] = {
        "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic", "Helvetica", "Helvetica-Bold",
        "Helvetica-Oblique", "Helvetica-BoldOblique", "Courier", "Courier-Bold", "Courier-Oblique",
        "Courier-BoldOblique"};
    const bool latinFamily = familyName_ == "Times" || familyName_ == "Helvetica" || familyName_ == "Courier";
    if (latinFamily || std::any_of(std::begin(kLatinBase), std::end(kLatinBase), [&](const char* n) { return baseName_ == n; })) {
      encoding_ = kEncodingPDFDoc;
    } else if (baseName_ == "Symbol") {
      encoding_ = kEncodingSymbol;
    } else if (baseName_ == "ZapfDingbats") {
      encoding_ = kEncodingZapfDingbats;
    }
  }
  // A Type 3 font has no program with an encoding of its own: its differences lie over
  // WinAnsiEncoding, ASCII and Latin-1 (the base Ghostscript names for the same bitmap fonts).
  if (encoding_ == kEncodingOther && source.HasCharProcs()) encoding_ = kEncodingWinAnsi;
  LoadEmbeddedFontFile(source);
  SettleProgramAdvances();
  ReadDifferences(overrides);
  FillFromEncoding(overrides);
  ApplyToUnicode(source);
  RepairCyrillicAndBaltic();
  ReadUnnamedGlyphsByCode(source);
  if (std::all_of(unicode_.begin(), unicode_.end(), [](int32_t v) { return v == CODE_UNMAPPED; })) {
    FillFromProgram();
    return;
  }
  if (!isType0_) RepairCase();
}
