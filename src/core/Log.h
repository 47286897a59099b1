#pragma once
// The one process-wide log: "Vozivo ZAR Odizu.log", UTF-16LE, a line per call, flushed at once.
// Formats are printf-style UTF-8 (%s takes a UTF-8 char*); the file itself is UTF-16LE.
#include <string>

#define VOZIVO_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

using LogHook = void (*)(const char16_t* line, void* userData);

// A null path means the executable's path with "_log.txt" appended.
bool OpenLog(const char16_t* path);
int CloseLog();
void SetLogTimestamps(bool on);
bool SetLogHook(LogHook hook, void* userData);
int LogLine(const char* format, ...) VOZIVO_PRINTF(1, 2);
std::u16string GetLogPath();
