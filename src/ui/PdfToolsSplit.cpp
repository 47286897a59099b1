/*
 * Builds the dialog that collects the settings for splitting a PDF and checks them before it
 * closes with OK. A change to the input path, the mode buttons or the folder check box runs
 * UpdateSplitControls, which reads the controls into the fields inherited from PdfToolsSplitJob,
 * syncs the preview, adjusts fields and enabled states, and writes the fields back. OnOK reads the
 * controls once more and ends the dialog when the file, folder and page settings pass. The page
 * count used in those checks comes from preview 0, so the preview has to be synced with the input
 * beforehand.
 */
#include "PdfToolsSplit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Messages.h"
#include "PathBuffer.h"
#include "PdfToolsUiHooks.h"

namespace {
// The order matters: m_splitMode is tested elsewhere as 0 for page ranges, 1 for files of N pages
// and 3 for even pages, which are the positions in this list. Moving an entry means changing those
// tests too.
const std::initializer_list<int> kModeIds = {IDC_SPLIT_RANGES, IDC_SPLIT_EVERY, IDC_SPLIT_ODD, IDC_SPLIT_EVEN,
                                             IDC_SPLIT_BOOKMARKS};
}

CPdfToolsSplit::CPdfToolsSplit()
    : CPdfToolsBaseDialog({"Split PDF", "Split PDF", "Split a PDF document into page ranges, single pages, etc.",
                           91, "Split"}) {}

wxSizer* CPdfToolsSplit::BuildBody() {
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);

  left->Add(MakeInputGroup(), 0, wxEXPAND | wxBOTTOM, 8);

  auto* modes = new wxStaticBoxSizer(wxVERTICAL, this, "Split options");
  wxWindow* box = modes->GetStaticBox();
  // wxRB_GROUP starts the group. The radio buttons created later in the same box carry no such
  // flag and therefore join it, so creation order is part of the behaviour.
  modes->Add(new wxRadioButton(box, IDC_SPLIT_RANGES, "Split into page range (e.g. 1-3, 5-12)",
                               wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
             0, wxLEFT | wxRIGHT | wxTOP, 6);
  auto* ranges = new wxBoxSizer(wxHORIZONTAL);
  ranges->Add(new wxTextCtrl(box, IDC_PAGES_EDIT), 1, wxLEFT, 22);
  modes->Add(ranges, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 6);
  auto* every = new wxBoxSizer(wxHORIZONTAL);
  every->Add(new wxRadioButton(box, IDC_SPLIT_EVERY, "Split into files of "), 0, wxALIGN_CENTER_VERTICAL);
  every->Add(MakeSpinEdit(box, IDC_PAGES_PER_FILE, IDC_PAGES_PER_FILE_SPIN), 0,
             wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  every->Add(new wxStaticText(box, wxID_ANY, "pages"), 0, wxALIGN_CENTER_VERTICAL);
  modes->Add(every, 0, wxLEFT | wxRIGHT | wxTOP, 6);
  modes->Add(new wxRadioButton(box, IDC_SPLIT_ODD, "Split odd pages"), 0, wxLEFT | wxRIGHT | wxTOP, 6);
  modes->Add(new wxRadioButton(box, IDC_SPLIT_EVEN, "Split even pages"), 0, wxALL, 6);
  // Splitting by bookmarks is not offered: its controls exist hidden.
  auto* bookmarks = new wxRadioButton(box, IDC_SPLIT_BOOKMARKS, "?? Split by bookmarks starting at level ");
  auto* level = new wxTextCtrl(box, IDC_SPLIT_BOOKMARK_LEVEL);
  auto* levelSpin = new wxSpinButton(box, IDC_SPLIT_BOOKMARK_SPIN);
  // kModeIds still names the bookmark button, so it is created, but it is hidden, belongs to no
  // sizer and gets no handler below.
  bookmarks->Hide();
  level->Hide();
  levelSpin->Hide();
  left->Add(modes, 0, wxEXPAND | wxBOTTOM, 8);

  auto* output = new wxStaticBoxSizer(wxVERTICAL, this, "Destination folder");
  wxWindow* outBox = output->GetStaticBox();
  output->Add(new wxCheckBox(outBox, IDC_SAME_FOLDER, "Same as source folder"), 0, wxLEFT | wxRIGHT | wxTOP, 6);
  output->Add(MakeInputRow(outBox, IDC_FOLDER_EDIT, IDC_FOLDER_BROWSE), 0, wxEXPAND | wxALL, 6);
  left->Add(output, 0, wxEXPAND);

  body->Add(left, 1, wxEXPAND | wxRIGHT, 10);
  body->Add(MakePreviewGroup(0, wxSize(250, 300)), 0, wxEXPAND);

  // Command events travel up from the child controls, so the dialog itself can handle them by id.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseFolder(); }, IDC_FOLDER_BROWSE);
  for (int id : {IDC_SPLIT_RANGES, IDC_SPLIT_EVERY, IDC_SPLIT_ODD, IDC_SPLIT_EVEN}) {
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateSplitControls(); }, id);
  }
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateSplitControls(); }, IDC_SAME_FOLDER);
  Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateSplitControls(); }, IDC_INPUT_EDIT);
  return body;
}

