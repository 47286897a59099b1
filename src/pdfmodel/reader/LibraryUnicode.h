#pragma once
// The PDF library's own Unicode text of a character code, for codes a font's table leaves without.
#include <cstdint>
#include <string>

#include "CosObj.h"

// Translates the code's bytes through the font dictionary's library font; *out receives the text
// (at most maxBytes of UTF-16 are taken). Returns the size the library reported (0 for no text);
// raises as the library does.
int32_t TranslateCodeToUnicode(CosObj fontDict, const uint8_t* bytes, int32_t byteCount, int32_t maxBytes,
                               std::u16string* out);
