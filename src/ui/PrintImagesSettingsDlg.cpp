/*
 * Asks a yes-or-no question with one check box and carries the answer in m_mergeImages. wxDialog
 * calls TransferDataToWindow as the dialog opens and TransferDataFromWindow on OK, so Cancel
 * leaves the field as it was.
 */
#include "PrintImagesSettingsDlg.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

PrintImagesSettingsDlg::PrintImagesSettingsDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Merge Images") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, "Do you want to merge all the files in a single PDF?"), 0,
              wxBOTTOM, 10);
  column->Add(new wxCheckBox(this, IDC_MERGE_IMAGES,
                             "Create a single multi-page PDF (each image is a page in the PDF)"));
  auto* all = new wxBoxSizer(wxVERTICAL);
  all->Add(column, 1, wxEXPAND | wxALL, 12);
  all->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, 10);
  SetSizerAndFit(all);
  CentreOnParent();
}

bool PrintImagesSettingsDlg::TransferDataToWindow() {
  auto* box = static_cast<wxCheckBox*>(FindWindow(IDC_MERGE_IMAGES));
  box->SetValue(m_mergeImages >= 1 && m_mergeImages <= 2);
  return true;
}

bool PrintImagesSettingsDlg::TransferDataFromWindow() {
  // The field is normalised here: a stored 2 comes back as 1 if the box is left ticked.
  m_mergeImages = static_cast<wxCheckBox*>(FindWindow(IDC_MERGE_IMAGES))->GetValue() ? 1 : 0;
  return true;
}
