#include "GlyphTemplateBuild.h"

#include <cstring>
#include <string>

namespace {

constexpr char kMagic[4] = {'V', 'Z', 'G', 'T'};

void PutU32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* in) {
  return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

uint32_t* TrailerFields(GlyphTemplateTrailer& t, size_t index) {
  uint32_t* fields[] = {&t.version,       &t.templateCount,  &t.recordAreaSize, &t.bitmapAreaSize, &t.recordAreaCrc,
                        &t.bitmapAreaCrc, &t.glyphNameCount, &t.fontCount,      &t.tablesCrc};
  static_assert(sizeof fields / sizeof fields[0] * 4 + sizeof kMagic == kGlyphTemplateTrailerSize);
  return fields[index];
}

constexpr size_t kTrailerFieldCount = (kGlyphTemplateTrailerSize - sizeof kMagic) / 4;

void AppendText(std::string& bytes, const char* text) {
  if (text != nullptr) bytes += text;
  bytes.push_back('\0');
}

}  // namespace

void EncodeGlyphTemplateTrailer(const GlyphTemplateTrailer& trailer, uint8_t out[kGlyphTemplateTrailerSize]) {
  std::memcpy(out, kMagic, sizeof kMagic);
  GlyphTemplateTrailer copy = trailer;
  for (size_t i = 0; i < kTrailerFieldCount; ++i) PutU32(out + sizeof kMagic + 4 * i, *TrailerFields(copy, i));
}

bool DecodeGlyphTemplateTrailer(const uint8_t* bytes, GlyphTemplateTrailer* trailer) {
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return false;
  for (size_t i = 0; i < kTrailerFieldCount; ++i) *TrailerFields(*trailer, i) = GetU32(bytes + sizeof kMagic + 4 * i);
  return true;
}

uint32_t GlyphTemplateTablesCrc(const char* const* glyphNames, uint32_t glyphNameCount,
                                const GLYPH_FONT_DESC* fonts, uint32_t fontCount) {
  std::string bytes;
  for (uint32_t i = 0; i < glyphNameCount; ++i) AppendText(bytes, glyphNames[i]);
  for (uint32_t i = 0; i < fontCount; ++i) {
    const GLYPH_FONT_DESC& font = fonts[i];
    for (int16_t value : {font.weight, font.italicAngle}) {
      bytes.push_back(static_cast<char>(value & 0xFF));
      bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    for (const char* text : {font.fullName, font.familyName, font.postScriptName, font.styleName}) AppendText(bytes, text);
    bytes.append(reinterpret_cast<const char*>(font.panose), sizeof font.panose);
  }
  return crc32raw(bytes.data(), bytes.size());
}
