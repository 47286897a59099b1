// Builds a glyph template database: renders the glyphs of a list of font files at 48 pixels per em
// and writes the database file together with the source file of its glyph-name and font tables.
// Both come out of one run, so the program's loader accepts the file only with these tables.
//
//   glyphdb --fonts LIST --glyph-list FILE --data OUT.bin --tables OUT.cpp
//           [--ranges 0020-007E,00A0-017F,...] [--namespace NAME]
//
// LIST names one font file per line, optionally followed by "own-names": such fonts (symbol and
// dingbat fonts whose character maps do not hold Unicode) keep their own glyph names and give every
// named glyph; the others give the glyphs their character map has for the chosen Unicode ranges,
// each named by the standard glyph list (FILE, "name;XXXX" rows) or "uniXXXX". Relative paths in
// LIST are taken from the list's folder.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EngineLog.h"
#include "GlyphTemplateBuild.h"
#include "GlyphTemplateRender.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path fontList, glyphList, dataOut, tablesOut;
  std::string ranges =
      "0020-007E,00A0-024F,02C6-02DD,0384-03CE,0400-045F,0490-0491,2010-2022,2026,2030,2032-2033,2039-203A,2044,"
      "20AC,2113,2116,2122,2126,212E,2190-2195,2202,2206,220F,2211-2212,2215,2219-221A,221E,222B,2248,2260,2264-2265,"
      "25CA,FB00-FB04";
  std::string nameSpace;
};

struct FontSource {
  fs::path path;
  bool ownNames = false;
};

struct FontEntry {
  int16_t weight = 400;
  int16_t italicAngle = 0;
  std::string fullName, familyName, postScriptName, styleName;
  uint8_t panose[10] = {};
};

struct Template {
  RenderedGlyph glyph;
  int32_t code = 0;
  int32_t fontKey = 0;
  std::string name;
  int32_t nameIndex = 0;
  int32_t bitmapOffset = 0;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "glyphdb: %s\n", message.c_str());
  std::exit(1);
}

Options ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (i + 1 >= argc) Fail("missing value after " + key);
    const std::string value = argv[++i];
    if (key == "--fonts") options.fontList = value;
    else if (key == "--glyph-list") options.glyphList = value;
    else if (key == "--data") options.dataOut = value;
    else if (key == "--tables") options.tablesOut = value;
    else if (key == "--ranges") options.ranges = value;
    else if (key == "--namespace") options.nameSpace = value;
    else Fail("unknown option " + key);
  }
  if (options.fontList.empty() || options.dataOut.empty() || options.tablesOut.empty())
    Fail("usage: glyphdb --fonts LIST [--glyph-list FILE] --data OUT.bin --tables OUT.cpp [--ranges R] [--namespace N]");
  return options;
}

std::vector<FontSource> ReadFontList(const fs::path& list) {
  std::ifstream in(list);
  if (!in) Fail("cannot read " + list.string());
  std::vector<FontSource> fonts;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    FontSource font;
    std::string path, flag;
    if (!(words >> path) || path[0] == '#') continue;
    font.path = fs::path(path).is_absolute() ? fs::path(path) : list.parent_path() / path;
    font.ownNames = (words >> flag) && flag == "own-names";
    fonts.push_back(font);
  }
  if (fonts.empty()) Fail("no fonts in " + list.string());
  return fonts;
}

// Unicode value -> the first name (in byte order) the standard glyph list gives it alone.
std::map<uint32_t, std::string> ReadGlyphList(const fs::path& file) {
  std::map<uint32_t, std::string> names;
  if (file.empty()) return names;
  std::ifstream in(file);
  if (!in) Fail("cannot read " + file.string());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    const std::string values = line.substr(semicolon + 1);
    if (values.find(' ') != std::string::npos) continue;
    const uint32_t value = static_cast<uint32_t>(std::stoul(values, nullptr, 16));
    const std::string name = line.substr(0, semicolon);
    auto [it, added] = names.emplace(value, name);
    if (!added && name < it->second) it->second = name;
  }
  return names;
}

std::vector<std::pair<uint32_t, uint32_t>> ParseRanges(const std::string& text) {
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const size_t dash = item.find('-');
    const uint32_t first = static_cast<uint32_t>(std::stoul(item.substr(0, dash), nullptr, 16));
    const uint32_t last = dash == std::string::npos ? first : static_cast<uint32_t>(std::stoul(item.substr(dash + 1), nullptr, 16));
    ranges.emplace_back(first, last);
  }
  return ranges;
}

