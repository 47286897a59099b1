/*
 * Keeps the application's log, a UTF-16LE text file, and can offer to send it as an error report
 * when a message box is shown. Calls share one LogState: its recursive lock guards the file, path
 * and hook, and reportLock guards the sender's settings. LogLine formats and converts a line
 * before it takes the lock, then passes it to the hook and the file. SendErrorReport and
 * ShowLogFile close the file for a while, start the other program and reopen the remembered path
 * for appending, so lines logged in between can reach the hook alone.
 */
#include "Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "EngineLog.h"
#include "ErrorText.h"
#include "KnownFolders.h"
#include "MessageBox.h"
#include "PerformanceCounter.h"
#include "Process.h"
#include "TextEncoding.h"
#include "UserInterface.h"

namespace {

constexpr size_t kLineBufferSize = 10240;     // characters, terminator included
constexpr size_t kMessageBufferSize = 1040;   // characters, terminator included

struct LogState {
  std::recursive_mutex lock;  // a hook may log or open the log again
  // Holds -1 while no file is open. It is atomic so that LogLine can test it without taking the
  // lock.
  std::atomic<int> fd{-1};
  std::u16string path;
  int64_t timeBase = 0;
  std::atomic<bool> stamps{false};
  std::atomic<LogHook> hook{nullptr};
  std::atomic<void*> hookData{nullptr};
  std::mutex reportLock;  // the error-report settings below
  std::u16string reportProgram;
  std::u16string applicationName;
  std::vector<std::u16string> extraFiles;
  std::u16string question = u"\nDo you want to send an error report?";
};

// Never destroyed, so that lines logged while statics go away still find it.
LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

}  // namespace

// Formats into a small buffer first and repeats with the exact size when the text is longer. A
// length of 511 still fits the 512 bytes with its terminator; 512 takes the second pass. A
// formatting error gives an empty text.
std::string FormatLogText(const char* format, va_list args) {
  va_list copy;
  // The first vsnprintf uses up its argument list, so it gets a copy and args stays usable for the
  // second.
  va_copy(copy, args);
  char small[512];
  const int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return {};
  if (static_cast<size_t>(needed) < sizeof small) return std::string(small, needed);
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(needed);
  return text;
}

namespace {

// Cuts to at most limit code units without leaving half a surrogate pair.
void CutTo(std::u16string& text, size_t limit) {
  if (text.size() <= limit) return;
  text.resize(limit);
  if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
}

// Puts the low byte first whatever the host's byte order: 0x20AC becomes AC 20.
std::string ToFileBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// write may take just part of the data or be interrupted by a signal, so the loop goes on from
// where it stopped.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::u16string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
  return win::Utf8ToUtf16(text);
}

void WriteBanner(int fd, const char16_t* word) {
  std::u16string banner = u" --------- Log ";
  banner += word;
  banner += u" - " + LocalTimeText() + u" ----------\n";
  WriteAll(fd, ToFileBytes(banner));
}

int OpenFile(const std::u16string& path, bool append) {
  const std::string name = win::Utf16ToUtf8(path);
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  return open(name.c_str(), flags, 0644);
}

// Opens the remembered path again for appending (after another program had the file).
void ReopenLogForAppending() {
  LogState& s = State();
  std::lock_guard guard(s.lock);
  // Does nothing if OpenLog has opened a file in the meantime; replacing s.fd would leak that
  // descriptor.
  if (s.fd >= 0 || s.path.empty()) return;
  s.fd = OpenFile(s.path, true);
}

// Unlike CloseLog it writes no banner. The path stays set for ReopenLogForAppending.
void CloseLogFile() {
  LogState& s = State();
  std::lock_guard guard(s.lock);
  if (s.fd >= 0) close(s.fd.exchange(-1));
}

}  // namespace

namespace {
// The conversion engine's lines go to the same log.
void EngineLineToLog(const char* line) { LogLine("%s", line); }
}  // namespace

