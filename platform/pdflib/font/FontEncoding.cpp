// The glyph names of a simple font's codes: a base encoding, then /Differences.
#include <algorithm>
#include <cmath>

#include "CosRead.h"
#include "FontRecord.h"
#include "ProgramEncoding.h"

using namespace fontcos;

namespace {

constexpr int32_t kFlagSymbolic = 4;
constexpr int32_t kFlagNonsymbolic = 32;

// The encoding built into the font's embedded Type 1 or CFF program, if it has one.
bool ReadEmbeddedProgramEncoding(CosObj descriptor, GlyphNameArray* names) {
  CosObj program = Get(descriptor, "FontFile");
  if (!Is(program, CosStream)) {
    program = Get(descriptor, "FontFile3");
    std::string kind = NameOf(Get(program, "Subtype"));
    if (!Is(program, CosStream) || (kind != "Type1C" && kind != "OpenType")) return false;
  }
  bool found = false;
  PDFLTry([&] {
    std::string bytes = StreamBytes(program);
    found = ReadProgramEncoding(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), names);
  });
  return found;
}

void SetNames(PDFontRec& font, const char* const* names) {
  for (int code = 0; code < 256; ++code) font.glyphNames[size_t(code)] = names[code] ? names[code] : "";
}

// The encoding a font has when its dictionary names none.
void ImplicitEncoding(PDFontRec& font, CosObj descriptor) {
  if (font.type3) return;
  GlyphNameArray program;
  if (font.embedded && ReadEmbeddedProgramEncoding(descriptor, &program)) {
    font.glyphNames = program;
    return;
  }
  if (font.base14 != nullptr && font.base14->builtInEncoding != PDEncoding::kStandard) {
    SetNames(font, EncodingGlyphNames(font.base14->builtInEncoding));
    return;
  }
  bool symbolic = (font.metrics.flags & kFlagSymbolic) && !(font.metrics.flags & kFlagNonsymbolic);
  if (!symbolic || font.base14 != nullptr) SetNames(font, EncodingGlyphNames(PDEncoding::kStandard));
}

// /Differences: a code, then the names of that code and the ones after it; codes past 255 are dropped.
void ApplyDifferences(PDFontRec& font, CosObj differences) {
  if (!Is(differences, CosArray)) return;
  int64_t code = -1;
  int32_t n = CosArrayLength(differences);
  for (int32_t i = 0; i < n; ++i) {
    CosObj item = CosArrayGet(differences, i);
    double number;
    if (NumberOf(item, &number)) {
      code = int64_t(std::floor(number));
    } else if (Is(item, CosName)) {
      if (code >= 0 && code < 256) font.glyphNames[size_t(code)] = NameOf(item).substr(0, 127);
      if (code >= 0) ++code;
    }
  }
}

}  // namespace

void LoadEncoding(PDFontRec& font, CosObj descriptor) {
  CosObj encoding = Get(font.dict, "Encoding");
  CosObj baseName = Is(encoding, CosDict) ? Get(encoding, "BaseEncoding") : encoding;
  PDEncoding base;
  if (Is(baseName, CosName) && EncodingFromName(NameOf(baseName), &base))
    SetNames(font, EncodingGlyphNames(base));
  else
    ImplicitEncoding(font, descriptor);
  if (Is(encoding, CosDict)) ApplyDifferences(font, Get(encoding, "Differences"));
  for (size_t code = 0; code < 256; ++code)
    font.glyphNameArray[code] = font.glyphNames[code].empty() ? nullptr : font.glyphNames[code].c_str();
}
