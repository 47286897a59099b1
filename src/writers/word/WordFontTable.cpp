#include "WordFontTable.h"

#include <cstring>

#include "LittleEndian.h"
#include "TextEncoding.h"

namespace {

constexpr uint8_t kFamilyRoman = 1;
constexpr uint8_t kFamilySwiss = 2;

WordFontEntry DefaultFont(const char16_t* name, uint8_t pitchAndFamily, uint8_t charset,
                          std::initializer_list<uint8_t> panose,
                          std::initializer_list<uint32_t> signature) {
  WordFontEntry e;
  e.name = name;
  e.pitchAndFamily = pitchAndFamily;
  e.weight = 400;
  e.charset = charset;
  std::copy(panose.begin(), panose.end(), e.panose);
  std::copy(signature.begin(), signature.end(), e.signature);
  return e;
}

bool IsSymbolFont(const std::string& face) {
  return face == "Webdings" || face.compare(0, 9, "Wingdings") == 0;
}

}  // namespace

std::vector<uint8_t> WordFontEntry::Serialize() const {
  std::vector<uint8_t> out(40, 0);
  out[0] = uint8_t(2 * name.size() + 41);
  out[1] = pitchAndFamily;
  ole::PutU16(&out[2], weight);
  out[4] = charset;
  std::memcpy(&out[6], panose, 10);
  for (int i = 0; i < 6; ++i) ole::PutU32(&out[16 + 4 * i], signature[i]);
  for (char16_t c : name) ole::AppendU16(out, c);
  ole::AppendU16(out, 0);
  return out;
}

void WordFontTable::Reset() {
  entries_.clear();
  lastFace_.clear();
  lastIndex_ = -1;
  entries_.push_back(DefaultFont(u"Times New Roman", 0x16, 204, {2, 2, 6, 3, 5, 4, 5, 2, 3, 4},
                                 {0x00007A87, 0x80000000, 8, 0, 255, 0}));
  entries_.push_back(DefaultFont(u"Symbol", 0x10, 2, {}, {0, 0x10000000, 0, 0, 0x80000000, 0}));
  entries_.push_back(DefaultFont(u"Arial", 0x26, 204, {2, 11, 6, 4, 2, 2, 2, 2, 2, 4},
                                 {0x00007A87, 0x80000000, 8, 0, 255, 0}));
}

int WordFontTable::FontIndexFor(MSWordCharFormat& format) {
  WordFontEntry e;
  std::memcpy(e.panose, format.panose, 10);
  for (int i = 0; i < 4; ++i) e.signature[i] = format.fontSignature.unicodeRanges[i];
  e.signature[4] = format.fontSignature.codePages[0] & 0x3FFFFFFF;
  uint8_t pitch = format.fixedPitch ? 1 : 0;
  uint8_t family = 0;
  std::string face(format.faceName, strnlen(format.faceName, sizeof format.faceName));
  if (lastIndex_ >= 0 && face == lastFace_) return lastIndex_;
  const bool symbol = IsSymbolFont(face);
  if (face == "Times New Roman") {
    family = kFamilyRoman;
  } else if (face == "Arial") {
    family = kFamilySwiss;
  } else if (symbol) {
    face = " " + face;
    if (face.size() >= sizeof format.faceName) face.resize(sizeof format.faceName - 1);
    std::memcpy(format.faceName, face.c_str(), face.size() + 1);
    family = kFamilySwiss;
    e.weight = 400;
    e.signature[0] = 3;
  }
  e.pitchAndFamily = uint8_t(pitch | family << 4);
  e.name = ole::DecodeUtf8(face);
  if (e.name.size() > WordFontEntry::kMaxName) {
    size_t keep = WordFontEntry::kMaxName;
    if (e.name[keep - 1] >= 0xD800 && e.name[keep - 1] <= 0xDBFF) --keep;  // keep pairs whole
    e.name.resize(keep);
  }
  int index = -1;
  for (size_t i = 0; i < entries_.size() && index < 0; ++i)
    if (entries_[i].name == e.name) index = int(i);
  if (index < 0 && entries_.size() >= kMaxFonts) return 0;
  if (index < 0) {
    entries_.push_back(std::move(e));
    index = int(entries_.size() - 1);
  }
  if (!symbol) {  // a symbol font's format is changed on every call
    lastFace_ = std::move(face);
    lastIndex_ = index;
  }
  return index;
}

std::vector<uint8_t> WordFontTable::Serialize() const {
  std::vector<uint8_t> out;
  ole::AppendU32(out, uint32_t(entries_.size()));
  for (const WordFontEntry& e : entries_) {
    std::vector<uint8_t> bytes = e.Serialize();
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}
