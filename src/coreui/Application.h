#pragma once
// The application object and the order in which the process comes up and goes down.
#include <wx/app.h>

#include <memory>

#include "AppVersion.h"
#include "ApplicationLog.h"
#include "NamedMutex.h"
#include "Sender.h"
#include "ScopeTimer.h"

// Builds the main window, loads its settings, runs it modally, saves the settings and destroys it.
using MainDialogRunner = void (*)();

// Workers never address the application: the main dialog is the working Receiver, and the
// application's own operations do nothing.
class COrvanePdfConverterApp : public wxApp, public Receiver {
 public:
  COrvanePdfConverterApp();

  int OnNotify(int /*code*/, Sender* /*sender*/) override { return 0; }

  // No command line is read.
  bool OnInit() override { return true; }
  // A mouse click anywhere first closes the open balloon tip.
  int FilterEvent(wxEvent& event) override;

  // The whole life of the user interface: log, library scope, the main dialog, shut-down.
  // Always false: no further message loop runs.
  bool InitInstance(MainDialogRunner runMainDialog);

 private:
  win::NamedMutex m_setupMutex;
};

// The whole process: static-initialisation steps in their order, the toolkit, InitInstance.
int RunApplication(int argc, char** argv, MainDialogRunner runMainDialog);

// The balloon tips register how to close the open one.
void SetBalloonTipCloser(void (*closer)());
