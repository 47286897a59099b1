/*
 * Builds and runs the common frame of the tool dialogs: a header from m_info, the body from
 * BuildBody, and OK and Cancel buttons. CreateDialogWindow makes the window, builds the controls,
 * fills them through ExchangeToControls and then runs OnInitDialog, which connects the previews to
 * their scroll bars. Controls are looked up by numeric id at each use, so the Read and Write
 * helpers skip an id that a dialog does not have. m_unparsedNumbers protects half-typed numbers
 * from being overwritten, and m_spinOfEdit ties a spin button to its edit. SyncPreview keeps a
 * preview in step with a path.
 */
#include "PdfToolsBaseDialog.h"

#include <cstdlib>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Messages.h"
#include "PathBuffer.h"
#include "PdfToolsUiHooks.h"
#include "CThemeHelper.h"
#include "CThemedButton.h"
#include "ToolIcons.h"
#include "PageRange.h"

namespace {

// Per preview: the surface, its bars, buttons (first, previous, next, last, zoom out, zoom in)
// and labels (page, zoom).
struct PreviewIds {
  int surface, horizontal, vertical, first, previous, next, last, zoomOut, zoomIn, page, zoom;
};
// Indexed by the preview number, 0 or 1, like m_groups. The rows are filled by position, so their
// order must follow the fields of PreviewIds; two swapped ids would still compile but connect the
// wrong control.
const PreviewIds kPreviewIds[2] = {
    {IDC_PREVIEW, IDC_PREVIEW_HSCROLL, IDC_PREVIEW_VSCROLL, IDC_PREVIEW_FIRST, IDC_PREVIEW_PREV,
     IDC_PREVIEW_NEXT, IDC_PREVIEW_LAST, IDC_PREVIEW_ZOOM_OUT, IDC_PREVIEW_ZOOM_IN,
     IDC_PREVIEW_PAGE_LABEL, IDC_PREVIEW_ZOOM_LABEL},
    {IDC_PREVIEW2, IDC_PREVIEW2_HSCROLL, IDC_PREVIEW2_VSCROLL, IDC_PREVIEW2_FIRST, IDC_PREVIEW2_PREV,
     IDC_PREVIEW2_NEXT, IDC_PREVIEW2_LAST, IDC_PREVIEW2_ZOOM_OUT, IDC_PREVIEW2_ZOOM_IN,
     IDC_PREVIEW2_PAGE_LABEL, IDC_PREVIEW2_ZOOM_LABEL},
};
enum PreviewAction { kFirst, kPrevious, kNext, kLast, kZoomOut, kZoomIn };

// Counted in UTF-16 units; ChooseOutputFile cuts the proposed name to this length.
const size_t kMaxPathChars = 260;

}  // namespace

CPdfToolsBaseDialog::~CPdfToolsBaseDialog() = default;

// The order matters: the controls must exist before values are written to them, and OnInitDialog
// reads the previews and labels that BuildFrame made. Returns false, with nothing built, if the
// window cannot be created.
bool CPdfToolsBaseDialog::CreateDialogWindow(wxWindow* parent) {
  if (!Create(parent, wxID_ANY, m_info.caption, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_DIALOG_STYLE)) {
    return false;
  }
  BuildFrame();
  ExchangeToControls();
  OnInitDialog();
  Centre();
  return true;
}

int CPdfToolsBaseDialog::DoModal(wxWindow* parent) {
  // A window that could not be created is reported to the caller as a cancel.
  if (!CreateDialogWindow(parent)) return wxID_CANCEL;
  return ShowModal();
}

