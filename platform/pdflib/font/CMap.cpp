#include "CMap.h"

#include <algorithm>

namespace {

uint32_t BigEndian(const uint8_t* bytes, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | bytes[i];
  return v;
}

bool Matches(const CodespaceRange& r, const uint8_t* bytes) {
  for (size_t i = 0; i < r.bytes; ++i)
    if (bytes[i] < r.low[i] || bytes[i] > r.high[i]) return false;
  return true;
}

CodespaceRange FullRange(uint8_t bytes) {
  CodespaceRange r;
  r.bytes = bytes;
  for (size_t i = 0; i < bytes; ++i) r.high[i] = 0xFF;
  return r;
}

}  // namespace

std::u16string CMap::UnicodeTarget::Resolve() const {
  if (!strings || strings->empty()) return {};
  if (list) return offset < strings->size() ? (*strings)[offset] : std::u16string();
  std::u16string s = strings->front();
  if (!s.empty()) s.back() = char16_t(s.back() + offset);
  return s;
}

CMapPtr CMap::Identity(bool vertical) {
  auto map = std::make_shared<CMap>();
  map->name_ = vertical ? "Identity-V" : "Identity-H";
  map->vertical_ = vertical;
  map->identity_ = true;
  map->codespaces_.push_back(FullRange(2));
  map->cids_[1].Set(0, 0xFFFF, CID{0});
  return map;
}

CMap::SplitCode CMap::NextCode(const uint8_t* bytes, size_t n) const {
  SplitCode s;
  if (n == 0) return s;
  if (identity_) {
    s.bytes = uint8_t(std::min<size_t>(2, n));
    s.code = BigEndian(bytes, s.bytes);
    s.inCodespace = s.bytes == 2;
    return s;
  }
  for (uint8_t len = 1; len <= 4 && len <= n; ++len) {
    for (const CodespaceRange& r : codespaces_) {
      if (r.bytes == len && Matches(r, bytes)) {
        s.bytes = len;
        s.code = BigEndian(bytes, len);
        return s;
      }
    }
  }
  uint8_t shortestWithFirst = 0;
  uint8_t shortest = 0;
  for (const CodespaceRange& r : codespaces_) {
    if (shortest == 0 || r.bytes < shortest) shortest = r.bytes;
    if (bytes[0] >= r.low[0] && bytes[0] <= r.high[0] && (shortestWithFirst == 0 || r.bytes < shortestWithFirst))
      shortestWithFirst = r.bytes;
  }
  uint8_t len = shortestWithFirst ? shortestWithFirst : (shortest ? shortest : 1);
  s.bytes = uint8_t(std::min<size_t>(len, n));
  s.code = BigEndian(bytes, s.bytes);
  s.inCodespace = false;
  return s;
}

uint32_t CMap::LookupCID(uint32_t code, uint8_t bytes) const {
  if (bytes < 1 || bytes > 4) return 0;
  CID cid{0};
  if (cids_[bytes - 1].Find(code, &cid)) return cid.value;
  NotdefCID notdef{0};
  if (notdefs_[bytes - 1].Find(code, &notdef)) return notdef.value;
  return 0;
}

std::u16string CMap::LookupUnicode(uint32_t code, uint8_t bytes) const {
  UnicodeTarget target;
  if (bytes >= 1 && bytes <= 4 && unicode_[bytes - 1].Find(code, &target)) return target.Resolve();
  for (size_t len = 1; len <= 4; ++len) {
    if (len == bytes) continue;
    if (len < 4 && code >> (8 * len) != 0) continue;
    if (unicode_[len - 1].Find(code, &target)) return target.Resolve();
  }
  return {};
}

bool CMap::HasUnicode() const {
  return std::any_of(unicode_.begin(), unicode_.end(), [](const auto& m) { return !m.Empty(); });
}

bool CMap::HasCIDs() const {
  return identity_ || std::any_of(cids_.begin(), cids_.end(), [](const auto& m) { return !m.Empty(); });
}

std::vector<CMap::CIDRange> CMap::CIDRanges() const {
  std::vector<CIDRange> out;
  for (size_t len = 1; len <= 4; ++len)
    for (const auto& [low, interval] : cids_[len - 1].Intervals())
      out.push_back({uint8_t(len), low, interval.high, interval.value.value});
  return out;
}

void CMap::UseCMap(const CMap& other) {
  vertical_ = other.vertical_;
  for (const CodespaceRange& r : other.codespaces_) codespaces_.push_back(r);
  for (size_t i = 0; i < 4; ++i) {
    for (const auto& [low, interval] : other.cids_[i].Intervals()) cids_[i].Set(low, interval.high, interval.value);
    for (const auto& [low, interval] : other.notdefs_[i].Intervals())
      notdefs_[i].Set(low, interval.high, interval.value);
    for (const auto& [low, interval] : other.unicode_[i].Intervals())
      unicode_[i].Set(low, interval.high, interval.value);
  }
}

void CMap::FinishCodespaces() {
  if (codespaces_.empty()) {
    for (uint8_t len = 1; len <= 4; ++len)
      if (!cids_[len - 1].Empty() || !unicode_[len - 1].Empty()) codespaces_.push_back(FullRange(len));
    if (codespaces_.empty()) codespaces_.push_back(FullRange(2));
  }
  // Two-byte codes mapped one to one, and nothing else: splitting and lookup take the short way.
  CodespaceRange full = FullRange(2);
  CID first{1};
  identity_ = codespaces_.size() == 1 && codespaces_[0].low == full.low && codespaces_[0].high == full.high &&
              cids_[1].Size() == 1 && cids_[1].Find(0, &first) && first.value == 0 &&
              cids_[1].Intervals().begin()->second.high == 0xFFFF && cids_[0].Empty() && cids_[2].Empty() &&
              cids_[3].Empty();
}
