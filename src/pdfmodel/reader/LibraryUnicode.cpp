#include "LibraryUnicode.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "PDFont.h"

int32_t TranslateCodeToUnicode(CosObj fontDict, const uint8_t* bytes, int32_t byteCount, int32_t maxBytes,
                               std::u16string* out) {
  out->clear();
  std::unique_ptr<PDFontRec, void (*)(PDFont)> font(PDFontFromCosObj(fontDict), [](PDFont f) {
    if (f != nullptr) PDFLTry([&] { PDFontRelease(f); });
  });
  if (!font) return 0;
  const int32_t size = PDFontXlateToUCS(font.get(), bytes, byteCount, nullptr, 0);
  if (size <= 0) return size;
  const int32_t taken = std::min(size, maxBytes);
  std::vector<uint8_t> utf16be(static_cast<size_t>(taken) + 2, 0);
  PDFontXlateToUCS(font.get(), bytes, byteCount, utf16be.data(), taken);
  for (int32_t i = 0; i + 1 < taken; i += 2) out->push_back(static_cast<char16_t>(utf16be[i] << 8 | utf16be[i + 1]));
  return size;
}