void CPdfToolsBaseDialog::BuildFrame() {
  auto* top = new wxBoxSizer(wxVERTICAL);

  auto* header = new wxPanel(this, wxID_ANY);
  header->SetBackgroundColour(*wxWHITE);
  auto* headerRow = new wxBoxSizer(wxHORIZONTAL);
  auto* texts = new wxBoxSizer(wxVERTICAL);
  auto* title = new wxStaticText(header, IDC_TOOL_TITLE, m_info.title);
  // Set explicitly because the panel is forced to white; a light default text colour from a dark
  // theme would be unreadable on it.
  title->SetForegroundColour(*wxBLACK);
  auto* description = new wxStaticText(header, IDC_TOOL_DESCRIPTION, m_info.description);
  description->SetForegroundColour(*wxBLACK);
  texts->Add(title, 0, wxBOTTOM, 4);
  texts->Add(description, 0);
  headerRow->Add(texts, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 14);
  headerRow->Add(new wxStaticBitmap(header, IDC_TOOL_ICON, MakeToolIcon(m_info.iconId)), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 8);
  header->SetSizer(headerRow);
  top->Add(header, 0, wxEXPAND);
  top->Add(new wxStaticLine(this), 0, wxEXPAND);

  // The only row with a stretch factor, so the body takes up any spare height.
  top->Add(BuildBody(), 1, wxEXPAND | wxALL, 10);

  top->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  auto* buttons = new wxStdDialogButtonSizer();
  auto* ok = new wxButton(this, wxID_OK, m_info.okLabel);
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  // Puts the buttons in the platform's order, so it has to follow the AddButton calls.
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);

  // The handlers do not call Skip, so wxDialog's own OK and Cancel handling does not run; OnOK and
  // OnCancel decide whether the dialog closes.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
  SetSizerAndFit(top);
}

void CPdfToolsBaseDialog::OnInitDialog() {
  for (int which = 0; which < 2; ++which) {
    PreviewGroup& group = m_groups[which];
    // A dialog may have made one preview or none, and the unused groups keep a null preview.
    if (group.preview) group.preview->SetScrollBars(group.horizontal, group.vertical);
  }
  if (auto* title = FindWindow(IDC_TOOL_TITLE)) {
    wxFont font = title->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    // A 10 point font becomes 13.5 points.
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.35);
    title->SetFont(font);
  }
  // Navigation buttons show icons: "+" 102, "--" 97, "<<" 101, ">>" 100, ">" 99, "<" 98.
  const int themed[][2] = {{140, 102}, {147, 97}, {130, 101}, {138, 100}, {135, 99}, {132, 98},
                           {189, 102}, {191, 97}, {182, 101}, {187, 100}, {185, 99}, {183, 98}};
  // The table covers both previews; AddThemedButton ignores ids that have no themed button in this
  // dialog.
  for (const auto& [controlId, iconId] : themed) AddThemedButton(controlId, iconId);
  for (int which = 0; which < 2; ++which) UpdateLabels(which);
  // The larger title and the resized icon buttons invalidate the fit made in BuildFrame, so the
  // layout and the minimum size are computed again.
  Layout();
  GetSizer()->SetSizeHints(this);
}

void CPdfToolsBaseDialog::OnCancel() {
  // EndModal is valid only while ShowModal is running. A modeless dialog is hidden instead, and
  // its return code is left for the owner to read.
  if (IsModal()) {
    EndModal(wxID_CANCEL);
  } else {
    SetReturnCode(wxID_CANCEL);
    Hide();
  }
}

void CPdfToolsBaseDialog::EndWithOk() {
  if (IsModal()) {
    EndModal(wxID_OK);
  } else {
    SetReturnCode(wxID_OK);
    Hide();
  }
}

