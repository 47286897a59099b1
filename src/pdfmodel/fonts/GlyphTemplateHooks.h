#pragma once
// What the fonts ask of the glyph template database: the built-in fonts it knows and their
// space widths. The database's own code answers these.
#include <cstdint>

// One built-in font of the template database.
struct GLYPH_FONT_DESC {
  int16_t weight;
  int16_t italicAngle;  // degrees, 0 upright, negative slanted
  const char* fullName;
  const char* familyName;
  const char* postScriptName;
  const char* styleName;
  uint8_t panose[10];
};

// Width of a space of a built-in font in 1/1000 em; -1 when it has none or for a negative key.
int32_t glyphspacewidth(int32_t glyphFontKey);
// The built-in font of a key, or null.
const GLYPH_FONT_DESC* glyphfontdesc(int32_t glyphFontKey);
