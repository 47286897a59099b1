/*
 * Collects the input file and the list of pages to remove, and checks both before asking where to
 * save. Opening the dialog or editing the input path runs one cycle: controls to fields, preview
 * tied to the path, fields back to controls. OnOK reads the controls again and measures the list
 * against the page count of that preview, so the preview has to be in step with the path.
 */
#include "PdfToolsDelete.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Messages.h"
#include "PathBuffer.h"
#include "PdfToolsUiHooks.h"
#include "PageRange.h"

CPdfToolsDelete::CPdfToolsDelete()
    : CPdfToolsBaseDialog({"Remove Pages from PDF", "Remove Pages", "Remove selected pages from a PDF document.", 95,
                           "Remove"}) {}

wxSizer* CPdfToolsDelete::BuildBody() {
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);

  left->Add(MakeInputGroup(), 0, wxEXPAND | wxBOTTOM, 8);

  auto* pages = new wxStaticBoxSizer(wxVERTICAL, this, "Pages to remove");
  wxWindow* box = pages->GetStaticBox();
  pages->Add(new wxStaticText(box, wxID_ANY, "Remove these pages (e.g. 1, 3, 5-10)"), 0,
             wxLEFT | wxRIGHT | wxTOP, 6);
  pages->Add(new wxTextCtrl(box, IDC_DELETE_PAGES), 0, wxEXPAND | wxALL, 6);
  auto* keep = new wxCheckBox(box, IDC_DELETE_KEEP_ORIGINAL, "Keep the original file unchanged");
  keep->Hide();
  left->Add(pages, 0, wxEXPAND);

  body->Add(left, 1, wxEXPAND | wxRIGHT, 10);
  body->Add(MakePreviewGroup(0, wxSize(250, 300)), 0, wxEXPAND);

  Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnInputChanged(); }, IDC_INPUT_EDIT);
  return body;
}

void CPdfToolsDelete::OnInitDialog() {
  CPdfToolsBaseDialog::OnInitDialog();
  // The base call comes first because this one starts by reading the controls: fields set before
  // opening must be shown by then, or blank controls would overwrite them.
  OnInputChanged();
}

bool CPdfToolsDelete::ExchangeFromControls(bool) {
  ReadText(IDC_INPUT_EDIT, m_inputFile);
  ReadCheck(IDC_DELETE_KEEP_ORIGINAL, m_keepOriginal);
  ReadText(IDC_DELETE_PAGES, m_pageRanges);
  return true;
}

void CPdfToolsDelete::ExchangeToControls() {
  WriteText(IDC_INPUT_EDIT, m_inputFile);
  WriteCheck(IDC_DELETE_KEEP_ORIGINAL, m_keepOriginal);
  WriteText(IDC_DELETE_PAGES, m_pageRanges);
}

void CPdfToolsDelete::OnInputChanged() {
  ExchangeFromControls(false);
  SyncOutcome input = SyncPreview(0, m_inputFile);
  // A newly loaded file replaces the list with its full range, "1-12" for 12 pages, which OnOK
  // refuses until it is narrowed. AlreadyShown keeps what the user typed.
  if (input == SyncOutcome::Loaded) {
    m_pageRanges = FromWx(wxString::Format("1-%d", GetPreview(0)->GetPageCount()));
  }
  EnableIds({IDC_DELETE_PAGES}, IsValid(input));
  ExchangeToControls();
}

void CPdfToolsDelete::OnOK() {
  ExchangeFromControls(true);
  if (!PathBuffer(m_inputFile).FileExists()) return ShowFieldError(IDC_INPUT_EDIT, LoadMessage(63));
  PageRangeList list;
  if (!list.Parse(m_pageRanges.c_str())) return ShowFieldError(IDC_DELETE_PAGES, LoadMessage(65));
  int pages = GetPreview(0)->GetPageCount();
  // Pages beyond the document are allowed, but a list without any page of it removes nothing.
  bool selectsPage = false;
  // One overlap with 1 to pages is enough: for 10 pages "8-20" passes, "11-20" does not.
  for (const PageRange& range : list.GetRanges()) {
    selectsPage = selectsPage || (range.last >= 1 && range.first <= pages);
  }
  if (!selectsPage) return ShowFieldError(IDC_DELETE_PAGES, LoadMessage(65));
  // Stops at the first page that stays. For 3 pages, "1,3" stops at 2, while "1-2,3" runs to 4 and
  // is refused.
  int page = 1;
  while (page <= pages && list.Contains(page)) ++page;
  if (pages > 0 && page > pages) {
    return ShowFieldError(IDC_DELETE_PAGES,
                          u"There is no point in removing all the pages from the PDF.\n"
                          u"It would be the same as deleting the file.");
  }
  ChooseOutputFile(u"", {m_inputFile}, m_outputFile);
}