// Builds one viewer box, with the surface and its bars in a 2 by 2 grid above the navigation row,
// and records the three controls in m_groups[which]. The windows belong to their wx parent, so the
// group's pointers do not own them. The bars are attached to the preview later, in OnInitDialog.
wxSizer* CPdfToolsBaseDialog::MakePreviewGroup(int which, const wxSize& size) {
  const PreviewIds& ids = kPreviewIds[which];
  PreviewGroup& group = m_groups[which];
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "PDF viewer");
  wxWindow* parent = box->GetStaticBox();

  auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
  // Only the cell of the surface grows; the bars keep their thickness.
  grid->AddGrowableCol(0);
  grid->AddGrowableRow(0);
  group.preview = new PdfLibPreviewCtrlWrapper(parent, ids.surface, wxDefaultPosition, size);
  group.vertical = new wxScrollBar(parent, ids.vertical, wxDefaultPosition, wxDefaultSize,
                                   wxSB_VERTICAL);
  group.horizontal = new wxScrollBar(parent, ids.horizontal);
  grid->Add(group.preview, 1, wxEXPAND);
  grid->Add(group.vertical, 0, wxEXPAND);
  grid->Add(group.horizontal, 0, wxEXPAND);
  grid->AddSpacer(0);
  box->Add(grid, 1, wxEXPAND | wxALL, 4);

  auto* navigation = new wxBoxSizer(wxHORIZONTAL);
  auto addButton = [&](int id, const char* label, int action) {
    auto* button = new CThemedButton(parent, id, label);
    navigation->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    // Button events travel up the parents, so the dialog can catch them by id although the static
    // box is the button's parent. The handler copies which and action because it runs long after
    // this function has returned.
    Bind(wxEVT_BUTTON, [this, which, action](wxCommandEvent&) { OnPreviewButton(which, action); }, id);
  };
  auto addLabel = [&](int id, const char* sample) {
    auto* label = new wxStaticText(parent, id, sample, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    // The width is fixed from the longest expected text, plus 8 pixels, so the buttons do not
    // shift as the page number or zoom changes.
    label->SetMinSize(label->GetBestSize() + wxSize(8, 0));
    navigation->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  };
  addButton(ids.first, "<<", kFirst);
  addButton(ids.previous, "<", kPrevious);
  addLabel(ids.page, "99999/99999");
  addButton(ids.next, ">", kNext);
  addButton(ids.last, ">>", kLast);
  navigation->AddStretchSpacer();
  addButton(ids.zoomOut, "--", kZoomOut);
  addLabel(ids.zoom, "999%");
  addButton(ids.zoomIn, "+", kZoomIn);
  box->Add(navigation, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);

  return box;
}

void CPdfToolsBaseDialog::OnPreviewButton(int which, int action) {
  PdfLibPreviewCtrlWrapper* preview = m_groups[which].preview;
  if (!preview) return;
  switch (action) {
    case kFirst: preview->GoToFirstPage(); break;
    case kPrevious: preview->GoToPreviousPage(); break;
    case kNext: preview->GoToNextPage(); break;
    case kLast: preview->GoToLastPage(); break;
    case kZoomOut: preview->ZoomOut(); break;
    case kZoomIn: preview->ZoomIn(); break;
  }
  // Refreshed after every action, so the labels follow the preview whether or not it moved.
  UpdateLabels(which);
}

void CPdfToolsBaseDialog::UpdateLabels(int which) {
  PdfLibPreviewCtrlWrapper* preview = m_groups[which].preview;
  if (!preview) return;
  const PreviewIds& ids = kPreviewIds[which];
  // The doubled percent sign prints one: a zoom factor of 1.5 shows as "150%".
  if (auto* zoom = FindWindow(ids.zoom)) zoom->SetLabel(wxString::Format("%d%%", preview->GetZoomPercent()));
  if (auto* page = FindWindow(ids.page)) {
    page->SetLabel(wxString::Format("%d/%d", preview->GetCurrentPageNumber(), preview->GetPageCount()));
  }
}

wxSizer* CPdfToolsBaseDialog::MakeInputRow(wxWindow* parent, int editId, int browseId) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* edit = new wxTextCtrl(parent, editId, wxEmptyString, wxDefaultPosition, wxSize(280, -1));
  row->Add(edit, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(new wxButton(parent, browseId, "Browse..."), 0, wxALIGN_CENTER_VERTICAL);
  return row;
}

wxSizer* CPdfToolsBaseDialog::MakeInputGroup() {
  auto* input = new wxStaticBoxSizer(wxVERTICAL, this, "Select a PDF document");
  input->Add(MakeInputRow(input->GetStaticBox(), IDC_INPUT_EDIT, IDC_INPUT_BROWSE), 0, wxEXPAND | wxALL, 6);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseForInput(Edit(IDC_INPUT_EDIT)); }, IDC_INPUT_BROWSE);
  return input;
}

