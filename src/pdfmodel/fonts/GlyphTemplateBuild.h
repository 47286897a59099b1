#pragma once
// What ties a database file to the glyph-name and font tables compiled into the program: both come
// from one run of the generator (tools/glyphdb), which writes the file and a source file holding the
// tables and this description. The file ends in a trailer with the same counts, sizes and checksums,
// so the loader refuses a file from another run, a damaged file, or tables edited by hand.
//
// File layout: the record area (count x 16 bytes) at offset 0, the bitmap area right after it, then
// the trailer; bytes after the trailer are ignored.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "GlyphTemplateDatabase.h"

struct GlyphTemplateBuild {
  uint32_t templateCount;
  uint32_t bitmapAreaSize;
  uint32_t recordAreaCrc;   // crc32raw of the record area
  uint32_t bitmapAreaCrc;   // crc32raw of the bitmap area
  uint32_t tablesCrc;       // GlyphTemplateTablesCrc of the two tables below
  const char* const* glyphNames;
  uint32_t glyphNameCount;
  const GLYPH_FONT_DESC* fonts;
  uint32_t fontCount;
};

// The build compiled into the program (GlyphTemplateTables.cpp, generated).
extern const GlyphTemplateBuild kGlyphTemplateBuild;

inline constexpr char kGlyphTemplateFileName[] = "RecData.bin";

struct GlyphTemplateTrailer {
  uint32_t version;
  uint32_t templateCount;
  uint32_t recordAreaSize;
  uint32_t bitmapAreaSize;
  uint32_t recordAreaCrc;
  uint32_t bitmapAreaCrc;
  uint32_t glyphNameCount;
  uint32_t fontCount;
  uint32_t tablesCrc;
};

inline constexpr uint32_t kGlyphTemplateVersion = 1;
inline constexpr size_t kGlyphTemplateTrailerSize = 40;  // magic "VZGT" + nine uint32

void EncodeGlyphTemplateTrailer(const GlyphTemplateTrailer& trailer, uint8_t out[kGlyphTemplateTrailerSize]);
// False when the bytes do not begin with the magic.
bool DecodeGlyphTemplateTrailer(const uint8_t* bytes, GlyphTemplateTrailer* trailer);

// crc32raw over the glyph names (each with its terminating NUL) and then the font entries (weight and
// italic angle little-endian, the four names with their NULs, the PANOSE bytes).
uint32_t GlyphTemplateTablesCrc(const char* const* glyphNames, uint32_t glyphNameCount,
                                const GLYPH_FONT_DESC* fonts, uint32_t fontCount);

// Makes the database come from another file and build (tests, the generator's own check); frees
// what is loaded. An empty path restores the file beside the executable and the built-in tables.
void glyphdbuse(const std::filesystem::path& file, const GlyphTemplateBuild* build);
