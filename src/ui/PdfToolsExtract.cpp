/*
 * Collects an input file and the pages to extract, given either as a from/to pair or as a range
 * text. UpdateExtractControls keeps fields, preview and enabled controls in step whenever the path
 * or the mode changes: it reads the controls, ties the preview to the path, resets the page fields
 * for a new document and writes everything back. OnOK reads once more, checks the active mode
 * against the preview's page count, and turns either form into one page list that names the
 * proposed output.
 */
#include "PdfToolsExtract.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Messages.h"
#include "PathBuffer.h"
#include "PdfToolsUiHooks.h"
#include "PageRange.h"

CPdfToolsExtract::CPdfToolsExtract()
    : CPdfToolsBaseDialog({"Extract PDF", "Extract PDF", "Extract pages from a PDF document into another PDF.", 92,
                           "Extract"}) {}

wxSizer* CPdfToolsExtract::BuildBody() {
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);

  left->Add(MakeInputGroup(), 0, wxEXPAND | wxBOTTOM, 8);

  auto* pages = new wxStaticBoxSizer(wxVERTICAL, this, "Pages to extract");
  wxWindow* box = pages->GetStaticBox();
  auto* fromTo = new wxBoxSizer(wxHORIZONTAL);
  // wxRB_GROUP starts the group here; the range button below is created without it and so joins
  // the same group, which makes the two exclusive.
  fromTo->Add(new wxRadioButton(box, IDC_EXTRACT_FROM_TO, "Extract from page", wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP),
              0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  fromTo->Add(MakeSpinEdit(box, IDC_EXTRACT_FROM, IDC_EXTRACT_FROM_SPIN), 0, wxALIGN_CENTER_VERTICAL);
  fromTo->Add(new wxStaticText(box, wxID_ANY, "to page"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
  fromTo->Add(MakeSpinEdit(box, IDC_EXTRACT_TO, IDC_EXTRACT_TO_SPIN), 0, wxALIGN_CENTER_VERTICAL);
  pages->Add(fromTo, 0, wxLEFT | wxRIGHT | wxTOP, 6);
  pages->Add(new wxRadioButton(box, IDC_EXTRACT_RANGE, "Extract a range (e.g. 1,3,5-10)"), 0,
             wxLEFT | wxRIGHT | wxTOP, 6);
  auto* ranges = new wxBoxSizer(wxHORIZONTAL);
  ranges->Add(new wxTextCtrl(box, IDC_EXTRACT_PAGES), 1, wxLEFT, 22);
  pages->Add(ranges, 0, wxEXPAND | wxALL, 6);
  auto* thisPage = new wxCheckBox(box, IDC_EXTRACT_THIS_PAGE, "Extract this page");
  thisPage->Hide();
  left->Add(pages, 0, wxEXPAND);

  body->Add(left, 1, wxEXPAND | wxRIGHT, 10);
  body->Add(MakePreviewGroup(0, wxSize(250, 300)), 0, wxEXPAND);

  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnExtractThisPage(); }, IDC_EXTRACT_THIS_PAGE);
  for (int id : {IDC_EXTRACT_FROM_TO, IDC_EXTRACT_RANGE}) {
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateExtractControls(); }, id);
  }
  Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateExtractControls(); }, IDC_INPUT_EDIT);
  return body;
}

void CPdfToolsExtract::OnInitDialog() {
  CPdfToolsBaseDialog::OnInitDialog();
  UpdateExtractControls();
}

bool CPdfToolsExtract::ExchangeFromControls(bool complain) {
  ReadText(IDC_INPUT_EDIT, m_inputFile);
  // The mode is tested elsewhere as 0 for from/to and 1 for the range text, so the id order here
  // and in ExchangeToControls must stay the same.
  ReadRadio({IDC_EXTRACT_FROM_TO, IDC_EXTRACT_RANGE}, m_rangeMode);
  ReadText(IDC_EXTRACT_PAGES, m_pageRanges);
  // The numbers come last, so path, mode and range text are stored even if a number does not
  // parse. A bad first number skips the second, so at most one complaint appears.
  return ReadNumber(IDC_EXTRACT_FROM, m_fromPage, complain) && ReadNumber(IDC_EXTRACT_TO, m_toPage, complain);
}

