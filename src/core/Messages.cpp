#include "Messages.h"

#include <atomic>
#include <new>

#include "ErrorText.h"
#include "FormatMessage.h"
#include "Log.h"
#include "StringTable.h"
#include "TextEncoding.h"

std::u16string LoadResourceString(unsigned id) {
  const char16_t* text = FindResourceString(id);
  return text != nullptr ? std::u16string(text) : std::u16string(u"???");
}

std::u16string FormatMessageInserts(std::u16string_view format, const std::vector<MessageInsert>& inserts) {
  std::u16string text = win::FormatMessageFromString(format, inserts);
  if (text.empty()) throw std::bad_alloc();
  return text;
}

namespace {
std::atomic<ConversionErrorHandler> g_handler{nullptr};
void Report(const char16_t* text) {
  if (ConversionErrorHandler handler = g_handler.load()) handler(text);
}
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

std::u16string GetSystemErrorText(int code) { return win::Utf8ToUtf16(win::GetSystemErrorText(code)); }

void ShowStdException(const std::exception& e) {
  const char* text = e.what();
  if (text != nullptr && text[0] != '\0') ShowMessageBox("%s", text);
}

std::u16string ToForwardSlashes(std::u16string_view path) {
  std::u16string out(path);
  for (char16_t& c : out)
    if (c == u'\\') c = u'/';
  if (out.empty() || out.back() != u'/') out.push_back(u'/');
  return out;
}
