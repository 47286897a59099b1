// Questions to a loaded font program, answered from its tables.
#include "PDFFontFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "Encodings.h"
#include "GlyphNames.h"
#include "GlyphTemplateDatabase.h"

PDFFontFile::PDFFontFile() = default;
PDFFontFile::~PDFFontFile() = default;

// Forgets what a load derived from the program; the source (bytes, path, face index) stays.
void PDFFontFile::Release() {
  fullName_.clear();
  familyName_.clear();
  charMaps_.clear();
  glyphNames_.clear();
  identifiedNames_.clear();
  advances_.clear();
  boxes_.clear();
  glyphRead_.clear();
  openFace_.reset();
  outlineKeys_.clear();
  outlineKeysRead_ = false;
  unicodeOfOutline_.clear();
  outlinesIndexed_ = false;
  statedAdvances_ = -1;
  glyphCount_ = 0;
  codeTable_.clear();
  firstGidOfName_.clear();
  firstCodeOfGid_.clear();
  codeBeyondBmpOfGid_.clear();
  std::fill(std::begin(panose_), std::end(panose_), 0);
  straightEdged_ = italic_ = fixedPitch_ = macOrderSymbol_ = false;
  codeNamesHexTemplate_ = codeNamesDecTemplate_ = codeNamesHexWinAnsi_ = codeNamesDecWinAnsi_ = false;
  spaceWidth_ = -1;
  weight_ = widthClass_ = xHeight_ = capHeight_ = 0;
  fontVotes_.clear();
  identifyAttempts_ = 0;
  postScriptName_.clear();
  subscriptSize_ = superscriptSize_ = 0;
  vdmx_.clear();
  averageWidth_ = -1;
  unitsPerEm_ = 1000;
  winAscent_ = winDescent_ = -1;
  formatName_.clear();
  typoAscender_ = typoDescender_ = italicAngle_ = 0;
  fontBox_ = {};
}

bool PDFFontFile::HasStreamId(int32_t id) const {
  return std::find(streamIds_.begin(), streamIds_.end(), id) != streamIds_.end();
}

void PDFFontFile::AddStreamId(int32_t id) {
  if (id != -1 && !HasStreamId(id)) streamIds_.push_back(id);
}

bool PDFFontFile::HasSameContent(int32_t encodedLength, const std::vector<uint8_t>& decoded) const {
  return !programBytes_.empty() && encodedLength == streamLength_ && decoded == programBytes_;
}

bool PDFFontFile::IsSameFile(const std::string& path, int32_t faceIndex) const {
  return faceIndex_ >= 0 && faceIndex_ == faceIndex && path_ == path;
}

const char* PDFFontFile::OwnName(int32_t gid) const {
  if (gid < 0 || static_cast<size_t>(gid) >= glyphNames_.size()) return nullptr;
  return glyphNames_[gid].get();
}

const char* PDFFontFile::GetGlyphName(int32_t gid) const {
  if (gid >= 0 && static_cast<size_t>(gid) < identifiedNames_.size() && identifiedNames_[gid])
    return identifiedNames_[gid].get();
  return OwnName(gid);
}

const char* PDFFontFile::GetGlyphNameForCode(int32_t code) const { return GetGlyphName(GetGidForCode(code)); }

const char* PDFFontFile::MapGlyphName(const char* name) const {
  const int32_t gid = FindGlyphByName(name);
  return gid >= 0 ? GetGlyphName(gid) : nullptr;
}

const char* PDFFontFile::MapGlyphNameLoose(const char* name) const {
  if (name == nullptr || identifiedNames_.empty()) return nullptr;
  const size_t len = std::strlen(name);
  for (size_t gid = 0; gid < glyphNames_.size(); ++gid) {
    const char* own = glyphNames_[gid].get();
    if (own == nullptr || std::strncmp(own, name, len) != 0 || (own[len] != '\0' && own[len] != '.')) continue;
    if (gid >= identifiedNames_.size() || !identifiedNames_[gid]) continue;
    const char* identified = identifiedNames_[gid].get();
    if (std::strcmp(identified, name) != 0) return identified;
  }
  return nullptr;
}

int32_t PDFFontFile::FindGlyphByName(const char* name) const {
  if (glyphNames_.empty() || name == nullptr) return -2;
  auto it = firstGidOfName_.find(name);
  return it == firstGidOfName_.end() ? -1 : it->second;
}

int32_t PDFFontFile::GetCodeOfGlyphName(const char* name) const {
  const int32_t gid = FindGlyphByName(name);
  if (gid < 0 || static_cast<size_t>(gid) >= firstCodeOfGid_.size()) return -2;
  if (firstCodeOfGid_[gid] == -2) {
    // A character beyond U+FFFF lies past the code table: its 32-bit map names it.
    auto beyond = codeBeyondBmpOfGid_.find(gid);
    if (beyond != codeBeyondBmpOfGid_.end()) return beyond->second;
  }
  return firstCodeOfGid_[gid];
}

void PDFFontFile::IndexGlyphNames() {
  firstGidOfName_.clear();
  for (size_t gid = 0; gid < glyphNames_.size(); ++gid)
    if (glyphNames_[gid]) firstGidOfName_.emplace(glyphNames_[gid].get(), static_cast<int32_t>(gid));
}

