// Look-ups in the database's built-in font table.
#include <strings.h>

#include "GlyphTemplateStore.h"

namespace {

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

bool SameNameIgnoringCase(const char* a, const char* b) { return a != nullptr && strcasecmp(a, b) == 0; }

}  // namespace

const GLYPH_FONT_DESC* glyphfontdesc(GLYPH_FONT_KEY fontKey) {
  GlyphTemplateStore& store = GlyphTemplates();
  std::lock_guard guard(store.lock);
  if (fontKey < 0 || static_cast<uint32_t>(fontKey) >= store.build->fontCount) return nullptr;
  return &store.build->fonts[fontKey];
}

GLYPH_FONT_KEY glyphfontindex(const char* name) {
  GlyphTemplateStore& store = GlyphTemplates();
  std::lock_guard guard(store.lock);
  if (name == nullptr) return -1;
  for (uint32_t i = 0; i < store.build->fontCount; ++i) {
    const GLYPH_FONT_DESC& font = store.build->fonts[i];
    if (SameNameIgnoringCase(font.fullName, name) || SameNameIgnoringCase(font.postScriptName, name))
      return static_cast<GLYPH_FONT_KEY>(i);
  }
  return -1;
}

const char* glyphfontname(GLYPH_FONT_KEY fontKey) {
  GlyphTemplateStore& store = GlyphTemplates();
  std::lock_guard guard(store.lock);
  if (fontKey < 0 || static_cast<uint32_t>(fontKey) >= store.build->fontCount) return "";
  const GLYPH_FONT_DESC& font = store.build->fonts[fontKey];
  if (!IsEmpty(font.fullName)) return font.fullName;
  if (!IsEmpty(font.postScriptName)) return font.postScriptName;
  return IsEmpty(font.familyName) ? "" : font.familyName;
}
