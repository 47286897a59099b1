#include "SystemFontType0.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <fstream>
#include <iterator>

#include "PDFontType0.h"

namespace {

constexpr int32_t kMaxGlyphs = 65535;  // two-byte codes

struct FaceHolder {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FaceHolder() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

}  // namespace

CosObj CreateType0FontFromFile(CosDoc doc, const std::string& path, int32_t faceIndex, const std::string& name) {
  if (doc == nullptr) return CosNewNull();
  FaceHolder h;
  if (FT_Init_FreeType(&h.library) != 0 || FT_New_Face(h.library, path.c_str(), faceIndex, &h.face) != 0)
    return CosNewNull();
  FT_Face face = h.face;
  const char* format = FT_Get_Font_Format(face);
  if (format == nullptr || std::string(format) != "TrueType" || face->num_faces != 1 || face->units_per_EM == 0)
    return CosNewNull();
  std::ifstream in(path, std::ios::binary);
  const std::string program((std::istreambuf_iterator<char>(in)), {});
  if (program.empty()) return CosNewNull();

  const double scale = 1000.0 / face->units_per_EM;
  auto scaled = [scale](double v) { return static_cast<int32_t>(v * scale); };
  PDFontType0Description d;
  for (char c : name)
    if (c != ' ') d.baseFont += c;
  d.bbox[0] = scaled(face->bbox.xMin);
  d.bbox[1] = scaled(face->bbox.yMin);
  d.bbox[2] = scaled(face->bbox.xMax);
  d.bbox[3] = scaled(face->bbox.yMax);
  d.ascent = std::clamp(scaled(face->ascender), d.bbox[1], d.bbox[3]);
  d.descent = std::clamp(scaled(face->descender), d.bbox[1], d.bbox[3]);
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    d.avgWidth = scaled(os2->xAvgCharWidth);
    if (os2->version >= 2) {
      if (os2->sCapHeight > 0) d.capHeight = scaled(os2->sCapHeight);
      if (os2->sxHeight > 0) d.xHeight = scaled(os2->sxHeight);
    }
  }
  if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
    d.italicAngle = static_cast<int32_t>(post->italicAngle / 65536);
  const int32_t glyphs = std::min<int32_t>(static_cast<int32_t>(face->num_glyphs), kMaxGlyphs);
  d.widths.reserve(size_t(glyphs));
  for (int32_t gid = 0; gid < glyphs; ++gid) {
    const bool loaded = FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE) == 0;
    d.widths.push_back(loaded ? scaled(face->glyph->advance.x) : 0);
  }
  return PDFontCreateType0InCosDoc(doc, d, program);
}
