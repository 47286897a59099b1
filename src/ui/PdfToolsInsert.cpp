/*
 * Builds the dialog that takes pages from a source PDF and places them in a target PDF, and fills
 * the job record that the run reads. Changes to the radio buttons, the paths and the source range
 * reach UpdateInsertControls, which reads the controls into the record, brings both previews up to
 * date, resets page numbers for a newly loaded document and writes the record back. Preview 0
 * belongs to the source and preview 1 to the target, and their page counts limit the numbers
 * typed. OnOK reads the controls once more and checks them before an output file is chosen.
 */
#include "PdfToolsInsert.h"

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

CPdfToolsInsert::CPdfToolsInsert()
    : CPdfToolsBaseDialog({"Insert PDF", "Insert Pages", "Insert selected pages from one PDF document into another.",
                           93, "Insert"}) {}

wxSizer* CPdfToolsInsert::BuildBody() {
  // Source on the left, target on the right; the previews share a row so that they line up.
  auto* body = new wxFlexGridSizer(2, 2, 8, 10);
  // The grid fills row by row, so the order of the four Add calls further down puts both groups in
  // row 0 and both previews in row 1. Only row 1 grows, which gives spare height to the previews.
  body->AddGrowableCol(0);
  body->AddGrowableCol(1);
  body->AddGrowableRow(1);
  auto* from = new wxStaticBoxSizer(wxVERTICAL, this, "Insert from this document");
  wxWindow* fromBox = from->GetStaticBox();
  from->Add(MakeInputRow(fromBox, IDC_INPUT_EDIT, IDC_INPUT_BROWSE), 0, wxEXPAND | wxALL, 6);
  // wxRB_GROUP starts a new group, and radio buttons created after it without that style join it.
  // Creation order therefore matters, here and for the three position buttons below.
  from->Add(new wxRadioButton(fromBox, IDC_INSERT_ALL_PAGES, "Insert all pages", wxDefaultPosition,
                              wxDefaultSize, wxRB_GROUP),
            0, wxLEFT | wxRIGHT | wxTOP, 6);
  auto* range = new wxBoxSizer(wxHORIZONTAL);
  range->Add(new wxRadioButton(fromBox, IDC_INSERT_FROM_PAGE, "Insert from page"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  range->Add(MakeSpinEdit(fromBox, IDC_INSERT_FROM, IDC_INSERT_FROM_SPIN), 0, wxALIGN_CENTER_VERTICAL);
  range->Add(new wxStaticText(fromBox, wxID_ANY, "to page"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
  range->Add(MakeSpinEdit(fromBox, IDC_INSERT_TO, IDC_INSERT_TO_SPIN), 0, wxALIGN_CENTER_VERTICAL);
  from->Add(range, 0, wxALL, 6);
  auto* into = new wxStaticBoxSizer(wxVERTICAL, this, "Insert into this document");
  wxWindow* intoBox = into->GetStaticBox();
  into->Add(MakeInputRow(intoBox, IDC_TARGET_EDIT, IDC_TARGET_BROWSE), 0, wxEXPAND | wxALL, 6);
  auto* positions = new wxBoxSizer(wxHORIZONTAL);
  auto* firstTwo = new wxBoxSizer(wxVERTICAL);
  firstTwo->Add(new wxRadioButton(intoBox, IDC_INSERT_AT_BEGINNING, "Insert at the beginning",
                                  wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
                0, wxBOTTOM, 6);
  firstTwo->Add(new wxRadioButton(intoBox, IDC_INSERT_AT_END, "Insert at the end "));
  positions->Add(firstTwo, 0, wxRIGHT, 16);
  into->Add(positions, 0, wxLEFT | wxRIGHT | wxTOP, 6);
  auto* after = new wxBoxSizer(wxHORIZONTAL);
  after->Add(new wxRadioButton(intoBox, IDC_INSERT_AFTER, "Insert after page "), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  after->Add(MakeSpinEdit(intoBox, IDC_INSERT_AFTER_PAGE, IDC_INSERT_AFTER_SPIN), 0, wxALIGN_CENTER_VERTICAL);
  into->Add(after, 0, wxALL, 6);
  auto* keep = new wxCheckBox(intoBox, IDC_KEEP_ORIGINAL, "Keep the original file unchanged");
  keep->Hide();
  body->Add(from, 1, wxEXPAND);
  body->Add(into, 1, wxEXPAND);
  body->Add(MakePreviewGroup(0, wxSize(250, 280)), 1, wxEXPAND);
  body->Add(MakePreviewGroup(1, wxSize(250, 280)), 1, wxEXPAND);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseForInput(Edit(IDC_INPUT_EDIT)); }, IDC_INPUT_BROWSE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseForInput(Edit(IDC_TARGET_EDIT)); }, IDC_TARGET_BROWSE);
  for (int id : {IDC_INSERT_ALL_PAGES, IDC_INSERT_FROM_PAGE, IDC_INSERT_AT_BEGINNING, IDC_INSERT_AT_END,
                 IDC_INSERT_AFTER}) {
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateInsertControls(); }, id);
  }
  for (int id : {IDC_INPUT_EDIT, IDC_TARGET_EDIT}) {
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateInsertControls(); }, id);
  }
  // An update reads every control into the record, so a text event from these fields must not
  // start one while the dialog is still being filled. m_initialised lets them through once
  // OnInitDialog is done.
  for (int id : {IDC_INSERT_FROM, IDC_INSERT_TO}) {
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { if (m_initialised) UpdateInsertControls(); }, id);
  }
  return body;
}

