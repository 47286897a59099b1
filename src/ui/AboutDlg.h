#pragma once
// The About box of the main window's menu: the product name and version, and OK.
#include <wx/dialog.h>

class CAboutDlg : public wxDialog {
 public:
  static constexpr int IDD = 3;
  static constexpr int IDC_VERSION_TEXT = 207;

  explicit CAboutDlg(wxWindow* parent = nullptr);

  wxString m_versionText;  // shown in static 207
};