void CPdfToolsSplit::OnInitDialog() {
  CPdfToolsBaseDialog::OnInitDialog();
  // UpdateSplitControls starts by reading the controls, so it comes after the base class's setup.
  // This first pass sets the enabled states before the user has touched anything.
  UpdateSplitControls();
}

// The result is that of the page count alone, and complain is passed to that read only; the other
// reads report nothing.
bool CPdfToolsSplit::ExchangeFromControls(bool complain) {
  ReadText(IDC_INPUT_EDIT, m_inputFile);
  // While "same as source folder" is ticked the field shows the source folder, not a choice.
  int sameFolder = m_sameFolder;
  ReadCheck(IDC_SAME_FOLDER, sameFolder);
  // This tests the old m_sameFolder, which is why the new state waits in a local. When the box is
  // ticked, the old value is still 0, so the typed folder is saved before the field is
  // overwritten. When it is unticked, the old value is 1, the read is skipped, and
  // ExchangeToControls brings the saved folder back.
  if (!m_sameFolder) ReadText(IDC_FOLDER_EDIT, m_outputFolder);
  m_sameFolder = sameFolder;
  ReadRadio(kModeIds, m_splitMode);
  ReadText(IDC_PAGES_EDIT, m_pageRanges);
  return ReadNumber(IDC_PAGES_PER_FILE, m_pagesPerFile, complain);
}

void CPdfToolsSplit::ExchangeToControls() {
  WriteText(IDC_INPUT_EDIT, m_inputFile);
  // The source folder is shown without being stored in m_outputFolder, so the user's own choice
  // survives. An empty input shows an empty field and SplitOutputFolder is not called.
  WriteText(IDC_FOLDER_EDIT, !m_sameFolder ? m_outputFolder : m_inputFile.empty() ? u"" : SplitOutputFolder(*this));
  WriteRadio(kModeIds, m_splitMode);
  WriteText(IDC_PAGES_EDIT, m_pageRanges);
  WriteNumber(IDC_PAGES_PER_FILE, m_pagesPerFile);
  WriteCheck(IDC_SAME_FOLDER, m_sameFolder);
}

void CPdfToolsSplit::UpdateSplitControls() {
  // A number that is still being typed must not raise a message, hence false.
  ExchangeFromControls(false);
  SyncOutcome input = SyncPreview(0, m_inputFile);
  // The page settings are reset just for the Loaded outcome; with another outcome the user's
  // entries stay. A 12-page document gives the range "1-12", a spin range of 1 to 12 and 1 page
  // per file.
  if (input == SyncOutcome::Loaded) {
    int pages = GetPreview(0)->GetPageCount();
    m_pageRanges = FromWx(wxString::Format("1-%d", pages));
    SetSpinRange(IDC_PAGES_PER_FILE_SPIN, 1, pages);
    m_pagesPerFile = 1;
  }
  EnableIds({IDC_PAGES_EDIT}, IsValid(input) && m_splitMode == 0);
  EnableIds({IDC_PAGES_PER_FILE, IDC_PAGES_PER_FILE_SPIN}, IsValid(input) && m_splitMode == 1);
  EnableIds({IDC_FOLDER_EDIT, IDC_FOLDER_BROWSE}, m_sameFolder == 0);
  // Comes last so that the defaults set above and the folder to display reach the controls.
  ExchangeToControls();
}

void CPdfToolsSplit::OnBrowseFolder() {
  // The browse button is enabled only while m_sameFolder is 0, so the field holds the user's own
  // folder here and not the displayed source folder.
  ReadText(IDC_FOLDER_EDIT, m_outputFolder);
  std::u16string folder = m_outputFolder;
  // The chooser works on a copy and its result goes into the edit field; m_outputFolder picks it
  // up at the next ExchangeFromControls. Cancelling leaves the field alone.
  if (GetPdfToolsUiHooks().browseForFolder(this, folder, LoadMessage(49))) Edit(IDC_FOLDER_EDIT)->SetValue(ToWx(folder));
}

void CPdfToolsSplit::OnOK() {
  if (!ExchangeFromControls(true)) return;
  if (!PathBuffer(m_inputFile).FileExists()) return ShowFieldError(IDC_INPUT_EDIT, LoadMessage(359));
  if (m_sameFolder == 0 && !IsExistingFolder(m_outputFolder)) {
    return ShowFieldError(IDC_FOLDER_EDIT, LoadMessage(360));
  }
  int pages = GetPreview(0)->GetPageCount();
  // For a 10-page document, 1 to 10 pages per file are accepted.
  if (m_splitMode == 1 && (m_pagesPerFile < 1 || m_pagesPerFile > pages)) return ShowMessage(LoadMessage(361));
  // Ranges that select nothing, or pages the document does not have, would give a run that
  // writes no file.
  if (m_splitMode == 0 && !IsRangeWithin(m_pageRanges, pages)) {
    return ShowFieldError(IDC_PAGES_EDIT, LoadMessage(65));
  }
  // Page 2 is the first even page, so a single page leaves nothing to write. Odd mode needs no
  // such test because page 1 is odd.
  if (m_splitMode == 3 && pages < 2) return ShowMessage(u"The document has no even pages.");
  EndWithOk();
}
