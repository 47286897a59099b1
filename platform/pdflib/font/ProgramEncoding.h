#pragma once
// The encoding built into an embedded Type 1 or CFF font program, read through FreeType.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using GlyphNameArray = std::array<std::string, 256>;

// Glyph name of each code 0..255 in the program's own encoding (empty where none). False when the
// bytes are not a font FreeType reads, or the program has no named glyphs or no encoding.
bool ReadProgramEncoding(const uint8_t* data, size_t size, GlyphNameArray* names);
