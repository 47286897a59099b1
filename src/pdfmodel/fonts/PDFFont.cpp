// PDFFont: construction and the questions the reader, the layout and the writers ask.
#include "PDFFont.h"

#include <algorithm>
#include <cstring>

#include "CFontEnumerator.h"
#include "DocumentContext.h"
#include "FontStatistics.h"
#include "GlyphNames.h"
#include "SurrogatePairs.h"

// Answers style, metric and width questions about one font from state that loading or
// CreateSynthetic fills in after the constructor has reset it. Style answers weigh the installed
// regular face, the font program, the name and the descriptor flags, and which of them prevails
// differs from question to question. Measuring goes through the installed faces that Substitute
// hands out, while a synthetic font measures with its fixed metrics. Text widths come out in ems,
// although the stored metrics are in 1/1000 em.
PDFFont::PDFFont(DocumentContext* owner) : owner_(owner) { Reset(); }

PDFFont::~PDFFont() = default;

void PDFFont::Count(int statistic) const { CountStatistic(owner_, statistic); }

// Leaves owner_, fontFiles_, page_ and synthetic_ alone, so what SetPage and SetFontFileCollection
// handed over survives a reset. A new field that describes the dictionary has to be cleared here
// as well.
void PDFFont::Reset() {
  widths_.fill(0);
  multiByte_ = isType0_ = false;
  baseName_.clear();
  cleanName_.clear();
  familyName_.clear();
  fixedPitch_ = serif_ = sansSerif_ = symbolic_ = script_ = false;
  nonSymbolic_ = italic_ = allCap_ = smallCap_ = forceBold_ = false;
  fixedPitchByName_ = serifByName_ = sansByName_ = scriptByName_ = false;
  italicByName_ = smallCapsByName_ = boldByName_ = capsByMetrics_ = false;
  std::fill(std::begin(panose_), std::end(panose_), 0);
  familyKind_ = kFamilyUnset;
  fontMatrix_ = ASFixedMatrix{};
  fontType_ = 4;
  objectId_ = -1;
  spaceWidth_ = -1;
  substituteSpaceWidth_ = 0;
  weight_ = widthClass_ = 0;
  encoding_ = kEncodingOther;
  encodingName_.clear();
  glyphFontKey_ = -1;
  program_ = nullptr;
  placeholderAdvances_ = false;
  // Pointers and read flags are cleared together: a flag left set over a null pointer would pass
  // for a face already read and found missing.
  std::fill(std::begin(substitutes_), std::end(substitutes_), nullptr);
  std::fill(std::begin(substituteRead_), std::end(substituteRead_), false);
  unicodeUnreliable_ = false;
  ascent_ = descent_ = boxTop_ = boxBottom_ = 0;
  for (std::string& name : glyphNames_) name.clear();
  type3Glyphs_.fill(Type3GlyphRecord{});
  // The box starts inside out, so the first glyph united with it sets all four sides and
  // GetType3Box can tell that none was.
  type3Left_ = type3Top_ = INT32_MAX;
  type3Right_ = type3Bottom_ = INT32_MIN;
  measureSum_ = lowerCaseSum_ = 0;
  measureCount_ = lowerCaseCount_ = 0;
  for (WINDOWS_FONT& face : installed_) face = WINDOWS_FONT{};
  std::fill(std::begin(installedFound_), std::end(installedFound_), false);
  substitutedFace_ = false;
  embedded_ = false;
  cidToGid_.clear();
  identityH_ = false;
  votes_.clear();
  unicode_.clear();
  readByBaseOnly_.reset();
}

