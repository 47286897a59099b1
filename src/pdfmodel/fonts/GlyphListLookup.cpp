// Look-ups over the standard glyph list (one table for the whole program, kept by the PDF layer).
#include <cstring>
#include <string>

#include "GlyphList.h"
#include "GlyphNames.h"

namespace {
// Glyph names are looked up by their first 127 characters.
constexpr size_t kGlyphNameMax = 127;
}  // namespace

int32_t glyphnametounicode(const char* name) {
  if (name == nullptr) return -1;
  const GlyphListEntry* row = GlyphListFind(std::string_view(name, strnlen(name, kGlyphNameMax)));
  return row == nullptr ? -1 : row->values[0];
}

const char* unicodetoglyphname(int32_t unicode) {
  if (unicode < 0) return nullptr;
  for (const GlyphListEntry& row : GlyphListEntries())
    for (int i = 0; i < row.count; ++i)
      if (row.values[i] == unicode) return row.name;
  return nullptr;
}

const char* afiitoglyphname(const char* name) {
  if (name == nullptr || std::strncmp(name, "afii", 4) != 0) return name;
  const GlyphListEntry* row = GlyphListFind(name);
  if (row == nullptr || row->count != 1) return name;
  const char16_t value = row->values[0];
  for (const GlyphListEntry& other : GlyphListEntries()) {
    if (std::strncmp(other.name, "afii", 4) == 0) continue;
    for (int i = 0; i < other.count; ++i)
      if (other.values[i] == value) return other.name;
  }
  return name;
}