// Makes a number field with a spin button beside it and records the pair in m_spinOfEdit. The edit
// holds the real value; the spin's position only follows it.
wxSizer* CPdfToolsBaseDialog::MakeSpinEdit(wxWindow* parent, int editId, int spinId) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* edit = new wxTextCtrl(parent, editId, wxEmptyString, wxDefaultPosition, wxSize(64, -1),
                              wxTE_RIGHT);
  auto* spin = new wxSpinButton(parent, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  // Until SetSpinRange is called, a step can only produce 0.
  spin->SetRange(0, 0);
  row->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
  row->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
  m_spinOfEdit[editId] = spinId;
  // The spin steps the number in its buddy edit, within its own range.
  auto step = [this, edit, spin](int delta) {
    long long value = 0;
    // An empty or invalid field counts as the minimum before the step is added: with a range of 1
    // to 10, up gives 2 and down gives 1. From 10, up gives 11 and is cut back to 10.
    if (!ParseNumber(edit->GetId(), value, false, false)) value = spin->GetMin();
    value += delta;
    if (value < spin->GetMin()) value = spin->GetMin();
    if (value > spin->GetMax()) value = spin->GetMax();
    // SetValue sends a text event, so the handler below brings the spin's position into line as
    // well.
    edit->SetValue(wxString::Format("%lld", value));
  };
  spin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent&) { step(1); });
  spin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent&) { step(-1); });
  edit->Bind(wxEVT_TEXT, [this, editId](wxCommandEvent& e) {
    // Lets other handlers of the same text event run too.
    e.Skip();
    SyncSpinToEdit(editId);
  });
  return row;
}

// Changes the limits and then realigns the spin with its edit. The text is not altered, even when
// it now lies outside the range.
void CPdfToolsBaseDialog::SetSpinRange(int spinId, int low, int high) {
  auto* spin = dynamic_cast<wxSpinButton*>(FindWindow(spinId));
  if (!spin) return;
  spin->SetRange(low, high);
  for (const auto& [editId, buddy] : m_spinOfEdit)
    if (buddy == spinId) SyncSpinToEdit(editId);
}

// Moves the spin to the number in its edit, clamped to the range: with 1 to 10, a typed 25 puts
// the spin at 10 while the text stays 25. Edits without a spin are ignored, so WriteText and
// WriteNumber can call this for any field.
void CPdfToolsBaseDialog::SyncSpinToEdit(int editId) {
  auto found = m_spinOfEdit.find(editId);
  if (found == m_spinOfEdit.end()) return;
  auto* spin = dynamic_cast<wxSpinButton*>(FindWindow(found->second));
  long long value = 0;
  if (!spin || !ParseNumber(editId, value, false, false)) return;
  if (value < spin->GetMin()) value = spin->GetMin();
  if (value > spin->GetMax()) value = spin->GetMax();
  if (spin->GetValue() != value) spin->SetValue(static_cast<int>(value));
}

// Turns a text button into an icon button. Ids that are missing or belong to another kind of
// control are skipped.
void CPdfToolsBaseDialog::AddThemedButton(int controlId, int iconId) {
  auto* button = dynamic_cast<CThemedButton*>(FindWindow(controlId));
  if (!button) return;
  // One helper for every themed button of the process.
  static CThemeHelper* helper = new CThemeHelper();
  m_themedButtons.push_back(button);
  button->SetToolbarLook(true);
  button->AttachThemeHelper(helper);
  button->AttachBitmaps(MakeNavigationIcon(iconId), NavigationIconBackground());
  button->SetImageLayout(0);
  // The icon replaces the text given when the button was made.
  button->SetLabel(wxEmptyString);
  // Leaves a margin around the icon: 16 by 16 gives a button of 24 by 22. The minimum size keeps
  // the sizer from shrinking it.
  wxSize size = MakeNavigationIcon(iconId).GetSize() + wxSize(8, 6);
  button->SetMinSize(size);
  button->SetSize(size);
}

wxTextCtrl* CPdfToolsBaseDialog::Edit(int id) const {
  return dynamic_cast<wxTextCtrl*>(FindWindow(id));
}

void CPdfToolsBaseDialog::EnableIds(std::initializer_list<int> ids, bool enable) {
  for (int id : ids) {
    if (auto* window = FindWindow(id)) window->Enable(enable);
  }
}

// Starts in the remembered folder, if there is one, and stores the folder of the chosen file for
// the next time. A cancelled or empty selection leaves both the field and the folder unchanged.
void CPdfToolsBaseDialog::BrowseForInput(wxTextCtrl* edit) {
  std::vector<std::u16string> paths;
  std::u16string folder = m_inputFolder ? *m_inputFolder : std::u16string();
  if (!GetPdfToolsUiHooks().selectFilesToOpen(this, false, folder, paths) || paths.empty()) return;
  // SetValue rather than ChangeValue, so the field's text handlers run as if the user had typed
  // the path.
  edit->SetValue(ToWx(paths.front()));
  if (m_inputFolder) *m_inputFolder = PathBuffer(paths.front()).RemoveFileSpec().ToWString();
}

