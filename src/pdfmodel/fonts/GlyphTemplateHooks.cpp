// Until the glyph template database is built, it knows no fonts.
#include "GlyphTemplateHooks.h"

int32_t glyphspacewidth(int32_t /*glyphFontKey*/) { return -1; }
const GLYPH_FONT_DESC* glyphfontdesc(int32_t /*glyphFontKey*/) { return nullptr; }
