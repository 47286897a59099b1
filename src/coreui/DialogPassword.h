#pragma once
// The password dialog: a prompt, a masked edit, OK and Cancel. OK with an empty edit says
// "Please enter a password." and keeps the dialog open.
#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

class CDialogPassword : public wxDialog {
 public:
  static constexpr int IDD = 62;
  static constexpr int IDC_PASSWORD = 175;
  static constexpr int IDC_PROMPT = 200;

  explicit CDialogPassword(wxWindow* parent);

  // Shows the prompt; the edit starts with m_password.
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  std::u16string m_password;
  std::u16string m_prompt;

 private:
  void OnOK(wxCommandEvent& event);
  void Build();

  wxTextCtrl* m_edit = nullptr;
  wxDECLARE_EVENT_TABLE();
};