void PDFFontFile::IndexCodesOfGlyphs() {
  firstCodeOfGid_.assign(static_cast<size_t>(std::max(glyphCount_, 0)), -2);
  codeBeyondBmpOfGid_.clear();
  for (const auto& cm : charMaps_)
    if (cm->IsUnicode()) cm->CollectCodesBeyondBmp(codeBeyondBmpOfGid_);
  for (size_t code = 0; code < codeTable_.size(); ++code) {
    const int32_t gid = codeTable_[code];
    if (gid >= 0 && gid < glyphCount_ && firstCodeOfGid_[gid] == -2) firstCodeOfGid_[gid] = static_cast<int32_t>(code);
  }
}

int32_t PDFFontFile::GetGidForCode(int32_t code) const {
  if (code < 0 || static_cast<size_t>(code) >= codeTable_.size()) return 0;
  return codeTable_[code];
}

const PDFFontCharMap* PDFFontFile::FirstSymbolMap() const {
  for (const auto& cm : charMaps_)
    if (cm->IsSymbol()) return cm.get();
  return nullptr;
}

const PDFFontCharMap* PDFFontFile::FirstUnicodeMap() const {
  for (const auto& cm : charMaps_)
    if (cm->IsUnicode()) return cm.get();
  return nullptr;
}

int32_t PDFFontFile::GetSymbolGid(int32_t code) const {
  const PDFFontCharMap* map = FirstSymbolMap();
  if (map == nullptr) return -3;
  if (code < 0 || code > 255) return -1;
  return map->GetGid(0xF000 + code);
}

int32_t PDFFontFile::GetUnicodeGid(int32_t unicode) const {
  if (unicode < 0) return -2;
  const PDFFontCharMap* map = FirstUnicodeMap();
  if (map == nullptr) return -1;
  const int32_t gid = map->GetGid(unicode);
  if (gid >= 0 || unicode <= 0xFFFF) return gid;
  // Beyond U+FFFF only a 32-bit map (platform 3 encoding 10, or 0 with 4 or 6) may list it.
  for (const auto& cm : charMaps_)
    if (cm.get() != map && cm->IsUnicode())
      if (const int32_t other = cm->GetGid(unicode); other >= 0) return other;
  return -1;
}

int32_t PDFFontFile::GetAdvanceByGid(int32_t gid, FontGlyphBox* box) const {
  if (box) *box = {};
  if (!HasGlyph(gid) || static_cast<size_t>(gid) >= advances_.size()) return 0;
  ReadGlyphMetrics(gid);
  if (box) *box = boxes_[gid];
  return static_cast<int32_t>(advances_[gid] * 1000);
}

int32_t PDFFontFile::GetAdvanceForCode(int32_t code) const { return GetAdvanceByGid(GetGidForCode(code)); }

int32_t PDFFontFile::GetAdvanceByCode(int32_t code, FontGlyphBox* box, int32_t* gidOut) const {
  if (code < 0 || code > 255) return -1;
  const int32_t gid = GetSymbolGid(code);
  if (gid < 0) return -1;
  if (gidOut) *gidOut = gid;
  return GetAdvanceByGid(gid, box);
}

int32_t PDFFontFile::GetAdvanceByName(const char* name, FontGlyphBox* box, bool* byName, int32_t* gidOut) const {
  if (byName) *byName = false;
  if (name == nullptr) return -1;
  const int32_t gid = GetUnicodeGid(glyphnametounicode(name));
  if (gid >= 0) {
    if (gidOut) *gidOut = gid;
    return GetAdvanceByGid(gid, box);
  }
  const size_t len = std::strlen(name);
  for (size_t g = 0; g < glyphNames_.size(); ++g) {
    const char* own = glyphNames_[g].get();
    if (own == nullptr || std::strncmp(own, name, len) != 0 || (own[len] != '\0' && own[len] != '.')) continue;
    if (byName) *byName = true;
    if (gidOut) *gidOut = static_cast<int32_t>(g);
    return GetAdvanceByGid(static_cast<int32_t>(g), box);
  }
  return -1;
}

double PDFFontFile::GetAdvanceByUnicode(int32_t unicode, bool strict, FontGlyphBox* box) const {
  if (box) *box = {};
  int32_t gid = GetSymbolGid(unicode);
  if (gid < 0) gid = GetUnicodeGid(unicode);
  if (gid < 0) {
    // No map to ask is a failure; a map that lacks the character gives the missing glyph.
    if (strict || (FirstSymbolMap() == nullptr && FirstUnicodeMap() == nullptr)) return -1.0;
    gid = 0;
  }
  GetAdvanceByGid(gid, box);
  ReadGlyphMetrics(gid);
  return static_cast<size_t>(gid) < advances_.size() ? advances_[gid] : 0.0;
}

uint64_t PDFFontFile::GetOutlineKey(int32_t gid) const {
  ReadOutlineKeys();
  return gid >= 0 && static_cast<size_t>(gid) < outlineKeys_.size() ? outlineKeys_[gid] : 0;
}

