// A font dictionary through the PDF layer's font calls, each inside the layer's error frame.
#include "PDFFontDictionary.h"

#include "PDFont.h"

PDFFontDictionary::PDFFontDictionary(CosObj dict) : dict_(dict) {}

PDFontRec* PDFFontDictionary::Font() const {
  if (!fontAsked_) {
    fontAsked_ = true;
    PDFLTry([&] { font_ = PDFontFromCosObj(dict_); });
  }
  return font_;
}

PDFFontDictionary::~PDFFontDictionary() {
  if (font_ != nullptr) PDFLTry([&] { PDFontRelease(font_); });
}

bool PDFFontDictionary::HasLibraryFont() const { return Font() != nullptr; }

std::string PDFFontDictionary::BaseName() const {
  char name[128] = {};
  if (Font() != nullptr) PDFLTry([&] { PDFontGetName(Font(), name, sizeof name); });
  return name;
}

bool PDFFontDictionary::IsEmbedded() const {
  bool embedded = false;
  if (Font() != nullptr) PDFLTry([&] { embedded = PDFontIsEmbedded(Font()); });
  return embedded;
}

// The content font of a dictionary is multi-byte exactly when it is a Type 0 font.
bool PDFFontDictionary::IsMultiByte() const {
  bool multiByte = false;
  if (Font() != nullptr) PDFLTry([&] { multiByte = std::string(PDFontGetSubtype(Font())) == "Type0"; });
  return multiByte;
}

std::optional<std::array<int16_t, 256>> PDFFontDictionary::Widths() const {
  std::array<int16_t, 256> widths{};
  if (Font() == nullptr || PDFLTry([&] { PDFontGetWidths(Font(), widths.data()); }) != kASErrNone)
    return std::nullopt;
  return widths;
}

std::optional<FontDescriptorMetrics> PDFFontDictionary::Metrics() const {
  PDFontMetricsRec rec;
  if (Font() == nullptr || PDFLTry([&] { PDFontGetMetrics(Font(), &rec); }) != kASErrNone) return std::nullopt;
  FontDescriptorMetrics m;
  m.flags = rec.flags;
  m.ascent = rec.ascent;
  m.descent = rec.descent;
  m.capHeight = rec.capHeight;
  m.xHeight = rec.xHeight;
  m.boxLeft = rec.fontBBox.left >> 16;
  m.boxBottom = rec.fontBBox.bottom >> 16;
  m.boxRight = rec.fontBBox.right >> 16;
  m.boxTop = rec.fontBBox.top >> 16;
  std::copy(rec.panose, rec.panose + 4, m.panose);
  return m;
}

std::optional<ASFixedMatrix> PDFFontDictionary::FontMatrix() const {
  ASFixedMatrix matrix;
  if (Font() == nullptr || PDFLTry([&] { PDFontGetFontMatrix(Font(), &matrix); }) != kASErrNone)
    return std::nullopt;
  return matrix;
}

std::array<std::string, 256> PDFFontDictionary::EncodingGlyphNames() const {
  std::array<std::string, 256> names;
  if (Font() == nullptr) return names;
  PDFLTry([&] {
    const char* const* array = PDFontAcquireEncodingArray(Font());
    if (array == nullptr) return;
    for (int code = 0; code < 256; ++code)
      if (array[code] != nullptr) names[code] = array[code];
    PDFontEncodingArrayRelease(Font(), array);
  });
  return names;
}

int PDFFontDictionary::TranslateToUnicode(uint32_t code, int byteCount, char16_t* out, int maxUnits) const {
  if (Font() == nullptr) return 0;
  const uint8_t bytes[2] = {static_cast<uint8_t>(byteCount == 2 ? code >> 8 : code), static_cast<uint8_t>(code)};
  // Sixteen bytes hold the eight units a glyph's text is ever read by; longer texts keep their
  // length, never their bytes.
  uint8_t buffer[16] = {};
  int32_t needed = 0;
  if (PDFLTry([&] { needed = PDFontXlateToUCS(Font(), bytes, byteCount, buffer, sizeof buffer); }) != kASErrNone)
    return 0;
  const int units = needed / 2;
  for (int i = 0; i < units && i < maxUnits && i < 8; ++i)
    out[i] = static_cast<char16_t>((buffer[2 * i] << 8) | buffer[2 * i + 1]);
  return units;
}
