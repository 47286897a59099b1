#pragma once
// Naming the glyphs of font programs whose own names and maps say nothing, by their rendered shape:
// every glyph is rendered at 48 pixels per em and matched against the glyph template database.
// Votes over all glyphs recognise which of the database's fonts the program is, which narrows every
// later match; the pattern of G-number names tells whether they hold template or WinAnsiEncoding
// codes. The state lives in PDFFontFile; PDFFontFile::RecogniseFont and
// PDFFontFile::IdentifyAllGlyphs are the entries.
#include <cstdint>

#include "GlyphTemplateDatabase.h"

// Programs with many thousands of glyphs (CJK fonts) are identified in their first glyphs only, so
// that loading one stays quick; the templates only know Latin, Greek, Cyrillic and symbols anyway.
inline constexpr int32_t kMaxIdentifiedGlyphs = 4096;

// A name G followed by hexadecimal digits (cut at the first '.'): true, with its hexadecimal value
// and, when all its digits are decimal, its decimal value; -1 where a value is not given or would
// not fit.
bool parsegname(const char* name, int32_t* hexadecimal, int32_t* decimal);