void CPdfToolsExtract::ExchangeToControls() {
  WriteText(IDC_INPUT_EDIT, m_inputFile);
  WriteRadio({IDC_EXTRACT_FROM_TO, IDC_EXTRACT_RANGE}, m_rangeMode);
  WriteText(IDC_EXTRACT_PAGES, m_pageRanges);
  WriteNumber(IDC_EXTRACT_FROM, m_fromPage);
  WriteNumber(IDC_EXTRACT_TO, m_toPage);
}

void CPdfToolsExtract::UpdateExtractControls() {
  // The result is ignored on purpose of the flow: a half-typed page number must not keep a new
  // path or mode from taking effect.
  ExchangeFromControls(false);
  SyncOutcome input = SyncPreview(0, m_inputFile);
  // Only a change of what the preview shows resets the page fields. Switching the mode with the
  // same file gives AlreadyShown, so typed pages survive.
  if (input == SyncOutcome::Loaded || input == SyncOutcome::PlaceholderShown) {
    // A negative count becomes 0, which leaves the range text empty instead of "1-0"; 12 pages
    // give 1, 12 and "1-12".
    int pages = std::max(GetPreview(0)->GetPageCount(), 0);
    m_fromPage = 1;
    m_toPage = pages;
    SetSpinRange(IDC_EXTRACT_FROM_SPIN, 1, pages);
    SetSpinRange(IDC_EXTRACT_TO_SPIN, 1, pages);
    m_pageRanges = pages > 0 ? FromWx(wxString::Format("%d-%d", 1, pages)) : std::u16string();
  }
  EnableIds({IDC_EXTRACT_FROM, IDC_EXTRACT_TO, IDC_EXTRACT_FROM_SPIN, IDC_EXTRACT_TO_SPIN},
            IsValid(input) && m_rangeMode == 0);
  EnableIds({IDC_EXTRACT_PAGES}, IsValid(input) && m_rangeMode == 1);
  ExchangeToControls();
}

void CPdfToolsExtract::OnExtractThisPage() {
  auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_EXTRACT_THIS_PAGE));
  PageRangeList list;
  // Text that does not parse is dropped and the list starts empty, so ticking the box then leaves
  // just the current page.
  if (!list.Parse(FromWx(Edit(IDC_EXTRACT_PAGES)->GetValue()).c_str())) list = PageRangeList();
  int page = GetPreview(0)->GetCurrentPageNumber();
  if (box->GetValue()) list.AddPage(page); else list.RemovePage(page);
  // Changes the edit alone; m_pageRanges follows at the next ExchangeFromControls.
  Edit(IDC_EXTRACT_PAGES)->SetValue(ToWx(list.Format()));
}

void CPdfToolsExtract::OnOK() {
  if (!ExchangeFromControls(true)) return;
  if (!PathBuffer(m_inputFile).FileExists()) return ShowFieldError(IDC_INPUT_EDIT, LoadMessage(63));
  // long long holds both int and unsigned values, so the comparisons below stay correct for a
  // negative count too.
  long long pages = GetPreview(0)->GetPageCount();
  PageRangeList list;
  if (m_rangeMode == 0) {
    // With 10 pages, 0-3, 5-4 and 8-11 are refused and 3-3 passes. What remains lies within the
    // page count, so the casts to int below lose nothing.
    if (m_fromPage == 0 || m_toPage < m_fromPage || m_toPage > pages) {
      return ShowFieldError(IDC_EXTRACT_FROM, LoadMessage(65));
    }
    if (m_fromPage == 1 && m_toPage == pages) {
      return ShowFieldError(IDC_EXTRACT_FROM,
                            u"There is no point in extracting all the pages from the file.\n"
                            u"It would be the same as copying the file.");
    }
    list.SetRange(static_cast<int>(m_fromPage), static_cast<int>(m_toPage));
  } else {
    // A text that selects no page, or pages beyond the document, gives no useful file.
    if (!IsRangeWithin(m_pageRanges, static_cast<int>(pages))) {
      return ShowFieldError(IDC_EXTRACT_PAGES, LoadMessage(65));
    }
    // The result needs no check, as IsRangeWithin accepts only text that parses; the list is
    // filled for the file name.
    list.Parse(m_pageRanges.c_str());
  }
  // The name uses the list rather than m_pageRanges, which in from/to mode may hold other pages
  // than those chosen.
  ChooseOutputFile(PathBuffer(m_inputFile).RemoveExtension().ToWString() + u" " + list.Format() + u".pdf", {m_inputFile}, m_outputFile);
}
