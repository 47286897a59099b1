#include "Application.h"

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "AppVersion.h"
#include "CrashReporter.h"
#include "KnownFolders.h"
#include "Log.h"
#include "MessageBox.h"
#include "Messages.h"
#include "PathBuffer.h"
#include "PdfLibraryScope.h"

namespace {

std::atomic<void (*)()> g_balloonTipCloser{nullptr};
std::atomic<bool> g_conversionErrorShown{false};

// Tests end the modal windows after a delay (VOZIVO_AUTOCLOSE_MS), as a user closing them would.
// A window is ended only when it was already open at the previous tick, so that it has been shown
// for the whole delay however long the program took to start.
class ModalAutoCloser : public wxTimer {
 public:
  ModalAutoCloser() {
    const char* value = std::getenv("VOZIVO_AUTOCLOSE_MS");
    const int delay = value != nullptr ? std::atoi(value) : 0;
    if (delay > 0) Start(delay);
  }
  void Notify() override {
    std::set<wxDialog*> open;
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(window);
      if (dialog == nullptr || !dialog->IsModal()) continue;
      if (m_seen.count(dialog)) dialog->EndModal(wxID_CANCEL);
      else open.insert(dialog);
    }
    m_seen = std::move(open);
  }

 private:
  std::set<wxDialog*> m_seen;
};

}  // namespace

COrvanePdfConverterApp::COrvanePdfConverterApp() : m_setupMutex(kSetupMutexName) {}

int COrvanePdfConverterApp::FilterEvent(wxEvent& event) {
  if (event.GetEventType() == wxEVT_LEFT_DOWN) {
    if (void (*closer)() = g_balloonTipCloser.load()) closer();
  }
  return Event_Skip;
}

bool COrvanePdfConverterApp::InitInstance(MainDialogRunner runMainDialog) {
  std::unique_ptr<ScopeTimer> timer = InitApplicationLog();
  {
    PdfLibraryScope library;
    ModalAutoCloser autoCloser;
    runMainDialog();
  }
  timer.reset();  // "End ..." with the run time
  return false;
}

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
  if (g_conversionErrorShown.exchange(true)) return;
  ShowMessageBox("%s", utf16to8(text).c_str());
}

void SetBalloonTipCloser(void (*closer)()) { g_balloonTipCloser = closer; }

int RunApplication(int argc, char** argv, MainDialogRunner runMainDialog) {
  // What static initialisation did, in its order, made explicit. The password cache and the log's
  // state are built on first use.
  auto* app = new COrvanePdfConverterApp();  // takes the setup mutex
  app->SetAppName(kProductName);
  wxApp::SetInstance(app);
  InstallCrashHandler();
  // A run that ends its windows by itself must not wait for anyone to answer a box either.
  if (const char* autoClose = std::getenv("VOZIVO_AUTOCLOSE_MS"); autoClose != nullptr && std::atoi(autoClose) > 0)
    SetMessageBoxesUnattended(true);

  if (!wxEntryStart(argc, argv)) {
    // wxEntryStart has destroyed the application object already.
    std::fprintf(stderr, "%s: the display cannot be opened.\n", kProductName);
    return -1;
  }
  app->CallOnInit();
  app->InitInstance(runMainDialog);
  app->OnExit();
  wxEntryCleanup();  // destroys the application object and with it the mutex
  return 0;
}
