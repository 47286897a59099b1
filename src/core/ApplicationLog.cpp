/*
 * Starts the log, registers the files that go with error reports and shows the first conversion
 * error. InitApplicationLog opens the log before anything is written to it and installs
 * OnConversionError last; the caller must hold the returned timer for the whole run.
 */
#include "ApplicationLog.h"

#include <atomic>
#include <filesystem>

#include "AppVersion.h"
#include "CrashReporter.h"
#include "KnownFolders.h"
#include "Log.h"
#include "MessageBox.h"
#include "Messages.h"
#include "PathBuffer.h"

namespace {
// Never cleared, so one box is shown per run.
std::atomic<bool> g_conversionErrorShown{false};
}  // namespace

std::unique_ptr<ScopeTimer> InitApplicationLog() {
  const std::filesystem::path dataHome = win::GetDataHome();
  const std::filesystem::path folder = dataHome / kProductName;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);  // a failure leaves the run without a log
  OpenLog(utf8to16((folder / "Vozivo ZAR Odizu.log").string()).c_str());
  SetLogTimestamps(true);
  SetErrorReportProgram(PathBuffer().SetModuleRelative(u"ErrorReport").GetPath());

  auto timer = std::make_unique<ScopeTimer>("Application: %s %s", kProductName, kProductVersion);
  LogLine("Product Version: %s", kProductVersion);
  LogSystemInfo();
  SetLogApplicationName(utf8to16(std::string(kProductName) + " " + kProductVersion).c_str());
  LogLine("BuildWithLineInfo");

  // The OCR module's log goes with every report; it need not exist.
  const std::string ocrLog = (dataHome / "DarevaDavaOCRHelper" / "OrvaneOCRLog.txt").string();
  AddCrashReportFile(ocrLog.c_str());
  AddLogReportFile(utf8to16(ocrLog).c_str());

  SetConversionErrorHandler(&OnConversionError);
  return timer;
}

void OnConversionError(const char16_t* text) {
  // The exchange tests and sets in one step, so of two threads reporting at once only one shows a
  // box.
  if (g_conversionErrorShown.exchange(true)) return;
  ShowMessageBox("%s", utf16to8(text).c_str());
}
