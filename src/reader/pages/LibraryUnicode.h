#pragma once
// The PDF library's own Unicode text of a character code, for codes a font's table leaves without.
#include <cstdint>
#include <string>

#include "PDFont.h"

// Translates the code's bytes through the library font (the text element's own, read once per font
// dictionary); *out receives the text (at most maxBytes of UTF-16 are taken). Returns the size the
// library reported (0 for no text or no font); raises as the library does.
int32_t TranslateCodeToUnicode(PDFont font, const uint8_t* bytes, int32_t byteCount, int32_t maxBytes,
                               std::u16string* out);
