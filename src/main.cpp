#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Application.h"
#include "CBalloonMsgWnd.h"

namespace {

// The main window of the run, made, run modally and destroyed here. Until the main dialog exists,
// a plain dialog stands in for it.
void RunMainDialog() {
  wxDialog dialog(nullptr, wxID_ANY, kProductName, wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(&dialog, wxID_ANY, kProductName), 0, wxALL, 24);
  dialog.SetSizerAndFit(sizer);
  dialog.ShowModal();
}

}  // namespace

int main(int argc, char** argv) {
  SetBalloonTipCloser(&CloseBalloonTip);  // a click anywhere closes the open balloon tip
  return RunApplication(argc, argv, &RunMainDialog);
}
