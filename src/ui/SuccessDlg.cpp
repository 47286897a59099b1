/*
 * Shows the files a run has written and opens the selected one or its folder. The caller adds
 * paths and sets m_countText before showing the dialog; OnInitDialog then copies both into the
 * controls, once. List rows follow the order of m_paths, so a row number leads straight to the
 * full path, which SelectedRow and LaunchOrSay turn into a launch or a message.
 */
#include "SuccessDlg.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "MessageBox.h"
#include "Messages.h"
#include "PdfToolsUiHooks.h"
#include "SkinImages.h"

namespace {
constexpr int kAppIconPicture = 27;
}  // namespace

wxString SuccessCountText(int fileCount) {
  // A count of 0 takes the plural string too.
  return ToWx(fileCount == 1 ? LoadMessage(313) : LoadMessage(314, fileCount));
}

CSuccessDlg::CSuccessDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Conversion complete", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  wxBitmap icon = LoadSkinBitmap(kAppIconPicture);
  // Without the skin picture the dialog simply has no icon and the text column takes its place.
  if (icon.IsOk()) top->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxALIGN_TOP | wxRIGHT, 12);
  auto* column = new wxBoxSizer(wxVERTICAL);
  m_count = new wxStaticText(this, kCountTextId, "NNN file(s) were converted.");
  column->Add(m_count, 0, wxEXPAND | wxBOTTOM, 8);
  m_fileList = new wxListBox(this, kFileListId, wxDefaultPosition, wxSize(360, 160), 0, nullptr, wxLB_SINGLE);
  column->Add(m_fileList, 1, wxEXPAND);
  top->Add(column, 1, wxEXPAND);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_openFile = new wxButton(this, kOpenFileId, "Open File");
  m_openFolder = new wxButton(this, kOpenFolderId, "Open Folder");
  auto* close = new wxButton(this, wxID_OK, "Close");
  buttons->Add(m_openFile, 0, wxRIGHT, 6);
  buttons->Add(m_openFolder, 0, wxRIGHT, 6);
  buttons->AddStretchSpacer();
  buttons->Add(close);
  m_openFile->SetDefault();

  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(top, 1, wxEXPAND | wxALL, 12);
  outer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(outer);
  // There is no Cancel button, so Escape is mapped to Close.
  SetEscapeId(wxID_OK);

  Bind(wxEVT_INIT_DIALOG, &CSuccessDlg::OnInitDialogEvent, this);
  Bind(wxEVT_IDLE, &CSuccessDlg::OnIdle, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenSelectedFile(); }, kOpenFileId);
  Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OpenSelectedFile(); }, kFileListId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenSelectedFolder(); }, kOpenFolderId);
}

bool CSuccessDlg::OnInitDialog() {
  // The init event and a direct call can both arrive here; a second pass would append the file
  // names again.
  if (m_initialised) return true;
  m_initialised = true;
  m_count->SetLabel(m_countText);
  if (m_paths.empty()) {
    m_openFile->Disable();
    m_openFolder->Disable();
  }
  // One row per path in the same order and without sorting, because SelectedRow uses the row as an
  // index into m_paths.
  for (const wxString& path : m_paths) m_fileList->Append(wxFileName(path).GetFullName());
  if (!m_paths.empty()) m_fileList->SetSelection(0);
  SetTitle("Vozivo ZAR Odizu");
  // The dialog stays above other windows only until the first idle event after this, when OnIdle
  // removes the style.
  if (m_topMostOnce) SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
  Layout();
  return true;
}

void CSuccessDlg::OnInitDialogEvent(wxInitDialogEvent& event) {
  OnInitDialog();
  // Lets wxDialog's own initialisation run as well.
  event.Skip();
}

void CSuccessDlg::OnIdle(wxIdleEvent& event) {
  event.Skip();
  // Idle events can come before the controls are filled; clearing the request then would lose it
  // before OnInitDialog has applied it.
  if (!m_topMostOnce || !m_initialised) return;
  m_topMostOnce = false;
  SetWindowStyleFlag(GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
}

int CSuccessDlg::SelectedRow() const {
  const int row = m_fileList->GetSelection();
  // With nothing selected wxWidgets reports -1, which the open methods treat as nothing to do.
  return row >= 0 && row < static_cast<int>(m_paths.size()) ? row : -1;
}

bool CSuccessDlg::Launch(const wxString& target) { return wxLaunchDefaultApplication(target); }

// The desktop opens the target (xdg-open); when it cannot, the user is told instead of nothing
// happening.
void CSuccessDlg::LaunchOrSay(const wxString& target) {
  if (Launch(target)) return;
  const wxString text = "Could not open \"" + target +
                        "\": the desktop has no application for it (is xdg-utils installed?).";
  ShowMessageBoxOnUiThread(FromWx(text), kMbOk | kMbIconExclamation);
}

void CSuccessDlg::OpenSelectedFile() {
  const int row = SelectedRow();
  if (row >= 0) LaunchOrSay(m_paths[row]);
}

void CSuccessDlg::OpenSelectedFolder() {
  const int row = SelectedRow();
  // For "/out/a.pdf" this opens "/out".
  if (row >= 0) LaunchOrSay(wxFileName(m_paths[row]).GetPath());
}
