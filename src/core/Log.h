#pragma once
// The one process-wide log: "Vozivo ZAR Odizu.log", UTF-16LE, a line per call, flushed at once.
// Formats are printf-style UTF-8 (%s takes a UTF-8 char*); the file itself is UTF-16LE.
#include <cstdarg>
#include <cstdint>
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

// printf-style formatting into a string, as LogLine does it.
std::string FormatLogText(const char* format, va_list args);

// Copies the path of the open log (at most size characters with the terminator); false when closed.
bool CopyLogPath(char16_t* buffer, int size);

// "hh:mm:ss.mmm'uuu" of a difference of win::QueryPerformanceCounter values; hours do not wrap.
// Writes nothing and returns 0 when size is 25 or less, else the characters written.
int FormatElapsedTime(char16_t* buffer, unsigned size, int64_t ticks);
std::u16string FormatElapsedTime(int64_t ticks);

// A message box (OK only) with the formatted text, logged as "MessageBox: ...". With an
// error-report program set, the box asks the error-report question with Yes and No, and Yes
// sends the report. Returns the box's result (kIdOk, kIdYes, kIdNo; see MessageBox.h).
int ShowMessageBox(const char* format, ...) VOZIVO_PRINTF(1, 2);

// The error-report hand-off: the program, the question added to error messages, the application
// name and the extra files put on the program's command line beside the log.
void SetErrorReportProgram(const char16_t* path);
std::u16string GetErrorReportProgram();
void SetErrorReportQuestion(const char16_t* text);
void SetLogApplicationName(const char16_t* name);
void AddLogReportFile(const char16_t* path);
// Starts the report program with the log; false when no program is set or the log is closed.
// The log is closed while the program starts and opened again (appending) afterwards.
bool SendErrorReport();
// Hands the log file to the desktop's viewer.
void ShowLogFile();

// The system's text for an error code (errno), or "Unknown error: %08x (%d)".
std::u16string GetErrorText(int code);
// Logs "Last Error: ..." for errno.
void LogLastError();

// The system information at start-up: OS, processor, display, memory, in this order.
void LogSystemInfo();
void LogOsVersion();
void LogProcessorInfo();
void LogDisplayInfo();
void LogMemoryInfo();