// No installed face is marked as found, so the style questions fall through to the by-name flags
// set here.
std::unique_ptr<PDFFont> PDFFont::CreateSynthetic(const SyntheticFontMetrics& metrics) {
  auto font = std::make_unique<PDFFont>(nullptr);
  font->synthetic_ = metrics;
  font->baseName_ = font->cleanName_ = font->familyName_ = metrics.familyName;
  font->weight_ = metrics.bold ? 700 : 400;
  font->widthClass_ = 5;
  font->italicByName_ = metrics.italic;
  font->boldByName_ = metrics.bold;
  font->fixedPitchByName_ = metrics.fixedPitch;
  font->smallCapsByName_ = metrics.smallCaps;
  font->allCap_ = metrics.allCaps;
  font->ascent_ = metrics.ascent;
  font->descent_ = metrics.descent;
  font->boxTop_ = metrics.ascent;
  font->boxBottom_ = metrics.descent;
  font->spaceWidth_ = metrics.spaceWidth;
  font->substituteSpaceWidth_ = metrics.spaceWidth;
  font->familyKind_ = metrics.fixedPitch ? kFamilyFixedPitch : kFamilySans;
  font->encoding_ = kEncodingWinAnsi;
  font->unicode_.resize(256);
  // Control codes read as spaces and the other codes as the Unicode value of the same number, 0x41
  // as U+0041 for instance.
  for (int32_t code = 0; code < 256; ++code) font->unicode_[code] = code < 0x20 ? CODE_SPACE : code;
  font->widths_.fill(static_cast<int16_t>(metrics.advance));
  // Must follow the fill, which would otherwise overwrite the width of the space.
  font->widths_[0x20] = static_cast<int16_t>(metrics.spaceWidth);
  return font;
}

bool PDFFont::MatchesFontDict(int32_t objectId, const std::string& baseName) const {
  if (objectId != objectId_) return false;
  // Direct dictionaries all share the id -1, so equal ids prove nothing for them and the base name
  // decides.
  return objectId != -1 || IsBaseName(baseName);
}

int32_t PDFFont::GetTableEntry(int32_t code) const {
  if (code < 0 || static_cast<size_t>(code) >= unicode_.size()) return CODE_UNMAPPED;
  return unicode_[code];
}

// Both the unset -1 and a width of 0 count as unknown and give way to a default in 1/1000 em.
int32_t PDFFont::GetSpaceWidth() const {
  if (spaceWidth_ >= 1) return spaceWidth_;
  return IsFixedPitch() ? 1000 : 250;
}

// The record belongs to the font and must not outlive it. A valid code without a glyph procedure
// yields an empty record, not null.
const Type3GlyphRecord* PDFFont::GetType3Glyph(int32_t code) const {
  if (code < 0 || code > 255) return nullptr;
  return &type3Glyphs_[code];
}

// On false the four outputs are left unwritten.
bool PDFFont::GetType3Box(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
  if (type3Left_ > type3Right_ || type3Top_ > type3Bottom_) return false;
  *left = type3Left_;
  *top = type3Top_;
  *right = type3Right_;
  *bottom = type3Bottom_;
  return true;
}

bool PDFFont::AddMeasure(double sample) {
  measureSum_ += sample;
  ++measureCount_;
  return true;
}

bool PDFFont::AddLowerCaseMeasure(double sample) {
  lowerCaseSum_ += sample;
  ++lowerCaseCount_;
  return true;
}

// Lower-case samples count only when there are no others: with 700 and 720 from capitals the mean
// is 710, whatever the lower-case letters gave. False leaves the output unwritten.
bool PDFFont::GetMeanMeasure(double* mean) const {
  if (measureCount_ > 0) {
    *mean = measureSum_ / measureCount_;
    return true;
  }
  if (lowerCaseCount_ == 0) return false;
  *mean = lowerCaseSum_ / lowerCaseCount_;
  return true;
}

// An installed regular face overrules all other evidence: if it is not bold, the answer is false
// even with a weight of 700 or a bold name.
bool PDFFont::IsBold() const {
  if (installedFound_[kRegular]) return installed_[kRegular].bold;
  return boldByName_ || forceBold_ || weight_ >= 600;
}

