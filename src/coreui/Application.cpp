#include "Application.h"

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "AppVersion.h"
#include "CrashReporter.h"
#include "Log.h"
#include "MessageBox.h"
#include "OpenFileLimit.h"
#include "PdfLibraryScope.h"
#include "ToolkitUserInterface.h"

namespace {

std::atomic<void (*)()> g_balloonTipCloser{nullptr};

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

void SetBalloonTipCloser(void (*closer)()) { g_balloonTipCloser = closer; }

int RunApplication(int argc, char** argv, MainDialogRunner runMainDialog) {
  // A merge reads every input until its output is written: as many open files as the system allows.
  win::RaiseOpenFileLimit();
  // What static initialisation did, in its order, made explicit. The password cache and the log's
  // state are built on first use.
  auto* app = new COrvanePdfConverterApp();  // takes the setup mutex
  app->SetAppName(kProductName);
  wxApp::SetInstance(app);
  InstallCrashHandler();
  InstallToolkitUserInterface();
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
