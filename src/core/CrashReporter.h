#pragma once
// The crash reporter: a fault signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or an exception
// that nobody catches, on any thread, writes "ERRORLOG.TXT" into the folder named after the
// executable under the application-data folder, starts the report sender beside the executable
// (unless a debugger is attached) and ends the process with exit code -1 (255).
//
// Everything that runs after the fault is async-signal-safe: texts that need the C library are
// prepared by InstallCrashHandler and by the setters below.
#include <csignal>
#include <cstdint>
#include <ucontext.h>

// Installs the handlers and the terminate handler, and prepares the report's paths. Call early,
// before any other thread exists; later calls only refresh the prepared texts. True when every
// handler was installed.
bool InstallCrashHandler();

// A fault signal runs on an alternate stack so that a stack overflow can still be reported; each
// thread needs its own. The calling thread gets one that lives as long as the thread.
void InstallCrashStackForThread();

// Files handed to the sender before the log and the report (start-up adds the OCR module's log).
void AddCrashReportFile(const char* utf8Path);
// The application log; the default is the log's usual place under the application-data folder.
// It is handed to the sender when the file exists at the time of the crash.
void SetCrashReportLogPath(const char* utf8Path);
// The sender program; the default is "ErrorReport" in the executable's folder.
void SetCrashReportSender(const char* utf8Path);
// The report file ("ERRORLOG.TXT" in its folder); exposed for tests and the sender.
const char* GetCrashReportPath();

// What the report says about the fault.
struct CrashInfo {
  int signal = 0;                 // 0 for an uncaught C++ exception
  int code = 0;                   // si_code of the signal
  const void* faultAddress = nullptr;
  bool hasFaultAddress = false;
  bool isWrite = false;           // the fault was a write (page-fault error code)
  const ucontext_t* context = nullptr;
  const char* exceptionText = nullptr;  // phrase for the fault, e.g. "an Access Violation"
};

// The phrase for a fault signal and its si_code ("an Access Violation", ...).
const char* GetExceptionName(int signal, int code);

// Writes the report for the first fault only and starts the sender; true when the sender started.
// A second thread that arrives while a report is being written waits until the process ends.
bool WriteCrashReport(const CrashInfo& info, const char* where);