bool OpenLog(const char16_t* path) {
  SetEngineLogSink(&EngineLineToLog);
  LogState& s = State();
  std::u16string name;
  if (path != nullptr) {
    name = path;
  } else {
    // There is no ".exe" to replace here; the suffix goes after the whole name.
    name = win::Utf8ToUtf16(win::GetExecutablePath().string()) + u"_log.txt";
  }
  std::lock_guard guard(s.lock);
  if (s.fd >= 0) close(s.fd.exchange(-1));
  s.path = name;
  const int fd = OpenFile(name, false);
  if (fd < 0) return false;
  WriteAll(fd, std::string("\xFF\xFE", 2));  // UTF-16LE byte-order mark
  // Elapsed times count from here; reopening for appending leaves this base alone, so the stamps
  // go on.
  s.timeBase = win::QueryPerformanceCounter();
  WriteBanner(fd, u"Started");
  s.fd = fd;
  return true;
}

int CloseLog() {
  LogState& s = State();
  std::lock_guard guard(s.lock);
  if (s.fd < 0) return 0;
  WriteBanner(s.fd, u"Stopped");
  close(s.fd.exchange(-1));
  return 0;
}

void SetLogTimestamps(bool on) { State().stamps = on; }

// Hook and userData change under the lock that LogLine holds during the call, so a hook never runs
// with another hook's data.
bool SetLogHook(LogHook hook, void* userData) {
  LogState& s = State();
  std::lock_guard guard(s.lock);
  s.hookData = userData;
  s.hook = hook;
  return hook != nullptr;
}

int LogLine(const char* format, ...) {
  LogState& s = State();
  // A cheap way out when nobody listens. The hook is read again under the lock because it may
  // change in between.
  if (s.hook.load() == nullptr && s.fd.load() < 0) return 0;
  // Taken before formatting and before waiting for the lock, so the stamp tells when the call was
  // made.
  const int64_t now = win::QueryPerformanceCounter();

  std::u16string line;
  if (s.stamps) line = FormatElapsedTime(now - s.timeBase) + u" - ";
  va_list args;
  va_start(args, format);
  line += win::Utf8ToUtf16(FormatLogText(format, args));
  va_end(args);
  // The limit of 10239 characters includes the stamp. The newline is added afterwards for the file
  // and is not passed to the hook.
  CutTo(line, kLineBufferSize - 1);
  const std::string bytes = ToFileBytes(line + u"\n");

  std::lock_guard guard(s.lock);
  if (LogHook hook = s.hook.load()) hook(line.c_str(), s.hookData.load());
  if (s.fd >= 0) WriteAll(s.fd, bytes);
  return static_cast<int>(line.size());
}

// Gives an empty text while the file is closed, even though the path is still remembered.
std::u16string GetLogPath() {
  LogState& s = State();
  std::lock_guard guard(s.lock);
  return s.fd >= 0 ? s.path : std::u16string();
}

bool CopyLogPath(char16_t* buffer, int size) {
  const std::u16string path = GetLogPath();
  if (path.empty() || buffer == nullptr || size <= 0) return false;
  // A long path is cut and still counts as success: a size of 10 gets 9 characters and the
  // terminator.
  const size_t count = std::min(path.size(), static_cast<size_t>(size) - 1);
  path.copy(buffer, count);
  buffer[count] = 0;
  return true;
}

int FormatElapsedTime(char16_t* buffer, unsigned size, int64_t ticks) {
  if (buffer == nullptr || size <= 25) return 0;
  // Nanosecond ticks: this is ticks x 1,000,000 / frequency without the overflow.
  const int64_t us = ticks / (win::kPerformanceFrequency / 1'000'000);
  // For example 3,661,002,003 microseconds give 01:01:01.002'003. Hours take more than two digits
  // when they need them.
  const int64_t hours = us / 3'600'000'000LL;
  const int64_t minutes = (us % 3'600'000'000LL) / 60'000'000;
  const int64_t rest = us % 60'000'000;
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld'%03lld",
                              static_cast<long long>(hours), static_cast<long long>(minutes),
                              static_cast<long long>(rest / 1'000'000), static_cast<long long>(rest % 1'000'000 / 1000),
                              static_cast<long long>(rest % 1000));
  const unsigned count = std::min<unsigned>(static_cast<unsigned>(n), size - 1);
  for (unsigned i = 0; i < count; ++i) buffer[i] = static_cast<char16_t>(text[i]);
  buffer[count] = 0;
  return static_cast<int>(count);
}

std::u16string FormatElapsedTime(int64_t ticks) {
  char16_t buffer[260];
  const int n = FormatElapsedTime(buffer, 260, ticks);
  return std::u16string(buffer, n);
}

