#pragma once
// The standard glyph list (Adobe glyph list 2.0) and the standard rules that turn a glyph name into
// Unicode. One table for the whole program: the page model's Unicode mapping reads it through here.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct GlyphListEntry {
  const char* name;
  uint8_t count;         // 1..4 values
  char16_t values[4];
};

// Every row, sorted by the bytes of the names (4,281 rows).
std::span<const GlyphListEntry> GlyphListEntries();
// The row of a name, or null.
const GlyphListEntry* GlyphListFind(std::string_view name);

// Values of the ITC Zapf Dingbats names a<n>, indexed by n; 0 where there is none.
std::span<const char16_t> ZapfDingbatsValues();

// The Unicode text of a glyph name by the glyph list's own rules: everything from the first period
// is dropped, the rest is split at underscores, and each part maps through the glyph list (the
// Zapf Dingbats list when zapfDingbats), as "uni" with groups of four hexadecimal digits, or as "u"
// with four to six. Parts that map to nothing are left out; the result is UTF-16 (empty: no text).
std::u16string GlyphNameToUnicode(std::string_view name, bool zapfDingbats = false);