// A name record as ASCII: Windows English (UTF-16 big-endian) first, else Macintosh Roman; the
// Macintosh one also when the Windows one is only `unlessEqualTo` (CFF fonts that repeat their
// PostScript name as full name for Windows).
std::string SfntName(FT_Face face, FT_UShort nameId, const std::string& unlessEqualTo = {}) {
  std::string windows, mac;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameId) continue;
    if (name.platform_id == TT_PLATFORM_MICROSOFT && name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES &&
        windows.empty()) {
      for (FT_UInt k = 0; k + 1 < name.string_len; k += 2)
        windows.push_back(name.string[k] == 0 && name.string[k + 1] < 0x80 ? char(name.string[k + 1]) : '?');
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.language_id == 0 && mac.empty()) {
      for (FT_UInt k = 0; k < name.string_len; ++k) mac.push_back(name.string[k] < 0x80 ? char(name.string[k]) : '?');
    }
  }
  return windows.empty() || (windows == unlessEqualTo && !mac.empty()) ? mac : windows;
}

FontEntry DescribeFont(FT_Face face) {
  FontEntry font;
  if (const char* ps = FT_Get_Postscript_Name(face)) font.postScriptName = ps;
  font.fullName = SfntName(face, TT_NAME_ID_FULL_NAME, font.postScriptName);
  font.familyName = SfntName(face, TT_NAME_ID_FONT_FAMILY);
  font.styleName = SfntName(face, TT_NAME_ID_FONT_SUBFAMILY);
  if (font.familyName.empty() && face->family_name) font.familyName = face->family_name;
  if (font.styleName.empty() && face->style_name) font.styleName = face->style_name;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    if (os2->usWeightClass != 0) font.weight = static_cast<int16_t>(os2->usWeightClass);
    std::memcpy(font.panose, os2->panose, sizeof font.panose);
  } else if (face->style_flags & FT_STYLE_FLAG_BOLD) {
    font.weight = 700;
  }
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
    font.italicAngle = static_cast<int16_t>(std::lround(post->italicAngle / 65536.0));
  return font;
}

std::string UnicodeName(uint32_t value, const std::map<uint32_t, std::string>& glyphList) {
  if (auto it = glyphList.find(value); it != glyphList.end()) return it->second;
  char name[16];
  std::snprintf(name, sizeof name, value <= 0xFFFF ? "uni%04X" : "u%05X", value);
  return name;
}

// (glyph index, template name) of the glyphs a font contributes.
std::vector<std::pair<FT_UInt, std::string>> SelectGlyphs(FT_Face face, const FontSource& source,
                                                          const std::vector<std::pair<uint32_t, uint32_t>>& ranges,
                                                          const std::map<uint32_t, std::string>& glyphList) {
  std::vector<std::pair<FT_UInt, std::string>> glyphs{{0, ".notdef"}};
  if (source.ownNames) {
    if (!FT_HAS_GLYPH_NAMES(face)) Fail(source.path.string() + " has no glyph names");
    for (FT_Long gid = 1; gid < face->num_glyphs; ++gid) {
      char name[256] = {};
      if (FT_Get_Glyph_Name(face, FT_UInt(gid), name, sizeof name) == 0 && name[0] != '\0')
        glyphs.emplace_back(FT_UInt(gid), name);
    }
    return glyphs;
  }
  std::set<FT_UInt> taken{0};
  for (auto [first, last] : ranges) {
    for (uint32_t value = first; value <= last; ++value) {
      const FT_UInt gid = FT_Get_Char_Index(face, value);
      if (gid != 0 && taken.insert(gid).second) glyphs.emplace_back(gid, UnicodeName(value, glyphList));
    }
  }
  return glyphs;
}

bool FitsTemplate(const RenderedGlyph& g) {
  return g.left >= -128 && g.left <= 127 && g.top >= -128 && g.top <= 127 && g.width <= 255 && g.height <= 255 &&
         g.advance >= INT16_MIN && g.advance <= INT16_MAX;
}

struct FreeType {
  FT_Library library = nullptr;
  FreeType() {
    if (FT_Init_FreeType(&library) != 0) Fail("cannot start FreeType");
  }
  ~FreeType() { FT_Done_FreeType(library); }
};