// Asks until the user cancels or picks a file that is not one of the inputs, which protects the
// sources from being overwritten. On success it sets outputFile and closes the dialog itself
// through EndWithOk; on cancel it returns false, leaves outputFile as it was and keeps the dialog
// open.
bool CPdfToolsBaseDialog::ChooseOutputFile(const std::u16string& defaultName,
                                           const std::vector<std::u16string>& inputs,
                                           std::u16string& outputFile) {
  std::u16string proposed = defaultName.substr(0, kMaxPathChars);
  for (;;) {
    std::optional<std::u16string> chosen = GetPdfToolsUiHooks().selectFileToSave(this, proposed);
    if (!chosen) return false;
    bool original = false;
    for (const std::u16string& input : inputs) original = original || IsSameFile(*chosen, input);
    if (!original) {
      outputFile = *chosen;
      EndWithOk();
      return true;
    }
    ShowMessage(LoadMessage(73, std::u16string(PathBuffer(*chosen).FileName())));
    // The next prompt starts from the rejected name, so the user can edit it.
    proposed = *chosen;
  }
}

void CPdfToolsBaseDialog::ShowMessage(const std::u16string& text) {
  GetPdfToolsUiHooks().messageBox(this, text);
}

void CPdfToolsBaseDialog::ShowFieldError(int controlId, const std::u16string& text) {
  ShowMessage(text);
  // Recorded even when the control does not exist.
  m_lastFieldErrorId = controlId;
  wxWindow* control = FindWindow(controlId);
  if (!control) return;
  // With the text selected, the next keystroke replaces the wrong entry.
  if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) edit->SelectAll();
  control->SetFocus();
}

// Brings preview `which` into line with path and tells the caller what happened. The group must
// have been made by MakePreviewGroup, as the preview is used without a null check. It avoids
// reopening what is already shown, so it can be called repeatedly while a path is being edited.
CPdfToolsBaseDialog::SyncOutcome CPdfToolsBaseDialog::SyncPreview(int which, std::u16string& path) {
  PdfLibPreviewCtrlWrapper* preview = m_groups[which].preview;
  if (!IsExistingPdfFile(path.c_str())) {
    // The placeholder is already up, so there is nothing to reload and the labels stay valid.
    if (preview->IsShowingPlaceholder()) return SyncOutcome::NotPdf;
    preview->ShowPlaceholder();
    UpdateLabels(which);
    return SyncOutcome::PlaceholderShown;
  }
  if (preview->IsShowing(ToWx(path))) return SyncOutcome::AlreadyShown;
  bool loaded = preview->LoadDocument(ToWx(path));
  UpdateLabels(which);
  if (loaded) return SyncOutcome::Loaded;
  // The file exists but did not open. LoadDocument has turned to the placeholder, and the caller's
  // path is emptied to match.
  path.clear();
  return SyncOutcome::Failed;
}

// Leaves value unchanged when the field does not exist.
void CPdfToolsBaseDialog::ReadText(int id, std::u16string& value) const {
  if (auto* edit = Edit(id)) value = FromWx(edit->GetValue());
}

void CPdfToolsBaseDialog::WriteText(int id, const std::u16string& value) {
  auto* edit = Edit(id);
  wxString text = ToWx(value);
  // ChangeValue sends no text event, so writing from code does not set off the field's handlers;
  // the spin is therefore synchronised by hand below. Equal text is not rewritten, which keeps the
  // caret in place.
  if (edit && edit->GetValue() != text) edit->ChangeValue(text);
  SyncSpinToEdit(id);
}

// Reads a whole number from a field, ignoring blanks around it. Value is changed only on success,
// so callers can set a default first. With complain set, a failure is shown to the user and the
// focus moves to the field.
bool CPdfToolsBaseDialog::ParseNumber(int id, long long& value, bool allowNegative, bool complain) {
  wxString text = Edit(id) ? Edit(id)->GetValue() : wxString();
  text.Trim(true).Trim(false);
  long long parsed = 0;
  // ToLongLong fails on trailing text such as "12a". The limits match the callers' types: 0 to
  // 4294967295 without negatives, -2147483648 to 2147483647 with them, so the casts in ReadNumber
  // lose nothing.
  bool ok = !text.empty() && text.ToLongLong(&parsed) && (allowNegative || parsed >= 0) &&
            parsed <= (allowNegative ? 0x7FFFFFFFLL : 0xFFFFFFFFLL) && parsed >= -0x80000000LL;
  if (ok) {
    value = parsed;
  } else if (complain) {
    ShowFieldError(id, allowNegative ? u"Please enter an integer." : u"Please enter a positive whole number.");
  }
  return ok;
}

