#include "Application.h"
#include "CBalloonMsgWnd.h"
#include "OrvanePdfConverterDlg.h"

namespace {

// The main window of the run, made, run modally and destroyed here.
void RunMainDialog() { RunOrvanePdfConverterDlg(); }

}  // namespace

int main(int argc, char** argv) {
  SetBalloonTipCloser(&CloseBalloonTip);  // a click anywhere closes the open balloon tip
  return RunApplication(argc, argv, &RunMainDialog);
}
