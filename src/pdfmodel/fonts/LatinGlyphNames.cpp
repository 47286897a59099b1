// Look-ups over the Latin character set (the PDF layer keeps the one table of it).
#include <array>
#include <cstring>
#include <mutex>

#include "Encodings.h"
#include "GlyphNames.h"

const char* winansiglyphname(int32_t code) {
  for (const LatinCharacter& row : LatinCharacterSet())
    if (row.winAnsi == code) return row.name;
  return nullptr;
}

bool islatinglyphname(const char* name) {
  if (name == nullptr) return false;
  for (const LatinCharacter& row : LatinCharacterSet())
    if (std::strcmp(row.name, name) == 0) return true;
  return false;
}

int32_t unicodetowinansi(int32_t unicode) {
  if (unicode < 0) return -1;  // unmapped slots hold -1 too
  static std::array<int32_t, 256> table;
  static std::once_flag built;
  std::call_once(built, [] {
    table.fill(-1);
    for (const LatinCharacter& row : LatinCharacterSet())
      if (row.winAnsi >= 0 && row.winAnsi < 256) table[row.winAnsi] = glyphnametounicode(row.name);
  });
  for (int code = 0; code < 256; ++code)
    if (table[code] == unicode) return code;
  return -1;
}