// False only when a bold face was found and could be read but is not itself bold. A missing or
// unreadable face answers true, and each false answer is counted again.
bool PDFFont::HasRealBoldFace() const {
  if (!installedFound_[kBold] || Substitute(kBold) == nullptr) return true;
  if (installed_[kBold].bold) return true;
  Count(kStatFontNoRealBoldFace);
  return false;
}

// Any one source is enough here, unlike in IsBold, where the installed face has the last word.
bool PDFFont::IsItalic() const {
  if (installedFound_[kRegular] && installed_[kRegular].italic) return true;
  if (program_ != nullptr && program_->IsItalic()) return true;
  return italicByName_ || italic_;
}

bool PDFFont::IsFixedPitch() const {
  return fixedPitchByName_ || fixedPitch_ || (program_ != nullptr && program_->IsFixedPitch());
}

// Cuts the name to fit and always terminates it when there is room for a byte: "Arial" returns 6
// in a large buffer, but 4 with "Ari" in a buffer of 4. 0 means nothing was written.
size_t PDFFont::CopyFaceName(char* out, size_t size) const {
  if (out == nullptr || size == 0) return 0;
  const size_t n = std::min(familyName_.size(), size - 1);
  std::memcpy(out, familyName_.data(), n);
  out[n] = '\0';
  return n + 1;
}

size_t PDFFont::CopyFaceNameFor(const std::u16string& text, char* out, size_t size) const {
  if (substitutedFace_) {
    for (size_t i = 0; i < text.size();) {
      // NextCharacter also moves i on, by two units for a surrogate pair, which is why the loop
      // has no step of its own.
      const char32_t code = NextCharacter(text, i);
      if (code <= 0xFFFF || HasGlyph(static_cast<int32_t>(code))) continue;
      const std::string family = CFontEnumerator::Instance().FindFamilyWithCharacter(code);
      // Only the first missing character is looked up; if no family has it, the font's own face
      // name is used without trying later ones.
      if (family.empty() || out == nullptr || size == 0) break;
      const size_t n = std::min(family.size(), size - 1);
      std::memcpy(out, family.data(), n);
      out[n] = '\0';
      return n + 1;
    }
  }
  return CopyFaceName(out, size);
}

// Prefers the installed face, then the program if no regular face stands in, then the stored
// bytes. The empty branch is intended: the call in its condition has already filled the output.
void PDFFont::GetPanose(uint8_t out[10]) const {
  if (installedFound_[kRegular]) {
    std::copy(std::begin(installed_[kRegular].panose), std::end(installed_[kRegular].panose), out);
  } else if (RegularSubstitute() == nullptr && program_ != nullptr && program_->GetPanose(out)) {
    // the program's own classification
  } else {
    std::copy(std::begin(panose_), std::end(panose_), out);
  }
  // The fourth PANOSE digit is the proportion, where 9 means monospaced; a digit already stated is
  // kept.
  if (out[3] == 0 && IsFixedPitch()) out[3] = 9;
}

// Four words of Unicode ranges come first, then two of code pages. They are all zero when the
// answer is false.
bool PDFFont::GetCoverage(uint32_t out[6]) const {
  std::fill(out, out + 6, 0u);
  if (!installedFound_[kRegular]) return false;
  std::copy(std::begin(installed_[kRegular].unicodeRanges), std::end(installed_[kRegular].unicodeRanges), out);
  out[4] = installed_[kRegular].codePageRanges[0];
  out[5] = installed_[kRegular].codePageRanges[1];
  return true;
}

