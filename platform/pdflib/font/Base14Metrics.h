#pragma once
// Metrics of the 14 standard fonts, which PDF files may use without embedding them or giving widths.
// Generated from metric-compatible clones (same advance widths; the font-wide values are the clones').
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "Encodings.h"

struct Base14Font {
  const char* name;             // "Helvetica-Bold"
  int32_t flags;                // font descriptor flags: fixed pitch, serif, symbolic, italic, ...
  int16_t bbox[4];              // llx, lly, urx, ury in 1/1000 em
  double italicAngle;
  int16_t capHeight;
  int16_t xHeight;
  int16_t ascent;
  int16_t descent;
  uint8_t panose[10];
  PDEncoding builtInEncoding;
  const char* const* glyphNames;  // sorted by bytes
  const int16_t* widths;          // beside glyphNames
  size_t glyphCount;

  // Advance width of a glyph in 1/1000 em, -1 when the font has no such glyph.
  int Width(std::string_view glyph) const;
};

std::span<const Base14Font> Base14Fonts();

// The standard font a base-font name stands for: the 14 names themselves and the names writers use
// for them ("Arial,Bold", "TimesNewRomanPS-ItalicMT", "CourierNew", ...). Null for any other name.
const Base14Font* Base14FontFind(std::string_view baseFontName);

// The standard font whose widths stand in, as readers take them, for those of a simple font that gives
// none and whose name is no standard one (a name damage changed, say): of the family its name starts
// with when that is a standard one, else by its descriptor flags (fixed pitch: Courier, serif: Times,
// else Helvetica); bold and italic as its name or flags say.
const Base14Font& Base14StandIn(std::string_view baseFontName, int32_t flags);
