#pragma once
// The encodings of simple fonts that every PDF reader knows, as 256 glyph names each (null where a
// code has none), and the Latin character set with each name's code in the four Latin encodings.
#include <cstdint>
#include <span>
#include <string_view>

enum class PDEncoding : uint8_t {
  kStandard,      // Type 1's built-in Latin encoding
  kMacRoman,
  kWinAnsi,
  kPDFDoc,
  kSymbol,        // the Symbol font's built-in encoding
  kZapfDingbats,  // the ZapfDingbats font's built-in encoding
};

const char* const* EncodingGlyphNames(PDEncoding encoding);

// The encoding of a name as it appears in a font's /Encoding or /BaseEncoding; false for names PDF
// does not predefine (MacExpertEncoding is left to the font program).
bool EncodingFromName(std::string_view name, PDEncoding* encoding);

struct LatinCharacter {
  const char* name;
  int16_t standard;  // code in StandardEncoding, -1 when it has none
  int16_t macRoman;
  int16_t winAnsi;
  int16_t pdfDoc;
};

// The Latin character set, sorted by the bytes of the names.
std::span<const LatinCharacter> LatinCharacterSet();
