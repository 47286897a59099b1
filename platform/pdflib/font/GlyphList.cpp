#include "GlyphList.h"

#include <algorithm>
#include <cstring>

const GlyphListEntry* GlyphListFind(std::string_view name) {
  std::span<const GlyphListEntry> entries = GlyphListEntries();
  auto less = [](const GlyphListEntry& e, std::string_view n) { return std::string_view(e.name) < n; };
  auto it = std::lower_bound(entries.begin(), entries.end(), name, less);
  if (it == entries.end() || std::string_view(it->name) != name) return nullptr;
  return &*it;
}

namespace {

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

uint32_t HexValue(std::string_view digits) {
  uint32_t v = 0;
  for (char c : digits) v = v * 16 + uint32_t(c <= '9' ? c - '0' : c - 'A' + 10);
  return v;
}

bool IsSurrogate(uint32_t v) { return v >= 0xD800 && v <= 0xDFFF; }

void AppendScalar(std::u16string& out, uint32_t v) {
  if (v < 0x10000) {
    out.push_back(char16_t(v));
  } else {
    v -= 0x10000;
    out.push_back(char16_t(0xD800 + (v >> 10)));
    out.push_back(char16_t(0xDC00 + (v & 0x3FF)));
  }
}

// "uni" followed by one or more groups of four hexadecimal digits, none a surrogate.
bool AppendUniForm(std::string_view part, std::u16string& out) {
  if (part.size() < 7 || part.substr(0, 3) != "uni" || (part.size() - 3) % 4 != 0) return false;
  std::string_view digits = part.substr(3);
  if (!std::all_of(digits.begin(), digits.end(), IsUpperHex)) return false;
  std::u16string units;
  for (size_t i = 0; i < digits.size(); i += 4) {
    uint32_t v = HexValue(digits.substr(i, 4));
    if (IsSurrogate(v)) return false;
    units.push_back(char16_t(v));
  }
  out += units;
  return true;
}

// "u" followed by four to six hexadecimal digits naming a scalar value.
bool AppendUForm(std::string_view part, std::u16string& out) {
  if (part.size() < 5 || part.size() > 7 || part[0] != 'u') return false;
  std::string_view digits = part.substr(1);
  if (!std::all_of(digits.begin(), digits.end(), IsUpperHex)) return false;
  uint32_t v = HexValue(digits);
  if (IsSurrogate(v) || v > 0x10FFFF) return false;
  AppendScalar(out, v);
  return true;
}

bool AppendZapfDingbats(std::string_view part, std::u16string& out) {
  if (part.size() < 2 || part.size() > 4 || part[0] != 'a') return false;
  unsigned n = 0;
  for (char c : part.substr(1)) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + unsigned(c - '0');
  }
  std::span<const char16_t> values = ZapfDingbatsValues();
  if (n >= values.size() || values[n] == 0) return false;
  out.push_back(values[n]);
  return true;
}

void AppendPart(std::string_view part, bool zapfDingbats, std::u16string& out) {
  if (zapfDingbats && AppendZapfDingbats(part, out)) return;
  if (const GlyphListEntry* e = GlyphListFind(part)) {
    out.append(e->values, e->count);
    return;
  }
  if (AppendUniForm(part, out)) return;
  AppendUForm(part, out);
}

}  // namespace

std::u16string GlyphNameToUnicode(std::string_view name, bool zapfDingbats) {
  name = name.substr(0, name.find('.'));
  std::u16string out;
  while (!name.empty()) {
    size_t end = name.find('_');
    AppendPart(name.substr(0, end), zapfDingbats, out);
    if (end == std::string_view::npos) break;
    name.remove_prefix(end + 1);
  }
  return out;
}
