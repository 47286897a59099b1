/*
 * Logs a formatted name at construction and the time elapsed since then at destruction; the clock
 * starts before the name is formatted.
 */
#include "ScopeTimer.h"

#include "PerformanceCounter.h"
#include "TextEncoding.h"

namespace {
constexpr size_t kMaxNameLength = 1039;  // characters, without the terminator
}

ScopeTimer::ScopeTimer(const char* format, ...) : m_start(win::QueryPerformanceCounter()) {
  va_list args;
  va_start(args, format);
  std::u16string name = win::Utf8ToUtf16(FormatLogText(format, args));
  va_end(args);
  if (name.size() > kMaxNameLength) {
    name.resize(kMaxNameLength);
    // The cut may split a surrogate pair; its leading half is dropped, leaving 1038 units.
    if (name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
  }
  m_name = win::Utf16ToUtf8(name);
  LogLine("%s", m_name.c_str());
}

ScopeTimer::~ScopeTimer() {
  const std::u16string elapsed = FormatElapsedTime(win::QueryPerformanceCounter() - m_start);
  LogLine("End %s - %s", m_name.c_str(), win::Utf16ToUtf8(elapsed).c_str());
}
