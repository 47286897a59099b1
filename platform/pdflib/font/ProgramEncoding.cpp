#include "ProgramEncoding.h"
#include <string_view>

#include "ProgramFace.h"

namespace {

// The charmap FreeType builds from the program's encoding, preferring the font's own over the
// standard one it may merely declare.
FT_CharMap ProgramCharmap(FT_Face face) {
  for (FT_Encoding wanted : {FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_ADOBE_STANDARD, FT_ENCODING_ADOBE_EXPERT})
    for (int i = 0; i < face->num_charmaps; ++i)
      if (face->charmaps[i]->encoding == wanted) return face->charmaps[i];
  return nullptr;
}

}  // namespace

bool ReadProgramEncoding(const uint8_t* data, size_t size, GlyphNameArray* names) {
  ProgramFace holder(data, size);
  FT_Face face = holder.get();
  if (face == nullptr || !FT_HAS_GLYPH_NAMES(face)) return false;
  FT_CharMap charmap = ProgramCharmap(face);
  if (charmap == nullptr || FT_Set_Charmap(face, charmap) != 0) return false;
  bool any = false;
  for (FT_ULong code = 0; code < 256; ++code) {
    (*names)[code].clear();
    FT_UInt gid = FT_Get_Char_Index(face, code);
    char name[128];
    if (gid == 0 || FT_Get_Glyph_Name(face, gid, name, sizeof name) != 0 || name[0] == '\0') continue;
    if (std::string_view(name) == ".notdef") continue;
    (*names)[code] = name;
    any = true;
  }
  return any;
}
