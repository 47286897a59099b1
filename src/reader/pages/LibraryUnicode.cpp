/*
 * Asks the library twice, first without a buffer for the size and then to fill one, and joins the
 * big-endian byte pairs into UTF-16 units.
 */
#include "LibraryUnicode.h"

#include <algorithm>
#include <vector>

int32_t TranslateCodeToUnicode(PDFont font, const uint8_t* bytes, int32_t byteCount, int32_t maxBytes,
                               std::u16string* out) {
  out->clear();
  if (font == nullptr) return 0;
  const int32_t size = PDFontXlateToUCS(font, bytes, byteCount, nullptr, 0);
  if (size <= 0) return size;
  const int32_t taken = std::min(size, maxBytes);
  std::vector<uint8_t> utf16be(static_cast<size_t>(taken) + 2, 0);
  PDFontXlateToUCS(font, bytes, byteCount, utf16be.data(), taken);
  // An odd last byte is dropped: 5 bytes taken give two units.
  for (int32_t i = 0; i + 1 < taken; i += 2) out->push_back(static_cast<char16_t>(utf16be[i] << 8 | utf16be[i + 1]));
  return size;
}
