#include "GlyphTemplateRender.h"

#include <algorithm>
#include <cstring>

#include "GlyphTemplateDatabase.h"

namespace {

constexpr FT_Pos kLargestRendered = 2048 * 64;  // pixels in 26.6

// FreeType's rows may run bottom-up (negative pitch) and need not be padded like ours.
void CopyMonoRows(const FT_Bitmap& bitmap, RenderedGlyph* glyph) {
  const int32_t rowBytes = GlyphBitmapRowBytes(glyph->width);
  const size_t used = (size_t(glyph->width) + 7) / 8;
  glyph->bits.assign(size_t(rowBytes) * size_t(glyph->height), 0);
  const int lastBits = glyph->width % 8;
  for (int32_t row = 0; row < glyph->height; ++row) {
    const unsigned char* source = bitmap.pitch >= 0 ? bitmap.buffer + ptrdiff_t(row) * bitmap.pitch
                                                    : bitmap.buffer + ptrdiff_t(glyph->height - 1 - row) * -bitmap.pitch;
    uint8_t* target = glyph->bits.data() + size_t(row) * size_t(rowBytes);
    std::memcpy(target, source, used);
    if (lastBits != 0) target[used - 1] &= static_cast<uint8_t>(0xFF << (8 - lastBits));
  }
}

}  // namespace

bool RenderTemplateGlyph(FT_Face face, FT_UInt glyphIndex, RenderedGlyph* glyph) {
  *glyph = RenderedGlyph{};
  FT_Set_Transform(face, nullptr, nullptr);
  // Loaded first and rendered apart (as FT_LOAD_RENDER would), so that a damaged or hostile program
  // cannot have a giant bitmap rendered that no template could match anyway.
  if (FT_Load_Glyph(face, glyphIndex, kTemplateLoadFlags & ~FT_LOAD_RENDER) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
    if (slot->metrics.width > kLargestRendered || slot->metrics.height > kLargestRendered) return false;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  glyph->left = slot->bitmap_left;
  glyph->top = slot->bitmap_top;
  glyph->width = static_cast<int32_t>(bitmap.width);
  glyph->height = static_cast<int32_t>(bitmap.rows);
  glyph->advance = static_cast<int32_t>(slot->advance.x);
  if (glyph->width > 0 && glyph->height > 0) CopyMonoRows(bitmap, glyph);
  // FreeType renders an empty outline as one blank pixel: a glyph without ink has no picture.
  if (std::none_of(glyph->bits.begin(), glyph->bits.end(), [](uint8_t byte) { return byte != 0; })) {
    glyph->bits.clear();
    glyph->width = glyph->height = 0;
  }
  return true;
}
