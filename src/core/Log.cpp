#include "Log.h"

// Minimal stand-in until the full log lands: nothing is written.
bool OpenLog(const char16_t*) { return false; }
int CloseLog() { return 0; }
void SetLogTimestamps(bool) {}
bool SetLogHook(LogHook, void*) { return false; }
int LogLine(const char*, ...) { return 0; }
std::u16string GetLogPath() { return {}; }
