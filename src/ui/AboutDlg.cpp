/*
 * Builds the whole About box in its constructor: an icon beside the product name and version, with
 * an OK button below.
 */
#include "AboutDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "AppVersion.h"
#include "Application.h"
#include "Messages.h"
#include "PdfToolsUiHooks.h"
#include "SkinImages.h"

namespace {
constexpr unsigned kAboutCaption = 22;  // "About %1"
constexpr int kIconPicture = 27;
}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, ToWx(LoadMessage(kAboutCaption, utf8to16(kProductName)))),
      m_versionText(wxString::Format("%s %s", kProductName, kProductVersion)) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  // Without a usable icon the row holds the text alone.
  if (const wxBitmap icon = LoadSkinBitmap(kIconPicture); icon.IsOk())
    row->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxALL, 12);
  row->Add(new wxStaticText(this, IDC_VERSION_TEXT, m_versionText), 0, wxALIGN_CENTRE_VERTICAL | wxALL, 12);
  auto* all = new wxBoxSizer(wxVERTICAL);
  all->Add(row, 1, wxEXPAND);
  all->Add(CreateButtonSizer(wxOK), 0, wxALL | wxALIGN_RIGHT, 10);
  // Fitting sets the final size from the contents, so it has to come before centring.
  SetSizerAndFit(all);
  CentreOnParent();
}
