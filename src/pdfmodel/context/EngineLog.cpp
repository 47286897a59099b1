#include "EngineLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
std::atomic<EngineLogSink> g_sink{nullptr};
}

void SetEngineLogSink(EngineLogSink sink) { g_sink.store(sink); }

int EngineLogLine(const char* format, ...) {
  EngineLogSink sink = g_sink.load();
  if (sink == nullptr) return 0;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
  va_end(args);
  sink(line.c_str());
  return static_cast<int>(line.size());
}