int ShowMessageBox(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = win::Utf8ToUtf16(FormatLogText(format, args));
  va_end(args);
  CutTo(text, kMessageBufferSize - 1);
  LogLine("MessageBox: %s", win::Utf16ToUtf8(text).c_str());

  LogState& s = State();
  std::u16string question;
  {
    // The lock is released before the box opens, because the box waits for the user and
    // SendErrorReport takes this non-recursive lock itself.
    std::lock_guard guard(s.reportLock);
    if (!s.reportProgram.empty()) question = s.question;
  }
  // The question is empty without a report program or after it was set to an empty text; the box
  // then has a plain OK.
  if (question.empty()) return ShowMessageBoxOnUiThread(text, kMbOk);
  // Makes room for the question: the default has 37 characters, so the text may keep 1039 - 37 =
  // 1002. The min stops the unsigned subtraction from wrapping when the question exceeds the
  // limit.
  CutTo(text, kMessageBufferSize - 1 - std::min(question.size(), kMessageBufferSize - 1));
  text += question;
  const int result = ShowMessageBoxOnUiThread(text, kMbYesNo | kMbIconStop);
  if (result == kIdYes) SendErrorReport();
  return result;
}

void SetErrorReportProgram(const char16_t* path) {
  LogState& s = State();
  std::lock_guard guard(s.reportLock);
  // An empty program turns the error-report question off.
  s.reportProgram = path != nullptr ? path : u"";
}

std::u16string GetErrorReportProgram() {
  LogState& s = State();
  std::lock_guard guard(s.reportLock);
  return s.reportProgram;
}

void SetErrorReportQuestion(const char16_t* text) {
  LogState& s = State();
  std::lock_guard guard(s.reportLock);
  s.question = text != nullptr ? text : u"";
}

void SetLogApplicationName(const char16_t* name) {
  LogState& s = State();
  std::lock_guard guard(s.reportLock);
  s.applicationName = name != nullptr ? name : u"";
}

void AddLogReportFile(const char16_t* path) {
  if (path == nullptr) return;
  LogState& s = State();
  std::lock_guard guard(s.reportLock);
  s.extraFiles.emplace_back(path);
}

bool SendErrorReport() {
  LogState& s = State();
  std::u16string program, application;
  std::vector<std::u16string> extra;
  {
    // Copies the settings so that the lock is not held during the wait and the process start.
    std::lock_guard guard(s.reportLock);
    program = s.reportProgram;
    application = s.applicationName.empty() ? std::u16string(u"Vozivo ZAR Odizu") : s.applicationName;
    extra = s.extraFiles;
  }
  const std::u16string logPath = GetLogPath();
  if (program.empty() || logPath.empty()) return false;
  LogMemoryInfo();
  CloseLogFile();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // The sender takes the application's name and then the files to show.
  std::vector<std::string> arguments{win::Utf16ToUtf8(application), win::Utf16ToUtf8(logPath)};
  for (const std::u16string& file : extra) arguments.push_back(win::Utf16ToUtf8(file));
  win::StartDetachedProcess(win::Utf16ToUtf8(program), arguments);
  // The report program only reads the file; our later lines are appended to it, so the log of a
  // run that goes on stays whole.
  ReopenLogForAppending();
  return true;
}

void ShowLogFile() {
  // Fetched before the close, because GetLogPath returns an empty text afterwards.
  const std::u16string path = GetLogPath();
  if (path.empty()) return;
  CloseLogFile();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (const UserInterface& ui = GetUserInterface(); ui.openWithDesktop != nullptr)
    ui.openWithDesktop(win::Utf16ToUtf8(path), false);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ReopenLogForAppending();
}

std::u16string GetErrorText(int code) {
  std::string text = win::GetSystemErrorText(code);
  if (text.empty()) {
    char buffer[64];
    // Code 70000 gives "Unknown error: 00011170 (4464)", as the decimal part keeps the low 16
    // bits.
    std::snprintf(buffer, sizeof buffer, "Unknown error: %08x (%d)", static_cast<unsigned>(code), code & 0xFFFF);
    text = buffer;
  }
  const size_t cr = text.find('\r');
  if (cr != std::string::npos) text.resize(cr);
  return win::Utf8ToUtf16(text);
}

void LogLastError() {
  // Read first, because the calls below may change errno.
  const int code = errno;
  LogLine("Last Error: %s", win::Utf16ToUtf8(GetErrorText(code)).c_str());
}
