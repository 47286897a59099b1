// Loading a PDFFont from its font dictionary, step by step.
#include <algorithm>
#include <cstring>
#include <set>
#include <strings.h>

#include "CFontEnumerator.h"
#include "DocumentContext.h"
#include "FontNames.h"
#include "FontStatistics.h"
#include "GlyphNames.h"
#include "GlyphTemplateDatabase.h"
#include "PDFFont.h"
#include "PDFFontDictionary.h"
#include "PDFFontFileCollection.h"

namespace {

// Fills a PDFFont from a PDFFontSource and then answers width queries from what it gathered. Load
// runs the steps in a fixed order: name, widths and encoding first, then glyph font data and
// descriptor metrics, then family kind, weight and width class, and last the installed faces.
// Later steps read members that earlier ones set, and several only fill a value still at zero, so
// moving a step changes which source wins. GetCharWidth afterwards chooses between the program's
// advances and the dictionary's widths, guided by the placeholder flag that SettleProgramAdvances
// sets.
int32_t WidthClassOfStretch(const std::string& stretch) {
  static const char* const kStretch[] = {"UltraCondensed", "ExtraCondensed", "Condensed", "SemiCondensed", "Normal",
                                         "SemiExpanded", "Expanded", "ExtraExpanded", "UltraExpanded"};
  // The class is the position plus one, so "Condensed" gives 3 and "Normal" gives 5. An empty or
  // unknown name gives 0, which SettleWidthClassAndWeight takes as not set.
  for (int i = 0; i < 9; ++i)
    if (stretch == kStretch[i]) return i + 1;
  return 0;
}

// The program key names a program by its font and stream (it was once a file name for dumping
// programs; nothing is written).
std::string ProgramKey(const std::string& baseName) {
  std::string key = baseName;
  cleanfontname(key, false);
  // Bytes above 127 fail all three ranges too, so the key ends up as plain ASCII letters, digits
  // and underscores.
  for (char& c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c = '_';
  return key;
}

}  // namespace

// The weight and width class go in as hints and come back as the parsed result, so Load must store
// the descriptor's values before calling this. It also sets familyName_, which the checks for "TT"
// and "MSTT" depend on.
void PDFFont::ParseName() {
  ParsedFontName parsed = ParseFontName(baseName_, weight_, widthClass_);
  cleanName_ = parsed.cleanName;
  familyName_ = parsed.familyName;
  weight_ = parsed.style.weight;
  widthClass_ = parsed.style.widthClass;
  serifByName_ = parsed.serifByName;
  sansByName_ = parsed.sansByName;
  boldByName_ = parsed.boldByName;
  italicByName_ = parsed.italicByName;
  fixedPitchByName_ = parsed.fixedPitchByName;
  smallCapsByName_ = parsed.smallCapsByName;
  scriptByName_ = parsed.scriptByName;
  for (int i = 0; i < parsed.smallCapsNameHits; ++i) Count(kStatFontSmallCapsByName);
}

void PDFFont::ReadWidths(const PDFFontSource& source) {
  const auto widths = source.Widths();
  if (widths) {
    widths_ = *widths;
  } else {
    widths_.fill(0);
  }
  // Entries below FirstChar are cleared, so a FirstChar of 32 zeroes codes 0 to 31. The cap of 256
  // keeps the fill inside the array when the dictionary states a larger number.
  const auto firstChar = source.FirstChar();
  if (firstChar && *firstChar > 0) std::fill(widths_.begin(), widths_.begin() + std::min(*firstChar, 256), 0);
}

// Does nothing once a program is set. A font with descendants hands the work to its first one by
// recursion and returns, so the outer dictionary's own map and descriptor are not read in that
// case.
void PDFFont::LoadEmbeddedFontFile(const PDFFontSource& source) {
  if (program_ != nullptr) return;
  const std::string key = ProgramKey(baseName_);
  if (source.HasDescendantArray()) {
    if (source.DescendantCount() > 1) Count(kStatFontMultiDescendants);
    if (auto descendant = source.FirstDescendant()) LoadEmbeddedFontFile(*descendant);
    return;
  }
  switch (source.CidToGidMapKind()) {
    case CidToGidKind::kName: Count(kStatFontCidToGidName); break;
    case CidToGidKind::kStream: {
      Count(kStatFontCidToGidStream);
      const std::vector<uint8_t> bytes = source.CidToGidMapBytes(131072);
      // Each glyph index takes two bytes, high byte first: 0x01 0x2C gives 300. Data of odd length
      // is dropped whole, and cidToGid_ then stays as it was.
      if (!bytes.empty() && bytes.size() % 2 == 0) {
        cidToGid_.resize(bytes.size() / 2);
        for (size_t i = 0; i < cidToGid_.size(); ++i) cidToGid_[i] = (bytes[2 * i] << 8) | bytes[2 * i + 1];
      }
      break;
    }
    case CidToGidKind::kNone: break;
  }
  if (!source.HasFontDescriptor() || fontFiles_ == nullptr) return;
  for (int index = 0; index < 3; ++index) {
    const std::optional<FontProgramStream> stream = source.FontFile(index);
    if (!stream) continue;
    program_ = fontFiles_->FindOrCreateEmbedded(*stream, glyphFontKey_, unicodeUnreliable_, encoding_, key, owner_);
  }
}

void PDFFont::UniteType3Boxes() {
  for (const Type3GlyphRecord& g : type3Glyphs_) {
    // A box of four zeros holds no outline extent; uniting it would pull the font's box to the
    // origin.
    if (g.left == 0 && g.bottom == 0 && g.right == 0 && g.top == 0) continue;
    type3Left_ = std::min(type3Left_, g.left);
    type3Top_ = std::min(type3Top_, g.bottom);
    type3Right_ = std::max(type3Right_, g.right);
    type3Bottom_ = std::max(type3Bottom_, g.top);
  }
}

// The known glyph font's record overrides the weight and slant taken from the name. Its PostScript
// name replaces only a family starting with "MSTT" or "TT". Load has by then already tested the
// old name for unicodeUnreliable_, so the better name does not change that verdict.
void PDFFont::ApplyGlyphFont() {
  const GLYPH_FONT_DESC* desc = glyphfontdesc(glyphFontKey_);
  if (desc == nullptr) return;
  weight_ = desc->weight;
  italicByName_ = desc->italicAngle != 0;
  if (desc->panose[0] != 0) std::copy(std::begin(desc->panose), std::end(desc->panose), panose_);
  if (desc->postScriptName && *desc->postScriptName &&
      (familyName_.rfind("MSTT", 0) == 0 || familyName_.rfind("TT", 0) == 0))
    familyName_ = desc->postScriptName;
}

void PDFFont::ReadDescriptorMetrics(const FontDescriptorMetrics& m) {
  ascent_ = m.ascent;
  descent_ = m.descent;
  boxTop_ = m.boxTop;
  boxBottom_ = m.boxBottom;
  // Only zero bytes are filled, so values that ApplyGlyphFont copied earlier win over the
  // descriptor's.
  for (int i = 0; i < 4; ++i)
    if (panose_[i] == 0) panose_[i] = m.panose[i];
  // The flags are independent bits: 0x22 sets serif_ and nonSymbolic_ and leaves the others false.
  // sansSerif_ merely means that the serif bit is absent, even for a script or symbolic font.
  fixedPitch_ = (m.flags & 1) != 0;
  serif_ = (m.flags & 2) != 0;
  sansSerif_ = !serif_;
  symbolic_ = (m.flags & 4) != 0;
  script_ = (m.flags & 8) != 0;
  nonSymbolic_ = (m.flags & 0x20) != 0;
  italic_ = (m.flags & 0x40) != 0;
  allCap_ = (m.flags & 0x10000) != 0;
  smallCap_ = (m.flags & 0x20000) != 0;
  forceBold_ = (m.flags & 0x40000) != 0;
  if (allCap_) Count(kStatFontAllCapFlag);
  if (smallCap_) Count(kStatFontSmallCapFlag);
}

// The tests run from strongest to weakest. A name that says sans beats a serif flag, while script
// and fixed pitch come before both. The symbol test stands last because it overrides whatever was
// chosen. FindInstalledVariants picks its fallback family by this result.
void PDFFont::ClassifyFamily() {
  if (scriptByName_ || script_) {
    familyKind_ = kFamilyScript;
  } else if (IsFixedPitch()) {
    familyKind_ = kFamilyFixedPitch;
  } else if (serifByName_ || (!sansByName_ && serif_)) {
    familyKind_ = kFamilySerif;
  } else {
    familyKind_ = kFamilySans;
  }
  if (encoding_ == kEncodingSymbol || familyName_ == "Symbol") familyKind_ = kFamilySymbol;
}

// Equal cap height and x-height mean that lowercase letters are drawn as tall as capitals. The
// program's heights decide when it has a cap height. Otherwise the descriptor's must be plausible:
// 700 and 700 under an ascent of 720 count, but two zeros do not.
void PDFFont::SettleCapsByMetrics(const FontDescriptorMetrics& m) {
  if (!embedded_ || familyName_.rfind("Wingdings", 0) == 0) return;
  if (program_ != nullptr && program_->GetCapHeight() != 0) {
    capsByMetrics_ = program_->GetXHeight() == program_->GetCapHeight();
  } else {
    capsByMetrics_ = m.capHeight != 0 && m.capHeight <= m.ascent && m.capHeight == m.xHeight;
  }
  if (capsByMetrics_) Count(kStatFontCapsByMetrics);
}

void PDFFont::SettleWidthClassAndWeight() {
  if (widthClass_ == 0 && program_ != nullptr) widthClass_ = program_->GetWidthClass();
  if (widthClass_ == 0) widthClass_ = 5;
  // The program can raise a weight that is unset or above 400, never lower it: 500 with a program
  // of 700 becomes 700. A stated 300 stays 300 here, though a bold name or the force-bold flag
  // still lifts it to 700 on the next step.
  if ((weight_ == 0 || weight_ > 400) && program_ != nullptr && weight_ < program_->GetWeight())
    weight_ = program_->GetWeight();
  if ((boldByName_ || forceBold_) && weight_ <= 500) weight_ = 700;
  if (weight_ == 0) weight_ = 400;
}

// An installed Wingdings or Webdings face reads the codes through its own glyph names.
void PDFFont::RemapThroughSymbolFace(const PDFFontSource& source) {
  if (!installedFound_[kRegular]) return;
  const std::string& face = installed_[kRegular].familyName;
  if (!IsDingbatFamily(face)) return;
  // The encoding name is dropped before refilling, so that the codes are read anew with only the
  // differences laid over them.
  encodingName_.clear();
  Count(kStatFontSymbolInstalledFace);
  std::array<int32_t, 256> overrides;
  ReadDifferences(overrides);
  FillFromEncoding(overrides);
  // If no code came out with a value of zero or more, the ordinary reading is done again rather
  // than leaving the font without any mapped code.
  if (std::none_of(unicode_.begin(), unicode_.end(), [](int32_t v) { return v >= 0; })) {
    Count(kStatFontEncodingReread);
    ReadEncoding(source);
  }
}

// A font whose descriptor gives no ascent and descent (the library already looked into an
// embedded program) takes them from its program's Windows metrics, else from its substitute's.
void PDFFont::SettleAscentFromFaces() {
  // One non-zero value is enough to keep the descriptor's pair, so the two are never mixed from
  // different sources.
  if (ascent_ != 0 || descent_ != 0) return;
  for (const PDFFontFile* face : {program_, RegularSubstitute()}) {
    if (face == nullptr || face->GetUnitsPerEm() <= 0) continue;
    const int32_t a = face->GetAscender(), d = face->GetDescender();
    // A face with no positive ascender, or with a descender above the baseline, is passed over and
    // the next one is tried.
    if (a <= 0 || d > 0) continue;
    // Scales to 1/1000 em, in 64 bits so the product cannot overflow. With 2048 units per em, 1854
    // becomes 905 and -434 becomes -211, as division drops the fraction toward zero.
    ascent_ = static_cast<int32_t>(int64_t{a} * 1000 / face->GetUnitsPerEm());
    descent_ = static_cast<int32_t>(int64_t{d} * 1000 / face->GetUnitsPerEm());
    Count(kStatFontAscentFromFace);
    return;
  }
}

// A negative width means unknown. The program's space is preferred unless its advances are
// placeholders, then the regular substitute's for a font that is not embedded, and otherwise the
// dictionary's width of the code mapped to a space.
void PDFFont::SettleSpaceWidth() {
  PDFFontFile* regular = RegularSubstitute();
  if (program_ != nullptr && !placeholderAdvances_) {
    spaceWidth_ = program_->GetSpaceWidth();
  } else if (!embedded_ && regular != nullptr) {
    spaceWidth_ = regular->GetSpaceWidth();
  } else {
    int spaces = 0;
    int32_t width = -1;
    // unicode_ may hold 65536 entries but widths_ has 256, hence both bounds.
    for (size_t code = 0; code < 256 && code < unicode_.size(); ++code) {
      if (unicode_[code] != 0x20) continue;
      ++spaces;
      width = widths_[code];
    }
    spaceWidth_ = width;
    // Two codes mapped to a space, say 32 and 160, count as ambiguous even if their widths agree,
    // and so does a single one of width zero.
    if (spaces > 1 || (spaces == 1 && width < 1)) {
      Count(kStatFontSpaceWidthAmbiguous);
      spaceWidth_ = -1;
    }
  }
  // This catches a negative result from any branch above; without a regular substitute it stays
  // negative.
  if (spaceWidth_ < 0 && regular != nullptr) {
    Count(kStatFontSpaceWidthFromSubstitute);
    spaceWidth_ = regular->GetSpaceWidth();
  }
  if (regular != nullptr) substituteSpaceWidth_ = regular->GetSpaceWidth();
}

bool PDFFont::Load(CosObj dict) { return Load(PDFFontDictionary(dict)); }

bool PDFFont::Load(const PDFFontSource& source) {
  if (!source.HasLibraryFont()) {
    Count(kStatFontNoLibraryFont);
    return false;
  }
  // Reset comes after the library check, so a font refused there keeps its former state.
  Reset();
  const std::array<std::string, 256> names = source.EncodingGlyphNames();
  for (int code = 0; code < 256; ++code) glyphNames_[code] = names[code].substr(0, 255);
  if (source.HasFontDescriptor()) {
    widthClass_ = WidthClassOfStretch(source.FontStretch());
    if (const auto weight = source.FontWeight()) weight_ = *weight;
  }
  if (strcasecmp(source.Subtype().c_str(), "Type0") == 0) {
    isType0_ = true;
    Count(kStatFontType0);
  }
  objectId_ = source.ObjectId();
  multiByte_ = source.IsMultiByte();
  unicode_.assign(multiByte_ ? 65536 : 256, CODE_UNMAPPED);
  baseName_ = source.BaseName().substr(0, 127);
  ParseName();
  unicodeUnreliable_ = familyName_.rfind("TT", 0) == 0 || familyName_.rfind("MSTT", 0) == 0 || !IsToUnicodeUsable(source);
  if (!source.IsEmbedded()) {
    // The first PostScript name with an installed file ends the search: "Arial" is tried as it
    // stands, then as "ArialMT", and so on.
    for (const char* ending : {"", "MT", "PS", "PSMT"}) {
      int32_t face = 0;
      const char* path = CFontEnumerator::Instance().FindFileByPostScriptName((baseName_ + ending).c_str(), &face);
      if (path == nullptr) continue;
      if (fontFiles_ != nullptr) program_ = fontFiles_->FindOrCreateFromFile(path, face);
      break;
    }
  } else {
    embedded_ = true;
  }
  ReadWidths(source);
  ReadEncoding(source);
  if (source.HasCharProcs()) {
    Count(kStatFontType3);
    fontType_ = 3;
    ReadCharProcs(source);
    // Blank Type 3 glyphs become spaces. This must follow ReadEncoding, which would otherwise
    // overwrite them.
    for (size_t code = 0; code < 256 && code < unicode_.size(); ++code)
      if (type3Glyphs_[code].blank) unicode_[code] = 0x20;
  }
  UniteType3Boxes();
  if (glyphFontKey_ < 0 && program_ != nullptr) glyphFontKey_ = program_->GetGlyphFontKey();
  if (glyphFontKey_ >= 0) ApplyGlyphFont();
  // A weight of 900 is not believed when the program itself says 400. This comes after
  // ApplyGlyphFont, which may have set the weight.
  if (weight_ == 900 && program_ != nullptr && program_->GetWeight() == 400) weight_ = 400;
  const std::optional<FontDescriptorMetrics> metrics = source.Metrics();
  // Failing here leaves the object partly filled, with its name, widths, encoding and perhaps a
  // program already set.
  if (!metrics) {
    Count(kStatFontMetricsFailed);
    return false;
  }
  ReadDescriptorMetrics(*metrics);
  // These two hints must be in place before ClassifyFamily reads them.
  if (program_ != nullptr && program_->IsStraightEdged()) sansByName_ = true;
  if (familyName_ == "Clearface") serifByName_ = true;
  ClassifyFamily();
  SettleCapsByMetrics(*metrics);
  SettleWidthClassAndWeight();
  // Needs the family kind, weight and width class settled; the three ascent, symbol and space
  // steps further down use the faces found here.
  FindInstalledVariants();
  ReadUnnamedGlyphsByOutline(source);
  SettleAscentFromFaces();
  RemapThroughSymbolFace(source);
  SettleSpaceWidth();
  fontMatrix_ = source.FontMatrix().value_or(ASFixedMatrix{});
  return true;
}

// A glyph to which the program gives no advance of its own (a subset that wrote one horizontal
// metric too few), or whose program's advances are placeholders, is drawn at the font
// dictionary's width for its code, which readers follow.
int32_t PDFFont::StatedWidth(int32_t code, int32_t gid, int32_t programAdvance) const {
  // The code must be within 0 to 255, and program_ must be set unless the advances are
  // placeholders. A dictionary width of zero or less says nothing, so the program's advance
  // stands.
  if (widths_[code] <= 0 || !(placeholderAdvances_ || program_->AdvanceIsImplied(gid))) return programAdvance;
  return widths_[code];
}

// Some producers write a simple font's program with one advance for every glyph (LibreOffice's
// Type 1 subsets give each 1000 units) and the true widths in the font dictionary alone: a program
// of one advance where the dictionary's widths vary says nothing of them. A fixed-pitch face
// whose dictionary agrees with it keeps its program's advances.
void PDFFont::SettleProgramAdvances() {
  // Cleared first, so that each early return below leaves the program's advances in force.
  placeholderAdvances_ = false;
  if (program_ == nullptr || multiByte_ || isType0_ || identityH_) return;
  int32_t programAdvance = -1;
  std::set<int16_t> stated;
  int compared = 0;
  for (int32_t code = 0; code < 256; ++code) {
    const int32_t advance = program_->GetAdvanceForCode(code);
    if (advance <= 0 || widths_[code] <= 0) continue;
    // Two different advances prove that the program carries real widths.
    if (programAdvance >= 0 && advance != programAdvance) return;
    programAdvance = advance;
    stated.insert(widths_[code]);
    ++compared;
  }
  constexpr int kLeastCodes = 4, kLeastWidths = 3;
  // Four codes with stated widths 250, 500, 500 and 600 against a constant 1000 pass both limits.
  // Stated widths of 600 throughout give one distinct value and leave the program's advances in
  // use.
  if (compared < kLeastCodes || stated.size() < kLeastWidths) return;
  placeholderAdvances_ = true;
  Count(kStatFontPlaceholderAdvances);
}

int32_t PDFFont::GetCharWidth(int32_t code, FontGlyphBox* box) const {
  if (box) *box = {};
  if (code < 0) return 0;
  if (program_ != nullptr) {
    // A code beyond the end of the map falls through to the next test, where it may serve as the
    // glyph index itself.
    if (!cidToGid_.empty() && static_cast<size_t>(code) < cidToGid_.size())
      return program_->GetAdvanceByGid(cidToGid_[code], box);
    if (identityH_ || isType0_) return program_->GetAdvanceByGid(code, box);
  }
  // From here on code indexes arrays of 256 entries, so larger codes must have left by now.
  if (multiByte_ || code > 255) return 0;
  // A code without a glyph name skips the program altogether, the lookup by code included, and
  // gets the dictionary's width.
  if (program_ != nullptr && !glyphNames_[code].empty()) {
    bool byName = false;
    int32_t gid = -1;
    const int32_t byGlyphName = program_->GetAdvanceByName(glyphNames_[code].c_str(), box, &byName, &gid);
    // A negative advance means that the name was not found; the lookup by code is then the second
    // try.
    if (byGlyphName >= 0) {
      Count(byName ? kStatFontWidthByGlyphNamePrefix : kStatFontWidthByGlyphName);
      return StatedWidth(code, gid, byGlyphName);
    }
    const int32_t byCode = program_->GetAdvanceByCode(code, box, &gid);
    if (byCode >= 0) {
      Count(kStatFontWidthByCode);
      return StatedWidth(code, gid, byCode);
    }
  }
  Count(kStatFontWidthFromPdf);
  return widths_[code];
}
