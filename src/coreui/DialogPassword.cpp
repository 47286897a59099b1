/*
 * Asks for a password in a modal dialog and leaves the answer in m_password. The caller sets
 * m_prompt, and m_password if the edit is to start filled, before showing the dialog, because the
 * toolkit copies them into the controls while initialising it. OK reads the edit back and ends the
 * dialog only when something was typed.
 */
#include "DialogPassword.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MessageBox.h"
#include "Messages.h"

// Only OK is routed here; Cancel keeps the base dialog's handling.
wxBEGIN_EVENT_TABLE(CDialogPassword, wxDialog)
  EVT_BUTTON(wxID_OK, CDialogPassword::OnOK)
wxEND_EVENT_TABLE()

namespace {
wxString ToWxText(const std::u16string& text) {
  const std::string utf8 = utf16to8(text);
  return wxString::FromUTF8(utf8.data(), utf8.size());
}
}  // namespace

CDialogPassword::CDialogPassword(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Password") { Build(); }

void CDialogPassword::Build() {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX)), 0,
           wxALL, 12);
  auto* fields = new wxBoxSizer(wxVERTICAL);
  auto* prompt = new wxStaticText(this, IDC_PROMPT, "", wxDefaultPosition, wxSize(340, -1));
  fields->Add(prompt, 0, wxBOTTOM | wxEXPAND, 10);
  fields->Add(new wxStaticText(this, wxID_ANY, "&Enter password:"), 0, wxBOTTOM, 4);
  // The edit shows a mask character for every character typed.
  m_edit = new wxTextCtrl(this, IDC_PASSWORD, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
  fields->Add(m_edit, 0, wxEXPAND);
  top->Add(fields, 1, wxTOP | wxRIGHT | wxBOTTOM | wxEXPAND, 12);
  auto* all = new wxBoxSizer(wxVERTICAL);
  all->Add(top, 1, wxEXPAND);
  all->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 10);
  SetSizerAndFit(all);
  CentreOnParent();
}

bool CDialogPassword::TransferDataToWindow() {
  if (auto* prompt = FindWindow(IDC_PROMPT)) {
    prompt->SetLabel(ToWxText(m_prompt));
    // Wrap breaks the label's current text into lines, so it must follow SetLabel. The 340 matches
    // the width given to the control in Build.
    static_cast<wxStaticText*>(prompt)->Wrap(340);
  }
  // ChangeValue sets the text without sending a change event, unlike SetValue.
  m_edit->ChangeValue(ToWxText(m_password));
  // Build sized the dialog around an empty prompt, so it has to be fitted again now that the text
  // is in.
  Fit();
  m_edit->SetFocus();
  return true;
}

bool CDialogPassword::TransferDataFromWindow() {
  m_password = utf8to16(m_edit->GetValue().utf8_string());
  return true;
}

void CDialogPassword::OnOK(wxCommandEvent&) {
  // This handler replaces the base class's, which would have done the transfer, so the edit must
  // be read here before the test.
  TransferDataFromWindow();
  if (m_password.empty()) {
    ShowMessageBoxOnUiThread(u"Please enter a password.", kMbOk);
    m_edit->SelectAll();
    m_edit->SetFocus();
    return;
  }
  EndModal(wxID_OK);
}