bool PDFFont::GetInstalledMetrics(double* ascent, double* descent, double* lineGap) const {
  if (synthetic_) {
    *ascent = synthetic_->ascent / 1000.0;
    *descent = synthetic_->descent / 1000.0;
    *lineGap = synthetic_->lineGap / 1000.0;
    return true;
  }
  if (!installedFound_[kRegular]) return false;
  const WINDOWS_FONT& face = installed_[kRegular];
  // Zero ascent or descent counts as not stated, and the em size must be positive because it
  // divides below. An ascent of 1536 in an em of 2048 gives 0.75.
  if (face.winAscent == 0 || face.winDescent == 0 || face.unitsPerEm <= 0) return false;
  *ascent = static_cast<double>(face.winAscent) / face.unitsPerEm;
  *descent = static_cast<double>(face.winDescent) / face.unitsPerEm;
  *lineGap = static_cast<double>(face.lineGap) / face.unitsPerEm;
  return true;
}

int32_t PDFFont::GetSubscriptSize() const {
  const PDFFontFile* face = RegularSubstitute();
  return face != nullptr && face->GetSubscriptSize() > 0 ? face->GetSubscriptSize() : 700;
}

int32_t PDFFont::GetSuperscriptSize() const {
  const PDFFontFile* face = RegularSubstitute();
  return face != nullptr && face->GetSubscriptSize() > 0 ? face->GetSuperscriptSize() : 700;
}

// A style counts only if the font lacks it: a bold italic request on a font already bold needs
// just the italic face. A missing variant falls back to the regular face, so a missing bold italic
// is not replaced by plain bold.
PDFFontFile* PDFFont::ChooseMeasuringFace(bool bold, bool italic) const {
  if (bold && !IsBold()) {
    if (italic && !IsItalic()) return Substitute(kBoldItalic) ? Substitute(kBoldItalic) : RegularSubstitute();
    return Substitute(kBold) ? Substitute(kBold) : RegularSubstitute();
  }
  if (italic && !IsItalic() && Substitute(kItalic)) return Substitute(kItalic);
  return RegularSubstitute();
}

double PDFFont::GetTextWidth(const std::u16string& text, bool bold, bool italic) const {
  // One advance per character: a surrogate pair is one character beyond U+FFFF.
  if (synthetic_) {
    double width = 0;
    for (size_t i = 0; i < text.size();)
      width += (NextCharacter(text, i) == u' ' ? synthetic_->spaceWidth : synthetic_->advance) / 1000.0;
    return width;
  }
  const PDFFontFile* face = ChooseMeasuringFace(bold, italic);
  // Callers must test for -1, which stands for the whole text and also results when a single
  // character has no advance.
  if (face == nullptr) return -1;
  double width = 0;
  for (size_t i = 0; i < text.size();) {
    const int32_t c = static_cast<int32_t>(NextCharacter(text, i));
    // A NUL character ends the text, and what follows it is not measured.
    if (c == 0) break;
    const double advance = face->GetAdvanceByUnicode(c, false);
    if (advance < 0) return -1;
    if (advance > 0 && face->GetAdvanceByUnicode(c, true) < 0) Count(kStatFontMissingGlyphMeasured);
    width += advance;
  }
  return width;
}

// A glyph with zero advance counts as absent.
bool PDFFont::HasGlyph(int32_t unicode) const {
  const PDFFontFile* face = RegularSubstitute();
  return face != nullptr && face->GetAdvanceByUnicode(unicode, true) > 0;
}

bool PDFFont::OffsetByGlyphBox(int32_t unicode, double* x, double* y, double size) const {
  const PDFFontFile* face = RegularSubstitute();
  if (face == nullptr) return false;
  FontGlyphBox box;
  const double advance = face->GetAdvanceByUnicode(unicode, false, &box);
  // A character without ink, such as a space, has an empty box and leaves the point where it is.
  if (advance < 0 || box.right <= box.left || box.top <= box.bottom) return false;
  // Turns a size in points into inches per em. At 36 points the factor is 0.5, so a left edge of
  // 50/1000 em moves x by 0.025.
  const double f = size / 72.0;
  *x -= box.left * 0.001 * f;
  *y += (advance - box.right * 0.001) * f;
  return true;
}