namespace {

// Characters of WinAnsiEncoding go before others of the same outline (an en dash before a figure
// dash, a quote before a modifier letter).
bool InWinAnsi(int32_t unicode) {
  static const std::unordered_set<int32_t> characters = [] {
    std::unordered_set<int32_t> set;
    for (const LatinCharacter& row : LatinCharacterSet())
      if (row.winAnsi >= 0) set.insert(glyphnametounicode(row.name));
    return set;
  }();
  return characters.count(unicode) != 0;
}

bool ReadsBefore(int32_t a, int32_t b) {
  const bool aLatin = InWinAnsi(a), bLatin = InWinAnsi(b);
  return aLatin != bLatin ? aLatin : a < b;
}

}  // namespace

int32_t PDFFontFile::GetUnicodeOfOutline(uint64_t key) const {
  if (key == 0) return -1;
  if (!outlinesIndexed_) {
    outlinesIndexed_ = true;
    ReadOutlineKeys();
    if (FirstUnicodeMap() != nullptr && FirstSymbolMap() == nullptr) {
      for (size_t gid = 1; gid < outlineKeys_.size() && gid < firstCodeOfGid_.size(); ++gid) {
        const int32_t code = firstCodeOfGid_[gid];
        if (outlineKeys_[gid] == 0 || code < 0) continue;
        auto [it, added] = unicodeOfOutline_.emplace(outlineKeys_[gid], code);
        if (!added && ReadsBefore(code, it->second)) it->second = code;
      }
    }
  }
  auto it = unicodeOfOutline_.find(key);
  return it == unicodeOfOutline_.end() ? -1 : it->second;
}

int32_t PDFFontFile::GetSpaceWidth() const {
  if (spaceWidth_ >= 0) return spaceWidth_;
  const int32_t fromTemplates = glyphspacewidth(glyphFontKey_);
  return fromTemplates > 0 ? fromTemplates : -1;
}

void PDFFontFile::BuildCodeTable() {
  codeTable_.clear();
  firstCodeOfGid_.clear();
  macOrderSymbol_ = false;
  if (charMaps_.empty()) {
    codeTable_.resize(static_cast<size_t>(std::min(glyphCount_, kMaxCodeTable)));
    for (size_t code = 0; code < codeTable_.size(); ++code) codeTable_[code] = static_cast<int32_t>(code);
    IndexCodesOfGlyphs();
    return;
  }
  const PDFFontCharMap* chosen = FirstSymbolMap();
  bool lowByte = false;
  if (chosen != nullptr) {
    macOrderSymbol_ = chosen->IsMacOrderSymbol();
    identificationOn_ = true;
    lowByte = true;
  } else {
    for (const auto& cm : charMaps_)
      if (!chosen && cm->IsAdobeCustom()) chosen = cm.get();
    for (const auto& cm : charMaps_)
      if (!chosen && cm->IsActive()) chosen = cm.get();
  }
  if (chosen == nullptr) return;
  // Codes beyond two bytes are never asked for; a hostile map must not size the table.
  const int64_t size = lowByte ? 256 : std::min<int64_t>(int64_t(chosen->GetMaxCode()) + 1, kMaxCodeTable);
  codeTable_.assign(static_cast<size_t>(std::max<int64_t>(size, 0)), -2);
  chosen->FillTable(codeTable_, lowByte);
  IndexCodesOfGlyphs();
}

bool PDFFontFile::GetPanose(uint8_t out[10]) const {
  if (std::all_of(std::begin(panose_), std::end(panose_), [](uint8_t b) { return b == 0; })) return false;
  std::copy(std::begin(panose_), std::end(panose_), out);
  return true;
}

bool PDFFontFile::GetFullName(char* out, size_t size) const {
  if (fullName_.empty() || fullName_.size() > size || out == nullptr) return false;
  const size_t n = std::min(fullName_.size(), size - 1);
  std::memcpy(out, fullName_.data(), n);
  out[n] = '\0';
  return true;
}

int32_t PDFFontFile::GetAverageWidth(int32_t scale) const {
  if (averageWidth_ < 0 || unitsPerEm_ <= 0) return averageWidth_;
  return static_cast<int32_t>(std::llround(static_cast<double>(int64_t(averageWidth_) * scale) / unitsPerEm_));
}

int32_t PDFFontFile::GetWeightedAverageWidth() const {
  static constexpr int kLetterWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                                             56, 56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2};
  static constexpr int kSpaceWeight = 166;
  if (glyphCount_ <= 0 || unitsPerEm_ <= 0) return -1;
  int64_t sum = 0;
  for (int i = 0; i < 26; ++i) {
    const char name[2] = {static_cast<char>('a' + i), '\0'};
    const int32_t gid = FindGlyphByName(name);
    if (gid < 0) return -1;
    sum += int64_t(GetAdvanceByGid(gid)) * kLetterWeights[i];
  }
  const int32_t space = FindGlyphByName("space");
  if (space >= 0) sum += int64_t(GetAdvanceByGid(space)) * kSpaceWeight;
  return static_cast<int32_t>(sum / 1000);
}
