#include <wx/wx.h>

// Placeholder start-up until the application object lands.
int main(int argc, char** argv) {
  wxApp::SetInstance(new wxApp());
  wxEntryStart(argc, argv);
  wxTheApp->CallOnInit();
  wxDialog dialog(nullptr, wxID_ANY, "Vozivo ZAR Odizu");
  dialog.ShowModal();
  wxEntryCleanup();
  return 0;
}