void AddFont(FT_Library library, const FontSource& source, int32_t fontKey,
             const std::vector<std::pair<uint32_t, uint32_t>>& ranges, const std::map<uint32_t, std::string>& glyphList,
             std::vector<FontEntry>& fonts, std::vector<Template>& templates) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, source.path.c_str(), 0, &face) != 0) Fail("cannot open " + source.path.string());
  std::unique_ptr<FT_FaceRec, FT_Error (*)(FT_Face)> owner(face, &FT_Done_Face);
  if (FT_Set_Char_Size(face, 0, kTemplateCharSize, 0, 0) != 0) Fail("cannot size " + source.path.string());
  fonts.push_back(DescribeFont(face));
  size_t added = 0;
  for (const auto& [gid, name] : SelectGlyphs(face, source, ranges, glyphList)) {
    Template t;
    if (!RenderTemplateGlyph(face, gid, &t.glyph) || !FitsTemplate(t.glyph)) continue;
    // Glyphs without ink never match; only the space is kept, for its width.
    if (t.glyph.bits.empty() && name != "space") continue;
    t.code = static_cast<int32_t>(gid);
    t.fontKey = fontKey;
    t.name = name;
    templates.push_back(std::move(t));
    ++added;
  }
  std::printf("%3d %-36s %5zu glyphs  %s\n", fontKey, fonts.back().fullName.c_str(), added, source.path.filename().c_str());
}

// ".notdef" and ".null" first, the other names in byte order.
std::vector<std::string> AssignNameIndexes(std::vector<Template>& templates) {
  std::set<std::string> others;
  for (const Template& t : templates)
    if (t.name != ".notdef" && t.name != ".null") others.insert(t.name);
  std::vector<std::string> names{".notdef", ".null"};
  names.insert(names.end(), others.begin(), others.end());
  std::map<std::string, int32_t> index;
  for (size_t i = 0; i < names.size(); ++i) index[names[i]] = static_cast<int32_t>(i);
  if (names.size() > INT16_MAX) Fail("too many glyph names");
  for (Template& t : templates) t.nameIndex = index[t.name];
  return names;
}

// Identical bitmaps (a glyph shared by several sizes or styles) are stored once.
std::vector<uint8_t> LayOutBitmaps(std::vector<Template>& templates) {
  std::vector<uint8_t> area;
  std::map<std::vector<uint8_t>, int32_t> stored;
  for (Template& t : templates) {
    auto [it, added] = stored.emplace(t.glyph.bits, static_cast<int32_t>(area.size()));
    if (added) area.insert(area.end(), t.glyph.bits.begin(), t.glyph.bits.end());
    t.bitmapOffset = it->second;
  }
  return area;
}