void CPdfToolsInsert::OnInitDialog() {
  CPdfToolsBaseDialog::OnInitDialog();
  UpdateInsertControls();
  m_initialised = true;
}

// A radio group is held as the index of its button in the list: m_pageMode 1 is the page range and
// m_position 2 is "after page". ExchangeToControls and the comparisons below rely on the same
// order.
bool CPdfToolsInsert::ExchangeFromControls(bool complain) {
  ReadText(IDC_INPUT_EDIT, m_sourceFile);
  ReadText(IDC_TARGET_EDIT, m_targetFile);
  ReadRadio({IDC_INSERT_ALL_PAGES, IDC_INSERT_FROM_PAGE}, m_pageMode);
  ReadRadio({IDC_INSERT_AT_BEGINNING, IDC_INSERT_AT_END, IDC_INSERT_AFTER}, m_position);
  ReadCheck(IDC_KEEP_ORIGINAL, m_keepOriginal);
  // The first number that fails ends the chain, so the fields after it keep the values they had in
  // the record.
  return ReadNumber(IDC_INSERT_AFTER_PAGE, m_afterPage, complain) &&
         ReadNumber(IDC_INSERT_FROM, m_fromPage, complain) && ReadNumber(IDC_INSERT_TO, m_toPage, complain);
}

void CPdfToolsInsert::ExchangeToControls() {
  WriteText(IDC_INPUT_EDIT, m_sourceFile);
  WriteText(IDC_TARGET_EDIT, m_targetFile);
  WriteRadio({IDC_INSERT_ALL_PAGES, IDC_INSERT_FROM_PAGE}, m_pageMode);
  WriteRadio({IDC_INSERT_AT_BEGINNING, IDC_INSERT_AT_END, IDC_INSERT_AFTER}, m_position);
  WriteCheck(IDC_KEEP_ORIGINAL, m_keepOriginal);
  WriteNumber(IDC_INSERT_AFTER_PAGE, m_afterPage);
  WriteNumber(IDC_INSERT_FROM, m_fromPage);
  WriteNumber(IDC_INSERT_TO, m_toPage);
}

// Reading comes first and writing last, so that values set in between replace what the controls
// held. The result of the read is ignored, because a half-typed number is no error yet.
void CPdfToolsInsert::UpdateInsertControls() {
  ExchangeFromControls(false);
  SyncOutcome source = SyncPreview(0, m_sourceFile);
  // Only a newly loaded source resets the range; otherwise the user's numbers survive. A source of
  // 12 pages gives 1 to 12, with the same limits for both spin buttons.
  if (source == SyncOutcome::Loaded) {
    int pages = GetPreview(0)->GetPageCount();
    m_fromPage = 1;
    m_toPage = pages;
    SetSpinRange(IDC_INSERT_FROM_SPIN, 1, pages);
    SetSpinRange(IDC_INSERT_TO_SPIN, 1, pages);
  }
  SyncOutcome target = SyncPreview(1, m_targetFile);
  if (target == SyncOutcome::Loaded) {
    m_afterPage = 1;
    SetSpinRange(IDC_INSERT_AFTER_SPIN, 1, GetPreview(1)->GetPageCount());
  }
  EnableIds({IDC_INSERT_FROM, IDC_INSERT_TO, IDC_INSERT_FROM_SPIN, IDC_INSERT_TO_SPIN},
            IsValid(source) && m_pageMode == 1);
  EnableIds({IDC_INSERT_AFTER_PAGE, IDC_INSERT_AFTER_SPIN}, IsValid(target) && m_position == 2);
  ExchangeToControls();
}

// The first check that fails shows its error and ends the method, so the output file is chosen
// only for complete input.
void CPdfToolsInsert::OnOK() {
  if (!ExchangeFromControls(true)) return;
  if (!PathBuffer(m_sourceFile).FileExists()) return ShowFieldError(IDC_INPUT_EDIT, LoadMessage(63));
  if (!PathBuffer(m_targetFile).FileExists()) return ShowFieldError(IDC_TARGET_EDIT, LoadMessage(63));
  long long sourcePages = GetPreview(0)->GetPageCount();
  // Since the first page may not exceed the last, limiting the last page limits both. With 12
  // pages, 5 to 13 and 7 to 5 are refused, while 12 to 12 passes as a single page. With all pages
  // chosen the numbers are not looked at.
  if (m_pageMode == 1 && (m_fromPage == 0 || m_toPage < m_fromPage || m_toPage > sourcePages)) {
    return ShowFieldError(IDC_INSERT_FROM, LoadMessage(65));
  }
  long long targetPages = GetPreview(1)->GetPageCount();
  // The last page itself is a valid position: in a target of 8 pages, 8 passes while 0 and 9 are
  // refused.
  if (m_position == 2 && (m_afterPage == 0 || m_afterPage > targetPages)) {
    return ShowFieldError(IDC_INSERT_AFTER_PAGE, LoadMessage(65));
  }
  ChooseOutputFile(u"", {m_sourceFile, m_targetFile}, m_outputFile);
}
