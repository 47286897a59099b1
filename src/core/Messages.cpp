#include "Messages.h"

#include "TextEncoding.h"

// Minimal stand-in until the string table lands.
std::u16string LoadResourceString(unsigned) { return u"???"; }
std::u16string FormatMessageInserts(std::u16string_view format, const std::vector<MessageInsert>&) {
  return std::u16string(format);
}
namespace {
ConversionErrorHandler g_handler = nullptr;
void Report(const char16_t* text) { if (g_handler) g_handler(text); }
}  // namespace
void SetConversionErrorHandler(ConversionErrorHandler handler) { g_handler = handler; }
std::string utf16to8(const char16_t* text) {
  if (!text) { Report(u"NULL string detected (utf16to8)"); return {}; }
  return win::Utf16ToUtf8(text);
}
std::string utf16to8(std::u16string_view text) { return win::Utf16ToUtf8(text); }
std::u16string utf8to16(const char* text) {
  if (!text) { Report(u"NULL string detected (utf8to16)"); return {}; }
  return win::Utf8ToUtf16(text);
}
std::u16string utf8to16(std::string_view text) { return win::Utf8ToUtf16(text); }
std::u16string cp1252to16(const char* text) {
  if (!text) { Report(u"NULL string detected (cp1252to16)"); return {}; }
  return win::Cp1252ToUtf16(text);
}
