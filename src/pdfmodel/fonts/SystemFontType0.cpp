#include "SystemFontType0.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_CID_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "Encodings.h"
#include "PDFontType0.h"
#include "PDFontType1.h"
#include "SystemFontProgram.h"

namespace {

constexpr int32_t kMaxCodes = 65536;                   // two-byte codes
constexpr std::streamoff kLargestFile = 256 << 20;     // bigger than any font file in use
constexpr int32_t kFirstWinAnsiCode = 32;
constexpr int32_t kNonSymbolic = 32;

struct Faces {
  FT_Library library = nullptr;
  FT_Face file = nullptr;     // the face as installed
  FT_Face program = nullptr;  // the embedded program, where it differs in glyph order
  ~Faces() {
    if (program != nullptr) FT_Done_Face(program);
    if (file != nullptr) FT_Done_Face(file);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > kLargestFile) return false;
  bytes->resize(size_t(size));
  in.seekg(0);
  return bool(in.read(bytes->data(), size));
}

// The descriptor's values of a face, in 1000 units per em.
void Describe(FT_Face face, const std::string& name, PDFontDescriptorValues* d) {
  const double scale = 1000.0 / face->units_per_EM;
  auto scaled = [scale](double v) { return static_cast<int32_t>(v * scale); };
  for (char c : name)
    if (c != ' ') d->baseFont += c;
  d->bbox[0] = scaled(face->bbox.xMin);
  d->bbox[1] = scaled(face->bbox.yMin);
  d->bbox[2] = scaled(face->bbox.xMax);
  d->bbox[3] = scaled(face->bbox.yMax);
  d->ascent = std::clamp(scaled(face->ascender), d->bbox[1], d->bbox[3]);
  d->descent = std::clamp(scaled(face->descender), d->bbox[1], d->bbox[3]);
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    d->avgWidth = scaled(os2->xAvgCharWidth);
    if (os2->version >= 2) {
      if (os2->sCapHeight > 0) d->capHeight = scaled(os2->sCapHeight);
      if (os2->sxHeight > 0) d->xHeight = scaled(os2->sxHeight);
    }
  }
  PS_FontInfoRec info;
  if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
    d->italicAngle = static_cast<int32_t>(post->italicAngle / 65536);
  else if (FT_Get_PS_Font_Info(face, &info) == 0)
    d->italicAngle = static_cast<int32_t>(info.italic_angle);
}

int32_t Advance(FT_Face face, FT_UInt glyph) {
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
  return static_cast<int32_t>(advance * 1000.0 / face->units_per_EM);
}

// Codes are glyph ids, or the CIDs of a CID-keyed CFF program.
CosObj CompositeFont(CosDoc doc, FT_Face face, const std::string& name, const EmbeddedProgram& program) {
  PDFontType0Description d;
  Describe(face, name, &d);
  d.program = program.kind == EmbeddedProgramKind::kTrueType ? PDFontType0Program::kTrueType : PDFontType0Program::kCFF;
  FT_Bool cidKeyed = 0;
  if (d.program == PDFontType0Program::kCFF) FT_Get_CID_Is_Internally_CID_Keyed(face, &cidKeyed);
  std::vector<int32_t> codeOf(size_t(std::min<FT_Long>(face->num_glyphs, kMaxCodes)));
  for (size_t gid = 0; gid < codeOf.size(); ++gid) {
    FT_UInt cid = FT_UInt(gid);
    if (cidKeyed && FT_Get_CID_From_Glyph_Index(face, FT_UInt(gid), &cid) != 0) cid = kMaxCodes;
    codeOf[gid] = cid < FT_UInt(kMaxCodes) ? int32_t(cid) : -1;
  }
  for (size_t gid = 0; gid < codeOf.size(); ++gid) {
    if (codeOf[gid] < 0) continue;
    if (size_t(codeOf[gid]) >= d.widths.size()) d.widths.resize(size_t(codeOf[gid]) + 1, 0);
    d.widths[size_t(codeOf[gid])] = Advance(face, FT_UInt(gid));
  }
  // The first character of each code; a face without a Unicode map gives its text to nobody.
  std::map<uint16_t, char32_t> text;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
    FT_UInt gid = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &gid); gid != 0; c = FT_Get_Next_Char(face, c, &gid)) {
      if (gid >= codeOf.size() || codeOf[gid] < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
      text.emplace(uint16_t(codeOf[gid]), char32_t(c));
    }
  }
  d.toUnicode.assign(text.begin(), text.end());
  return PDFontCreateType0InCosDoc(doc, d, program.bytes);
}

CosObj SimpleType1Font(CosDoc doc, FT_Face face, const std::string& name, const EmbeddedProgram& program) {
  PDFontType1Description d;
  Describe(face, name, &d);
  d.flags = kNonSymbolic;
  d.firstChar = kFirstWinAnsiCode;
  const char* const* names = EncodingGlyphNames(PDEncoding::kWinAnsi);
  for (int32_t code = kFirstWinAnsiCode; code < 256; ++code) {
    const FT_UInt glyph = names != nullptr && names[code] != nullptr
                              ? FT_Get_Name_Index(face, const_cast<FT_String*>(names[code]))
                              : 0;
    d.widths.push_back(glyph != 0 ? Advance(face, glyph) : 0);
  }
  d.length1 = program.length1;
  d.length2 = program.length2;
  d.length3 = program.length3;
  return PDFontCreateType1InCosDoc(doc, d, program.bytes);
}

}  // namespace

CosObj CreateType0FontFromFile(CosDoc doc, const std::string& path, int32_t faceIndex, const std::string& name) {
  if (doc == nullptr) return CosNewNull();
  std::string file;
  Faces f;
  if (!ReadFile(path, &file) || FT_Init_FreeType(&f.library) != 0 ||
      FT_New_Memory_Face(f.library, reinterpret_cast<const FT_Byte*>(file.data()), FT_Long(file.size()), faceIndex,
                         &f.file) != 0 ||
      f.file->units_per_EM == 0 || !FT_IS_SCALABLE(f.file))
    return CosNewNull();
  const char* format = FT_Get_Font_Format(f.file);
  const EmbeddedProgram program = ReadEmbeddedProgram(file, faceIndex, format != nullptr ? format : "");
  switch (program.kind) {
    case EmbeddedProgramKind::kTrueType:
      // Measured in the program itself: a Type 42 font numbers its glyphs its own way.
      if (FT_New_Memory_Face(f.library, reinterpret_cast<const FT_Byte*>(program.bytes.data()),
                             FT_Long(program.bytes.size()), 0, &f.program) != 0 ||
          f.program->units_per_EM == 0)
        return CosNewNull();
      return CompositeFont(doc, f.program, name, program);
    case EmbeddedProgramKind::kCFF: return CompositeFont(doc, f.file, name, program);
    case EmbeddedProgramKind::kType1: return SimpleType1Font(doc, f.file, name, program);
    case EmbeddedProgramKind::kNone: break;
  }
  return CosNewNull();
}
