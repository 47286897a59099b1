#pragma once
// Renders one glyph of a FreeType face the way the templates were rendered: unhinted, monochrome,
// cropped, untransformed, at the face's current size (48 pixels per em for template matching), into
// the templates' bitmap layout.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

inline constexpr FT_F26Dot6 kTemplateCharSize = 3072;  // 48 points in 26.6 at 72 dpi: 48 pixels per em
inline constexpr FT_Int32 kTemplateLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_RENDER | FT_LOAD_CROP_BITMAP | FT_LOAD_MONOCHROME;

struct RenderedGlyph {
  std::vector<uint8_t> bits;  // rows padded to 16 bits, most significant bit first; none without ink
  int32_t left = 0;           // bitmap's left column from the origin
  int32_t top = 0;            // bitmap's top row above the baseline
  int32_t width = 0;
  int32_t height = 0;
  int32_t advance = 0;        // 26.6 pixels
};

// False when FreeType cannot load or render the glyph.
bool RenderTemplateGlyph(FT_Face face, FT_UInt glyphIndex, RenderedGlyph* glyph);
