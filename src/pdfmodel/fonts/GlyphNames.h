#pragma once
// Glyph names and Unicode: look-ups over the standard glyph list, the Latin character set and the
// producers' own glyph names.
#include <cstdint>

// Values of a code-to-Unicode table beside Unicode itself.
enum UnicodeCodeValue : int32_t {
  CODE_SPACE = -1,          // a blank, read as one space
  CODE_UNMAPPED = -2,       // no text
  CODE_NO_OVERRIDE = -3,    // only in override arrays and votes: nothing given
  CODE_LIGATURE_TH = -10,   // "Th"
  CODE_LIGATURE_FJ = -11,   // "fj"
  CODE_LIGATURE_FT = -12,   // "ft"
};

// First Unicode value of a name in the standard glyph list; -1 when absent.
int32_t glyphnametounicode(const char* name);
// The first glyph-list name, in table order, that lists the value; null when none.
const char* unicodetoglyphname(int32_t unicode);
// The Latin character set's name for a WinAnsiEncoding code; null when none.
const char* winansiglyphname(int32_t code);
bool islatinglyphname(const char* name);
// The WinAnsiEncoding code of a Unicode value, -1 when it has none.
int32_t unicodetowinansi(int32_t unicode);
// "afiiNNNNN" names become the glyph list's other name for the same single value.
const char* afiitoglyphname(const char* name);
// Producers' glyph names outside the glyph list ("f_i", "Acyr", ".notdef", ...): true and the value
// (which may be one of the special values above) when the name is one of them.
bool extraglyphnametounicode(const char* name, int32_t* value);
