#pragma once
// The glyph template database: small 1-bit pictures of the glyphs of well-known fonts, rendered at
// 48 pixels per em, with each glyph's advance, code, font and name. Font programs whose glyph names
// say nothing get their glyphs named by matching rendered glyphs against these templates.
//
// The database is the file "RecData.bin" beside the executable, read whole on first use and checked
// against the glyph-name and font tables built into the program (they come from one generator run,
// tools/glyphdb). Every function takes the database lock for its whole run; the look-ups load the
// database themselves when it is not loaded.
//
// Template bitmaps and rendered glyphs share one layout: rows from the top, each padded to whole
// 16-bit words ((width + 15) / 16 * 2 bytes), most significant bit first, 1 = ink.
#include <cstddef>
#include <cstdint>

// Index of one of the database's fonts in the built-in font table; -1 for none.
using GLYPH_FONT_KEY = int32_t;

// One template record of the file (16 bytes, little-endian).
struct GLYPH_TEMPLATE {
  int8_t left;            // x of the bitmap's left column from the glyph origin, pixels
  int8_t top;             // y of the bitmap's top row above the baseline, pixels
  uint8_t width;          // pixels
  uint8_t height;         // rows
  int16_t advance;        // 1/64 pixel at 48 pixels per em; records are sorted by it, ascending
  int16_t code;           // glyph index in its font, compared as unsigned 16-bit
  int16_t fontKey;        // into the font table
  int16_t nameIndex;      // into the glyph-name table
  int32_t bitmapOffset;   // from the start of the bitmap area
};
static_assert(sizeof(GLYPH_TEMPLATE) == 16);

// One font of the database.
struct GLYPH_FONT_DESC {
  int16_t weight;        // 100..1000, 400 regular, 700 bold
  int16_t italicAngle;   // degrees, 0 upright, negative slanted
  const char* fullName;
  const char* familyName;
  const char* postScriptName;
  const char* styleName;
  uint8_t panose[10];
};

// Bytes per row of a glyph bitmap of the given width.
constexpr int32_t GlyphBitmapRowBytes(int32_t width) { return (width + 15) / 16 * 2; }

// CRC-32 of IEEE 802.3 (reflected, polynomial 0xEDB88320, register starting at 0xFFFFFFFF) without
// the final inversion: the bitwise NOT of the usual CRC-32.
uint32_t crc32raw(const void* data, size_t length);

// Loads and checks the file; a damaged or mismatched file is refused with a line in the log.
bool glyphdbload();
void glyphdbfree();

// The next template at or after *cursor that matches a rendered glyph (advance in 26.6 at 48 pixels
// per em): its name, with *fontKey, *code and *difference set and *cursor moved past it; null with
// *cursor = -1 when none is left. Start with *cursor = 0; *fontKey -1 takes any font, else only
// that one. The pixel tolerance is the glyph's ink count divided by `divisor`.
const char* glyphmatch(const uint8_t* bitmap, size_t bitmapSize, int32_t advance, int32_t left, int32_t top,
                       int32_t width, int32_t height, GLYPH_FONT_KEY* fontKey, int32_t* code, int32_t* cursor,
                       int32_t* difference, int32_t divisor);

// Compares two glyph bitmaps placed by their origins; true when they differ in at most `tolerance`
// pixels (*difference gets the count, or the count at which the comparison gave up).
bool glyphbitscompare(const uint8_t* bits1, int32_t left1, int32_t top1, int32_t width1, int32_t height1,
                      const uint8_t* bits2, int32_t left2, int32_t top2, int32_t width2, int32_t height2,
                      int32_t tolerance, int32_t* difference);

// Name of the first template of a font with that code (unsigned 16-bit compare); null when none.
const char* glyphnamebycode(GLYPH_FONT_KEY fontKey, int32_t code);
// Code of the first template of a font with that name; -1 when none.
int32_t glyphcodebyname(GLYPH_FONT_KEY fontKey, const char* name);
// Advance of the font's "space" template in 1/1000 em (truncated); -1 when none.
int32_t glyphspacewidth(GLYPH_FONT_KEY fontKey);

// The built-in font table.
const GLYPH_FONT_DESC* glyphfontdesc(GLYPH_FONT_KEY fontKey);
// First font whose full or PostScript name equals the name regardless of case; -1 when none.
GLYPH_FONT_KEY glyphfontindex(const char* name);
// Full name, else PostScript name, else family name; "" for keys outside the table.
const char* glyphfontname(GLYPH_FONT_KEY fontKey);