std::vector<uint8_t> EncodeRecords(const std::vector<Template>& templates) {
  std::vector<uint8_t> area(templates.size() * sizeof(GLYPH_TEMPLATE));
  for (size_t i = 0; i < templates.size(); ++i) {
    const Template& t = templates[i];
    const GLYPH_TEMPLATE record{static_cast<int8_t>(t.glyph.left),     static_cast<int8_t>(t.glyph.top),
                                static_cast<uint8_t>(t.glyph.width),   static_cast<uint8_t>(t.glyph.height),
                                static_cast<int16_t>(t.glyph.advance), static_cast<int16_t>(t.code),
                                static_cast<int16_t>(t.fontKey),       static_cast<int16_t>(t.nameIndex),
                                t.bitmapOffset};
    std::memcpy(area.data() + i * sizeof record, &record, sizeof record);
  }
  return area;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) Fail("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

std::string CString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string TablesSource(const Options& options, const std::vector<std::string>& names, const std::vector<FontEntry>& fonts,
                         const GlyphTemplateBuild& build) {
  std::ostringstream out;
  out << "// Generated by tools/glyphdb together with its database file; do not edit.\n"
         "#include \"GlyphTemplateBuild.h\"\n\n";
  if (!options.nameSpace.empty()) out << "namespace " << options.nameSpace << " {\n\n";
  out << "namespace {\n\nconst char* const kGlyphNames[] = {\n";
  for (const std::string& name : names) out << "    " << CString(name) << ",\n";
  out << "};\n\nconst GLYPH_FONT_DESC kFonts[] = {\n";
  for (const FontEntry& f : fonts) {
    out << "    {" << f.weight << ", " << f.italicAngle << ", " << CString(f.fullName) << ", " << CString(f.familyName)
        << ", " << CString(f.postScriptName) << ", " << CString(f.styleName) << ", {";
    for (int i = 0; i < 10; ++i) out << (i ? ", " : "") << int(f.panose[i]);
    out << "}},\n";
  }
  out << "};\n\n}  // namespace\n\n";
  out << (options.nameSpace.empty() ? "" : "extern const GlyphTemplateBuild kGlyphTemplateBuild;\n")
      << "extern const GlyphTemplateBuild kGlyphTemplateBuild = {\n"
      << "    " << build.templateCount << "u, " << build.bitmapAreaSize << "u,\n"
      << "    0x" << std::hex << build.recordAreaCrc << "u, 0x" << build.bitmapAreaCrc << "u, 0x" << build.tablesCrc
      << std::dec << "u,\n"
      << "    kGlyphNames, " << names.size() << "u,\n"
      << "    kFonts, " << fonts.size() << "u,\n};\n";
  if (!options.nameSpace.empty()) out << "\n}  // namespace " << options.nameSpace << "\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  SetEngineLogSink([](const char* line) { std::fprintf(stderr, "glyphdb: %s\n", line); });
  const Options options = ParseArguments(argc, argv);
  const std::vector<FontSource> sources = ReadFontList(options.fontList);
  const std::map<uint32_t, std::string> glyphList = ReadGlyphList(options.glyphList);
  const auto ranges = ParseRanges(options.ranges);

  FreeType freetype;
  std::vector<FontEntry> fonts;
  std::vector<Template> templates;
  for (const FontSource& source : sources)
    AddFont(freetype.library, source, static_cast<int32_t>(fonts.size()), ranges, glyphList, fonts, templates);
  if (fonts.size() > INT16_MAX) Fail("too many fonts");

  std::stable_sort(templates.begin(), templates.end(),
                   [](const Template& a, const Template& b) { return a.glyph.advance < b.glyph.advance; });
  const std::vector<std::string> names = AssignNameIndexes(templates);
  const std::vector<uint8_t> bitmaps = LayOutBitmaps(templates);
  const std::vector<uint8_t> records = EncodeRecords(templates);

  std::vector<const char*> namePointers;
  for (const std::string& name : names) namePointers.push_back(name.c_str());
  std::vector<GLYPH_FONT_DESC> fontTable;
  for (const FontEntry& f : fonts) {
    GLYPH_FONT_DESC d{f.weight, f.italicAngle, f.fullName.c_str(), f.familyName.c_str(), f.postScriptName.c_str(),
                      f.styleName.c_str(), {}};
    std::memcpy(d.panose, f.panose, sizeof d.panose);
    fontTable.push_back(d);
  }
  const GlyphTemplateBuild build{
      static_cast<uint32_t>(templates.size()),
      static_cast<uint32_t>(bitmaps.size()),
      crc32raw(records.data(), records.size()),
      crc32raw(bitmaps.data(), bitmaps.size()),
      GlyphTemplateTablesCrc(namePointers.data(), uint32_t(namePointers.size()), fontTable.data(), uint32_t(fontTable.size())),
      namePointers.data(),
      uint32_t(namePointers.size()),
      fontTable.data(),
      uint32_t(fontTable.size())};

  const GlyphTemplateTrailer trailer{kGlyphTemplateVersion, build.templateCount, uint32_t(records.size()),
                                     build.bitmapAreaSize,  build.recordAreaCrc, build.bitmapAreaCrc,
                                     build.glyphNameCount,  build.fontCount,     build.tablesCrc};
  uint8_t trailerBytes[kGlyphTemplateTrailerSize];
  EncodeGlyphTemplateTrailer(trailer, trailerBytes);
  std::string file(records.begin(), records.end());
  file.append(bitmaps.begin(), bitmaps.end());
  file.append(reinterpret_cast<const char*>(trailerBytes), sizeof trailerBytes);
  WriteFile(options.dataOut, file);
  WriteFile(options.tablesOut, TablesSource(options, names, fonts, build));

  // The program's own loader must accept what was written.
  glyphdbuse(options.dataOut, &build);
  const bool loads = glyphdbload();
  glyphdbuse({}, nullptr);
  if (!loads) Fail("the written database does not load");
  std::printf("%zu fonts, %u templates, %zu glyph names, %zu + %zu bytes\n", fonts.size(), build.templateCount,
              names.size(), records.size(), bitmaps.size());
  return 0;
}