bool CPdfToolsBaseDialog::ReadNumber(int id, unsigned& value, bool complain) {
  long long parsed = 0;
  if (!ParseNumber(id, parsed, false, complain)) {
    // Remembers the value that stays in force while the text is not a number, for WriteNumber to
    // compare with.
    m_unparsedNumbers[id] = value;
    return false;
  }
  value = static_cast<unsigned>(parsed);
  m_unparsedNumbers.erase(id);
  return true;
}

// The signed version: it accepts negative numbers, otherwise it works like the unsigned one.
bool CPdfToolsBaseDialog::ReadNumber(int id, int& value, bool complain) {
  long long parsed = 0;
  if (!ParseNumber(id, parsed, true, complain)) {
    m_unparsedNumbers[id] = value;
    return false;
  }
  value = static_cast<int>(parsed);
  m_unparsedNumbers.erase(id);
  return true;
}

// Works with ReadNumber: if the value is 5 and the user clears the field, ReadNumber fails and
// remembers 5. Writing 5 again then leaves the field empty, while writing 7 replaces the text and
// forgets the entry.
void CPdfToolsBaseDialog::WriteNumber(int id, long long value) {
  // Text the user is still typing (not yet a number) stays until the field itself changes.
  auto unparsed = m_unparsedNumbers.find(id);
  if (unparsed != m_unparsedNumbers.end()) {
    if (unparsed->second == value) return;
    m_unparsedNumbers.erase(unparsed);
  }
  auto* edit = Edit(id);
  wxString text = wxString::Format("%lld", value);
  if (edit && edit->GetValue() != text) edit->ChangeValue(text);
  SyncSpinToEdit(id);
}

void CPdfToolsBaseDialog::ReadCheck(int id, int& value) const {
  if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id))) value = box->GetValue() ? 1 : 0;
}

void CPdfToolsBaseDialog::WriteCheck(int id, int value) {
  if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id))) box->SetValue(value != 0);
}

// Gives the position in ids of the first selected button, or -1 if none is selected. Missing
// controls still count, so the positions stay the same in every dialog.
void CPdfToolsBaseDialog::ReadRadio(std::initializer_list<int> ids, int& value) const {
  int index = 0;
  for (int id : ids) {
    auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(id));
    if (radio && radio->GetValue()) {
      value = index;
      return;
    }
    ++index;
  }
  value = -1;
}

void CPdfToolsBaseDialog::WriteRadio(std::initializer_list<int> ids, int value) {
  // A value of -1, as ReadRadio gives for no selection, changes nothing, so a button already
  // selected stays so.
  if (value < 0 || value >= static_cast<int>(ids.size())) return;
  if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(*(ids.begin() + value)))) radio->SetValue(true);
}

void CPdfToolsBaseDialog::ReadCombo(int id, int& value) const {
  // GetSelection gives -1 when nothing is selected.
  if (auto* combo = dynamic_cast<wxChoice*>(FindWindow(id))) value = combo->GetSelection();
}

void CPdfToolsBaseDialog::WriteCombo(int id, int value) {
  if (auto* combo = dynamic_cast<wxChoice*>(FindWindow(id))) combo->SetSelection(value);
}

// True if the text parses to at least one range and every range lies within the document. With 4
// pages, a range from 2 to 5 is refused. A negative pageCount means the count is unknown, and only
// the lower limit of 1 is checked.
bool CPdfToolsBaseDialog::IsRangeWithin(const std::u16string& text, int pageCount) {
  PageRangeList list;
  if (!list.Parse(text.c_str()) || list.GetRanges().empty()) return false;
  for (const PageRange& range : list.GetRanges()) {
    if (range.first < 1 || (pageCount >= 0 && range.last > pageCount)) return false;
  }
  return true;
}
