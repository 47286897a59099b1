// Character maps of font programs.
#include "PDFFontCharMap.h"

#include <algorithm>

namespace {
// Stores the pairs of one character map twice: as a list in program order and as a hash from each
// code to its first glyph id. GetGid uses the hash, while the other searches, the maxima and the
// table filling walk the list. The platform and encoding ids, with the tag as a last resort, tell
// what kind of codes the map holds.
constexpr int32_t Tag(char a, char b, char c, char d) {
  return static_cast<int32_t>((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
                              (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d)));
}
}  // namespace

PDFFontCharMap::PDFFontCharMap(int32_t encodingTag, int32_t platformId, int32_t encodingId, bool active)
    : encodingTag_(encodingTag), platformId_(platformId), encodingId_(encodingId), active_(active) {}

void PDFFontCharMap::Add(int32_t code, int32_t gid) {
  if (pairs_.size() == pairs_.capacity()) pairs_.reserve(pairs_.size() + 64);
  pairs_.push_back({code, gid});
  // emplace leaves an existing entry alone, which is what makes the first pair of a code win.
  gidOfCode_.emplace(code, gid);
}

int32_t PDFFontCharMap::GetGid(int32_t code) const {
  auto it = gidOfCode_.find(code);
  return it == gidOfCode_.end() ? -1 : it->second;
}

int32_t PDFFontCharMap::GetCode(int32_t gid) const {
  for (const Pair& p : pairs_)
    if (p.gid == gid) return p.code;
  return -2;
}

int32_t PDFFontCharMap::GetMaxCode() const {
  int32_t best = -1;
  for (const Pair& p : pairs_) best = std::max(best, p.code);
  return best;
}

int32_t PDFFontCharMap::GetMaxGid() const {
  int32_t best = -1;
  for (const Pair& p : pairs_) best = std::max(best, p.gid);
  return best;
}

bool PDFFontCharMap::IsAdobeCustom() const { return platformId_ == 7 && encodingId_ == 2; }

bool PDFFontCharMap::IsUnicode() const {
  // Encoding 5 of the Unicode platform is left out because it lists variation sequences, not plain
  // characters.
  if (platformId_ == 0 && ((encodingId_ >= 0 && encodingId_ <= 4) || encodingId_ == 6)) return true;
  if (platformId_ == 2 && encodingId_ == 1) return true;
  // Encoding 0 is the Windows symbol map, so a map can be both Unicode and symbol.
  if (platformId_ == 3 && (encodingId_ == 0 || encodingId_ == 1 || encodingId_ == 10)) return true;
  return encodingTag_ == Tag('u', 'n', 'i', 'c');
}

// One code outside U+F000 to U+F0FF is enough to refuse the map, while an empty map passes.
bool PDFFontCharMap::IsSymbol() const {
  if (platformId_ != 3 || encodingId_ != 0) return false;
  for (const Pair& p : pairs_)
    if (p.code < 0xF000 || p.code > 0xF0FF) return false;
  return true;
}

// Code 0xF043, the letter C, must map to glyph 36 + 2 = 38. One mismatch refuses the map, other
// codes are ignored, and at least seven matches are needed.
bool PDFFontCharMap::IsMacOrderSymbol() const {
  int matched = 0;
  for (const Pair& p : pairs_) {
    int32_t expected;
    if (p.code >= 0xF030 && p.code <= 0xF039) {
      expected = 19 + (p.code - 0xF030);
    } else if (p.code >= 0xF041 && p.code <= 0xF05A) {
      expected = 36 + (p.code - 0xF041);
    } else if (p.code >= 0xF061 && p.code <= 0xF07A) {
      expected = 68 + (p.code - 0xF061);
    } else {
      continue;
    }
    if (p.gid != expected) return false;
    ++matched;
  }
  return matched > 6;
}

void PDFFontCharMap::CollectCodesBeyondBmp(std::unordered_map<int32_t, int32_t>& out) const {
  // An entry already in out stays, so when several maps are collected in turn the earlier ones
  // take precedence.
  for (const Pair& p : pairs_)
    if (p.code > 0xFFFF && p.code <= 0x10FFFF) out.emplace(p.gid, p.code);
}

int PDFFontCharMap::FillTable(std::vector<int32_t>& table, bool lowByte) const {
  for (const Pair& p : pairs_) {
    // With lowByte, 0xF041 lands in slot 0x41. When pairs share a slot the last one wins, the
    // reverse of GetGid.
    const int64_t slot = lowByte ? (p.code & 0xFF) : p.code;
    if (slot >= 0 && slot < static_cast<int64_t>(table.size())) table[static_cast<size_t>(slot)] = p.gid;
  }
  return static_cast<int>(pairs_.size());
}
